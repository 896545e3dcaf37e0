// opcTavrixMODBUS: the OPC server. Its main form keeps the item table and lives in the
// notification area; without one (many Linux desktops) the form shows at start instead.
// "/regserver" and "/unregserver" register or unregister the server and end at once;
// "-pasta DIR" (the registered command has it) makes DIR the program folder. OPC clients of
// other processes reach it through its endpoint (platform/ipc); the end of the session
// (SIGTERM) ends it as closing does, without the question, whatever box is open.
#include "apps/opcTavrixMODBUS/Main.h"
#include "apps/opcTavrixMODBUS/ServidorOPC.h"

#include "foundation/aleph.h"
#include "platform/gui/Application.h"
#include "platform/gui/Session.h"
#include "opcserver/server/TabelaOPC.h"
#include "platform/ipc/IpcServer.h"

#include <cstdlib>

int main(int argc, char** argv) {
    const TLinhaDeComando Comando = LeLinhaDeComando(argc, argv);
    // The registered command names the registering copy's folder: settings, table, drivers.
    if (!Comando.Pasta.empty())
        ::setenv("ZENT_HOME", Comando.Pasta.c_str(), 1);
    TApplication App(argc, argv);
    App.SetTitle("OPC Tavrix Servidor");
    // Started by a client, nobody sees a box: messages go to the log (standard error).
    if (Comando.Embedding)
        SemCaixasDeMensagem();
    HandleSessionEnd();
    // Another copy serving the clients is told before anything of this one shows (its
    // window, its icon): this copy has nothing to do and ends.
    const bool SoRegistro = Comando.Registra || Comando.Desregistra;
    if (!SoRegistro && OutraCopiaServe()) {
        Aviso(AvisoOutraCopia);
        return 1;
    }
    TF_OPC_Tavrix* Form = App.CreateForm<TF_OPC_Tavrix>();
    LigaServidorOPC(*Form);
    if (SoRegistro)
        return ExecutaRegistro(*Form, Comando) ? 0 : 1;
    // The endpoint serves whether a client started the program ("-Embedding") or a user did;
    // a copy started for a client that cannot serve it has nothing to do, nor has a copy
    // that another one came before while it made its form.
    TServicoOPC Abertura = IniciaServicoOPC(*Form);
    if (Abertura.OutraCopia)
        Aviso(AvisoOutraCopia);
    if (Abertura.OutraCopia || (!Abertura.Servico && Comando.Embedding)) {
        if (!Abertura.OutraCopia)
            DizNosErros("iniciado por um cliente, mas sem poder atend\xEA-lo: encerrando");
        DefineTabelaOPC(nullptr);
        return 1;
    }
    auto Servico = std::move(Abertura.Servico);
    if (SessionHasEnded()) {
        EncerraServicoOPC(std::move(Servico));
        return 0;
    }
    App.ShowMainForm = false;
    if (!Form->IniciaEscondido())
        Form->Show();
    App.Run();
    EncerraServicoOPC(std::move(Servico));
    return 0;
}
