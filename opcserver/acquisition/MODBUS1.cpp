// The MODBUS master. Sound where the original trusted the line: the line is quiet before
// each request, an unanswered request's late reply is waited for and dropped before the next
// request, a broken reply is drained, a reply counts only when its length, CRC, address,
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
// What a late reply is read into while it is dropped; more is dropped by the silence after.
constexpr int TamanhoDoDescarte = 256;
using TRelogio = std::chrono::steady_clock;

// What a copy refused the port writes once to its error output (its log when a client started it).
AnsiString AvisoPortaEmUso(int Porta, const std::string& Caminho) {
    return "A porta COM"_a + std::to_string(Porta) + " (" + Caminho +
           ") está em uso por outro programa: nada é lido dela enquanto ele a tiver."_a;
}

int MsAte(TRelogio::time_point Momento) {
    const auto Ms = std::chrono::ceil<std::chrono::milliseconds>(Momento - TRelogio::now()).count();
    return Ms > 0 ? static_cast<int>(Ms) : 0;
}

// The length of the whole reply frame of its node to a read of input registers that starts
// at Bytes[I] (its 12 registers or its exception, with a good CRC); 0 when none starts there.
std::size_t QuadroEm(const std::string& Bytes, std::size_t I) {
    const auto Byte = [&](std::size_t K) { return static_cast<std::uint8_t>(Bytes[K]); };
    if (I + 5 > Bytes.size() || (Byte(I + 1) & 0x7F) != FuncaoLeEntradas)
        return 0;
    const std::size_t Tamanho = Byte(I + 1) & 0x80 ? 5 : static_cast<std::size_t>(TamanhoResposta);
    if (I + Tamanho > Bytes.size() || (Tamanho == TamanhoResposta && Byte(I + 2) != 2 * RegistrosPorPedido))
        return 0;
    const std::uint16_t Crc = CRC16Modbus(std::string_view(Bytes.data() + I, Tamanho - 2));
    return Byte(I + Tamanho - 2) == (Crc & 0xFF) && Byte(I + Tamanho - 1) == (Crc >> 8) ? Tamanho : 0;
}

// Bytes dropped from the line: each whole reply frame among them of a node that owes replies
// pays one of them (the node got no other request since), and a bound that has passed is
// forgotten. Bytes keeps only what may be the start of a frame the next bytes complete, so no
// frame is counted twice.
void EsqueceDevidas(TLinhaSerial& Linha, std::string& Bytes) {
    std::size_t Usados = 0;
    for (std::size_t I = 0; I + 5 <= Bytes.size();) {
        const auto It = Linha.Devidas.find(static_cast<std::uint8_t>(Bytes[I]));
        const std::size_t Tamanho = It == Linha.Devidas.end() ? 0 : QuadroEm(Bytes, I);
        if (Tamanho == 0) {
            ++I;
            continue;
        }
        if (--It->second.Quantas <= 0)
            Linha.Devidas.erase(It);
        I += Tamanho;
        Usados = I;
    }
    const std::size_t Cauda = std::min<std::size_t>(Bytes.size(), TamanhoResposta - 1);
    Bytes.erase(0, std::max(Usados, Bytes.size() - Cauda));
    const auto Agora = TRelogio::now();
    for (auto It = Linha.Devidas.begin(); It != Linha.Devidas.end();)
        It = It->second.Ate <= Agora ? Linha.Devidas.erase(It) : std::next(It);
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
    if (!FLinha || FLinha->Caminho != Caminho)
        FLinha = TLinhaSerial::Do(Caminho);
    return FLinha;
}

// Under the line's lock. The periodic reset closes the line only while this master is its one
// reader: closing it under other masters (the driver's rows) would take the device from them
// too, and end a pseudo-terminal's peer (socat) for all.
bool TMestreModbus::AbrePorta(TLinhaSerial& Linha) {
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
    FStatus = 0;
    if (Linha.Handle < 0) {
        bool EmUso = false;
        Linha.Handle = ComAbreDispositivo(Linha.Caminho, FStatus, EmUso);
        if (Linha.Handle < 0) {
            if (EmUso && !Linha.RecusaAvisada)
                std::fprintf(stderr, "%s\n", Cp1252::ToUtf8(AvisoPortaEmUso(FConfig.Porta, Linha.Caminho)).c_str());
            Linha.RecusaAvisada = Linha.RecusaAvisada || EmUso;
            return false;
        }
        Linha.RecusaAvisada = false;
        Linha.UltimaAtividade = TRelogio::now(); // what the line held before the open is unknown
    }
    if (Linha.Configuracao != FConfig.Linha) {
        ComConfigura(Linha.Handle, FConfig.Linha, FStatus);
        if (FStatus != 0)
            return false;
        Linha.Configuracao = FConfig.Linha;
    }
    return true;
}

