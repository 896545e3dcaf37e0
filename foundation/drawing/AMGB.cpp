// AMGB: colour arithmetic, bevelled frames and boxes, etched lines and gradients.
#include "foundation/drawing/AMGB.h"

#include "platform/rtl/Rounding.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Keeps a channel within a byte, so sums saturate instead of wrapping: 200 + 64 gives 255, not 8.
int Canal(int Value) { return std::clamp(Value, 0, 255); }

// Every channel is clamped before it is narrowed to a byte, so the cast never cuts a value.
TColor Rgb(int R, int G, int B) {
    return RGB(static_cast<std::uint8_t>(Canal(R)), static_cast<std::uint8_t>(Canal(G)),
               static_cast<std::uint8_t>(Canal(B)));
}

int Arredonda(double Value) { return static_cast<int>(Round(Value)); }

// The rectangle of pixels X1..X2, Y1..Y2 with both ends inside, whatever the corner order.
struct Anel {
    // Pixel bounds with both ends inside: L = 0 and R = 3 span four pixels.
    int L, T, R, B;
    // Insets cross once the rectangle is used up: 0..3 inset by 2 gives 2..1, which is empty.
    bool Vazio() const { return L > R || T > B; }
    Anel Dentro(int N) const { return {L + N, T + N, R - N, B - N}; }
    // The same size moved N pixels right and down, which gives the etched groove its second
    // rectangle.
    Anel Desloca(int N) const { return {L + N, T + N, R + N, B + N}; }
};

// Corners in any order: (10, 5, 2, 8) gives L 2, T 5, R 10, B 8.
Anel Normaliza(int X1, int Y1, int X2, int Y2) {
    return {std::min(X1, X2), std::min(Y1, Y2), std::max(X1, X2), std::max(Y1, Y2)};
}

// Each edge covers its whole side, corners included; the edges drawn last own the corners.
// GDI leaves a line's end point out, so an edge runs from its top or left end to one pixel
// past its other end.
void Linha(TCanvas& Canvas, TColor Cor, int X1, int Y1, int X2, int Y2) {
    Canvas.Pen().SetColor(Cor);
    const int L = std::min(X1, X2), T = std::min(Y1, Y2);
    const int R = std::max(X1, X2), B = std::max(Y1, Y2);
    Canvas.MoveTo(L, T);
    // An edge whose ends share y is drawn as a row; any other is drawn as the column at L. The row
    // from x 2 to 10 at y 5 ends at 11, so pixel 10 is painted.
    if (T == B)
        Canvas.LineTo(R + 1, T);
    else
        Canvas.LineTo(L, B + 1);
}

void BordaTopoEsquerda(TCanvas& Canvas, const Anel& A, TColor Cor) {
    Linha(Canvas, Cor, A.L, A.B, A.L, A.T);
    Linha(Canvas, Cor, A.L, A.T, A.R, A.T);
}

// Drawn after BordaTopoEsquerda, the right and bottom edges own the top-right and bottom-left
// corners; Caixa3D calls the two in the other order.
void BordaBaseDireita(TCanvas& Canvas, const Anel& A, TColor Cor) {
    Linha(Canvas, Cor, A.R, A.T, A.R, A.B);
    Linha(Canvas, Cor, A.R, A.B, A.L, A.B);
}

// Pen colour and width as they were on entry, put back on leaving.
class GuardaCaneta {
public:
    // Restores on every way out of the drawing function, early returns included.
    explicit GuardaCaneta(TPen& Pen) : FPen(Pen), FCor(Pen.Color()), FLargura(Pen.Width()) {}
    ~GuardaCaneta() {
        FPen.SetColor(FCor);
        FPen.SetWidth(FLargura);
    }
    GuardaCaneta(const GuardaCaneta&) = delete;
    GuardaCaneta& operator=(const GuardaCaneta&) = delete;

private:
    TPen& FPen;
    TColor FCor;
    int FLargura;
};

class GuardaPincel {
public:
    explicit GuardaPincel(TBrush& Brush) : FBrush(Brush), FCor(Brush.Color()), FEstilo(Brush.Style()) {}
    ~GuardaPincel() {
        FBrush.SetColor(FCor); // makes a clear brush solid: the style goes back after it
        FBrush.SetStyle(FEstilo);
    }
    GuardaPincel(const GuardaPincel&) = delete;
    GuardaPincel& operator=(const GuardaPincel&) = delete;

private:
    TBrush& FBrush;
    TColor FCor;
    TBrushStyle FEstilo;
};

// A pen of width 0 still gives one ring; width 3 gives three.
int Aneis(const TPen& Pen) { return std::max(1, Pen.Width()); }

// Step I of N from Inicio to Fim. A single step is the start value: the line through
// (1, Inicio) and (1, Fim) has no value, which would draw the step black at the origin.
double Passo(double Inicio, double Fim, int N, int I) {
    if (N <= 1)
        return Inicio;
    // Step 3 of 5 from 0 to 100 is ((0 - 100) x 3 + (1 x 100 - 5 x 0)) / (1 - 5) = 50; step 1
    // gives the start and step N gives the end.
    return Interpola(1, Inicio, N, Fim, I);
}

