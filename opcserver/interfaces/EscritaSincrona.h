// TEscritaSincrona: a group's synchronous write that answers once its devices have taken the
// values, without holding the thread that asks. A server's stub uses it so the caller's reply
// waits for the devices while the server's main thread goes on with its other work.
#pragma once

#include "opcserver/interfaces/OpcDa.h"

#include <functional>

class TEscritaSincrona {
public:
    // What IOPCSyncIO::Write would return, and its error array (task memory, the receiver's
    // to free; null when the result is a failure).
    using TResposta = std::function<void(HRESULT Resultado, HRESULT* Erros)>;
    // The write of IOPCSyncIO::Write (ComErros: the caller asked for the error array).
    // Resposta runs once, on the main thread, maybe before the call returns.
    virtual void EscreveDepois(DWORD dwCount, const OPCHANDLE* phServer, const VARIANT* pItemValues, bool ComErros,
                               TResposta Resposta) = 0;

protected:
    ~TEscritaSincrona() = default;
};
