// Activation of a class served by a local server, as a client names it (ProgID or braced
// class identifier). The registry store gives the class and the program that serves it
// (HKEY_CLASSES_ROOT\<ProgID>\Clsid, CLSID\{...}\LocalServer32). The client connects to the
// running server's endpoint; when nobody listens it takes the class's lock file in the
// session folder (so two clients never start two servers), tries again, and else starts the
// program with "-Embedding" and waits, at most EsperaMs, for its endpoint. A process keeps
// one connection per server; each object created on it is the server's object for this
// client.
#pragma once

#include "platform/ipc/Conexao.h"
#include "platform/rtl/AnsiString.h"

#include <memory>

constexpr HRESULT CO_E_CLASSSTRING = HResult(0x800401F3);

struct TOpcoesAtivacao {
    int EsperaMs = 10000;   // for a started server's endpoint
    int TravaMs = 15000;    // for another client's start to end
    bool Inicia = true;     // start the program when nobody listens
};

// The class a ProgID or braced identifier names (CO_E_CLASSSTRING when none).
HRESULT ClasseDe(const AnsiString& ProgIdOuClasse, CLSID& Classe);
// The connection to the class's server, started if need be; null with the reason in Hr.
std::shared_ptr<TConexao> ConexaoDoServidor(const CLSID& Classe, HRESULT& Hr, const TOpcoesAtivacao& Opcoes = {});
// Creates an object of the class in its server, for this client.
HRESULT CoCreateInstanceLocal(const CLSID& Classe, REFIID Iid, void** Objeto, const TOpcoesAtivacao& Opcoes = {});
// Drops this process's connections (the objects' proxies answer RPC_E_DISCONNECTED).
void EsqueceConexoes();
