// MODBUS1: the MODBUS RTU master of the OPC server, for its own reads (the asynchronous
// read's re-read of a row) and for the driver library's rows (MestreParaDrivers.h): it asks a
// device on a serial port for 12 input registers (function 04) and takes one single-precision
// value from the reply; replies younger than the cache age answer repeated requests.
//
// An RTU reply does not name the register it starts at, so it can only be matched to its
// request by time. Every master of a device goes through the device's one line (LinhaSerial.h),
// one exchange at a time, and:
// - before every request the line keeps the inter-frame silence of 3.5 characters (bytes that
//   come meanwhile are dropped); a line that never goes quiet is given up on for that read;
// - a request that got no byte at all may still be answered late: its node owes the reply
//   until it has come or AtrasoMaximo has passed, and is not asked meanwhile (its reads fail at
//   once, with no request and no wait, so a dead device costs its line one failed read per
//   AtrasoMaximo); a request to another node goes at once, since a reply names its node and
//   the reply checks refuse another node's; a retry of the same request within one read goes
//   at once too, since the late reply answers it as well as its own would (LinhaSerial.h);
// - after a broken or foreign reply the line is drained until quiet for a read time-out;
// - a failed system call (the device gone) closes the port, so the next read opens it again.
#pragma once

#include "opcserver/acquisition/LinhaSerial.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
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
    // ms after an unanswered request during which its reply may still come: its node is not
    // asked again meanwhile, unless the reply came (LinhaSerial.h).
    int AtrasoMaximo = 2000;
};

// Why the last read gave no value.
enum class TFalhaModbus {
    Nenhuma,
    Porta,       // the port did not open (or was refused: another program holds it)
    Parametro,   // "Parâmetro" names no value of a block: nothing sent
    SemResposta, // not one byte came within the time-out
    Resposta,    // a reply came, short, broken or not this request's
    Linha,       // the line never went quiet: nothing sent
    Dispositivo, // a system call on the port failed (the device went away): port closed
    Devedor,     // the node still owes the reply to an unanswered request: nothing sent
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
    TFalhaModbus UltimaFalha() const { return FFalha; }

    // The silence before a request: 3.5 characters of the line settings, 1750 us above 19200
    // bit/s (the serial line's rule); 3.5 characters at 19200 when the text cannot be read.
    static std::chrono::microseconds SilencioEntreQuadros(const std::string& Linha);
    // How long the line must stay quiet after a broken reply, or after a late one.
    std::chrono::milliseconds SilencioAposFalha() const { return std::chrono::milliseconds(FConfig.TimeOutTotal); }

private:
    const std::shared_ptr<TLinhaSerial>& LinhaAtual();
    bool AbrePorta(TLinhaSerial::TTroca& Linha);
    TFalhaModbus Troca(TLinhaSerial& Linha, const std::string& Quadro, int Node, std::string& Resposta, bool Repeticao);
    void Drena(TLinhaSerial::TTroca& Linha);
    bool RespostaValida(const std::string& Resposta, int Node) const;
    const std::string* ProcuraCache(const std::string& Pedido);
    void GuardaCache(const std::string& Pedido, const std::string& Resposta);

    struct TEntrada {
        std::string Resposta;
        std::uint32_t Tick = 0;
    };
    // One read at a time per master (its cache, status and reset clock).
    std::mutex FTrava;
    TConfigModbus FConfig;
    std::shared_ptr<TLinhaSerial> FLinha;
    int FStatus = 0;
    TFalhaModbus FFalha = TFalhaModbus::Nenhuma;
    bool FResetIniciado = false;
    std::uint32_t FUltimoReset = 0;
    std::chrono::microseconds FSilencio;
    // A reply stays good for IdadeCache ms after it was stored; older ones are asked again.
    std::map<std::string, TEntrada> FCache;
};
