// The MODBUS master. Sound where the original trusted the line: the line is quiet before
// each request and drained after each failed exchange, a reply counts only when its length,
// CRC, address, function and byte count are right, only the registers the request asked for
// are decoded, and a port whose device went away is opened again at the next read.
#include "opcserver/acquisition/MODBUS1.h"

#include "opcserver/acquisition/ocomnt.h"
#include "platform/io/SerialPort.h"
#include "platform/rtl/TickCount.h"

#include <cstring>

namespace {

constexpr std::size_t LimiteCache = 1000;
constexpr std::uint8_t FuncaoLeEntradas = 0x04;
using TRelogio = std::chrono::steady_clock;
// A line that keeps talking for this long past its silence is given up on.
constexpr std::chrono::milliseconds LimiteTagarela{1000};

} // namespace

std::uint16_t CRC16Modbus(std::string_view Bytes) {
    std::uint16_t Crc = 0xFFFF;
    for (const char C : Bytes) {
        Crc ^= static_cast<std::uint8_t>(C);
        for (int Bit = 0; Bit < 8; ++Bit)
            Crc = (Crc & 1) ? static_cast<std::uint16_t>((Crc >> 1) ^ 0xA001) : static_cast<std::uint16_t>(Crc >> 1);
    }
    return Crc;
}

std::chrono::microseconds TMestreModbus::SilencioEntreQuadros(const std::string& Linha) {
    TDCB Dcb;
    Dcb.BaudRate = 19200;
    Dcb.Parity = 'E';
    if (!BuildCommDCB(Linha, Dcb) || Dcb.BaudRate == 0)
        Dcb = TDCB{19200, 8, 'E', 1};
    if (Dcb.BaudRate > 19200)
        return std::chrono::microseconds(1750);
    const int BitsPorCaractere = 1 + Dcb.ByteSize + (Dcb.Parity == 'N' ? 0 : 1) + Dcb.StopBits;
    // 3.5 characters, rounded up.
    const std::uint64_t Micros = (35ull * BitsPorCaractere * 1000000 + 10ull * Dcb.BaudRate - 1) / (10ull * Dcb.BaudRate);
    return std::chrono::microseconds(Micros);
}

TMestreModbus::TMestreModbus(TConfigModbus Config)
    : FConfig(std::move(Config)), FSilencio(SilencioEntreQuadros(FConfig.Linha)) {}

TMestreModbus::~TMestreModbus() {
    int Ignorado = 0;
    ComFecha(FHandle, Ignorado);
}

std::string TMestreModbus::Pedido(int Node, int Inicio) {
    std::string Quadro;
    Quadro += static_cast<char>(Node & 0xFF);
    Quadro += static_cast<char>(FuncaoLeEntradas);
    Quadro += static_cast<char>((Inicio >> 8) & 0xFF);
    Quadro += static_cast<char>(Inicio & 0xFF);
    Quadro += static_cast<char>(0x00);
    Quadro += static_cast<char>(RegistrosPorPedido);
    const std::uint16_t Crc = CRC16Modbus(Quadro);
    Quadro += static_cast<char>(Crc & 0xFF);
    Quadro += static_cast<char>(Crc >> 8);
    return Quadro;
}

bool TMestreModbus::AbrePorta() {
    if (FConfig.IntervaloReset > 0) {
        const std::uint32_t Agora = GetTickCount();
        if (!FResetIniciado) {
            FResetIniciado = true;
            FUltimoReset = Agora;
        } else if (Agora - FUltimoReset > FConfig.IntervaloReset) {
            int Ignorado = 0;
            ComFecha(FHandle, Ignorado);
            FHandle = -1;
            FUltimoReset = Agora;
        }
    }
    if (FHandle == -1) {
        FHandle = ComAbre(FConfig.Porta, FStatus);
        if (FHandle >= 0)
            ComConfigura(FHandle, FConfig.Linha, FStatus);
        FUltimaAtividade = TRelogio::now(); // what the line held before the open is unknown
    }
    return FStatus == 0;
}

// A port whose device failed (gone, a pseudo-terminal's other end closed) is let go, so the
// next read opens the device again rather than waiting for the periodic reset.
void TMestreModbus::FechaPorta() {
    int Ignorado = 0;
    ComFecha(FHandle, Ignorado);
    FHandle = -1;
}

