// The server's entries in the registry store, by which OPC clients and browsers find it:
// its ProgID, its class with the program that serves it, its membership of the OPC DA 2.0
// category and its AppID. Unregistering takes away everything registering wrote except the
// category itself, which other servers of the machine share. Failures of the store raise
// ERegistryException; failures of the category manager raise Exception.
#pragma once

#include "platform/rtl/AnsiString.h"

constexpr const char* DescricaoServidor = "Tavrix Geral OPC Servidor";

void RegistraServidorOPC(const AnsiString& ProgID, const AnsiString& Programa);
void DesregistraServidorOPC(const AnsiString& ProgID);
