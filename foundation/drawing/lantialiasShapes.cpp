// lantialias: the anti-aliased ellipse, the shaded solids (cylinder, cube, pipe, rounded
// rectangle, arrow head), the depth handle's percent and the 3 x 3 downsample.
#include "foundation/drawing/lantialias.h"

#include "foundation/drawing/AMGB.h"
#include "foundation/drawing/lantialias_p.h"
#include "platform/gfx/PixelAccess.h"
#include "platform/rtl/Rounding.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Rounds with the platform's Round and converts to int; every double that becomes a pixel
// coordinate or a percent passes through it.
int Arredonda(double Value) { return static_cast<int>(Round(Value)); }

// A rectangle with L <= R and T <= B once built by Normaliza; width and height are plain
// differences, so the right and bottom edges count as outside, as for GDI shapes.
struct Caixa {
    int L, T, R, B;
    int Largura() const { return R - L; }
    int Altura() const { return B - T; }
    int MenorLado() const { return std::min(Largura(), Altura()); }
    TRect Retangulo() const { return Rect(L, T, R, B); }
};

// Orders each pair, so the corners may come in any order: (10, 40, 2, 5) gives L 2, T 5, R 10, B
// 40.
Caixa Normaliza(int X1, int Y1, int X2, int Y2) {
    return {std::min(X1, X2), std::min(Y1, Y2), std::max(X1, X2), std::max(Y1, Y2)};
}

// Percent of the outline colour over the canvas pixel; pixels off the surface stay as they are.
void Funde(TPixelAccess& Canvas, int X, int Y, TColor Contorno, int Percentual) {
    // Replace hands the lambda the pixel as it is now, so a pixel hit by two samples of the same
    // ring is blended twice.
    Canvas.Replace(X, Y, [&](TColor Pixel) { return MisturaCor(Contorno, Pixel, 100 - Percentual); });
}

// One ring of the outline: about 1.7 samples per pixel of the perimeter estimate. Each sample
// sets its pixel and blends its four neighbours by the sample's fractions. The pixel is the
// floor of the coordinate, so a ring reaching past the left or top edge blends by its true
// fraction (the integer part of a negative coordinate gave a negative fraction).
void Anel(TPixelAccess& Canvas, double CX, double CY, double RX, double RY, TColor Contorno) {
    constexpr double Pi = std::numbers::pi;
    // Perimeter estimate used only to pick the step; for a circle RX = RY = 10 it gives 2 x
    // sqrt(pi^2 x 100) = 20 pi, about 62.8, the exact circumference.
    const double Perimetro = 2 * std::sqrt(Pi * Pi * RX * RY + 4 * (RX - RY) * (RX - RY));
    // With the circle above: 2 pi / (1.7 x 62.8) is about 0.059 radians, roughly 107 samples per
    // ring.
    const double Passo = 2 * Pi / (1.7 * Perimetro);
    // T = 0 and the last T near 2 pi land on almost the same point, so that pixel may be drawn
    // twice.
    for (double T = 0; T <= 2 * Pi; T += Passo) {
        const double X = CX + RX * std::cos(T), Y = CY + RY * std::sin(T);
        const double PX = std::floor(X), PY = std::floor(Y);
        const int IX = static_cast<int>(PX), IY = static_cast<int>(PY);
        Canvas.Set(IX, IY, Contorno);
        // A whole-number coordinate only sets its pixel. For X = 12.3: IX = 12, E = 30, pixel 13
        // gets 30 percent of the outline colour and pixel 11 gets 70.
        if (X != PX) {
            const int E = Arredonda((X - PX) * 100);
            Funde(Canvas, IX + 1, IY, Contorno, E);
            Funde(Canvas, IX - 1, IY, Contorno, 100 - E);
        }
        if (Y != PY) {
            const int E = Arredonda((Y - PY) * 100);
            Funde(Canvas, IX, IY + 1, Contorno, E);
            Funde(Canvas, IX, IY - 1, Contorno, 100 - E);
        }
    }
}

