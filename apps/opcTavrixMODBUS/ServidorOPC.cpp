/*
 * Connects the form's item table to the OPC DA server layer and to the IPC endpoint clients reach.
 * TTabelaDoForm answers the servers with the table's names and types, the form's own item values,
 * and writes and synchronous reads handed on to the form. LigaServidorOPC installs that table,
 * registers the server factory and gives the form its hooks for ticks, server slots, shutdown
 * requests and registry commands. IniciaServicoOPC opens the endpoint and passes its WM_COPYDATA
 * and item-atom messages to the form's window through SendMessage; EncerraServicoOPC asks every
 * client to shut down, stops the endpoint and then detaches the table.
 */
#include "apps/opcTavrixMODBUS/ServidorOPC.h"

#include "apps/opcTavrixMODBUS/Main.h"
#include "data/grid/GEX.h"
#include "foundation/aleph.h"
#include "opcserver/remote/ProxiesOPC.h"
#include "opcserver/server/DA2.h"
#include "opcserver/server/RegistroOPC.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Messages.h"
#include "platform/ipc/Activation.h"
#include "platform/ipc/IpcServer.h"
#include "platform/ipc/Socket.h"
#include "platform/rtl/Cp1252.h"
#include "platform/rtl/DialogHook.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Folders.h"
#include "platform/rtl/TextCompare.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <variant>

int TTabelaDoForm::N() const { return FForm.N(); }

AnsiString TTabelaDoForm::Nome(int Linha) const { return FForm.CItem->Cells(colNome, Linha); }

AnsiString TTabelaDoForm::Tipo(int Linha) const { return FForm.CItem->Cells(colTipo, Linha); }

// The form's own value of the row, as a variant: the servers and the form give one answer.
TOleVariant TTabelaDoForm::ValorDoItem(int Indice) {
    try {
        TF_OPC_Tavrix::TValorDoItem Valor;
        FForm.ValorDoItem(Indice, Valor);
        // Whichever alternative the form filled becomes the variant; any exception answers the
        // integer 0, the same value the form gives a missing row.
        return std::visit([](const auto& V) { return TOleVariant(V); }, Valor);
    } catch (...) {
        return std::int32_t(0);
    }
}

// A client's value goes to the device as the text the form's write takes.
void TTabelaDoForm::EscreveItem(int Indice, const TOleVariant& Valor, TRespostaEscrita Resposta) {
    AnsiString Texto;
    try {
        // A value that cannot become text answers false at once and never reaches the form.
        Texto = Valor.AsString();
    } catch (...) {
        Resposta(false);
        return;
    }
    FForm.EscreveItem(Indice, Texto, std::move(Resposta));
}

// The form's master reads on its own thread and answers on the main thread.
void TTabelaDoForm::LeituraSincrona(int Indice, TRespostaLeitura Resposta) {
    FForm.LeituraSincrona(Indice, [R = std::move(Resposta)](double X) {
        // A null callback is skipped, so a read nobody waits for still updates the table.
        if (R)
            R(TOleVariant(X));
    });
}

bool TTabelaDoForm::Assincrono() const { return FForm.Opcoes().Assincrono; }

bool TTabelaDoForm::TempoUpdate() const { return FForm.Opcoes().TempoUpdate; }

bool TTabelaDoForm::PropriedadesDesligadas() const { return FForm.Opcoes().Propriedades; }

void TTabelaDoForm::AtualizaContadores(int Clientes, int Grupos) { FForm.AtualizaContadores(Clientes, Grupos); }

