/*
 * Runs one end of a frame-based object protocol over a transport. Incoming frames go through
 * Recebe, which dispatches by kind. Calls and one-way calls reach the stub of an exported object
 * or object 0's service, AddRef and Release frames change the references the other side holds, and
 * window messages go to OnMensagem. Exported objects sit in FExportados by id and in
 * FPorIdentidade by their IUnknown, and proxies of the other side's objects sit in FProxies. A
 * client's Chama sends a frame and waits for the reply with its number, queuing every other frame
 * in FPendentes for Processa. Desliga closes the transport and releases everything the other side
 * held.
 */
#include "platform/ipc/Conexao.h"

#include "platform/com/ClassFactory.h"
#include "platform/ipc/ProxiesCom.h"

#include <chrono>

using namespace Ipc;

namespace {

// Method number of object 0's one service, which creates an instance.
constexpr std::uint16_t MetodoCriaInstancia = 1;

// The kind and call number of a frame, read before the frame is taken apart.
TTipo TipoDe(const std::vector<std::uint8_t>& Q) { return static_cast<TTipo>(Q.size() > 4 ? Q[4] : 0); }

// Byte 4 holds the kind and bytes 8 to 11 the call number. A frame too short reads as kind 0 or
// number 0, and the numbers from ProximoNumero start at 1.
std::uint32_t NumeroDe(const std::vector<std::uint8_t>& Q) {
    std::uint32_t N = 0;
    if (Q.size() >= 12)
        std::memcpy(&N, Q.data() + 8, 4);
    return N;
}

} // namespace

TConexao::TConexao(std::unique_ptr<TTransporte> Transporte, bool Servidor)
    : FTransporte(std::move(Transporte)), FServidor(Servidor) {
    RegistraInterfacesCom();
}

TConexao::~TConexao() { Desliga(); }

// Only the first call closes the transport; later calls find the tables already empty. Pending
// frames are dropped, and each exported object gets one Release per reference held, three for an
// object the other side held three times.
void TConexao::Desliga() {
    if (!FDesligada) {
        FDesligada = true;
        FTransporte->Fecha();
    }
    FPendentes.clear();
    // Releasing may free objects whose destructors let go of proxies of this connection:
    // the table is taken out first.
    auto Exportados = std::move(FExportados);
    FExportados.clear();
    FPorIdentidade.clear();
    for (auto& [Id, E] : Exportados)
        for (std::uint32_t I = 0; I < E.Referencias; ++I)
            E.Identidade->Release();
}

// Example: two exported objects held 2 and 1 times give 3.
std::uint32_t TConexao::ReferenciasExportadas() const {
    std::uint32_t N = 0;
    for (const auto& [Id, E] : FExportados)
        N += E.Referencias;
    return N;
}

// QueryInterface for IUnknown gives the object's identity, so two interface pointers of one object
// share one id and one entry whose count grows.
std::uint32_t TConexao::Exporta(IUnknown* P) {
    IUnknown* Identidade = nullptr;
    if (FAILED(P->QueryInterface(IUnknown::IID_, reinterpret_cast<void**>(&Identidade))) || !Identidade)
        throw EValorNaoEnviavel("an object without IUnknown");
    // The reference QueryInterface added is the one the other side now holds.
    if (auto It = FPorIdentidade.find(Identidade); It != FPorIdentidade.end()) {
        ++FExportados[It->second].Referencias;
        return It->second;
    }
    // Ids start at 1; 0 stays the connection's own object.
    const std::uint32_t Id = ++FProximoId;
    TExportado& E = FExportados[Id];
    E.Identidade = Identidade;
    E.Referencias = 1;
    // Records each registered interface the object answers, so the reply can list them. The cached
    // pointers carry no reference, since the identity's reference keeps the object alive, hence
    // the Release right after QueryInterface.
    for (const IID& Iid : InterfacesRegistradas()) {
        IUnknown* I = nullptr;
        if (SUCCEEDED(Identidade->QueryInterface(Iid, reinterpret_cast<void**>(&I))) && I) {
            E.Iids.push_back(Iid);
            E.Interfaces[Iid] = I;
            I->Release();
        }
    }
    FPorIdentidade[Identidade] = Id;
    return Id;
}

// IUnknown is the identity itself. Other interfaces are cached on first request, so later calls
// skip QueryInterface; the result is null when the object lacks the interface.
IUnknown* TConexao::InterfaceDe(TExportado& E, REFIID Iid) {
    if (Iid == IUnknown::IID_)
        return E.Identidade;
    if (auto It = E.Interfaces.find(Iid); It != E.Interfaces.end())
        return It->second;
    IUnknown* I = nullptr;
    if (FAILED(E.Identidade->QueryInterface(Iid, reinterpret_cast<void**>(&I))) || !I)
        return nullptr;
    I->Release(); // the object lives while the other side holds it
    E.Interfaces[Iid] = I;
    return I;
}

