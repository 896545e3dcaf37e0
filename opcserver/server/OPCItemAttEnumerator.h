// TOPCItemAttEnumerator: the items of a group as IEnumOPCItemAttributes hands them out,
// over copies of their attributes taken when it was made. Next allocates the array of
// entries in task memory; the rest behaves as the other enumerators.
#pragma once

#include "opcserver/server/OPCItem.h"

#include <vector>

struct TOPCItemAttributes {
    BOOL Ativo = FALSE;
    OPCEUTYPE TipoEU = OPC_NOENUM;
    AnsiString CaminhoAcesso;
    AnsiString ItemID;
    VARTYPE TipoPedido = VT_EMPTY;
    VARTYPE TipoCanonico = VT_EMPTY;
    OPCHANDLE HandleCliente = 0;
    OPCHANDLE HandleServidor = 0;
    DWORD Direitos = 0;

    static TOPCItemAttributes DoItem(const TOPCItem& Item);
};

class TOPCItemAttEnumerator : public TComClass<IEnumOPCItemAttributes> {
public:
    explicit TOPCItemAttEnumerator(std::vector<TOPCItemAttributes> Registros) : FRegistros(std::move(Registros)) {}

    HRESULT Next(DWORD celt, OPCITEMATTRIBUTES** ppItemArray, DWORD* pceltFetched) override;
    HRESULT Skip(DWORD celt) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumOPCItemAttributes** ppEnumItemAttributes) override;

private:
    // One entry from record I; false when its strings cannot be allocated.
    virtual bool Preenche(std::size_t I, OPCITEMATTRIBUTES& Entrada) const;

    std::vector<TOPCItemAttributes> FRegistros;
    std::size_t FPos = 0;
};
