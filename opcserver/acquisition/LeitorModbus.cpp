// The master's thread takes one request at a time from a queue the main thread owns (through
// a synchronised call, so the queue needs no lock), reads, and queues the value back to the
// main thread. The state outlives the reader as long as a value is on its way back: a value
// that comes after the reader went finds it dead and is dropped.
#include "opcserver/acquisition/LeitorModbus.h"

#include "platform/rtl/SyncObjs.h"
#include "platform/rtl/Thread.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

// Main thread only.
struct TLeitorModbus::TEstado {
    struct TPedido {
        int Node = 0;
        int Parametro = 0;
        std::vector<TResposta> Respostas;
    };
    std::deque<TPedido> Fila;
    std::map<std::uint64_t, std::vector<TResposta>> EmLeitura;
    std::uint64_t Proximo = 0;
    bool Vivo = true;
};

class TLeitorModbus::TThreadMestre : public TThread {
public:
    TThreadMestre(TConfigModbus Config, std::shared_ptr<TEstado> Estado)
        : FMestre(std::move(Config)), FEstado(std::move(Estado)) {}
    ~TThreadMestre() override {
        Terminate();
        Acorda.SetEvent();
        WaitFor(); // serves the fetch the thread may be waiting on
    }
    TEvent Acorda; // set when a request joins the queue

protected:
    void Execute() override {
        while (!Terminated()) {
            Acorda.WaitFor();
            while (!Terminated() && LeUm()) {
            }
        }
    }

private:
    // Takes the next request and reads it; false when the queue was empty.
    bool LeUm() {
        bool Tem = false;
        int Node = 0, Parametro = 0;
        std::uint64_t Id = 0;
        Synchronize([&] {
            TEstado& E = *FEstado;
            if (!E.Vivo || E.Fila.empty())
                return;
            TEstado::TPedido P = std::move(E.Fila.front());
            E.Fila.pop_front();
            Tem = true;
            Node = P.Node;
            Parametro = P.Parametro;
            Id = ++E.Proximo;
            E.EmLeitura[Id] = std::move(P.Respostas);
        });
        if (!Tem)
            return false;
        const double Valor = FMestre.LeModbus(Node, Parametro);
        QueueOnMainThread([Estado = FEstado, Id, Valor] {
            if (!Estado->Vivo)
                return;
            const auto It = Estado->EmLeitura.find(Id);
            if (It == Estado->EmLeitura.end())
                return;
            const std::vector<TResposta> Respostas = std::move(It->second);
            Estado->EmLeitura.erase(It);
            for (const TResposta& R : Respostas)
                if (R)
                    R(Valor);
        });
        return true;
    }

    TMestreModbus FMestre; // this thread's alone
    std::shared_ptr<TEstado> FEstado;
};

TLeitorModbus::TLeitorModbus(TConfigModbus Config)
    : FEstado(std::make_shared<TEstado>()), FThread(std::make_unique<TThreadMestre>(std::move(Config), FEstado)) {
    FThread->Resume();
}

TLeitorModbus::~TLeitorModbus() {
    FEstado->Vivo = false;
    FThread.reset();
    FEstado->Fila.clear();
    FEstado->EmLeitura.clear();
}

void TLeitorModbus::Le(int Node, int Parametro, TResposta Resposta) {
    // A request joins only one still waiting (not yet taken by the thread): the read that
    // answers both starts after both were asked, so its value is older than neither.
    auto& Fila = FEstado->Fila;
    const auto It = std::find_if(Fila.begin(), Fila.end(),
                                 [&](const TEstado::TPedido& P) { return P.Node == Node && P.Parametro == Parametro; });
    if (It != Fila.end()) {
        It->Respostas.push_back(std::move(Resposta));
        return;
    }
    TEstado::TPedido P;
    P.Node = Node;
    P.Parametro = Parametro;
    P.Respostas.push_back(std::move(Resposta));
    Fila.push_back(std::move(P));
    FThread->Acorda.SetEvent();
}

std::size_t TLeitorModbus::Pendentes() const {
    std::size_t N = 0;
    for (const auto& P : FEstado->Fila)
        N += P.Respostas.size();
    for (const auto& [Id, Respostas] : FEstado->EmLeitura)
        N += Respostas.size();
    return N;
}
