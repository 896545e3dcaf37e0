// LinhaSerial: a serial device as the process's MODBUS masters share it. A device is opened
// once per process (its open is exclusive: a second open, here or in another program, is
// refused), so every master that reads it, the server's own and each driver copy's, goes
// through its one TLinhaSerial, one exchange at a time (TTroca holds the line's lock while it
// lives), and what one master learnt of the line binds the others: when it was last busy, and
// the late replies its nodes still owe.
//
// The line's rules for replies that come late. An RTU reply names its node but not its
// request, so a node whose request got no byte within the read time-out may still answer it
// later, and that reply would pass for the answer to its next request. Until AtrasoMaximo
// after the request (the bound the master gives), or until the reply has come, the node owes
// it, and no request to that node (nor a broadcast, which every node hears) goes out: its
// reads fail at once, without a request and without a wait on the line. Once the bound has
// passed, the next read of the node asks it again: one probe, which owes again if it too gets
// nothing. A retry of the same frame within one read does go out: the late reply answers it
// exactly as well as its own would. Each request sent while its node owes adds one reply that
// may still come, so the node owes until as many of its whole frames were seen, or the bound
// after the last of those requests has passed. Frames are seen where the line is read anyway:
// what waits on the line when an exchange begins, and a reply that was refused (another node's
// late reply among its bytes).
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

class TLinhaSerial {
public:
    using TRelogio = std::chrono::steady_clock;

    // The line of device Caminho: the one the process has while any master holds it, else a
    // new one, closed until a master opens it.
    static std::shared_ptr<TLinhaSerial> Do(const std::string& Caminho);
    explicit TLinhaSerial(std::string Caminho) : FCaminho(std::move(Caminho)) {}
    ~TLinhaSerial();
    TLinhaSerial(const TLinhaSerial&) = delete;
    TLinhaSerial& operator=(const TLinhaSerial&) = delete;

    const std::string& Caminho() const { return FCaminho; }

    // What a request to a node meets.
    enum class TDivida {
        Nenhuma,   // the node owes nothing: the request may go
        DoMesmo,   // it owes the reply to this very frame: a retry may go, any reply answers it
        Outra,     // it owes a reply another request could take: not asked
    };

    // The line for one exchange, under its lock from construction to destruction.
    class TTroca {
    public:
        explicit TTroca(TLinhaSerial& Linha) : FLinha(Linha), FTrava(Linha.FTrava) {}
        TTroca(const TTroca&) = delete;
        TTroca& operator=(const TTroca&) = delete;

        int Handle() const { return FLinha.FHandle; }
        // Opens the device when it is closed and applies Configuracao when the line has
        // another. False with Status non-zero when either fails; Recusada tells that another
        // program (or another open of this one) holds the device, and Avisar that this is the
        // first refusal since the line last had the device.
        bool Abre(const std::string& Configuracao, int& Status, bool& Recusada, bool& Avisar);
        // Lets the device go (the next exchange opens it again); the debts stay: the device
        // still answers what it was asked.
        void Fecha();
        // The same after the device failed: what it owed goes with it (a device that comes
        // back is a new one).
        void Perde();

        // Reads what waits on the line, at once (nothing is waited for): whole frames of nodes
        // that owe pay their debts, and the line counts as busy now. False when the read failed
        // (the device is gone: the line is lost).
        bool Recolhe();
        // Bytes a reply brought that were refused: whole frames among them of nodes that owe
        // pay their debts.
        void Vistos(std::string_view Bytes);
        // What node Endereco (0: a broadcast, which every node hears) owes before Quadro goes.
        TDivida Deve(int Endereco, const std::string& Quadro);
        // Quadro went to node Endereco, which owes nothing, and got not one byte: the node owes
        // its reply until Ate.
        void SemResposta(int Endereco, const std::string& Quadro, TRelogio::time_point Ate);
        // A retry of the frame the node owes went out: one more reply may come, until Ate.
        void Repetiu(int Endereco, TRelogio::time_point Ate);
        // A retry was answered: one of the replies the node owes has come.
        void Respondida(int Endereco);

        // Drops what comes until the line has been quiet for Silencio since its last activity,
        // giving up at Limite. Status as ComEsperaSilencio (2: the device failed).
        void EsperaSilencio(std::chrono::microseconds Silencio, TRelogio::time_point Limite, int& Status);
        // The same, counted from now.
        void Drena(std::chrono::microseconds Silencio, TRelogio::time_point Limite, int& Status);
        // A request out, a reply in, through ocomnt; each counts as activity of the line.
        void Envia(const std::string& Quadro, int TimeOut, int Intervalo, int& Status);
        void Recebe(int Tamanho, int TimeOut, int Intervalo, std::string& Bytes, int& Status);
        // Drops what waits to be read.
        void Limpa();

    private:
        TLinhaSerial& FLinha;
        std::lock_guard<std::mutex> FTrava;
    };

private:
    struct TDevida {
        TRelogio::time_point Ate; // the bound after the last request it was sent
        std::string Quadro;       // the request that went unanswered
        int Quantas = 1;          // replies that may still come
    };
    // Whole reply frames of owing nodes in Bytes pay one reply each; debts past their bound go.
    void Paga(std::string_view Bytes);
    void EsqueceVencidas();
    void FechaPorta();

    std::mutex FTrava;
    const std::string FCaminho;
    int FHandle = -1;
    // The settings text applied since the open (empty: none yet).
    std::string FConfiguracao;
    // The last moment the line is known to have been busy (a request, a reply's end, an open,
    // bytes found waiting).
    TRelogio::time_point FUltimaAtividade{};
    // Stale once the node owes none, its bound passed, or the device failed.
    std::map<int, TDevida> FDevidas;
    // The refusal of the open (another program holds the device) has been told.
    bool FRecusaAvisada = false;
};