namespace {

// Registry failures are reported as the class library reports them: a message box.
bool Tenta(const std::function<void()>& Faz) {
    // Only Exception and std::exception are caught and shown; any other exception propagates to
    // the caller.
    try {
        Faz();
        return true;
    } catch (const Exception& E) {
        Aviso(E.Message());
    } catch (const std::exception& E) {
        Aviso(E.what());
    }
    return false;
}

bool Registra(const AnsiString& ProgID) {
    return Tenta([&] { RegistraServidorOPC(ProgID, ComandoDesteServidor()); });
}

bool Desregistra(const AnsiString& ProgID) {
    return Tenta([&] { DesregistraServidorOPC(ProgID); });
}

// The sink a client advised on its server's shutdown connection point, found as any client
// of the server would find it; empty when none is advised.
TComPtr<IUnknown> SinkDeShutdown(TDA2& Servidor) {
    TComPtr<IUnknown> Sink;
    TComPtr<IConnectionPoint> Ponto;
    TComPtr<IEnumConnections> Conexoes;
    // The path is container, then the IOPCShutdown connection point, then its enumerator; any
    // failure along it gives an empty pointer.
    const auto Container = ComQuery<IConnectionPointContainer>(Servidor.Unknown());
    if (!Container || FAILED(Container->FindConnectionPoint(IOPCShutdown::IID_, Ponto.Put())) ||
        FAILED(Ponto->EnumConnections(Conexoes.Put())))
        return Sink;
    CONNECTDATA C{};
    std::uint32_t Lidos = 0;
    // Only the first advised connection is taken. COM's enumeration contract hands the caller a
    // reference to pUnk, which is released here once Sink holds the pointer.
    if (Conexoes->Next(1, &C, &Lidos) == S_OK && Lidos == 1 && C.pUnk) {
        Sink = TComPtr<IUnknown>(C.pUnk);
        C.pUnk->Release();
    }
    return Sink;
}

TF_OPC_Tavrix::TPedidoShutdown PedeShutdown(int Slot) {
    using TPedido = TF_OPC_Tavrix::TPedidoShutdown;
    // Three answers: SemCallback for an empty or out-of-range slot or for no sink, NaoSuporta for
    // a sink without IOPCShutdown, Pedido once the request is sent.
    TDA2* Servidor = Slot >= 0 && Slot < MaxServidores ? TabelaServidores()[static_cast<std::size_t>(Slot)] : nullptr;
    if (!Servidor)
        return TPedido::SemCallback;
    // The client may let go of its server inside its answer.
    const TComPtr<IUnknown> Segura(Servidor->Unknown());
    const TComPtr<IUnknown> Sink = SinkDeShutdown(*Servidor);
    if (!Sink)
        return TPedido::SemCallback;
    const auto Shutdown = ComQuery<IOPCShutdown>(Sink.Get());
    if (!Shutdown)
        return TPedido::NaoSuporta;
    Shutdown->ShutdownRequest(u"Pedido de IOPCShutdown.");
    return TPedido::Pedido;
}

} // namespace

TTabelaDoForm& LigaServidorOPC(TF_OPC_Tavrix& Form) {
    // One adapter lives for the whole program; a later call replaces it.
    static std::unique_ptr<TTabelaDoForm> Tabela;
    Tabela = std::make_unique<TTabelaDoForm>(Form);
    DefineTabelaOPC(Tabela.get());
    RegistraFabricaDA2();
    Form.TicServidores = [](TDateTime Agora) { ::TicServidores(Agora); };
    Form.ServidorNoSlot = [](int Slot) {
        return Slot >= 0 && Slot < MaxServidores && TabelaServidores()[static_cast<std::size_t>(Slot)] != nullptr;
    };
    Form.PedeShutdown = PedeShutdown;
    Form.LigaRegistro([](const AnsiString& ProgID) { Registra(ProgID); },
                      [](const AnsiString& ProgID) { Desregistra(ProgID); });
    // Clients already there (none at start) show in the counters and the shutdown button.
    AtualizaContadores();
    return *Tabela;
}

TLinhaDeComando LeLinhaDeComando(int Argc, char** Argv) {
    TLinhaDeComando C;
    // Options start with '/' or '-' and match regardless of case, so "-RegServer" sets Registra;
    // other arguments are skipped, and "pasta" as the last argument is ignored.
    for (int I = 1; I < Argc; ++I) {
        const AnsiString A = Argv[I];
        if (A.size() < 2 || (A[0] != '/' && A[0] != '-'))
            continue;
        const AnsiString Chave = A.substr(1);
        if (SameText(Chave, "regserver"))
            C.Registra = true;
        else if (SameText(Chave, "unregserver"))
            C.Desregistra = true;
        else if (SameText(Chave, "embedding") || SameText(Chave, "automation"))
            C.Embedding = true;
        else if (SameText(Chave, "pasta") && I + 1 < Argc)
            C.Pasta = Argv[++I];
    }
    return C;
}

