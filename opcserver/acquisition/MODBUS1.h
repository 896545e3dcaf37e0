// MODBUS1: the MODBUS RTU master of the OPC server's asynchronous reads. It asks a device on
// a serial port for 12 input registers (function 04) and takes one single-precision value
// from the reply; replies younger than the cache age answer repeated requests.
//
// An RTU reply does not name the register it starts at, so it can only be matched to its
// request by time: before every request the line keeps the inter-frame silence of 3.5
// characters, and after a time-out or a bad reply the master waits until the line has been
// quiet for three read time-outs (dropping what comes), so a late reply to an earlier
// request is never taken as the answer to the next one.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

// The acquisition's no-value marker: a value equal to it means that nothing was read.
constexpr double MarcadorSemValor = 1.17549e-38;

// CRC-16 of MODBUS (initial 0xFFFF, reflected polynomial 0xA001); in a frame it follows the
// bytes it covers, low byte first.
std::uint16_t CRC16Modbus(std::string_view Bytes);

// The master's settings, fixed at start-up.
struct TConfigModbus {
    int Porta = 1;                      // "COM<Porta>"
    std::string Linha = "19200,E,8,1";
    std::uint32_t IdadeCache = 1000;    // ms
    int TimeOutTotal = 100;             // read total time-out constant, ms
    int TimeOutIntervalo = 5;           // read interval time-out, ms
    std::uint32_t IntervaloReset = 60000; // ms between closing and reopening the port
    int Tentativas = 1;
};

// Registers per request, and the length of their reply (address, function, count, data, CRC).
constexpr int RegistrosPorPedido = 12;
constexpr int TamanhoResposta = 3 + 2 * RegistrosPorPedido + 2;

class TMestreModbus {
public:
    explicit TMestreModbus(TConfigModbus Config = {});
    ~TMestreModbus();
    TMestreModbus(const TMestreModbus&) = delete;
    TMestreModbus& operator=(const TMestreModbus&) = delete;

    // The value of register Parameter mod 100 in the block that starts at register
    // Parameter div 100 - 1 of device Node; MarcadorSemValor when nothing was read.
    double LeModbus(int Node, int Parameter);

    // The request frame of a block: node, 04, start, 12 registers, CRC.
    static std::string Pedido(int Node, int Inicio);

    int Status() const { return FStatus; }

    // The silence before a request: 3.5 characters of the line settings, 1750 us above 19200
    // bit/s (the serial line's rule); 3.5 characters at 19200 when the text cannot be read.
    static std::chrono::microseconds SilencioEntreQuadros(const std::string& Linha);
    // How long the line must stay quiet after a failed exchange.
    std::chrono::milliseconds SilencioAposFalha() const { return std::chrono::milliseconds(3 * FConfig.TimeOutTotal); }

private:
    bool AbrePorta();
    void FechaPorta();
    void Troca(const std::string& Quadro, std::string& Resposta);
    void Drena();
    bool RespostaValida(const std::string& Resposta, int Node) const;
    const std::string* ProcuraCache(const std::string& Pedido);
    void GuardaCache(const std::string& Pedido, const std::string& Resposta);

    struct TEntrada {
        std::string Resposta;
        std::uint32_t Tick = 0;
    };
    TConfigModbus FConfig;
    int FHandle = -1;
    int FStatus = 0;
    bool FResetIniciado = false;
    std::uint32_t FUltimoReset = 0;
    std::chrono::microseconds FSilencio;
    // The last moment the master knows the line was busy (its request, the reply's end).
    std::chrono::steady_clock::time_point FUltimaAtividade{};
    std::map<std::string, TEntrada> FCache;
};
