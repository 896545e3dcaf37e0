/*
 * Encodes and decodes VARIANTs, task-memory strings and interface pointers for IPC frames, and
 * holds the process-wide table of interfaces that can cross, each with its proxy factory and stub.
 * VARIANT values go as the 16-bit type tag followed by the raw bits of the union member of that
 * width. Interface pointers are handed to the frame's connection, which owns object references.
 * The table is guarded by one mutex, so registration and lookup may run on any thread.
 */
#include "platform/ipc/Marshal.h"

#include "platform/ipc/Connection.h"

#include <map>
#include <mutex>

namespace Ipc {

void PutVariant(TWriter& E, const VARIANT& V) {
    E.Put<std::uint16_t>(V.vt);
    // VT_ARRAY and VT_BYREF are high flag bits, so any flagged type is above VT_UINT and is
    // refused here. The tag is already written.
    if (V.vt == VT_DISPATCH || V.vt == VT_UNKNOWN || V.vt == VT_VARIANT || V.vt == VT_DECIMAL || V.vt > VT_UINT) {
        E.Fail(DISP_E_BADVARTYPE);
        return;
    }
    switch (V.vt) {
    case VT_EMPTY:
    case VT_NULL:
        return;
    case VT_I1:
    // VT_I1 and VT_UI1 share the one-byte union member, so the same byte goes for both.
    case VT_UI1:
        E.Put(V.bVal);
        return;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        E.Put(V.uiVal);
        return;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR:
    // A float's 4 bytes travel as the raw bits of ulVal, as the 8-byte types do below through
    // ullVal.
    case VT_R4:
        E.Put(V.ulVal);
        return;
    case VT_I8:
    case VT_UI8:
    case VT_CY:
    case VT_R8:
    case VT_DATE:
        E.Put(V.ullVal);
        return;
    case VT_BSTR: {
        // A null BSTR goes as length 0, so the receiver gets an empty allocated BSTR, not null.
        const std::uint32_t N = V.bstrVal ? static_cast<std::uint32_t>(SysStringLen(V.bstrVal)) : 0;
        E.Put(N);
        if (N)
            E.PutBytes(V.bstrVal, N * sizeof(char16_t));
        return;
    }
    default:
        // Objects, arrays and by-reference values do not cross: the call answers
        // DISP_E_BADVARTYPE (the frame keeps its shape with an empty value).
        E.Fail(DISP_E_BADVARTYPE);
        return;
    }
}

void GetVariant(TReader& L, VARIANT& V) {
    const auto Vt = L.Get<std::uint16_t>();
    VariantInit(&V);
    switch (Vt) {
    case VT_EMPTY:
    case VT_NULL:
        break;
    case VT_I1:
    case VT_UI1:
        V.bVal = L.Get<std::uint8_t>();
        break;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        V.uiVal = L.Get<std::uint16_t>();
        break;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR:
    case VT_R4:
        V.ulVal = L.Get<std::uint32_t>();
        break;
    case VT_I8:
    case VT_UI8:
    case VT_CY:
    case VT_R8:
    case VT_DATE:
        V.ullVal = L.Get<std::uint64_t>();
        break;
    case VT_BSTR: {
        const std::uint32_t N = L.GetCount(sizeof(char16_t));
        std::u16string Text(N, u'\0');
        std::memcpy(Text.data(), L.GetBytes(N * sizeof(char16_t)), N * sizeof(char16_t));
        V.bstrVal = SysAllocStringLen(Text.data(), N);
        if (!V.bstrVal)
            throw std::bad_alloc();
        break;
    }
    default:
        throw EInvalidFrame("a VARIANT of unknown type");
    }
    // vt is set last, so a throw while reading leaves V as VT_EMPTY with nothing to free.
    V.vt = Vt;
}

LPWSTR GetWStrTaskMem(TReader& L) {
    std::u16string S;
    // False means the sender wrote a null string.
    if (!L.GetWStr(S))
        return nullptr;
    LPWSTR P = TaskMemWideCopy(S.c_str());
    if (!P)
        throw std::bad_alloc();
    return P;
}

void PutInterface(TWriter& E, IUnknown* P) {
    // References only have meaning in a connection's object table.
    if (!E.Connection())
        throw EUnsendableValue("an interface outside a connection");
    E.Connection()->PutReference(E, P);
}

IUnknown* GetInterface(TReader& L, REFIID Iid) {
    if (!L.Connection())
        throw EInvalidFrame("an interface outside a connection");
    return L.Connection()->GetReference(L, Iid);
}

namespace {

struct TEntry {
    TMakePart Proxy;
    TStub Stub;
};

struct TTable {
    std::mutex Lock;
    std::map<TGUID, TEntry, GuidLess> ByIid;
};

TTable& Table() {
    // A function-local static is built on first use, whatever the order of static initialisation.
    static TTable T;
    return T;
}

} // namespace

void RegisterInterface(const IID& Iid, TMakePart Proxy, TStub Stub) {
    std::lock_guard G(Table().Lock);
    // operator[] replaces an earlier entry for the same IID.
    Table().ByIid[Iid] = TEntry{std::move(Proxy), std::move(Stub)};
}

const TStub* StubOf(const IID& Iid) {
    std::lock_guard G(Table().Lock);
    auto It = Table().ByIid.find(Iid);
    // Nodes of std::map stay in place when other entries are added, so the pointer outlives the
    // lock.
    return It == Table().ByIid.end() ? nullptr : &It->second.Stub;
}

const TMakePart* ProxyOf(const IID& Iid) {
    std::lock_guard G(Table().Lock);
    auto It = Table().ByIid.find(Iid);
    return It == Table().ByIid.end() ? nullptr : &It->second.Proxy;
}

std::vector<IID> RegisteredInterfaces() {
    std::lock_guard G(Table().Lock);
    std::vector<IID> R;
    // In GuidLess order, that is the GUIDs' bytes compared by memcmp.
    for (const auto& [Iid, Entry] : Table().ByIid)
        R.push_back(Iid);
    return R;
}

} // namespace Ipc
