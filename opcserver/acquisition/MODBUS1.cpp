// The MODBUS master. Sound where the original trusted the line: the line is quiet before
// each request, a node whose request went unanswered is not asked again while its late reply
// may still come, a broken reply is drained, a reply counts only when its length, CRC, address,
// function and byte count are right, only the registers the request asked for are decoded,
// and a port whose device went away is opened again at the next read.
#include "opcserver/acquisition/MODBUS1.h"

#include "opcserver/acquisition/LinhaSerial.h"
#include "opcserver/acquisition/ocomnt.h"
#include "platform/io/SerialPort.h"
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Cp1252.h"
#include "platform/rtl/TickCount.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t LimiteCache = 1000;
constexpr std::uint8_t FuncaoLeEntradas = 0x04;
using TRelogio = std::chrono::steady_clock;

// What a copy refused the port writes once to its error output (its log when a client started it).
AnsiString AvisoPortaEmUso(int Porta, const std::string& Caminho) {
    return "A porta COM"_a + std::to_string(Porta) + " (" + Caminho +
           ") está em uso por outro programa: nada é lido dela enquanto ele a tiver."_a;
}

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

TMestreModbus::~TMestreModbus() = default; // the line closes with its last master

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

// The line of the device "COM<Porta>" names now: the settings may have named another since.
const std::shared_ptr<TLinhaSerial>& TMestreModbus::LinhaAtual() {
    const std::string Caminho = FConfig.Porta >= 1 ? DispositivoCom(FConfig.Porta) : std::string();
    if (!FLinha || FLinha->Caminho() != Caminho)
        FLinha = TLinhaSerial::Do(Caminho);
    return FLinha;
}

// Under the line's lock. The periodic reset closes the line only while this master is its one
// reader: closing it under other masters (the driver's rows) would take the device from them
// too, and end a pseudo-terminal's peer (socat) for all.
bool TMestreModbus::AbrePorta(TLinhaSerial::TTroca& Linha) {
    if (FConfig.IntervaloReset > 0) {
        const std::uint32_t Agora = GetTickCount();
        if (!FResetIniciado) {
            FResetIniciado = true;
            FUltimoReset = Agora;
        } else if (Agora - FUltimoReset > FConfig.IntervaloReset) {
            if (FLinha.use_count() == 1)
                Linha.Fecha();
            FUltimoReset = Agora;
        }
    }
    bool Recusada = false, Avisar = false;
    const bool Aberta = Linha.Abre(FConfig.Linha, FStatus, Recusada, Avisar);
    if (Avisar)
        std::fprintf(stderr, "%s\n", Cp1252::ToUtf8(AvisoPortaEmUso(FConfig.Porta, FLinha->Caminho())).c_str());
    return Aberta;
}

