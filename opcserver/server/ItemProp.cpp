/*
 * Answers IOPCItemProperties for items found in the item table by name, and lists the same six
 * properties for every known item. Each method first resolves the item ID through Referencia and
 * refuses the call when the item is unknown. Values are computed on demand by ValorDaPropriedade.
 * Result arrays are CoTaskMem allocations for the caller to free; when any allocation fails,
 * everything already allocated is freed and the outputs stay null.
 */
#include "opcserver/server/ItemProp.h"

#include "opcserver/server/TabelaOPC.h"

#include <cstring>

namespace {

// One listed property: its ID, its English description and the type reported for it.
struct TPropriedade {
    DWORD Id;
    const char* Descricao;
    VARTYPE Tipo; // VT_EMPTY: the item's canonical type
};

// QueryAvailableProperties returns the entries in this order; the values themselves come from
// ValorDaPropriedade, not from this table.
constexpr TPropriedade Propriedades[] = {
    {1, "Item Canonical Data Type", VT_R8}, {2, "Item Value", VT_EMPTY},
    {3, "Item Quality", VT_R4},              {4, "Item Timestamp", VT_R8},
    {5, "Item Access Rights", VT_R4},        {6, "Item Server Scan Rate", VT_R4},
};

// Zero means the name is not in the item table, and every method here then refuses the item.
int Referencia(LPCWSTR ItemID) { return BuscaItem(WideToAnsi(ItemID)); }

// Builds one property's value from the item's reference. Conhecida turns false only for IDs below
// 100 outside 1 to 6. Example: Ref 105 gives TipoCanonico(6) for ID 1 and ValorDoItem(5) for ID 2.
TOleVariant ValorDaPropriedade(DWORD Id, int Ref, bool& Conhecida) {
    Conhecida = true;
    TTabelaOPC* T = TabelaOPC();
    switch (Id) {
    case 1: return std::int32_t(TipoCanonico(Ref - 99));
    case 2: return T ? T->ValorDoItem(Ref - 100) : TOleVariant();
    // Quality, timestamp, access rights and scan rate do not depend on the item: always good, the
    // current time, the rights of ItemGravavel and 20.
    case 3: return std::int32_t(OPC_QUALITY_GOOD);
    case 4: return double(Now());
    case 5: return std::int32_t(DireitosDeAcesso(ItemGravavel));
    case 6: return std::int32_t(20);
    default:
        // IDs from 100 up read table entry Id - 100 whatever Ref is, so ID 103 gives entry 3's
        // value.
        if (Id >= 100)
            return T ? T->ValorDoItem(static_cast<int>(Id - 100)) : TOleVariant();
        Conhecida = false;
        return {};
    }
}

} // namespace

// Outputs are cleared first, so any failure leaves the caller with a zero count and nulls. The
// table must exist, its properties must be switched on and the item must be known.
HRESULT TOPCItemProp::QueryAvailableProperties(LPCWSTR szItemID, DWORD* pdwCount, DWORD** ppPropertyIDs,
                                               LPWSTR** ppDescriptions, VARTYPE** ppvtDataTypes) {
    if (!pdwCount || !ppPropertyIDs || !ppDescriptions || !ppvtDataTypes)
        return E_INVALIDARG;
    *pdwCount = 0;
    *ppPropertyIDs = nullptr;
    *ppDescriptions = nullptr;
    *ppvtDataTypes = nullptr;
    TTabelaOPC* T = TabelaOPC();
    const int Ref = Referencia(szItemID);
    if (!T || T->PropriedadesDesligadas() || Ref == 0)
        return OPC_E_INVALIDITEMID;
    constexpr DWORD N = std::size(Propriedades);
    auto* Ids = static_cast<DWORD*>(CoTaskMemAlloc(N * sizeof(DWORD)));
    auto* Descricoes = static_cast<LPWSTR*>(CoTaskMemAlloc(N * sizeof(LPWSTR)));
    auto* Tipos = static_cast<VARTYPE*>(CoTaskMemAlloc(N * sizeof(VARTYPE)));
    bool Ok = Ids && Descricoes && Tipos;
    // Zeroed so the cleanup below can free every slot, filled or not, because CoTaskMemFree
    // ignores null.
    if (Descricoes)
        std::memset(Descricoes, 0, N * sizeof(LPWSTR));
    // Stops at the first description that cannot be allocated. Entries typed VT_EMPTY report the
    // item's canonical type instead.
    for (DWORD I = 0; Ok && I < N; ++I) {
        Ids[I] = Propriedades[I].Id;
        Tipos[I] = Propriedades[I].Tipo == VT_EMPTY ? TipoCanonico(Ref - 99) : Propriedades[I].Tipo;
        Descricoes[I] = TaskMemWide(Propriedades[I].Descricao);
        Ok = Descricoes[I] != nullptr;
    }
    if (!Ok) {
        if (Descricoes)
            for (DWORD I = 0; I < N; ++I)
                CoTaskMemFree(Descricoes[I]);
        CoTaskMemFree(Ids);
        CoTaskMemFree(Descricoes);
        CoTaskMemFree(Tipos);
        return E_OUTOFMEMORY;
    }
    *pdwCount = N;
    *ppPropertyIDs = Ids;
    *ppDescriptions = Descricoes;
    *ppvtDataTypes = Tipos;
    return S_OK;
}