// Clips Canvas to Region within the caller's own clip, and puts the caller's back.
class RecorteNaRegiao {
public:
    // With a clip already on the canvas, the new clip is its intersection with Region; otherwise
    // it is Region alone. FAnterior's initializer reads FTinha, which works because FTinha is
    // declared first.
    RecorteNaRegiao(TCanvas& Canvas, const TRegion& Region)
        : FCanvas(Canvas), FTinha(Canvas.HasClipRegion()), FAnterior(FTinha ? Canvas.ClipRegion() : TRegion()) {
        Canvas.SetClipRegion(FTinha ? Region.Combined(FAnterior, RGN_AND) : Region);
    }
    // Puts back the clip the constructor found, or removes clipping when there was none.
    ~RecorteNaRegiao() {
        if (FTinha)
            FCanvas.SetClipRegion(FAnterior);
        else
            FCanvas.ClearClipRegion();
    }
    // A copy would restore the clip a second time.
    RecorteNaRegiao(const RecorteNaRegiao&) = delete;
    RecorteNaRegiao& operator=(const RecorteNaRegiao&) = delete;

private:
    TCanvas& FCanvas;
    bool FTinha;
    TRegion FAnterior;
};

// The pen as DrawCube found it before a face, with the line width of the unit.
struct Caneta {
    // Snapshot taken once, before any face is drawn.
    explicit Caneta(const TCanvas& Canvas)
        : Cor(Canvas.Pen().Color()), Largura(Canvas.Pen().Width()), Estilo(Canvas.Pen().Style()),
          LarguraAA(AntialiasWidth) {}
    // Touches only the pen and AntialiasWidth; a brush colour set between faces survives.
    void Repoe(TCanvas& Canvas) const {
        Canvas.Pen().SetColor(Cor);
        Canvas.Pen().SetWidth(Largura);
        Canvas.Pen().SetStyle(Estilo);
        AntialiasWidth = LarguraAA;
    }
    TColor Cor;
    int Largura;
    TPenStyle Estilo;
    int LarguraAA;
};

} // namespace

// Fills first with the pen cleared, so the fill leaves no hard outline. It then draws one-pixel
// rings from the outside inwards as the smooth outline.
void AntialiasEllipse(TCanvas& Canvas, int X1, int Y1, int X2, int Y2, int, int, TColor Color1,
                      TColor Color2, int, std::uint8_t Gradient) {
    Caixa C = Normaliza(X1, Y1, X2, Y2);
    // With a clear brush there is no fill, only the rings.
    if (Canvas.Brush().Style() != bsClear) {
        const TPenStyle Estilo = Canvas.Pen().Style();
        Canvas.Pen().SetStyle(psClear);
        if (Gradient)
            ElipseDegrade(Canvas, (C.L + C.R) / 2, (C.T + C.B) / 2, C.Retangulo(), Color1, Color2);
        else
            Canvas.Ellipse(C.L, C.T, C.R, C.B);
        Canvas.Pen().SetStyle(Estilo);
    }
    // Outline colour: the pen colour, the brush colour when the pen is clear, or Color2 with a
    // gradient.
    TColor Contorno = Canvas.Pen().Style() == psClear ? Canvas.Brush().Color() : Canvas.Pen().Color();
    if (Gradient)
        Contorno = Color2;
    // The blends read the low bytes of the colour: a system colour is turned into RGB first.
    Contorno = ColorToRGB(Contorno);
    // One ring per pen pixel: width 1 gives AntialiasWidth 0 and one ring; width 3 gives three
    // rings.
    AntialiasWidth = std::max(Canvas.Pen().Width() - 1, 0);
    const int Aneis = AntialiasWidth + 1;
    // Trims the box to the pixels GDI fills. Box 0, 0, 100, 50 without a gradient: L 1, R 99, B
    // 49, so CX = 50, CY = 24.5, RX = 49, RY = 24.5.
    C.L += 1;
    C.R -= Gradient ? 2 : 1;
    C.B -= 1;
    const double CX = (C.L + C.R) / 2.0, CY = (C.T + C.B) / 2.0;
    double RX = C.Largura() / 2.0, RY = C.Altura() / 2.0;
    TPixelAccess Pixels(Canvas);
    for (int I = 0; I < Aneis; ++I) {
        // A pen wider than the ellipse would shrink the radii below 0 (a NaN perimeter).
        if (RX <= 0 || RY <= 0)
            break;
        Anel(Pixels, CX, CY, RX, RY, Contorno);
        // Each inner ring is one pixel smaller on both radii.
        RX -= 1;
        RY -= 1;
    }
}

