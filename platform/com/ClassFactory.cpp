/*
 * A factory makes each object through its creation function and hands out the interface asked for.
 * The process table maps cookies to a class and its factory, so CoCreateInstance finds the class's
 * factory and asks it for a new object.
 */
#include "platform/com/ClassFactory.h"

#include <map>

TComObjectFactory::TComObjectFactory(const CLSID& ClassId, AnsiString ClassName, TCriaObjeto Cria)
    : FClassId(ClassId), FClassName(std::move(ClassName)), FCria(std::move(Cria)) {}

HRESULT TComObjectFactory::CreateInstance(IUnknown* Outer, REFIID Iid, void** Object) {
    if (!Object)
        return E_POINTER;
    *Object = nullptr;
    if (Outer)
        return CLASS_E_NOAGGREGATION;
    TComPtr<IUnknown> Novo;
    // A failure code from the creation function passes through unchanged. Success with nothing
    // made becomes E_UNEXPECTED.
    const HRESULT Hr = FCria(Novo);
    if (FAILED(Hr))
        return Hr;
    if (!Novo)
        return E_UNEXPECTED;
    return Novo->QueryInterface(Iid, Object);
}

HRESULT TComObjectFactory::LockServer(BOOL Lock) {
    // Counts up on lock and down on unlock; Travas reads the count.
    FTravas += Lock ? 1 : -1;
    return S_OK;
}

namespace {

struct TRegistro {
    CLSID ClassId;
    TComPtr<IClassFactory> Factory;
};

std::map<std::uint32_t, TRegistro>& Tabela() {
    static std::map<std::uint32_t, TRegistro> T;
    return T;
}

std::uint32_t ProximoCookie = 0;

} // namespace

std::uint32_t CoRegisterClassObject(const CLSID& ClassId, IClassFactory* Factory) {
    auto& T = Tabela();
    // A class already in the table loses its old entry first, so the table keeps at most one
    // factory per class. The old cookie then revokes nothing and gives E_INVALIDARG.
    for (auto It = T.begin(); It != T.end(); ++It)
        if (It->second.ClassId == ClassId) {
            T.erase(It);
            break;
        }
    // Cookies count up from 1, so 0 is never handed out.
    const std::uint32_t Cookie = ++ProximoCookie;
    T.emplace(Cookie, TRegistro{ClassId, TComPtr<IClassFactory>(Factory)});
    return Cookie;
}

HRESULT CoRevokeClassObject(std::uint32_t Cookie) {
    return Tabela().erase(Cookie) ? S_OK : E_INVALIDARG;
}

HRESULT CoGetClassObject(const CLSID& ClassId, REFIID Iid, void** Object) {
    if (!Object)
        return E_POINTER;
    *Object = nullptr;
    for (auto& [Cookie, R] : Tabela())
        if (R.ClassId == ClassId)
            return R.Factory->QueryInterface(Iid, Object);
    return REGDB_E_CLASSNOTREG;
}

// Aggregation is decided by the factory; TComObjectFactory refuses any Outer with
// CLASS_E_NOAGGREGATION.
HRESULT CoCreateInstance(const CLSID& ClassId, IUnknown* Outer, REFIID Iid, void** Object) {
    if (!Object)
        return E_POINTER;
    *Object = nullptr;
    TComPtr<IClassFactory> F;
    const HRESULT Hr = CoGetClassObject(ClassId, IClassFactory::IID_, F.PutVoid());
    if (FAILED(Hr))
        return Hr;
    return F->CreateInstance(Outer, Iid, Object);
}
