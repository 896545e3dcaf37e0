// The ruler texture's scale.
#include "editor3d/Desenho3DEscala.h"

#include "foundation/drawing/AMGB.h"
#include "platform/gfx/Canvas.h"
#include "platform/rtl/FloatFormat.h"
#include "platform/rtl/Rounding.h"

#include <algorithm>
#include <cmath>

namespace {

// trunc(v * 10) / 10, as the labels show one decimal at most; values too large for an
// integer (a name may hold any number) are shown as they are.
AnsiString Rotulo(double V) {
    const double Dez = V * 10;
    if (!std::isfinite(Dez) || std::fabs(Dez) >= 9e15)
        return FloatToStr(V);
    return FloatToStr(static_cast<double>(Trunc(Dez)) / 10);
}

int Arredonda(double V) {
    if (!std::isfinite(V))
        return 0;
    return static_cast<int>(Round(std::clamp(V, -1e9, 1e9)));
}

void Linha(TCanvas& Canvas, double X1, double Y, double X2) {
    Canvas.MoveTo(Arredonda(X1), Arredonda(Y));
    Canvas.LineTo(Arredonda(X2), Arredonda(Y));
}

void PintaRotulo(TCanvas& Canvas, double Y, int Left, int W, int Top, int Bottom, const AnsiString& Texto) {
    const double H = Canvas.TextHeight(Texto);
    double Ty = Y - H / 2;
    if (Arredonda(Y - H / 2) < Top)
        Ty = Top - H / 4;
    if (Bottom < Arredonda(Y + H))
        Ty = Y - 0.75 * H;
    const int X = Arredonda(Left + 0.6 * W + Canvas.TextWidth("    "));
    Canvas.TextOut(X, Arredonda(Ty), Texto);
}

} // namespace

void DesenhaEscala(TCanvas& Canvas, TColor Cor, int Left, int W, int Top, int Bottom, double Maximo, double Minimo,
                   int P, int S) {
    if (S <= 0)
        return;
    const int Linhas = std::max(std::abs(Bottom - Top) + 1, 1);
    S = std::min(S, Linhas);
    P = std::min(P, Linhas);
    Canvas.Pen().SetColor(Cor);
    Canvas.SetBkMode(TRANSPARENT);
    // One tick gives a line through two equal points: Interpola answers 0 there, so the lone
    // tick sits at the top of the ruler's line rather than dividing by zero.
    auto YDoTraco = [&](int I) { return S == 1 ? static_cast<double>(Top) : Interpola(1, Top, S, Bottom, I); };
    auto Valor = [&](int I) { return S == 1 ? Maximo : Interpola(1, Maximo, S, Minimo, I); };
    const int Meio = (P + 1) / 2;
    for (int I = 1; I <= S; ++I) {
        const double Y = YDoTraco(I);
        PintaRotulo(Canvas, Y, Left, W, Top, Bottom, Rotulo(Valor(I)));
        Linha(Canvas, Left, Y, Left + W);
        if (I == S)
            continue;
        const double Proximo = YDoTraco(I + 1);
        for (int J = 2; J <= P; ++J) {
            const double Sy = Interpola(1, Y, P, Proximo, J);
            Linha(Canvas, Left, Sy, Left + (J == Meio ? 0.6 : 0.4) * W);
        }
    }
}