// Gradient mode paints a Degrade clipped to the rounded shape, then outlines it. Afterwards the
// brush stays clear.
void GradientRoundRect(TCanvas& Canvas, int X1, int Y1, int X2, int Y2, int A, int B, TColor Color1,
                       TColor Color2, int, std::uint8_t Gradient) {
    const Caixa C = Normaliza(X1, Y1, X2, Y2);
    if (Gradient) {
        {
            // The inner block ends the clip before RoundRect, so the outline is not clipped.
            const RecorteNaRegiao Recorte(Canvas, TRegion::FromRoundRect(C.Retangulo(), A, B));
            Degrade(Canvas, (C.L + C.R) / 2, (C.T + C.B) / 2, C.Retangulo(), Color1, Color2, 0);
        }
        // A clear brush makes RoundRect draw only the outline over the gradient.
        Canvas.Brush().SetStyle(bsClear);
    }
    Canvas.RoundRect(C.L, C.T, C.R, C.B, A, B);
}

// Drawn bottom up: base ellipse, body over the base's upper half, top cap, then the two side
// lines.
void DrawCylinder(TCanvas& Canvas, int X1, int Y1, int X2, int Y2, int A, int, TColor Color1,
                  TColor Color2, int, std::uint8_t Gradient) {
    const Caixa C = Normaliza(X1, Y1, X2, Y2);
    // Cap height: box 100 x 60 with A = 30 gives D = MulDiv(60, 30, 100) = 18.
    const int D = MulDiv(C.MenorLado(), A, 100);
    const Caixa Base{C.L, C.B - D, C.R, C.B};
    if (Gradient) {
        // The base is filled by the gradient; its outline is then drawn with a clear brush so
        // AntialiasEllipse does not fill it again.
        ElipseDegrade(Canvas, (C.L + C.R) / 2, C.B - D / 2, Base.Retangulo(), Color1, Color2);
        const TBrushStyle Estilo = Canvas.Brush().Style();
        Canvas.Brush().SetStyle(bsClear);
        AntialiasEllipse(Canvas, Base.L, Base.T, Base.R, Base.B, 0, 0, Color1, Color2, 0, 1);
        Canvas.Brush().SetStyle(Estilo);
    } else {
        AntialiasEllipse(Canvas, Base.L, Base.T, Base.R, Base.B, 0, 0, Color1, Color2, 0, 0);
    }
    const bool Preenche = Canvas.Brush().Style() != bsClear;
    // Runs between the two ellipses' centre rows, T + D/2 and B - D/2.
    const Caixa Corpo{C.L, C.T + D / 2, C.R, C.B - D / 2};
    if (Preenche && Gradient)
        Degrade(Canvas, (Corpo.L + Corpo.R) / 2, (Corpo.T + Corpo.B) / 2, Corpo.Retangulo(), Color1, Color2, 0);
    else if (Preenche)
        Canvas.FillRect(Corpo.Retangulo());
    // The cap gets the brush colour passed through SomaCor with -13 on each channel.
    const TColor Tampa = SomaCor(Canvas.Brush().Color(), -13, -13, -13);
    if (Preenche)
        Canvas.Brush().SetColor(Tampa); // left darkened, as the original left it
    AntialiasEllipse(Canvas, C.L, C.T, C.R, C.T + D, 0, 0, Tampa, Tampa, 0, Gradient);
    if (Canvas.Pen().Style() == psClear)
        return;
    // The side lines go one pixel wider than the pen, joining the ellipses' centre rows.
    Canvas.Pen().SetWidth(Canvas.Pen().Width() + 1);
    Canvas.MoveTo(C.L, C.B - D / 2);
    Canvas.LineTo(C.L, C.T + D / 2);
    // The ellipses leave their right edge out, as GDI does: the side line is their last column.
    Canvas.MoveTo(C.R - 1, C.B - D / 2);
    Canvas.LineTo(C.R - 1, C.T + D / 2);
    // The pen width ends at 0, not at the width it had on entry.
    Canvas.Pen().SetWidth(0);
}

