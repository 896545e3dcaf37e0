// The OPC DA 2.0 interfaces on the transport: a proxy part and a stub for each interface the
// server's objects answer (server, groups, enumerators) and for the client's sinks
// (IOPCDataCallback, IOPCShutdown), with the standard's structures laid out member by member.
// Callbacks are sent without waiting for the client: a data change may be dropped when the
// client's queue is full (the next tick sends every value again); read, write and cancel
// completions and the shutdown request are never dropped.
#pragma once

#include "opcserver/interfaces/OpcDa.h"

// Registers them with the transport (once).
void RegistraInterfacesOPC();
