// The uninstaller's window: a dialog frame in the middle of the screen, one bold line.
#include "apps/purgel/uninst1.h"

#include "platform/gfx/Canvas.h"
#include "platform/gui/Application.h"
#include "platform/gui/Label.h"
#include "platform/gui/Screen.h"

#include <algorithm>

namespace {

constexpr int Margem = 16;
constexpr int LarguraMinima = 420;

bool Separador(char C) { return C == '\\' || C == '/'; }

} // namespace

AnsiString EncurtaNoMeio(const AnsiString& Texto, const TFont& Fonte, int Largura) {
    TCanvas Medida;
    Medida.Font().Assign(Fonte);
    const auto Cabe = [&](const AnsiString& T) { return Medida.TextWidth(T) <= Largura; };
    if (Cabe(Texto))
        return Texto;
    // The cut goes just before the last folder delimiter, so the file's own name and what
    // follows it stay whole while the folders above it give way, nearest first.
    std::size_t Corte = Texto.size();
    while (Corte > 0 && !Separador(Texto[Corte - 1]))
        --Corte;
    Corte = Corte > 0 ? Corte - 1 : Texto.size() / 2;
    const AnsiString Fim = Texto.substr(Corte);
    // The widths grow with what is kept: the most that fits is found by halving, a step runs
    // once per file and a deep path would otherwise be measured a few hundred times.
    const auto Mais = [&](std::size_t Ate, auto Texto_) {
        std::size_t Cabem = 0, Nao = Ate + 1; // Texto_(Cabem) fits or is the least; Texto_(Nao) does not
        while (Nao - Cabem > 1) {
            const std::size_t Meio = Cabem + (Nao - Cabem) / 2;
            (Cabe(Texto_(Meio)) ? Cabem : Nao) = Meio;
        }
        return Cabem;
    };
    const auto ComInicio = [&](std::size_t Fica) { return Texto.substr(0, Fica) + "..." + Fim; };
    if (Cabe(ComInicio(0)))
        return ComInicio(Mais(Corte - 1, ComInicio));
    // Even the name is too long: its start goes too.
    const std::size_t Resto = Texto.size() - Corte;
    const auto SoFim = [&](std::size_t Fica) { return "..." + Texto.substr(Texto.size() - Fica); };
    return SoFim(Mais(Resto - 1, SoFim));
}

TFDesinst::TFDesinst(TComponent* AOwner) : TForm(AOwner) {
    SetName("FDesinst");
    SetCaption("Desinstalador");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(LarguraMinima);
    SetClientHeight(56);
    LMsg = new TLabel(this);
    LMsg->SetName("LMsg");
    LMsg->SetBounds(Margem, 20, 0, 0);
    LMsg->Font().SetStyle({fsBold});
    LMsg->SetParent(this);
}

void TFDesinst::ShowStep(const AnsiString& Text) {
    // A long path widens the window, which stays in the middle of the screen; past the
    // screen's width the path loses its middle. The line is never cut at the window's edge.
    const int Tela = Screen ? Screen->WorkAreaWidth() : 0;
    const int Maxima = std::max(LarguraMinima, Tela - 2 * Margem - (Width() - ClientWidth()));
    LMsg->SetCaption(EncurtaNoMeio(Text, LMsg->Font(), Maxima - 2 * Margem));
    const int Precisa = std::clamp(LMsg->Width() + 2 * Margem, ClientWidth(), Maxima);
    if (Precisa > ClientWidth()) {
        SetClientWidth(Precisa);
        if (Tela > 0)
            SetLeft((Tela - Width()) / 2);
    }
    LMsg->Repaint();
    if (Application)
        Application->ProcessMessages(); // so the window system shows the new line now
}