// Node Endereco's last request got no byte (for a broadcast: any node's): its reply may still
// come until the bound the line keeps. It is waited for and dropped when it comes (the read
// ends after a read time-out of quiet, so it never passes for the answer to the request
// after it), or the bound passes. Late replies of other nodes that come meanwhile are dropped
// too. False when the port failed meanwhile.
bool TMestreModbus::EsperaRespostaDevida(TLinhaSerial& Linha, int Endereco) {
    std::string Descartados;
    for (;;) {
        EsqueceDevidas(Linha, Descartados);
        TRelogio::time_point Ate{};
        for (const auto& [No, Devida] : Linha.Devidas)
            if (Endereco == 0 || No == Endereco)
                Ate = std::max(Ate, Devida.Ate);
        const int Resta = MsAte(Ate);
        if (Resta == 0)
            return true;
        std::string Atrasada;
        ComLe(Linha.Handle, TamanhoDoDescarte, Resta, Atrasada, FStatus, FConfig.TimeOutTotal);
        if (FStatus == 2)
            return false;
        if (!Atrasada.empty())
            Linha.UltimaAtividade = TRelogio::now();
        Descartados += Atrasada;
    }
}

// One exchange on a quiet line, under the line's lock; nothing is sent when the line never
// went quiet within a read time-out past its silence. Repeticao: a retry of the same frame
// within one read. When the node still owes the reply to that frame, the retry does not wait
// for it: whichever of the two replies comes answers it; the other may still come, and the
// node's next request waits for it.
TFalhaModbus TMestreModbus::Troca(TLinhaSerial& Linha, const std::string& Quadro, int Node, std::string& Resposta,
                                  bool Repeticao) {
    std::lock_guard G(Linha.Trava);
    if (!AbrePorta(Linha))
        return TFalhaModbus::Porta;
    const auto Falhou = [&] {
        Linha.Perde();
        return TFalhaModbus::Dispositivo;
    };
    const int Endereco = Node & 0xFF;
    const auto Devida = Linha.Devidas.find(Endereco);
    const bool Repete = Repeticao && Endereco != 0 && Devida != Linha.Devidas.end() &&
                        Devida->second.Quadro == Quadro && Devida->second.Ate > TRelogio::now();
    if (!Repete && !EsperaRespostaDevida(Linha, Endereco))
        return Falhou();
    const auto Limite = TRelogio::now() + FSilencio + std::chrono::milliseconds(FConfig.TimeOutTotal);
    ComEsperaSilencio(Linha.Handle, Linha.UltimaAtividade, FSilencio, Limite, FStatus);
    if (FStatus == 2)
        return Falhou();
    if (FStatus != 0) {
        Linha.UltimaAtividade = TRelogio::now();
        return TFalhaModbus::Linha;
    }
    ComLimpa(Linha.Handle, PURGE_RXCLEAR);
    ComEscreve(Linha.Handle, FConfig.TimeOutTotal, FConfig.TimeOutIntervalo, FStatus, Quadro);
    const auto Envio = TRelogio::now();
    const auto Ate = Envio + std::chrono::milliseconds(FConfig.AtrasoMaximo);
    Linha.UltimaAtividade = Envio;
    if (Repete && FStatus == 0) { // one more reply may come
        Devida->second.Ate = Ate;
        ++Devida->second.Quantas;
    }
    if (FStatus == 0)
        ComLe(Linha.Handle, TamanhoResposta, FConfig.TimeOutTotal, Resposta, FStatus, FConfig.TimeOutIntervalo);
    Linha.UltimaAtividade = TRelogio::now();
    if (FStatus == 2)
        return Falhou();
    if (FStatus == 0 && Resposta.empty()) {
        if (Endereco != 0 && !Repete) // no node answers a broadcast
            Linha.Devidas[Endereco] = TLinhaSerial::TDevida{Ate, Quadro, 1};
        return TFalhaModbus::SemResposta;
    }
    if (FStatus != 0 || !RespostaValida(Resposta, Node)) {
        // Maybe another node's late reply, or one inside the bytes.
        std::string Vistos = Resposta;
        EsqueceDevidas(Linha, Vistos);
        Drena(Linha);
        return Linha.Handle < 0 ? TFalhaModbus::Dispositivo : TFalhaModbus::Resposta;
    }
    if (Repete && --Devida->second.Quantas <= 0)
        Linha.Devidas.erase(Devida);
    return TFalhaModbus::Nenhuma;
}

// After a broken or foreign reply: whatever still comes (the rest of it) is dropped until the
// line has been quiet for SilencioAposFalha, for at most twice that.
void TMestreModbus::Drena(TLinhaSerial& Linha) {
    int Status = 0;
    const auto Agora = TRelogio::now();
    ComEsperaSilencio(Linha.Handle, Agora, SilencioAposFalha(), Agora + 2 * SilencioAposFalha(), Status);
    if (Status == 2)
        Linha.Perde();
    else
        ComLimpa(Linha.Handle, PURGE_RXCLEAR);
    Linha.UltimaAtividade = TRelogio::now();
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
            std::lock_guard L(Linha->Trava);
            if (!AbrePorta(*Linha)) {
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
                if (FFalha == TFalhaModbus::Dispositivo || ++Tentativa >= FConfig.Tentativas) {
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
