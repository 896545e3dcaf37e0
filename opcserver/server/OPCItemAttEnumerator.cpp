/*
 * Turns group items into attribute records and hands them out through IEnumOPCItemAttributes:
 * DoItem copies an item's fields, Next fills task-memory entries from FPos onward through
 * Preenche, Skip and Reset move FPos, and Clone makes a new enumerator over a copy of the records,
 * starting again at the first.
 */
#include "opcserver/server/OPCItemAttEnumerator.h"

#include "opcserver/server/TabelaOPC.h"

#include <cstring>

TOPCItemAttributes TOPCItemAttributes::DoItem(const TOPCItem& Item) {
    TOPCItemAttributes R;
    R.Ativo = Item.Ativo;
    R.ItemID = Item.Nome;
    R.TipoPedido = Item.TipoPedido;
    R.TipoCanonico = Item.TipoCanonico;
    R.HandleCliente = Item.HandleCliente;
    R.HandleServidor = Item.HandleServidor;
    R.Direitos = DireitosDeAcesso(Item.Gravavel);
    return R;
}

bool TOPCItemAttEnumerator::Preenche(std::size_t I, OPCITEMATTRIBUTES& E) const {
    const TOPCItemAttributes& R = FRegistros[I];
    E.szAccessPath = TaskMemWide(R.CaminhoAcesso);
    E.szItemID = TaskMemWide(R.ItemID);
    // If either string failed, both are freed so the entry owns nothing, and Next stops before
    // this entry.
    if (!E.szAccessPath || !E.szItemID) {
        CoTaskMemFree(E.szAccessPath);
        CoTaskMemFree(E.szItemID);
        return false;
    }
    E.bActive = R.Ativo;
    E.hClient = R.HandleCliente;
    E.hServer = R.HandleServidor;
    E.dwAccessRights = R.Direitos;
    E.dwBlobSize = 0;
    E.pBlob = nullptr;
    E.vtRequestedDataType = R.TipoPedido;
    E.vtCanonicalDataType = R.TipoCanonico;
    E.dwEUType = R.TipoEU;
    // vEUInfo is always a VT_I4 zero, whatever TipoEU holds.
    VariantInit(&E.vEUInfo);
    E.vEUInfo.vt = VT_I4;
    E.vEUInfo.lVal = 0;
    return true;
}

HRESULT TOPCItemAttEnumerator::Next(DWORD celt, OPCITEMATTRIBUTES** ppItemArray, DWORD* pceltFetched) {
    if (pceltFetched)
        *pceltFetched = 0;
    if (ppItemArray)
        *ppItemArray = nullptr;
    if (celt == 0 || !ppItemArray || !pceltFetched)
        return E_INVALIDARG;
    const std::size_t Restam = FRegistros.size() - FPos;
    const std::size_t N = celt < Restam ? celt : Restam;
    // At least one entry is allocated even when no records remain, so the caller always gets an
    // array to free; e.g. 5 records, FPos 3 and celt 4 give N 2.
    auto* Entradas = static_cast<OPCITEMATTRIBUTES*>(CoTaskMemAlloc((N ? N : 1) * sizeof(OPCITEMATTRIBUTES)));
    if (!Entradas)
        return E_OUTOFMEMORY;
    std::memset(static_cast<void*>(Entradas), 0, (N ? N : 1) * sizeof(OPCITEMATTRIBUTES));
    DWORD Dados = 0;
    while (Dados < N && Preenche(FPos, Entradas[Dados])) {
        ++Dados;
        ++FPos;
    }
    *ppItemArray = Entradas;
    *pceltFetched = Dados;
    // S_FALSE whenever fewer than celt came back, whether the records ran out or a string
    // allocation failed.
    return Dados == celt ? S_OK : S_FALSE;
}

HRESULT TOPCItemAttEnumerator::Skip(DWORD celt) {
    // Overshooting clamps FPos to the end: with 5 records, FPos 4 and celt 3, FPos becomes 5 and
    // the answer is S_FALSE.
    if (FPos + celt > FRegistros.size()) {
        FPos = FRegistros.size();
        return S_FALSE;
    }
    FPos += celt;
    return S_OK;
}

HRESULT TOPCItemAttEnumerator::Reset() {
    FPos = 0;
    return S_OK;
}

HRESULT TOPCItemAttEnumerator::Clone(IEnumOPCItemAttributes** ppEnum) {
    if (!ppEnum)
        return E_INVALIDARG;
    try {
        *ppEnum = MakeCom<TOPCItemAttEnumerator>(FRegistros).Detach();
    } catch (const std::bad_alloc&) {
        *ppEnum = nullptr;
        return E_UNEXPECTED;
    }
    return S_OK;
}