// The item is checked before the count, so an unknown item gives OPC_E_INVALIDITEMID even when
// dwCount is zero.
HRESULT TOPCItemProp::GetItemProperties(LPCWSTR szItemID, DWORD dwCount, const DWORD* pdwPropertyIDs,
                                        VARIANT** ppvData, HRESULT** ppErrors) {
    if (!ppvData || !ppErrors)
        return E_INVALIDARG;
    *ppvData = nullptr;
    *ppErrors = nullptr;
    const int Ref = Referencia(szItemID);
    if (Ref == 0)
        return OPC_E_INVALIDITEMID;
    if (dwCount == 0 || !pdwPropertyIDs)
        return E_INVALIDARG;
    auto* Valores = static_cast<VARIANT*>(CoTaskMemAlloc(dwCount * sizeof(VARIANT)));
    auto* Erros = static_cast<HRESULT*>(CoTaskMemAlloc(dwCount * sizeof(HRESULT)));
    if (!Valores || !Erros) {
        CoTaskMemFree(Valores);
        CoTaskMemFree(Erros);
        return E_OUTOFMEMORY;
    }
    HRESULT Hr = S_OK;
    // Each slot is initialised first. An unknown property leaves VT_EMPTY with OPC_E_INVALID_PID
    // and turns the whole result into S_FALSE, while the other slots are still filled.
    for (DWORD I = 0; I < dwCount; ++I) {
        VariantInit(&Valores[I]);
        bool Conhecida;
        const TOleVariant V = ValorDaPropriedade(pdwPropertyIDs[I], Ref, Conhecida);
        Erros[I] = Conhecida ? S_OK : OPC_E_INVALID_PID;
        if (Conhecida)
            V.CopyTo(&Valores[I]);
        else
            Hr = S_FALSE;
    }
    *ppvData = Valores;
    *ppErrors = Erros;
    return Hr;
}

// Every requested property, whatever its ID, maps to a fresh copy of the item ID itself with S_OK.
HRESULT TOPCItemProp::LookupItemIDs(LPCWSTR szItemID, DWORD dwCount, const DWORD* pdwPropertyIDs,
                                    LPWSTR** ppszNewItemIDs, HRESULT** ppErrors) {
    if (!ppszNewItemIDs || !ppErrors)
        return E_INVALIDARG;
    *ppszNewItemIDs = nullptr;
    *ppErrors = nullptr;
    if (Referencia(szItemID) == 0)
        return OPC_E_INVALIDITEMID;
    if (dwCount == 0 || !pdwPropertyIDs)
        return E_INVALIDARG;
    auto* Ids = static_cast<LPWSTR*>(CoTaskMemAlloc(dwCount * sizeof(LPWSTR)));
    auto* Erros = static_cast<HRESULT*>(CoTaskMemAlloc(dwCount * sizeof(HRESULT)));
    bool Ok = Ids && Erros;
    // Zeroed for the same cleanup reason as in QueryAvailableProperties.
    if (Ids)
        std::memset(Ids, 0, dwCount * sizeof(LPWSTR));
    for (DWORD I = 0; Ok && I < dwCount; ++I) {
        Ids[I] = TaskMemWideCopy(szItemID);
        Erros[I] = S_OK;
        Ok = Ids[I] != nullptr;
    }
    if (!Ok) {
        if (Ids)
            for (DWORD I = 0; I < dwCount; ++I)
                CoTaskMemFree(Ids[I]);
        CoTaskMemFree(Ids);
        CoTaskMemFree(Erros);
        return E_OUTOFMEMORY;
    }
    *ppszNewItemIDs = Ids;
    *ppErrors = Erros;
    return S_OK;
}
