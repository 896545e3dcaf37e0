// TAsyncIO2: one asynchronous request of a group (read, write, refresh) waiting for the
// group's next tick, or one data change made and sent within a tick. Queued requests name
// their items by server handle, so items removed or added in between never shift a write
// onto another item.
#pragma once

#include "opcserver/interfaces/OpcDa.h"

#include <vector>

class TOPCGroup;

enum TTipoPedido : int { tpLeitura = 1, tpEscrita = 2, tpRefresh = 3, tpMudanca = 4 };

class TAsyncIO2 {
public:
    TAsyncIO2(TOPCGroup* Grupo, TTipoPedido Tipo, DWORD Fonte, DWORD Transacao);

    // Sends the request's answer to the group's data callback (nothing when cancelled: then
    // the cancel is confirmed instead).
    void Dispara(TDateTime Agora);

    TOPCGroup* Grupo;
    DWORD Fonte; // OPC_DS_CACHE or OPC_DS_DEVICE, 0 for writes
    bool Cancelado = false;
    std::vector<OPCHANDLE> Handles;  // reads and writes
    std::vector<TOleVariant> Valores; // writes
    std::vector<int> Posicoes;        // data changes: positions in the group's item list
    TTipoPedido Tipo;
    DWORD Transacao;
    DWORD CancelID;

private:
    void DisparaLeitura(IOPCDataCallback& Cb, const FILETIME& Hora);
    // The values go to the table, and OnWriteComplete when every item has answered, if the
    // group is still there (a device's answer may come after the client removed it).
    void DisparaEscrita(TComPtr<IOPCDataCallback> Cb);
    void DisparaRefresh(IOPCDataCallback& Cb, const FILETIME& Hora);
    void DisparaMudanca(IOPCDataCallback& Cb, const FILETIME& Hora);
};
