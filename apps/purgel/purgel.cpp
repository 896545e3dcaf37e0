// purgel: removes what the install list named on its command line describes, then ends.
#include "maintenance/uninstall/Purgel.h"

#include "platform/rtl/DialogHook.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Paths.h"

#include <vector>

int main(int argc, char** argv) {
    std::vector<AnsiString> Params;
    for (int I = 1; I < argc; ++I)
        Params.push_back(FromHostPath(argv[I]));
    try {
        PurgelMain(Params, DefaultPurgelSite());
    } catch (const Exception& E) {
        // The run time's last word on an error nothing caught: its message, then the end.
        ShowMessageBox(E.Message(), "purgel", MB_OK | MB_ICONERROR);
        return 1;
    }
    return 0;
}
