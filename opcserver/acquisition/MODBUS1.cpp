// The MODBUS master. Sound where the original trusted the line: stale input is purged before
// each request, a reply counts only when its length, CRC, address, function and byte count
// are right, and only the registers the request asked for are decoded.
#include "opcserver/acquisition/MODBUS1.h"

#include "opcserver/acquisition/ocomnt.h"
#include "platform/io/SerialPort.h"
#include "platform/rtl/Thread.h"
#include "platform/rtl/TickCount.h"

#include <cstring>

namespace {

constexpr std::size_t LimiteCache = 1000;
constexpr std::uint8_t FuncaoLeEntradas = 0x04;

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

TMestreModbus::TMestreModbus(TConfigModbus Config) : FConfig(std::move(Config)) {}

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
    }
    return FStatus == 0;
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
                ComLimpa(FHandle, PURGE_RXCLEAR);
                ComEscreve(FHandle, FConfig.TimeOutTotal, FConfig.TimeOutIntervalo, FStatus, Quadro);
                if (FStatus == 0)
                    ComLe(FHandle, TamanhoResposta, FConfig.TimeOutTotal, Resposta, FStatus, FConfig.TimeOutIntervalo);
                Fresca = true;
            }
            const bool Curta = FStatus == 0 && Resposta.size() != static_cast<std::size_t>(TamanhoResposta);
            if (FStatus > 0 || !RespostaValida(Resposta, Node)) {
                if (++Tentativa < FConfig.Tentativas)
                    continue;
                FStatus = 0;
                if (Curta)
                    Sleep(50);
                return MarcadorSemValor;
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
