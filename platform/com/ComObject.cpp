#include "platform/com/ComObject.h"

namespace {
std::atomic<long> Vivos{0};
}

TComObject::TComObject() { ++Vivos; }

TComObject::~TComObject() { --Vivos; }

std::uint32_t TComObject::ObjRelease() {
    const std::uint32_t Restante = --FRefCount;
    if (Restante == 0)
        delete this;
    return Restante;
}

long TComObject::ObjetosVivos() { return Vivos; }