// One exchange on a quiet line; nothing is sent when the line never went quiet (status 1).
// The port's status tells a failed call (2) from a reply that is merely missing or short.
void TMestreModbus::Troca(const std::string& Quadro, std::string& Resposta) {
    ComEsperaSilencio(FHandle, FUltimaAtividade, FSilencio, TRelogio::now() + FSilencio + LimiteTagarela, FStatus);
    if (FStatus != 0)
        return;
    ComLimpa(FHandle, PURGE_RXCLEAR);
    ComEscreve(FHandle, FConfig.TimeOutTotal, FConfig.TimeOutIntervalo, FStatus, Quadro);
    FUltimaAtividade = TRelogio::now();
    if (FStatus == 0)
        ComLe(FHandle, TamanhoResposta, FConfig.TimeOutTotal, Resposta, FStatus, FConfig.TimeOutIntervalo);
    FUltimaAtividade = TRelogio::now();
}

// After a failed exchange: whatever the slave still sends (a late reply, the rest of a
// broken one) is dropped until the line has been quiet for SilencioAposFalha.
void TMestreModbus::Drena() {
    if (FHandle < 0)
        return;
    int Status = 0;
    const auto Agora = TRelogio::now();
    ComEsperaSilencio(FHandle, Agora, SilencioAposFalha(), Agora + SilencioAposFalha() + LimiteTagarela, Status);
    if (Status == 2)
        FechaPorta();
    else
        ComLimpa(FHandle, PURGE_RXCLEAR);
    FUltimaAtividade = TRelogio::now();
}

bool TMestreModbus::RespostaValida(const std::string& Resposta, int Node) const {
    if (Resposta.size() != static_cast<std::size_t>(TamanhoResposta))
        return false;
    const std::string_view Corpo(Resposta.data(), Resposta.size() - 2);
    const std::uint16_t Crc = CRC16Modbus(Corpo);
    const auto Byte = [&](std::size_t I) { return static_cast<std::uint8_t>(Resposta[I]); };
    return Byte(Resposta.size() - 2) == (Crc & 0xFF) && Byte(Resposta.size() - 1) == (Crc >> 8) &&
           Byte(0) == (Node & 0xFF) && Byte(1) == FuncaoLeEntradas && Byte(2) == 2 * RegistrosPorPedido;
}

const std::string* TMestreModbus::ProcuraCache(const std::string& Quadro) {
    if (FCache.size() > LimiteCache) {
        FCache.clear();
        return nullptr;
    }
    const auto It = FCache.find(Quadro);
    if (It == FCache.end() || GetTickCount() - It->second.Tick >= FConfig.IdadeCache)
        return nullptr;
    return &It->second.Resposta;
}

void TMestreModbus::GuardaCache(const std::string& Quadro, const std::string& Resposta) {
    FCache[Quadro] = TEntrada{Resposta, GetTickCount()};
}

double TMestreModbus::LeModbus(int Node, int Parameter) {
    try {
        if (!AbrePorta())
            return MarcadorSemValor;
        const int Registro = Parameter % 100;
        const int Inicio = Parameter / 100 - 1;
        // A value takes two registers of the block: the first register is 1, the last pair
        // starts at 11. Anything else would read the reply's header or its CRC.
        if (Inicio < 0 || Inicio > 65535 || Registro < 1 || Registro > RegistrosPorPedido - 1)
            return MarcadorSemValor;
        const std::string Quadro = Pedido(Node, Inicio);
        for (int Tentativa = 0;;) {
            FStatus = 0;
            std::string Resposta;
            bool Fresca = false;
            if (const std::string* Guardada = ProcuraCache(Quadro)) {
                Resposta = *Guardada;
            } else {
                Troca(Quadro, Resposta);
                Fresca = true;
            }
            if (FStatus > 0 || !RespostaValida(Resposta, Node)) {
                // The drain's wait (three read time-outs) holds the pause a short reply
                // would take.
                if (FStatus == 2)
                    FechaPorta();
                else if (Fresca)
                    Drena();
                if (FHandle < 0 || ++Tentativa >= FConfig.Tentativas) {
                    FStatus = 0;
                    return MarcadorSemValor;
                }
                continue;
            }
            if (Fresca)
                GuardaCache(Quadro, Resposta);
            // Data bytes 2r-2 .. 2r+1 (the reply's bytes 2r+2 .. 2r+5 counted from 1), first
            // byte least significant.
            const auto* Dados = reinterpret_cast<const std::uint8_t*>(Resposta.data()) + 3 + 2 * (Registro - 1);
            const std::uint32_t Bits = static_cast<std::uint32_t>(Dados[0]) | (static_cast<std::uint32_t>(Dados[1]) << 8) |
                                       (static_cast<std::uint32_t>(Dados[2]) << 16) |
                                       (static_cast<std::uint32_t>(Dados[3]) << 24);
            float Valor;
            std::memcpy(&Valor, &Bits, sizeof Valor);
            return Valor;
        }
    } catch (...) {
        return MarcadorSemValor;
    }
}
