// IControleTeste: what a test asks of the server program it started, the operator's side of
// the scenarios (the update tick, the options, the acquisition's values and device reads,
// the writes that reached the table) and the server's state for the leak checks. Served by
// opc_servidor_teste next to the server class, on the same endpoint.
#pragma once

#include "opcserver/interfaces/OpcDa.h"

// {6C0E4F21-1A2B-4C3D-8E9F-0A1B2C3D4E01}
struct IControleTeste : IUnknown {
    static constexpr IID IID_{0x6C0E4F21, 0x1A2B, 0x4C3D, {0x8E, 0x9F, 0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x01}};
    virtual HRESULT Tic(double Agora) = 0;
    // 0 asynchronous, 1 update rate, 2 properties off, 3 writes fail.
    virtual HRESULT Opcao(DWORD Qual, BOOL Valor) = 0;
    virtual HRESULT DefineValor(std::int32_t Linha, const VARIANT* Valor, BOOL Leitura) = 0;
    // Write Indice (S_FALSE past the last).
    virtual HRESULT Escrita(DWORD Indice, std::int32_t* Linha, LPWSTR* Texto) = 0;
    // Task memory and objects alive (less the table's own strings), live servers, and the
    // counters the servers last gave the table.
    virtual HRESULT Estado(std::int32_t* Memoria, std::int32_t* Servidores, std::int32_t* Clientes,
                           std::int32_t* Grupos) = 0;
    // The server's tick count: fixed from Inicio on, or the system's again.
    virtual HRESULT Tique(BOOL Fixa, DWORD Inicio, DWORD Passo) = 0;
};

// {6C0E4F21-1A2B-4C3D-8E9F-0A1B2C3D4E02}
constexpr CLSID CLSID_ControleTeste{0x6C0E4F21, 0x1A2B, 0x4C3D, {0x8E, 0x9F, 0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x02}};

// Registers the interface with the transport.
void RegistraControleTeste();