// One exchange on a quiet line, under the line's lock; nothing is sent when the line never
// went quiet within a read time-out past its silence, nor to a node that still owes a reply
// (what waits on the line is looked at first: the reply may have come). Repeticao: a retry of
// the same frame within one read. When the node owes the reply to that frame, the retry goes:
// whichever of the two replies comes answers it; the other may still come, and the node is
// not asked for another block until it has, or the bound has passed.
TFalhaModbus TMestreModbus::Troca(TLinhaSerial& Linha, const std::string& Quadro, int Node, std::string& Resposta,
                                  bool Repeticao) {
    TLinhaSerial::TTroca T(Linha);
    if (!AbrePorta(T))
        return TFalhaModbus::Porta;
    const auto Falhou = [&] {
        T.Perde();
        return TFalhaModbus::Dispositivo;
    };
    if (!T.Recolhe())
        return TFalhaModbus::Dispositivo;
    const int Endereco = Node & 0xFF;
    const TLinhaSerial::TDivida Divida = T.Deve(Endereco, Quadro);
    const bool Repete = Repeticao && Divida == TLinhaSerial::TDivida::DoMesmo;
    if (Divida != TLinhaSerial::TDivida::Nenhuma && !Repete)
        return TFalhaModbus::Devedor;
    T.EsperaSilencio(FSilencio, TRelogio::now() + FSilencio + std::chrono::milliseconds(FConfig.TimeOutTotal), FStatus);
    if (FStatus == 2)
        return Falhou();
    if (FStatus != 0)
        return TFalhaModbus::Linha;
    T.Limpa();
    T.Envia(Quadro, FConfig.TimeOutTotal, FConfig.TimeOutIntervalo, FStatus);
    const auto Ate = TRelogio::now() + std::chrono::milliseconds(FConfig.AtrasoMaximo);
    if (Repete && FStatus == 0) // one more reply may come
        T.Repetiu(Endereco, Ate);
    if (FStatus == 0)
        T.Recebe(TamanhoResposta, FConfig.TimeOutTotal, FConfig.TimeOutIntervalo, Resposta, FStatus);
    if (FStatus == 2)
        return Falhou();
    if (FStatus == 0 && Resposta.empty()) {
        if (!Repete)
            T.SemResposta(Endereco, Quadro, Ate);
        return TFalhaModbus::SemResposta;
    }
    if (FStatus != 0 || !RespostaValida(Resposta, Node)) {
        T.Vistos(Resposta); // maybe another node's late reply, or one inside the bytes
        Drena(T);
        return T.Handle() < 0 ? TFalhaModbus::Dispositivo : TFalhaModbus::Resposta;
    }
    if (Repete)
        T.Respondida(Endereco);
    return TFalhaModbus::Nenhuma;
}

// After a broken or foreign reply: whatever still comes (the rest of it) is dropped until the
// line has been quiet for SilencioAposFalha, for at most twice that.
void TMestreModbus::Drena(TLinhaSerial::TTroca& Linha) {
    int Status = 0;
    const std::chrono::microseconds Silencio = SilencioAposFalha();
    Linha.Drena(Silencio, TRelogio::now() + 2 * Silencio, Status);
    if (Status == 2)
        Linha.Perde();
    else
        Linha.Limpa();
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
    std::lock_guard G(FTrava);
    FFalha = TFalhaModbus::Nenhuma;
    try {
        // Not a copy: the count of the line's holders is the count of its masters.
        const std::shared_ptr<TLinhaSerial>& Linha = LinhaAtual();
        {
            TLinhaSerial::TTroca T(*Linha);
            if (!AbrePorta(T)) {
                FFalha = TFalhaModbus::Porta;
                return MarcadorSemValor;
            }
        }
        const int Registro = Parameter % 100;
        const int Inicio = Parameter / 100 - 1;
        // A value takes two registers of the block: the first register is 1, the last pair
        // starts at 11. Anything else would read the reply's header or its CRC.
        if (Inicio < 0 || Inicio > 65535 || Registro < 1 || Registro > RegistrosPorPedido - 1) {
            FFalha = TFalhaModbus::Parametro;
            return MarcadorSemValor;
        }
        const std::string Quadro = Pedido(Node, Inicio);
        for (int Tentativa = 0;;) {
            FStatus = 0;
            std::string Resposta;
            bool Fresca = false;
            if (const std::string* Guardada = ProcuraCache(Quadro)) {
                Resposta = *Guardada;
            } else {
                FFalha = Troca(*Linha, Quadro, Node, Resposta, Tentativa > 0);
                Fresca = true;
            }
            if (FFalha != TFalhaModbus::Nenhuma) {
                if (FFalha == TFalhaModbus::Porta)
                    return MarcadorSemValor; // status stays: the port is not open
                if (FFalha == TFalhaModbus::Dispositivo || FFalha == TFalhaModbus::Devedor ||
                    ++Tentativa >= FConfig.Tentativas) {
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
        FFalha = TFalhaModbus::Porta;
        return MarcadorSemValor;
    }
}