// Three faces drawn in turn: front, top, then right side, each with the pen put back first.
void DrawCube(TCanvas& Canvas, int X1, int Y1, int X2, int Y2, int A, int, TColor Color1,
              TColor Color2, int, std::uint8_t Gradient) {
    const Caixa C = Normaliza(X1, Y1, X2, Y2);
    // Depth: box 100 x 80 with A = 25 gives O = MulDiv(80, 25, 100) = 20.
    const int O = MulDiv(C.MenorLado(), A, 100);
    const bool ComGradiente = Gradient != 0;
    const Caneta Entrada(Canvas);
    const TPoint Frente[] = {{C.L, C.T + O}, {C.L, C.B}, {C.R - O, C.B}, {C.R - O, C.T + O}};
    // The front never takes a gradient; it uses the brush as the caller left it.
    AntialiasPolygon(Canvas, true, Frente, Color1, Color2, 2, false);
    // Gradient 0 and values above 1 both darken from Color1: -30 per channel for the top, -50 for
    // the side.
    if (Gradient != 1)
        Canvas.Brush().SetColor(SomaCor(Color1, -30, -30, -30));
    Entrada.Repoe(Canvas);
    const TPoint Topo[] = {{C.L + O, C.T}, {C.L, C.T + O}, {C.R - O, C.T + O}, {C.R, C.T}};
    AntialiasPolygon(Canvas, true, Topo, Color1, Color2, 3, ComGradiente);
    if (Gradient != 1)
        Canvas.Brush().SetColor(SomaCor(Color1, -50, -50, -50));
    Entrada.Repoe(Canvas);
    // With a gradient and no pen, the side face's front bottom corner goes one pixel lower.
    const int Baixo = ComGradiente && Canvas.Pen().Style() == psClear ? 1 : 0;
    const TPoint Lado[] = {{C.R, C.T}, {C.R - O, C.T + O}, {C.R - O, C.B + Baixo}, {C.R, C.B - O}};
    // The colours are swapped for the side face.
    AntialiasPolygon(Canvas, true, Lado, Color2, Color1, 2, ComGradiente);
}

void DrawPipe(TCanvas& Canvas, std::span<const TPoint> Points) {
    // With an inverting pen, the widening passes would invert the same pixels over and over, so
    // the pipe is a single plain polyline.
    if (Canvas.Pen().Mode() == pmNot) {
        Canvas.Polyline(Points);
        return;
    }
    const TColor P = Canvas.Pen().Color();
    // The mask keeps only the three colour bytes.
    const TColor Escura = ColorToRGB(SomaCor(P, -100, -100, -100)) & 0xFFFFFF;
    const TColor Clara = ColorToRGB(SomaCor(P, 200, 200, 200)) & 0xFFFFFF;
    AntialiasWidth = 0;
    SetAntialiasColors(Escura, Canvas.Brush().Color());
    // W is the pipe width, H the offset of each edge line from the centre line.
    const int W = 3 * Canvas.Pen().Width(), H = W / 2;
    if (AntialiasEnabled) {
        for (std::size_t I = 0; I + 1 < Points.size(); ++I) {
            const TPoint P1 = Points[I], P2 = Points[I + 1];
            const int DX = P2.X - P1.X, DY = P2.Y - P1.Y;
            int OX = 0, OY = 0;
            if (DY == 0) {
                OY = H;
            } else if (DX == 0) {
                OX = H;
            } else {
                // (G, -S x G) is perpendicular to (DX, DY) and H long. DX = DY with pen width 2: W
                // = 6, H = 3, S = 1, G about 2.12, so OX = 2, OY = -2.
                const double S = static_cast<double>(DX) / DY, G = H / std::sqrt(S * S + 1);
                OX = Arredonda(G);
                OY = Arredonda(-S * G);
            }
            for (const int Lado : {-1, 1}) {
                AntialiasMoveTo(Canvas, P1.X + Lado * OX, P1.Y + Lado * OY);
                AntialiasLineTo(Canvas, P2.X + Lado * OX, P2.Y + Lado * OY);
            }
        }
    }
    // Passes from widest to narrowest, each over the last, shading from Escura at K = W to Clara
    // at K = 1. The pen is left at width 1 with the last colour.
    for (int K = W; K >= 1; --K) {
        const auto Canal = [&](std::uint8_t De, std::uint8_t Ate) {
            // Clamping keeps each channel in 0 to 255; W = 1 uses the light colour straight away.
            return static_cast<std::uint8_t>(std::clamp(W == 1 ? Ate : Arredonda(Interpola(W, De, 1, Ate, K)), 0, 255));
        };
        Canvas.Pen().SetWidth(K);
        Canvas.Pen().SetColor(RGB(Canal(GetRValue(Escura), GetRValue(Clara)),
                                  Canal(GetGValue(Escura), GetGValue(Clara)),
                                  Canal(GetBValue(Escura), GetBValue(Clara))));
        Canvas.Polyline(Points);
    }
}