// Writes a kind byte: 0 for null, 2 for a proxy of this same connection, 1 for an object of this
// side. Kind 2 sends the other side's own id, so its object goes back home. Kind 1 exports the
// object and writes its id, the number of interfaces as one byte and each interface. A proxy of a
// different connection is exported as an object of this side.
void TConexao::PoeReferencia(TEscritor& E, IUnknown* P) {
    if (!P) {
        E.Put<std::uint8_t>(0);
        return;
    }
    void* Proxy = nullptr;
    if (SUCCEEDED(P->QueryInterface(IID_ProxyIpc, &Proxy)) && Proxy &&
        &static_cast<TProxyObjeto*>(Proxy)->Conexao() == this) {
        E.Put<std::uint8_t>(2);
        E.Put(static_cast<TProxyObjeto*>(Proxy)->Id());
        return;
    }
    const std::uint32_t Id = Exporta(P);
    const TExportado& X = FExportados[Id];
    E.Put<std::uint8_t>(1);
    E.Put(Id);
    E.Put(static_cast<std::uint8_t>(X.Iids.size()));
    for (const IID& Iid : X.Iids)
        E.PutGuid(Iid);
}

// Reads what the other side's PoeReferencia wrote. With kind 2, an object this side handed out
// comes back and the caller gets its interface with a reference of its own, or null if
// unsupported.
IUnknown* TConexao::PegaReferencia(TLeitor& L, REFIID Iid) {
    const auto Tipo = L.Get<std::uint8_t>();
    if (Tipo == 0)
        return nullptr;
    const auto Id = L.Get<std::uint32_t>();
    if (Tipo == 2) {
        auto It = FExportados.find(Id);
        if (It == FExportados.end())
            throw EQuadroInvalido("a reference to an object not handed out");
        IUnknown* I = InterfaceDe(It->second, Iid);
        if (I)
            I->AddRef();
        return I;
    }
    // Any kind other than 0, 1 or 2 makes the frame unreadable.
    if (Tipo != 1)
        throw EQuadroInvalido("unknown reference kind");
    const auto N = L.Get<std::uint8_t>();
    std::vector<IID> Iids;
    for (int K = 0; K < N; ++K)
        Iids.push_back(L.GetGuid());
    // One proxy per id: a reference to an object already proxied reuses that proxy, so one remote
    // object is one object on this side.
    TProxyObjeto*& P = FProxies[Id];
    if (!P)
        P = new TProxyObjeto(shared_from_this(), Id, std::move(Iids));
    P->Recebida();
    IUnknown* I = P->Parte(Iid);
    // When the proxy lacks the interface asked for, the reference just counted is let go.
    if (!I) {
        P->Release();
        return nullptr;
    }
    return I;
}

void TConexao::EsqueceProxy(std::uint32_t Id) { FProxies.erase(Id); }

// The count travels in the header's number field and the object id in its object field; Recebe
// reads them back as C.Numero and C.Objeto. Nothing is sent once disconnected.
void TConexao::EnviaReferencias(std::uint32_t Objeto, TTipo Tipo, std::uint32_t Quantas) {
    if (!Ligada())
        return;
    TEscritor E(TCabecalho{Tipo, 0, Quantas, Objeto, {}});
    FTransporte->Envia(std::move(E.Quadro()), false);
}

// Releasing zero references or more than are held is a protocol error. The entry is erased before
// the Release calls, so destructors these set off see tables without it. Example: 3 held and 2
// released leave 1, with two Release calls.
void TConexao::SoltaReferencias(std::uint32_t Objeto, std::uint32_t Quantas) {
    auto It = FExportados.find(Objeto);
    if (It == FExportados.end() || Quantas == 0 || Quantas > It->second.Referencias)
        throw EQuadroInvalido("a release of references not held");
    IUnknown* Identidade = It->second.Identidade;
    It->second.Referencias -= Quantas;
    if (It->second.Referencias == 0) {
        FPorIdentidade.erase(Identidade);
        FExportados.erase(It);
    }
    for (std::uint32_t I = 0; I < Quantas; ++I)
        Identidade->Release();
}