// Each channel is stepped and rounded on its own. Step 1 is Inicial and step N is Final.
TColor CorDoPasso(TColor Inicial, TColor Final, int N, int I) {
    const int R = Arredonda(Passo(GetRValue(Inicial), GetRValue(Final), N, I));
    const int G = Arredonda(Passo(GetGValue(Inicial), GetGValue(Final), N, I));
    const int B = Arredonda(Passo(GetBValue(Inicial), GetBValue(Final), N, I));
    return CorPaletaRelativa | Rgb(R, G, B);
}

// Pen and brush share the colour, so each shape is one solid block with no outline of another
// colour.
void UsaCorDoPasso(TCanvas& Canvas, TColor Cor) {
    Canvas.Pen().SetColor(Cor);
    Canvas.Brush().SetColor(Cor);
    Canvas.Brush().SetStyle(bsSolid);
}

} // namespace

// 120 pixels per inch gives 1.25; 72 gives 0.75, which is raised to 1.0.
void AjustaFatorTela(int PixelsPerInch) { FatorTela = std::max(1.0, PixelsPerInch / 96.0); }

// At 1.25, 10 gives 12.5, which rounds to 12.
int EscalaTela(int N) { return Arredonda(N * FatorTela); }

// ColorToRGB first turns a system colour into its RGB. (200, 100, 10) plus 64 each gives (255,
// 164, 74).
TColor SomaCor(TColor Cor, int DR, int DG, int DB) {
    const TColor C = ColorToRGB(Cor);
    return CorPaletaRelativa | Rgb(GetRValue(C) + DR, GetGValue(C) + DG, GetBValue(C) + DB);
}

TColor MisturaCor(TColor A, TColor B, int P) {
    // Integer division: from 0 to 255 at 50 gives 12750 / 100 = 127, and from 255 to 0 gives 127
    // too.
    const auto Mistura = [P](int CA, int CB) { return (P * (CB - CA) + CA * 100) / 100; };
    return Rgb(Mistura(GetRValue(A), GetRValue(B)), Mistura(GetGValue(A), GetGValue(B)),
               Mistura(GetBValue(A), GetBValue(B)));
}

double Interpola(double X1, double Y1, double X2, double Y2, double X) {
    // A vertical line has no single value at X; the guard keeps the division by zero out.
    if (X1 == X2)
        return 0;
    return ((Y1 - Y2) * X + (X1 * Y2 - X2 * Y1)) / (X1 - X2);
}

void Moldura3D(TCanvas& Canvas, int X1, int Y1, int X2, int Y2, int Style) {
    const TColor Cor = Canvas.Brush().Color();
    const TColor Clara = SomaCor(Cor, 64, 64, 64), Escura = SomaCor(Cor, -64, -64, -64);
    // The ring count is read before the width is set to 0; read after, it would always be 1.
    const int N = Aneis(Canvas.Pen());
    GuardaCaneta Guarda(Canvas.Pen());
    // Width 0 draws one-pixel lines, so each ring is exactly one pixel wide.
    Canvas.Pen().SetWidth(0);
    Anel Fora = Normaliza(X1, Y1, X2, Y2);
    if (Style == 0) {
        // Etched: room for the groove's second rectangle, one pixel down and right.
        Fora.R -= 1;
        Fora.B -= 1;
    }
    // Only style 1 is light at the top and left; the etched style and the sunken ones start dark.
    const TColor TopoEsquerda = Style == 1 ? Clara : Escura;
    const TColor BaseDireita = Style == 1 ? Escura : Clara;
    for (int I = 0; I < N; ++I) {
        const Anel A = Fora.Dentro(I);
        // A pen wider than half the frame stops when the rings meet: a 4 x 4 frame with width 5
        // gets two rings.
        if (A.Vazio())
            break;
        BordaTopoEsquerda(Canvas, A, TopoEsquerda);
        BordaBaseDireita(Canvas, A, BaseDireita);
        if (Style == 0) {
            // Light over dark, moved one pixel, so each groove line shows a dark and a light side.
            const Anel Sulco = A.Desloca(1);
            BordaTopoEsquerda(Canvas, Sulco, Clara);
            BordaBaseDireita(Canvas, Sulco, Escura);
        }
    }
}

