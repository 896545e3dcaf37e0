/*
 * Delivery for TEnumString and TEnumUnknown: each entry is the caller's own copy or reference. A
 * null string stops Next at that entry.
 */
#include "platform/com/Enumerators.h"

namespace EnumDetail {

bool EntregaTexto(const AnsiString& Texto, LPWSTR* Out) {
    *Out = TaskMemWide(Texto);
    return *Out != nullptr;
}

bool EntregaUnknown(const TComPtr<IUnknown>& P, IUnknown** Out) {
    *Out = P.Get();
    if (*Out)
        (*Out)->AddRef();
    return true;
}

} // namespace EnumDetail
