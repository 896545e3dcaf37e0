// opcTavrixMODBUS: the OPC server. Its main form keeps the item table and lives in the
// notification area; without one (many Linux desktops) the form shows at start instead.
// "/regserver" and "/unregserver" register or unregister the server and end at once. OPC
// clients of other processes reach it through its endpoint (platform/ipc); the end of the
// session (SIGTERM) ends it as closing does, without the question.
#include "apps/opcTavrixMODBUS/Main.h"
#include "apps/opcTavrixMODBUS/ServidorOPC.h"

#include "platform/gui/Application.h"
#include "platform/gui/Session.h"
#include "platform/ipc/ServidorIpc.h"

int main(int argc, char** argv) {
    TApplication App(argc, argv);
    App.SetTitle("OPC Tavrix Servidor");
    const TLinhaDeComando Comando = LeLinhaDeComando(argc, argv);
    TF_OPC_Tavrix* Form = App.CreateForm<TF_OPC_Tavrix>();
    LigaServidorOPC(*Form);
    if (Comando.Registra || Comando.Desregistra)
        return ExecutaRegistro(*Form, Comando) ? 0 : 1;
    // The endpoint serves whether a client started the program ("-Embedding") or a user did.
    auto Servico = IniciaServicoOPC(*Form);
    HandleSessionEnd();
    App.ShowMainForm = false;
    if (!Form->IniciaEscondido())
        Form->Show();
    App.Run();
    EncerraServicoOPC(std::move(Servico));
    return 0;
}