void Caixa3D(TCanvas& Canvas, int X1, int Y1, int X2, int Y2, int Style) {
    const TColor C = Canvas.Brush().Color();
    Anel A = Normaliza(X1, Y1, X2, Y2);
    // The GDI rectangle leaves right and bottom out, hence the + 1 for inclusive bounds.
    Canvas.FillRect(Rect(A.L, A.T, A.R + 1, A.B + 1));
    // Ring count and width are read before the width drops to 0; only the width is put back.
    const int N = Aneis(Canvas.Pen());
    const int Largura = Canvas.Pen().Width();
    Canvas.Pen().SetWidth(0);
    if (Style >= 2) {
        // An outline darkened by 240 per channel is black or nearly so; the rings then start one
        // pixel inside it.
        const TColor Contorno = SomaCor(C, -240, -240, -240);
        BordaBaseDireita(Canvas, A, Contorno);
        BordaTopoEsquerda(Canvas, A, Contorno);
        A = A.Dentro(1);
    }
    const bool Alto = Style == 0 || Style == 2;
    const TColor ForaTE = Alto ? SomaCor(C, 64, 64, 64) : SomaCor(C, -64, -64, -64);
    const TColor ForaBD = Alto ? SomaCor(C, -150, -150, -150) : SomaCor(C, 150, 150, 150);
    const TColor DentroTE = Alto ? SomaCor(C, 32, 32, 32) : SomaCor(C, -150, -150, -150);
    const TColor DentroBD = Alto ? SomaCor(C, -64, -64, -64) : SomaCor(C, 64, 64, 64);
    // The first N rings take the outer colours, the next N the inner ones.
    for (int I = 0; I < 2 * N; ++I) {
        const Anel R = A.Dentro(I);
        if (R.Vazio())
            break;
        const bool Externo = I < N;
        // Right and bottom go first here, so the top and left edges own the shared corners.
        BordaBaseDireita(Canvas, R, Externo ? ForaBD : DentroBD);
        BordaTopoEsquerda(Canvas, R, Externo ? ForaTE : DentroTE);
    }
    // The pen keeps the colour of the last edge drawn: callers of the original relied on it.
    Canvas.Pen().SetWidth(Largura);
}

void LinhaGravada(TCanvas& Canvas, int X1, int Y1, int X2, int Y2) {
    const TColor Cor = Canvas.Pen().Color();
    // A line that runs more across than down gets its highlight one pixel below it, otherwise one
    // pixel to its right: (0, 0) to (10, 3) is taken as lying flat.
    const bool Deitada = std::abs(X2 - X1) >= std::abs(Y2 - Y1);
    const int DX = Deitada ? 0 : 1, DY = Deitada ? 1 : 0;
    Canvas.Pen().SetColor(clBtnShadow);
    Canvas.MoveTo(X1, Y1);
    Canvas.LineTo(X2, Y2);
    Canvas.Pen().SetColor(clBtnHighlight);
    Canvas.MoveTo(X1 + DX, Y1 + DY);
    Canvas.LineTo(X2 + DX, Y2 + DY);
    Canvas.Pen().SetColor(Cor);
}

void ElipseDegrade(TCanvas& Canvas, int CX, int CY, const TRect& R, TColor CorCentro, TColor CorBorda) {
    // One ring per pixel of the larger side. Step 1 is Rect in the rim colour and step N shrinks
    // to the centre point; each smaller ellipse paints over the last.
    const int N = std::max(R.Width(), R.Height());
    if (N <= 0)
        return;
    GuardaCaneta Caneta(Canvas.Pen());
    GuardaPincel Pincel(Canvas.Brush());
    Canvas.Pen().SetWidth(1);
    for (int I = 1; I <= N; ++I) {
        UsaCorDoPasso(Canvas, CorDoPasso(CorBorda, CorCentro, N, I));
        Canvas.Ellipse(Arredonda(Passo(R.Left, CX, N, I)), Arredonda(Passo(R.Top, CY, N, I)),
                       Arredonda(Passo(R.Right, CX, N, I)), Arredonda(Passo(R.Bottom, CY, N, I)));
    }
}

void Degrade(TCanvas& Canvas, int PX, int PY, const TRect& R, TColor CorFinal, TColor CorInicial,
             int Direcao) {
    int N = 0;
    switch (Direcao) {
    case 0:
    case 2: N = R.Width(); break;
    case 1:
    case 3: N = R.Height(); break;
    case 4: N = std::max(R.Width(), R.Height()); break;
    default: return;
    }
    if (N <= 0)
        return;
    // The guards put pen width, brush colour and brush style back when the function returns.
    GuardaCaneta Caneta(Canvas.Pen());
    GuardaPincel Pincel(Canvas.Brush());
    Canvas.Pen().SetWidth(1);
    const bool Lados = Direcao == 0 || Direcao == 4;
    const bool TopoBase = Direcao == 1 || Direcao == 4;
    for (int I = 1; I <= N; ++I) {
        // CorInicial is the colour at the edge (step 1); CorFinal, the earlier parameter, is the
        // last step.
        UsaCorDoPasso(Canvas, CorDoPasso(CorInicial, CorFinal, N, I));
        TRect S = R;
        if (Lados) {
            S.Left = Arredonda(Passo(R.Left, PX, N, I));
            S.Right = Arredonda(Passo(R.Right, PX, N, I));
        }
        if (TopoBase) {
            S.Top = Arredonda(Passo(R.Top, PY, N, I));
            S.Bottom = Arredonda(Passo(R.Bottom, PY, N, I));
        }
        // Only the left edge moves right, so each rectangle is narrower and paints over the one
        // before it; direction 3 does the same from the top.
        if (Direcao == 2)
            S.Left = Arredonda(Passo(R.Left, R.Right, N, I));
        if (Direcao == 3)
            S.Top = Arredonda(Passo(R.Top, R.Bottom, N, I));
        Canvas.Rectangle(S);
    }
}
