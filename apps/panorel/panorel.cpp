// panorel: the 2D visual objects editor. Start-up as the suite's programs do it, the editor's
// form, the document named on the command line, then the message loop until the form closes.
#include "apps/panorel/panorel1.h"

#include "foundation/aleph.h"
#include "foundation/beth.h"
#include "foundation/drawing/AMGB.h"
#include "platform/gui/Application.h"
#include "platform/gui/Screen.h"
#include "platform/rtl/Paths.h"

#include <vector>

namespace {

// The canvas's own cursors: 5 over a shape, 6 over nothing, 7 over a block's port, 8 while
// drawing. A picture that is missing leaves the arrow, costing only the look.
void RegistraCursores(const AnsiString& PastaDoExecutavel) {
    const std::pair<TCursor, const char*> Cursores[] = {
        {5, "mover.xpm"}, {6, "seta.xpm"}, {7, "ligar.xpm"}, {8, "lapis.xpm"}};
    const std::pair<int, int> Pontas[] = {{15, 15}, {1, 1}, {15, 15}, {1, 30}};
    for (std::size_t I = 0; I < std::size(Cursores); ++I)
        Screen->SetCursorImage(Cursores[I].first,
                               HostPath(PastaDoExecutavel + "cursores/" + Cursores[I].second),
                               Pontas[I].first, Pontas[I].second);
}

} // namespace

int main(int argc, char** argv) {
    IniciaAleph();
    IniciaBeth();
    TApplication App(argc, argv);
    App.SetTitle("Editor de objetos visuais");
    AjustaFatorTela(Screen->PixelsPerInch());
    RegistraCursores(ExtractFilePath(App.ExeName()));

    std::vector<AnsiString> Argumentos;
    for (int I = 1; I < argc; ++I)
        Argumentos.push_back(FromHostPath(argv[I]));
    auto* Form = App.CreateForm<TFEditorDeObjetos1>();
    Form->AbreArgumentos(Argumentos);
    App.Run();
    return 0;
}
