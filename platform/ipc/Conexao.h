// TConexao: one connection between two processes, as each end sees it. It keeps the objects
// this side has handed to the other (each with the references the other side holds), the
// proxies of the other side's objects, and runs the frames that come in: calls (through the
// registered stubs), callbacks, reference changes and window messages. Object 0 is the
// connection's own: its one method creates an object of a class the process serves.
// Everything here runs on one thread (the server's main thread, the client's own).
// When the connection goes, every reference the other side held is released.
#pragma once

#include "platform/ipc/Proxy.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// A window message that came through the connection; the data of WM_COPYDATA is its copy.
struct TMensagemIpc {
    std::uint32_t Msg = 0;
    std::uint64_t WParam = 0;
    std::int64_t LParam = 0;
    std::uint64_t DwData = 0;
    std::vector<std::uint8_t> Dados;
};

class TConexao : public std::enable_shared_from_this<TConexao> {
public:
    // How frames go out and (on a client) come in.
    class TTransporte {
    public:
        virtual ~TTransporte() = default;
        // False when the connection is gone. Descartavel frames may be dropped when the
        // peer's queue is full.
        virtual bool Envia(std::vector<std::uint8_t>&& Quadro, bool Descartavel) = 0;
        // Waits up to TimeoutMs for the next frame; false on time-out or when gone (Ligado).
        virtual bool Recebe(std::vector<std::uint8_t>& Quadro, int TimeoutMs) = 0;
        virtual bool Ligado() const = 0;
        virtual void Fecha() = 0;
        // The process at the other end (0 when unknown).
        virtual int Par() const { return 0; }
    };

    // Servidor: the end that serves objects (its proxies are of client sinks, which it only
    // calls back and never waits on).
    TConexao(std::unique_ptr<TTransporte> Transporte, bool Servidor);
    ~TConexao();
    TConexao(const TConexao&) = delete;
    TConexao& operator=(const TConexao&) = delete;

    // Makes an object of a class for the other side (object 0's method).
    std::function<HRESULT(const CLSID&, REFIID, IUnknown**)> CriaInstancia;
    // A window message for this side's main window; its result goes back.
    std::function<std::int64_t(const TMensagemIpc&)> OnMensagem;
    // How long a call waits for its reply.
    int TempoLimiteMs = 10000;

    // Runs one frame that came in; EQuadroInvalido when it cannot be read (close then).
    void Recebe(const std::vector<std::uint8_t>& Quadro);
    // The connection is gone: every reference the other side held is released, proxies
    // answer RPC_E_DISCONNECTED from now on.
    void Desliga();
    bool Ligada() const { return !FDesligada && FTransporte->Ligado(); }

    // Client side: creates an object of the class on the other side.
    HRESULT CriaObjeto(const CLSID& Classe, REFIID Iid, void** Objeto);
    // Client side: sends a window message and waits for its result (false when none came).
    bool EnviaMensagem(const TMensagemIpc& M, std::int64_t& Resultado);
    // Client side: runs the callbacks that came in, waiting up to TimeoutMs for the first;
    // the number run.
    int Processa(int TimeoutMs);

    // What the proxies and the codec use.
    HRESULT Chama(std::vector<std::uint8_t>& Quadro, std::uint32_t Numero, std::vector<std::uint8_t>& Resposta);
    bool Avisa(std::vector<std::uint8_t>& Quadro, bool Descartavel);
    std::uint32_t ProximoNumero() { return ++FNumero; }
    void EnviaReferencias(std::uint32_t Objeto, Ipc::TTipo Tipo, std::uint32_t Quantas);
    void EsqueceProxy(std::uint32_t Id);
    void PoeReferencia(Ipc::TEscritor& E, IUnknown* P);
    IUnknown* PegaReferencia(Ipc::TLeitor& L, REFIID Iid);
    bool Servidor() const { return FServidor; }
    int Par() const { return FTransporte->Par(); }

    // For tests and counters: objects handed out, and the references the other side holds.
    std::size_t ObjetosExportados() const { return FExportados.size(); }
    std::uint32_t ReferenciasExportadas() const;
    // Callbacks dropped because the queue of this connection was full (set by the server).
    std::uint64_t Descartados = 0;

private:
    struct TExportado {
        IUnknown* Identidade = nullptr;
        std::uint32_t Referencias = 0;
        std::vector<IID> Iids;
        std::map<TGUID, IUnknown*, Ipc::MenorGuid> Interfaces; // no references of their own
    };
    std::uint32_t Exporta(IUnknown* P);
    IUnknown* InterfaceDe(TExportado& E, REFIID Iid);
    void Executa(const Ipc::TCabecalho& C, Ipc::TLeitor& In, bool Responde);
    void ExecutaServico(std::uint16_t Metodo, Ipc::TLeitor& In, Ipc::TEscritor& Out);
    void SoltaReferencias(std::uint32_t Objeto, std::uint32_t Quantas);
    void Despacha(const std::vector<std::uint8_t>& Quadro);

    std::unique_ptr<TTransporte> FTransporte;
    bool FServidor;
    bool FDesligada = false;
    std::uint32_t FNumero = 0;
    std::uint32_t FProximoId = 0;
    std::map<std::uint32_t, TExportado> FExportados;
    std::map<IUnknown*, std::uint32_t> FPorIdentidade;
    std::map<std::uint32_t, Ipc::TProxyObjeto*> FProxies;
    std::deque<std::vector<std::uint8_t>> FPendentes;
};
