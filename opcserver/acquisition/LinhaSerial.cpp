// The process's lines, by device path. A line lives while a master holds it, so the device is
// let go when the last master that read it goes (a stop call, new settings).
#include "opcserver/acquisition/LinhaSerial.h"

#include "opcserver/acquisition/MODBUS1.h"
#include "opcserver/acquisition/ocomnt.h"
#include "platform/io/SerialPort.h"

#include <map>

namespace {

// Function 4 reads input registers; QuadroEm masks the high bit, so an exception reply with the
// high bit set matches too.
constexpr std::uint8_t FuncaoLeEntradas = 0x04;

std::mutex TravaLinhas;
// Built on first use and read or changed only under TravaLinhas; entries are weak, so the map
// never keeps a line alive.
std::map<std::string, std::weak_ptr<TLinhaSerial>>& Linhas() {
    static std::map<std::string, std::weak_ptr<TLinhaSerial>> Mapa;
    return Mapa;
}

// The length of the whole reply frame of its node to a read of input registers that starts
// at Bytes[I] (its 12 registers or its exception, with a good CRC); 0 when none starts there.
std::size_t QuadroEm(std::string_view Bytes, std::size_t I) {
    const auto Byte = [&](std::size_t K) { return static_cast<std::uint8_t>(Bytes[K]); };
    // Five bytes is the shortest frame: an exception reply of address, function, code and two CRC
    // bytes.
    if (I + 5 > Bytes.size() || (Byte(I + 1) & 0x7F) != FuncaoLeEntradas)
        return 0;
    // A normal reply must carry the byte count for RegistrosPorPedido registers, two bytes each,
    // or the frame is refused.
    const std::size_t Tamanho = Byte(I + 1) & 0x80 ? 5 : static_cast<std::size_t>(TamanhoResposta);
    if (I + Tamanho > Bytes.size() || (Tamanho == TamanhoResposta && Byte(I + 2) != 2 * RegistrosPorPedido))
        return 0;
    const std::uint16_t Crc = CRC16Modbus(Bytes.substr(I, Tamanho - 2));
    // The CRC goes low byte first, as Pedido appends it.
    return Byte(I + Tamanho - 2) == (Crc & 0xFF) && Byte(I + Tamanho - 1) == (Crc >> 8) ? Tamanho : 0;
}

} // namespace

std::shared_ptr<TLinhaSerial> TLinhaSerial::Do(const std::string& Caminho) {
    std::lock_guard G(TravaLinhas);
    // operator[] inserts an empty weak_ptr for a new path, so lock() gives null and a new closed
    // line is made.
    std::weak_ptr<TLinhaSerial>& Entrada = Linhas()[Caminho];
    std::shared_ptr<TLinhaSerial> Linha = Entrada.lock();
    if (!Linha) {
        Linha = std::make_shared<TLinhaSerial>(Caminho);
        Entrada = Linha;
    }
    // Each call sweeps out lines no master holds any more; the entry just set survives because
    // Linha holds it.
    for (auto It = Linhas().begin(); It != Linhas().end();)
        It = It->second.expired() ? Linhas().erase(It) : std::next(It);
    return Linha;
}

TLinhaSerial::~TLinhaSerial() {
    FechaPorta();
}

void TLinhaSerial::FechaPorta() {
    // The close status is dropped; FHandle -1 is what Abre tests, and clearing FConfiguracao makes
    // the next open apply its settings again.
    int Ignorado = 0;
    ComFecha(FHandle, Ignorado);
    FHandle = -1;
    FConfiguracao.clear();
}

// Each frame counts once: after a frame the search goes on past its end.
void TLinhaSerial::Paga(std::string_view Bytes) {
    // Every offset is tried as a frame start. For an owing node 7 whose frame follows 3 stray
    // bytes, offsets 0 to 2 fail and 3 matches, and the search jumps past the frame so its own
    // bytes are not taken for another.
    for (std::size_t I = 0; I + 5 <= Bytes.size();) {
        const auto It = FDevidas.find(static_cast<std::uint8_t>(Bytes[I]));
        // Only a byte equal to an owing node's address is checked as a frame.
        const std::size_t Tamanho = It == FDevidas.end() ? 0 : QuadroEm(Bytes, I);
        if (Tamanho == 0) {
            ++I;
            continue;
        }
        // After a retry Quantas is 2, so two whole frames are needed before the debt goes.
        if (--It->second.Quantas <= 0)
            FDevidas.erase(It);
        I += Tamanho;
    }
    EsqueceVencidas();
}

void TLinhaSerial::EsqueceVencidas() {
    const auto Agora = TRelogio::now();
    // A bound equal to now already counts as passed.
    for (auto It = FDevidas.begin(); It != FDevidas.end();)
        It = It->second.Ate <= Agora ? FDevidas.erase(It) : std::next(It);
}

// TTroca ---------------------------------------------------------------------------------------

