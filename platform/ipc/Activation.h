// Activation of a class served by a local server, as a client names it (ProgID or braced
// class identifier). The registry store gives the class and the command that serves it
// (HKEY_CLASSES_ROOT\<ProgID>\Clsid, CLSID\{...}\LocalServer32: the program and its
// arguments). The client connects to the running server's endpoint; when nobody listens it
// takes the class's lock file in the session folder (so two clients never start two
// servers), tries again, and else starts the command with "-Embedding" added, detached, its
// input /dev/null and its output and errors appended to the endpoint's log file, and waits,
// at most WaitMs, for its endpoint. A process keeps one connection per server; each object
// created on it is the server's object for this client.
#pragma once

#include "platform/ipc/Connection.h"
#include "platform/rtl/AnsiString.h"

#include <memory>
#include <string>
#include <vector>

constexpr HRESULT CO_E_CLASSSTRING = HResult(0x800401F3);

struct TActivationOptions {
    int WaitMs = 10000; // for a started server's endpoint
    int LockMs = 15000; // for another client's start to end
    bool Start = true;  // start the program when nobody listens
};

// The text LocalServer32 holds for a program and its arguments: every word in double quotes
// (a quote or backslash inside escaped with a backslash), separated by spaces.
std::string ServerCommand(const std::vector<std::string>& Words);
// Its words again. A text that as a whole names an executable file is that program alone (a
// bare path, as LocalServer32 held it before it held commands). Empty for an empty text or
// an unterminated quote.
std::vector<std::string> CommandWords(const std::string& Command);
// Where a server started by activation writes its output and errors: the endpoint's path
// with ".log".
std::string ServerLog(const std::string& Endpoint);

// The class a ProgID or braced identifier names (CO_E_CLASSSTRING when none).
HRESULT ClassOf(const AnsiString& ProgIdOrClsid, CLSID& Clsid);
// The connection to the class's server, started if need be; null with the reason in Hr.
std::shared_ptr<TConnection> ServerConnection(const CLSID& Clsid, HRESULT& Hr, const TActivationOptions& Options = {});
// Creates an object of the class in its server, for this client.
HRESULT CoCreateInstanceLocal(const CLSID& Clsid, REFIID Iid, void** Object, const TActivationOptions& Options = {});
// Drops this process's connections (the objects' proxies answer RPC_E_DISCONNECTED).
void ForgetConnections();
