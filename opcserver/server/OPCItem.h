// TOPCItem: one item of a group, bound to one row of the item table.
#pragma once

#include "opcserver/interfaces/OpcDa.h"

class TDA2;

class TOPCItem {
public:
    virtual ~TOPCItem() = default;

    // What a callback sends of the item: its client handle, its value as the client asked
    // for it, and its quality.
    virtual void Estado(OPCHANDLE& Cliente, TOleVariant& Valor, WORD& Qualidade) const;

    // The value in the requested type; the value itself when it does not cast.
    TOleVariant ValorPedido() const;

    TDA2* Servidor = nullptr;
    WORD Qualidade = OPC_QUALITY_GOOD;
    AnsiString Nome;
    BOOL Ativo = FALSE;
    BOOL Gravavel = FALSE;
    TOleVariant Valor;
    OPCHANDLE HandleServidor = 0;
    OPCHANDLE HandleCliente = 0;
    int Indice = 0; // the row's index: row - 1
    VARTYPE TipoPedido = VT_EMPTY;
    VARTYPE TipoCanonico = VT_EMPTY;
};

// The next item server handle of the process (the first is 1).
OPCHANDLE ProximoHandleItem();