void DrawArrowHead(TCanvas& Canvas, int X1, int Y1, int X2, int Y2) {
    // The original also drew nothing when the start had a negative coordinate, so a
    // connector starting above or left of the visible canvas lost its arrow head.
    const double DX = static_cast<double>(X2) - X1, DY = static_cast<double>(Y2) - Y1;
    const double Comprimento = std::hypot(DX, DY);
    // A zero-length segment has no direction, so nothing is drawn.
    if (Comprimento == 0)
        return;
    const double UX = DX / Comprimento, UY = DY / Comprimento;
    // Base corners lie 10 back along the line and 7 to each side. From (0, 0) to (100, 0): tip
    // (100, 0), corners (90, 7) and (90, -7).
    const TPoint Ponta[] = {
        {X2, Y2},
        {Arredonda(X2 - 10 * UX - 7 * UY), Arredonda(Y2 - 10 * UY + 7 * UX)},
        {Arredonda(X2 - 10 * UX + 7 * UY), Arredonda(Y2 - 10 * UY - 7 * UX)},
    };
    const TColor Linha = AntialiasLineColor();
    // Fill and outline use the line colour. The brush stays solid in that colour afterwards.
    Canvas.Brush().SetColor(Linha);
    Canvas.Brush().SetStyle(bsSolid);
    AntialiasPolygon(Canvas, true, Ponta, Linha, Linha, 0, false);
}

void PercentFromPoint(int X1, int Y1, int X2, int Y2, int& Percent, int PX, int PY) {
    const Caixa C = Normaliza(X1, Y1, X2, Y2);
    // Box 0, 0, 200, 50 with PY = 15 gives MulDiv(15, 100, 50) = 30. With equal sides the
    // horizontal position is used.
    if (C.Largura() > C.Altura())
        Percent = C.Altura() == 0 ? 30 : MulDiv(PY - C.T, 100, C.Altura());
    else
        Percent = C.Largura() == 0 ? 30 : MulDiv(PX - C.L, 100, C.Largura());
}

void PointFromPercent(int X1, int Y1, int X2, int Y2, int Percent, int& X, int& Y) {
    const Caixa C = Normaliza(X1, Y1, X2, Y2);
    X = C.L;
    Y = C.T;
    // Same test as PercentFromPoint (ties go to X), so the two functions invert each other up to
    // MulDiv rounding.
    if (C.Altura() < C.Largura())
        Y = C.T + MulDiv(C.Altura(), Percent, 100);
    else
        X = C.L + MulDiv(C.Largura(), Percent, 100);
}

void Downsample3x(TBitmap& Source, TBitmap& Target) {
    // The original read past the source when it was smaller than three times the target.
    if (Source.Empty() || Target.Empty())
        return;
    TCanvas& De = Source.Canvas();
    TCanvas& Para = Target.Canvas();
    const int UltimaColuna = Source.Width() - 1, UltimaLinha = Source.Height() - 1;
    for (int Y = 0; Y < Target.Height(); ++Y) {
        for (int X = 0; X < Target.Width(); ++X) {
            int R = 0, G = 0, B = 0;
            for (int J = 0; J < 3; ++J) {
                for (int I = 0; I < 3; ++I) {
                    // Target pixel (2, 1) reads source columns 6 to 8 and rows 3 to 5. With a
                    // source 10 wide, target column 3 reads column 9 three times.
                    const TColor Pixel = De.Pixels(std::min(3 * X + I, UltimaColuna), std::min(3 * Y + J, UltimaLinha));
                    R += GetRValue(Pixel);
                    G += GetGValue(Pixel);
                    B += GetBValue(Pixel);
                }
            }
            // Integer division truncates each channel's sum of nine.
            Para.SetPixels(X, Y, RGB(static_cast<std::uint8_t>(R / 9), static_cast<std::uint8_t>(G / 9),
                                     static_cast<std::uint8_t>(B / 9)));
        }
    }
}
