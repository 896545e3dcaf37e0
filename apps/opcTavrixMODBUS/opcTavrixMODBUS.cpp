// opcTavrixMODBUS: the OPC server. Its main form keeps the item table and lives in the
// notification area; without one (many Linux desktops) the form shows at start instead.
#include "apps/opcTavrixMODBUS/Main.h"

#include "platform/gui/Application.h"

int main(int argc, char** argv) {
    TApplication App(argc, argv);
    App.SetTitle("OPC Tavrix Servidor");
    TF_OPC_Tavrix* Form = App.CreateForm<TF_OPC_Tavrix>();
    App.ShowMainForm = false;
    if (!Form->IniciaEscondido())
        Form->Show();
    App.Run();
    return 0;
}
