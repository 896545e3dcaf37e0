// purgel: removes what the install list named on its command line describes, showing each
// step in its small window, then ends.
#include "apps/purgel/uninst1.h"

#include "maintenance/uninstall/Purgel.h"

#include "platform/gui/Application.h"
#include "platform/rtl/DialogHook.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Paths.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Without any display the work is still done, only unseen: an uninstaller started from a
// session without windows (a package script, a remote shell) must not abort for want of one.
bool CanShowWindows() {
    for (const char* Name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (const char* Value = std::getenv(Name); Value && *Value)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<AnsiString> Params;
    for (int I = 1; I < argc; ++I)
        Params.push_back(FromHostPath(argv[I]));

    // The application and its window are made only once there is a list to work on: without
    // one the program ends at once, as it always did, showing nothing.
    std::unique_ptr<TApplication> App;
    TFDesinst* Form = nullptr;
    TPurgelSite Site = DefaultPurgelSite();
    if (CanShowWindows()) {
        Site.OnShow = [&] {
            App = std::make_unique<TApplication>(argc, argv);
            App->SetTitle("Desinstalador");
            Form = App->CreateForm<TFDesinst>();
            Form->Show();
            App->ProcessMessages();
        };
        Site.OnStep = [&](const AnsiString& Text) { Form->ShowStep(Text); };
        Site.OnClose = [&] { Form->Close(); };
    }

    try {
        PurgelMain(Params, Site);
    } catch (const Exception& E) {
        // What the run time did with an error nothing caught: its message, then the end.
        if (App)
            App->ShowException(E);
        else
            ShowMessageBox(E.Message(), "Desinstalador", MB_OK | MB_ICONERROR);
        return 1;
    }
    return 0;
}
