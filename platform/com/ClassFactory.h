// Class factories and the process's table of them: a server registers a factory for each
// class it serves, and a client (in this process, or the transport on a client's behalf)
// creates objects by class identifier.
#pragma once

#include "platform/com/ComObject.h"

#include <functional>

using BOOL = std::int32_t;
constexpr BOOL TRUE = -1;
constexpr BOOL FALSE = 0;

// {00000001-0000-0000-C000-000000000046}
struct IClassFactory : IUnknown {
    static constexpr IID IID_{0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    virtual HRESULT CreateInstance(IUnknown* Outer, REFIID Iid, void** Object) = 0;
    virtual HRESULT LockServer(BOOL Lock) = 0;
};

// Makes one object and hands out its IUnknown, or answers why it cannot.
using TCriaObjeto = std::function<HRESULT(TComPtr<IUnknown>& Object)>;

class TComObjectFactory : public TComClass<IClassFactory> {
public:
    TComObjectFactory(const CLSID& ClassId, AnsiString ClassName, TCriaObjeto Cria);

    HRESULT CreateInstance(IUnknown* Outer, REFIID Iid, void** Object) override;
    HRESULT LockServer(BOOL Lock) override;

    const CLSID& ClassId() const { return FClassId; }
    const AnsiString& ClassName() const { return FClassName; }
    int Travas() const { return FTravas; }

private:
    CLSID FClassId;
    AnsiString FClassName;
    TCriaObjeto FCria;
    int FTravas = 0;
};

// The table holds a reference to each registered factory. Registering a class again
// replaces its factory. The cookie revokes it.
std::uint32_t CoRegisterClassObject(const CLSID& ClassId, IClassFactory* Factory);
HRESULT CoRevokeClassObject(std::uint32_t Cookie);
HRESULT CoGetClassObject(const CLSID& ClassId, REFIID Iid, void** Object);
HRESULT CoCreateInstance(const CLSID& ClassId, IUnknown* Outer, REFIID Iid, void** Object);