void TConexao::Recebe(const std::vector<std::uint8_t>& Quadro) {
    TLeitor In(Quadro, this);
    const TCabecalho& C = In.Cabecalho();
    switch (C.Tipo) {
    case TTipo::Chamada:
    case TTipo::Aviso:
        Executa(C, In, C.Tipo == TTipo::Chamada);
        return;
    // Each AddRef frame adds exactly one reference; any other count is refused.
    case TTipo::AddRef: {
        In.Fim();
        auto It = FExportados.find(C.Objeto);
        if (It == FExportados.end() || C.Numero != 1)
            throw EQuadroInvalido("a reference to an object not handed out");
        ++It->second.Referencias;
        It->second.Identidade->AddRef();
        return;
    }
    case TTipo::Release:
        In.Fim();
        SoltaReferencias(C.Objeto, C.Numero);
        return;
    // Fields are read in the order EnviaMensagem writes them. Without OnMensagem the result is 0,
    // and the reply is a Resultado frame carrying the message's number.
    case TTipo::Mensagem: {
        TMensagemIpc M;
        M.Msg = In.Get<std::uint32_t>();
        M.WParam = In.Get<std::uint64_t>();
        M.LParam = In.Get<std::int64_t>();
        M.DwData = In.Get<std::uint64_t>();
        M.Dados = GetArray<std::uint8_t>(In);
        In.Fim();
        const std::int64_t R = OnMensagem ? OnMensagem(M) : 0;
        TEscritor Out(TCabecalho{TTipo::Resultado, 0, C.Numero, 0, {}});
        Out.Put(R);
        FTransporte->Envia(std::move(Out.Quadro()), false);
        return;
    }
    case TTipo::Resposta:
    case TTipo::Resultado:
        return; // the answer to a call that gave up waiting
    }
}

// The reply header carries the call's number so the waiting Chama can match it. Falha replaces
// whatever the stub wrote with the HRESULT alone.
void TConexao::Executa(const TCabecalho& C, TLeitor& In, bool Responde) {
    const TCabecalho Cab{TTipo::Resposta, 0, C.Numero, 0, {}};
    TEscritor Out(Cab, this);
    auto Falha = [&](HRESULT Hr) {
        Out = TEscritor(Cab, this);
        Out.Put(Hr);
    };
    try {
        if (C.Objeto == 0) {
            ExecutaServico(C.Metodo, In, Out);
        } else {
            // An unknown object answers CO_E_OBJNOTCONNECTED. A known one without the interface,
            // or with no registered stub for it, answers E_NOINTERFACE.
            auto It = FExportados.find(C.Objeto);
            IUnknown* I = It == FExportados.end() ? nullptr : InterfaceDe(It->second, C.Interface);
            const TStub* Stub = StubDe(C.Interface);
            if (It == FExportados.end())
                Out.Put(CO_E_OBJNOTCONNECTED);
            else if (!I || !Stub)
                Out.Put(E_NOINTERFACE);
            else
                (*Stub)(I, C.Metodo, In, Out);
        }
        // The arguments are checked to their end only after the stub ran. Out.Falhou carries a
        // failure the writer recorded while encoding the reply.
        In.Fim();
        if (Out.Falhou())
            Falha(Out.Falhou());
    } catch (const EQuadroInvalido&) {
        throw;
    } catch (const EValorNaoEnviavel&) {
        Falha(DISP_E_BADVARTYPE);
    } catch (const std::bad_alloc&) {
        Falha(E_OUTOFMEMORY);
    } catch (...) {
        Falha(RPC_E_SERVERFAULT);
    }
    // A one-way call (Aviso) runs but never answers.
    if (Responde && Ligada())
        FTransporte->Envia(std::move(Out.Quadro()), false);
}

// When set, CriaInstancia replaces CoCreateInstance for making the object.
void TConexao::ExecutaServico(std::uint16_t Metodo, TLeitor& In, TEscritor& Out) {
    if (Metodo != MetodoCriaInstancia) {
        Out.Put(E_NOTIMPL);
        return;
    }
    const CLSID Classe = In.GetGuid();
    const IID Iid = In.GetGuid();
    In.Fim();
    IUnknown* P = nullptr;
    const HRESULT Hr = CriaInstancia ? CriaInstancia(Classe, Iid, &P)
                                     : CoCreateInstance(Classe, nullptr, Iid, reinterpret_cast<void**>(&P));
    Out.Put(Hr);
    // Dono takes over the reference that creation returned and lets it go when the function ends,
    // after the object was written into the reply. A failed creation sends a null reference.
    TComPtr<IUnknown> Dono = TComPtr<IUnknown>::Attach(SUCCEEDED(Hr) ? P : nullptr);
    PutInterface(Out, Dono.Get());
}

