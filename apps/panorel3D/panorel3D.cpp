// panorel3D: the 3D objects editor. All command-line arguments joined by single blanks name
// the scene to open, so a path with blanks opens even when it was not quoted.
#include "apps/panorel3D/FEditorDeObjetos1.h"

#include "platform/gui/Application.h"

int main(int argc, char** argv) {
    TApplication App(argc, argv);
    App.SetTitle("panorel3D");
    auto* Form = App.CreateForm<TFEditorDeObjetos1>();
    for (int I = 1; I < argc; ++I)
        Form->ArquivoInicial += (I > 1 ? " " : "") + AnsiString(argv[I]);
    App.Run();
    return 0;
}