bool TLinhaSerial::TTroca::Abre(const std::string& Configuracao, int& Status, bool& Recusada, bool& Avisar) {
    Status = 0;
    Recusada = Avisar = false;
    if (FLinha.FHandle < 0) {
        FLinha.FHandle = ComAbreDispositivo(FLinha.FCaminho, Status, Recusada);
        if (FLinha.FHandle < 0) {
            // Avisar is true only for the first refusal in a row; FRecusaAvisada stays set until
            // an open succeeds.
            Avisar = Recusada && !FLinha.FRecusaAvisada;
            FLinha.FRecusaAvisada = FLinha.FRecusaAvisada || Recusada;
            return false;
        }
        FLinha.FRecusaAvisada = false;
        FLinha.FUltimaAtividade = TRelogio::now(); // what the line held before the open is unknown
    }
    // On a failed configure FConfiguracao keeps its old text, so the next Abre tries again.
    if (FLinha.FConfiguracao != Configuracao) {
        ComConfigura(FLinha.FHandle, Configuracao, Status);
        if (Status != 0)
            return false;
        FLinha.FConfiguracao = Configuracao;
    }
    return true;
}

void TLinhaSerial::TTroca::Fecha() {
    FLinha.FechaPorta();
}

void TLinhaSerial::TTroca::Perde() {
    FLinha.FechaPorta();
    // Unlike Fecha, the debts go too.
    FLinha.FDevidas.clear();
}

bool TLinhaSerial::TTroca::Recolhe() {
    std::string Esperando;
    int Status = 0;
    ComLeEsperando(FLinha.FHandle, Esperando, Status);
    // Status 2 means the device is gone: the line is lost and its debts with it.
    if (Status == 2) {
        Perde();
        return false;
    }
    if (!Esperando.empty()) {
        FLinha.FUltimaAtividade = TRelogio::now();
        FLinha.Paga(Esperando);
    }
    // Debts past their bound go even when nothing was waiting.
    FLinha.EsqueceVencidas();
    return true;
}

void TLinhaSerial::TTroca::Vistos(std::string_view Bytes) {
    FLinha.Paga(Bytes);
}

TLinhaSerial::TDivida TLinhaSerial::TTroca::Deve(int Endereco, const std::string& Quadro) {
    FLinha.EsqueceVencidas();
    // A broadcast waits while any node owes anything; expired debts were dropped just before.
    if (Endereco == 0)
        return FLinha.FDevidas.empty() ? TDivida::Nenhuma : TDivida::Outra;
    const auto It = FLinha.FDevidas.find(Endereco);
    if (It == FLinha.FDevidas.end())
        return TDivida::Nenhuma;
    return It->second.Quadro == Quadro ? TDivida::DoMesmo : TDivida::Outra;
}

// Overwrites any debt the node had with a count of one.
void TLinhaSerial::TTroca::SemResposta(int Endereco, const std::string& Quadro, TRelogio::time_point Ate) {
    if (Endereco != 0) // no node answers a broadcast
        FLinha.FDevidas[Endereco] = TDevida{Ate, Quadro, 1};
}

void TLinhaSerial::TTroca::Repetiu(int Endereco, TRelogio::time_point Ate) {
    const auto It = FLinha.FDevidas.find(Endereco);
    // A debt that expired between the send and this call stays gone.
    if (It == FLinha.FDevidas.end())
        return;
    It->second.Ate = Ate;
    ++It->second.Quantas;
}

void TLinhaSerial::TTroca::Respondida(int Endereco) {
    const auto It = FLinha.FDevidas.find(Endereco);
    if (It != FLinha.FDevidas.end() && --It->second.Quantas <= 0)
        FLinha.FDevidas.erase(It);
}

void TLinhaSerial::TTroca::EsperaSilencio(std::chrono::microseconds Silencio, TRelogio::time_point Limite,
                                          int& Status) {
    ComEsperaSilencio(FLinha.FHandle, FLinha.FUltimaAtividade, Silencio, Limite, Status);
    // With Status 1, the line did not go quiet by Limite and counts as busy now.
    if (Status == 1)
        FLinha.FUltimaAtividade = TRelogio::now();
}

void TLinhaSerial::TTroca::Drena(std::chrono::microseconds Silencio, TRelogio::time_point Limite, int& Status) {
    // Unlike EsperaSilencio, the silence is counted from now, so bytes still coming from a broken
    // reply are waited out.
    ComEsperaSilencio(FLinha.FHandle, TRelogio::now(), Silencio, Limite, Status);
    FLinha.FUltimaAtividade = TRelogio::now();
}

void TLinhaSerial::TTroca::Envia(const std::string& Quadro, int TimeOut, int Intervalo, int& Status) {
    ComEscreve(FLinha.FHandle, TimeOut, Intervalo, Status, Quadro);
    FLinha.FUltimaAtividade = TRelogio::now();
}

void TLinhaSerial::TTroca::Recebe(int Tamanho, int TimeOut, int Intervalo, std::string& Bytes, int& Status) {
    ComLe(FLinha.FHandle, Tamanho, TimeOut, Bytes, Status, Intervalo);
    FLinha.FUltimaAtividade = TRelogio::now();
}

void TLinhaSerial::TTroca::Limpa() {
    // Only received bytes are dropped.
    ComLimpa(FLinha.FHandle, PURGE_RXCLEAR);
}