// A client call sends, then reads frames until the one with this number comes or TempoLimiteMs
// passes. Example: with a limit of 10000 ms and an answer after 3000 ms, the result is S_OK.
HRESULT TConexao::Chama(std::vector<std::uint8_t>& Quadro, std::uint32_t Numero, std::vector<std::uint8_t>& Resposta) {
    if (FServidor)
        return E_NOTIMPL; // a server never waits on its clients
    if (!Ligada())
        return RPC_E_DISCONNECTED;
    if (!FTransporte->Envia(std::move(Quadro), false)) {
        Desliga();
        return RPC_E_DISCONNECTED;
    }
    using Relogio = std::chrono::steady_clock;
    const auto Fim = Relogio::now() + std::chrono::milliseconds(TempoLimiteMs);
    std::vector<std::uint8_t> Q;
    for (;;) {
        const auto Resta = std::chrono::duration_cast<std::chrono::milliseconds>(Fim - Relogio::now()).count();
        if (Resta <= 0)
            return RPC_E_TIMEOUT;
        // A receive that times out while still connected loops back to the deadline check.
        if (!FTransporte->Recebe(Q, static_cast<int>(Resta))) {
            if (!FTransporte->Ligado()) {
                Desliga();
                return RPC_E_DISCONNECTED;
            }
            continue;
        }
        const TTipo T = TipoDe(Q);
        if (T == TTipo::Resposta || T == TTipo::Resultado) {
            if (NumeroDe(Q) == Numero) {
                Resposta = std::move(Q);
                return S_OK;
            }
            continue; // a late answer to a call that timed out
        }
        // Calls and other frames the server sends meanwhile are not run inside this wait; they
        // wait in FPendentes for Processa.
        FPendentes.push_back(std::move(Q));
    }
}

bool TConexao::Avisa(std::vector<std::uint8_t>& Quadro, bool Descartavel) {
    if (!Ligada())
        return false;
    return FTransporte->Envia(std::move(Quadro), Descartavel);
}

// Sends object 0's create call with the class and interface. The reply holds the server's HRESULT,
// then the reference whose proxy is returned through Objeto; an unreadable reply closes the
// connection.
HRESULT TConexao::CriaObjeto(const CLSID& Classe, REFIID Iid, void** Objeto) {
    if (!Objeto)
        return E_POINTER;
    *Objeto = nullptr;
    const std::uint32_t Numero = ProximoNumero();
    TEscritor E(TCabecalho{TTipo::Chamada, MetodoCriaInstancia, Numero, 0, {}}, this);
    E.PutGuid(Classe);
    E.PutGuid(Iid);
    std::vector<std::uint8_t> Resposta;
    if (const HRESULT Hr = Chama(E.Quadro(), Numero, Resposta); FAILED(Hr))
        return Hr;
    try {
        TLeitor R(Resposta, this);
        const auto Hr = R.Get<HRESULT>();
        *Objeto = PegaReferencia(R, Iid);
        R.Fim();
        return Hr;
    } catch (const EQuadroInvalido&) {
        Desliga();
        return RPC_E_DISCONNECTED;
    }
}

// Writes the fields in the order Recebe's Mensagem case reads them; false on a failed call or an
// unreadable reply.
bool TConexao::EnviaMensagem(const TMensagemIpc& M, std::int64_t& Resultado) {
    const std::uint32_t Numero = ProximoNumero();
    TEscritor E(TCabecalho{TTipo::Mensagem, 0, Numero, 0, {}}, this);
    E.Put(M.Msg);
    E.Put(M.WParam);
    E.Put(M.LParam);
    E.Put(M.DwData);
    PutArray(E, M.Dados.data(), static_cast<std::uint32_t>(M.Dados.size()));
    std::vector<std::uint8_t> Resposta;
    if (FAILED(Chama(E.Quadro(), Numero, Resposta)))
        return false;
    try {
        TLeitor R(Resposta, this);
        Resultado = R.Get<std::int64_t>();
        R.Fim();
        return true;
    } catch (const EQuadroInvalido&) {
        Desliga();
        return false;
    }
}

// An unreadable frame closes the connection rather than being skipped.
void TConexao::Despacha(const std::vector<std::uint8_t>& Quadro) {
    try {
        Recebe(Quadro);
    } catch (const EQuadroInvalido&) {
        Desliga();
    }
}

// Runs queued frames first, then reads more. It waits TimeoutMs only while nothing has run and
// polls with 0 after that, so it drains what has come without blocking again. Example: two queued
// frames and one arriving give 3.
int TConexao::Processa(int TimeoutMs) {
    int Feitos = 0;
    auto Pendentes = [&] {
        while (!FPendentes.empty()) {
            std::vector<std::uint8_t> Q = std::move(FPendentes.front());
            FPendentes.pop_front();
            Despacha(Q);
            ++Feitos;
        }
    };
    Pendentes();
    std::vector<std::uint8_t> Q;
    while (Ligada() && FTransporte->Recebe(Q, Feitos ? 0 : TimeoutMs)) {
        Despacha(Q);
        ++Feitos;
        // A frame just run may have made calls whose waits queued more frames.
        Pendentes();
    }
    // A transport that dropped while reading ends in a full Desliga.
    if (!FDesligada && !FTransporte->Ligado())
        Desliga();
    return Feitos;
}
