// TOPCItemProp: the item properties the server answers through IOPCItemProperties. It lives
// inside its server and counts references with it.
#pragma once

#include "opcserver/interfaces/OpcDa.h"

class TOPCItemProp : public IOPCItemProperties {
public:
    // Dono is the object this one lives in; it is only stored here and gets no AddRef.
    explicit TOPCItemProp(IUnknown* Dono) : FDono(Dono) {}

    // QueryInterface, AddRef and Release all go to Dono. This interface therefore shares the
    // owner's identity and reference count and never deletes itself.
    HRESULT QueryInterface(REFIID Iid, void** Object) override { return FDono->QueryInterface(Iid, Object); }
    std::uint32_t AddRef() override { return FDono->AddRef(); }
    std::uint32_t Release() override { return FDono->Release(); }

    HRESULT QueryAvailableProperties(LPCWSTR szItemID, DWORD* pdwCount, DWORD** ppPropertyIDs,
                                     LPWSTR** ppDescriptions, VARTYPE** ppvtDataTypes) override;
    HRESULT GetItemProperties(LPCWSTR szItemID, DWORD dwCount, const DWORD* pdwPropertyIDs, VARIANT** ppvData,
                              HRESULT** ppErrors) override;
    HRESULT LookupItemIDs(LPCWSTR szItemID, DWORD dwCount, const DWORD* pdwPropertyIDs, LPWSTR** ppszNewItemIDs,
                          HRESULT** ppErrors) override;

private:
    // Must outlive this object, which holds while this object is a member of its owner.
    IUnknown* FDono;
};
