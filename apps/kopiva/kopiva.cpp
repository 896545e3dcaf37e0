// kopiva: the daily backup program. It starts with its form hidden, in the notification area,
// and runs the day's backup from its timer. One copy runs per program folder: another start
// (from a menu, a shell or the session's autostart) brings the running copy's form up
// instead, which is also how the form is reached on a desktop without a notification area.
#include "apps/kopiva/kopiva1.h"

#include "platform/gui/Application.h"
#include "platform/gui/Session.h"
#include "platform/rtl/Folders.h"
#include "platform/rtl/TextCompare.h"

namespace {

// "/mostrar" (or "-mostrar", "--mostrar"): start with the form shown.
bool PedeMostrar(int argc, char** argv) {
    for (int I = 1; I < argc; ++I) {
        std::string_view Arg = argv[I];
        while (!Arg.empty() && (Arg.front() == '/' || Arg.front() == '-'))
            Arg.remove_prefix(1);
        if (AnsiSameText(Arg, "mostrar"))
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    TApplication App(argc, argv);
    App.SetTitle("Backup Con");

    const AnsiString Trava = ProgramFolder() + "kopiva.lck";
    TSingleInstance Instancia;
    // Two copies would run each day's backup twice into the same archive. A folder where no
    // lock can be made (read-only) still gets its backups.
    if (!Instancia.Acquire(Trava) && TSingleInstance::AskRunningCopyToShow(Trava))
        return 0;
    HandleSessionEnd();

    auto* Form = App.CreateForm<TFB>();
    App.ShowMainForm = false;
    Instancia.OnShowRequest = [Form] { Form->Mostra(); };
    if (PedeMostrar(argc, argv))
        Form->Mostra();
    App.Run();
    return 0;
}