// The suite's texts are Windows-1252; the terminal and the endpoint's log read UTF-8.
void SemCaixasDeMensagem() {
    // Every message box becomes one stderr line "Caption: Text" and answers with its default for
    // its flags, so nothing waits for a user.
    SetMessageBoxHandler([](const TMessageBoxRequest& R) {
        DizNosErros(R.Caption + ": " + R.Text);
        return DefaultAnswer(R.Flags);
    });
}

void DizNosErros(const AnsiString& Texto) {
    std::fprintf(stderr, "opcTavrixMODBUS: %s\n", Cp1252::ToUtf8(Texto).c_str());
}

std::string ComandoDesteServidor() {
    const std::string Programa = HostProgramFile();
    const char* Home = std::getenv("ZENT_HOME");
    // The folder is ZENT_HOME when it is set and not empty, otherwise the program's path up to its
    // last '/': "/opt/x/prog" gives "/opt/x/", and a path without '/' gives an empty folder.
    std::string Pasta = Home && *Home ? std::string(Home) : Programa.substr(0, Programa.rfind('/') + 1);
    if (!Pasta.empty() && Pasta.back() != '/')
        Pasta += '/';
    return ServerCommand({Programa, "-pasta", Pasta});
}

bool ExecutaRegistro(TF_OPC_Tavrix& Form, const TLinhaDeComando& C) {
    // When both options are given only the unregister runs; with neither, true is returned. The
    // ProgID is the text in EServidor.
    if (C.Desregistra)
        return Desregistra(Form.EServidor->Text());
    if (C.Registra)
        return Registra(Form.EServidor->Text());
    return true;
}

bool OutraCopiaServe() {
    try {
        // An endpoint that cannot be made counts as not served.
        return Ipc::Served(Ipc::EndpointOf(CLSID_DA2));
    } catch (const Exception&) {
        return false; // no endpoint can be made: the start says why
    }
}

TServicoOPC IniciaServicoOPC(TF_OPC_Tavrix& Form) {
    RegistraInterfacesOPC();
    TServicoOPC R;
    // Three outcomes: no service and no other copy when the endpoint cannot be made, OutraCopia
    // when another process is already listening, and a started service otherwise.
    try {
        R.Servico = std::make_unique<TIpcServer>(Ipc::EndpointOf(CLSID_DA2));
    } catch (const Exception& E) {
        DizNosErros("os clientes OPC n\xE3o podem ser atendidos: " + E.Message());
        return R;
    }
    if (!R.Servico->Listening()) {
        R.Servico.reset();
        R.OutraCopia = true;
        return R;
    }
    TIpcServer* S = R.Servico.get();
    TF_OPC_Tavrix* F = &Form;
    S->OnMessage = [F](const TIpcMessage& M) -> std::int64_t {
        if (M.Msg == WM_COPYDATA) {
            // SendMessage waits for the form's handler, so the rebuilt COPYDATASTRUCT can point
            // straight into the message's bytes. Any other message is answered 0.
            COPYDATASTRUCT C;
            C.dwData = static_cast<std::uintptr_t>(M.DwData);
            C.cbData = static_cast<std::uint32_t>(M.Data.size());
            C.lpData = M.Data.empty() ? nullptr : M.Data.data();
            return SendMessage(F->Handle(), WM_COPYDATA, 0, reinterpret_cast<std::intptr_t>(&C));
        }
        if (M.Msg == WM_ITEMATOM)
            return SendMessage(F->Handle(), WM_ITEMATOM, static_cast<std::uintptr_t>(M.WParam),
                               static_cast<std::intptr_t>(M.LParam));
        return 0;
    };
    S->Start();
    return R;
}

void EncerraServicoOPC(std::unique_ptr<TIpcServer> Servico) {
    const std::u16string Motivo = AnsiToWide(MotivoDoEncerramento);
    // Each live server is held while its first advised sink is asked to shut down with
    // MotivoDoEncerramento as the reason.
    for (TDA2* Servidor : TabelaServidores()) {
        if (!Servidor)
            continue;
        const TComPtr<IUnknown> Segura(Servidor->Unknown());
        if (const TComPtr<IUnknown> Sink = SinkDeShutdown(*Servidor))
            if (const auto Shutdown = ComQuery<IOPCShutdown>(Sink.Get()))
                Shutdown->ShutdownRequest(Motivo.c_str());
    }
    if (Servico)
        Servico->Stop(1000);
    Servico.reset();
    // A server still held (by nothing now) must never reach the form as it goes.
    DefineTabelaOPC(nullptr);
}
