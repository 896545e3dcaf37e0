/*
 * Gives an item's callback state with its value cast to the requested type, and numbers item
 * server handles from 1 upward.
 */
#include "opcserver/server/OPCItem.h"

void TOPCItem::Estado(OPCHANDLE& Cliente, TOleVariant& V, WORD& Q) const {
    Cliente = HandleCliente;
    V = ValorPedido();
    Q = Qualidade;
}

TOleVariant TOPCItem::ValorPedido() const {
    if (TipoPedido == TipoCanonico)
        return Valor;
    TOleVariant R;
    if (Valor.AsType(TipoPedido, R))
        return R;
    return Valor;
}

namespace {
OPCHANDLE UltimoHandleItem = 0;
}

OPCHANDLE ProximoHandleItem() { return ++UltimoHandleItem; }
