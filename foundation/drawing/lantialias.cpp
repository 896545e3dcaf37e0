// lantialias: the unit state, the thin and wide anti-aliased lines, polylines and polygons.
#include "foundation/drawing/lantialias.h"

#include "foundation/drawing/AMGB.h"
#include "foundation/drawing/lantialias_p.h"
#include "platform/gfx/PixelAccess.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

struct Estado {
    TColor Linha = clBlack;
    TColor Fundo = clWhite;
    TPoint Pos;
};

Estado& Unidade() {
    static Estado E;
    return E;
}

// The lines blend straight into the surface's rows (TPixelAccess): the same pixels as the
// canvas's Pixels and SetPixels give, without their look-ups on every pixel, which made a
// polygon of a million points take minutes.
void Cheio(TPixelAccess& Canvas, int X, int Y) { Canvas.Set(X, Y, Unidade().Linha); }

// Intensity W (0..255) of the background: 0 is the full line colour over the canvas pixel.
void Mistura(TPixelAccess& Canvas, int X, int Y, unsigned W) {
    // Off the surface or outside the clip there is nothing to blend with.
    const TColor Linha = Unidade().Linha;
    Canvas.Replace(X, Y, [&](TColor Fundo) { return CorEntre(0, 255, static_cast<int>(W), Linha, Fundo); });
}

// The error accumulator of Wu's lines: 16 bits, a wrap-around steps the minor axis.
struct Acumulador {
    Acumulador(long long Menor, long long Maior)
        : Ajuste(static_cast<std::uint16_t>((static_cast<unsigned long long>(Menor) << 16) /
                                            static_cast<unsigned long long>(Maior))) {}
    // True when the minor coordinate moves on.
    bool Avanca() {
        const std::uint16_t Antes = Valor;
        Valor = static_cast<std::uint16_t>(Valor + Ajuste);
        return Valor < Antes;
    }
    unsigned Intensidade() const { return Valor >> 8; }
    // K steps at once: how many of them move the minor coordinate on.
    long long Salta(long long K) {
        const unsigned long long Total = Valor + static_cast<unsigned long long>(K) * Ajuste;
        Valor = static_cast<std::uint16_t>(Total);
        return static_cast<long long>(Total >> 16);
    }

    std::uint16_t Ajuste;
    std::uint16_t Valor = 0;
};

// Nothing of the line (widened by Margem) can reach the canvas: a pure saving, no pixel differs.
bool ForaDaTela(const TPixelAccess& Canvas, TPoint A, TPoint B, int Margem) {
    const TRect& Clip = Canvas.ClipBox();
    const long long L = std::min(A.X, B.X) - static_cast<long long>(Margem);
    const long long R = std::max(A.X, B.X) + static_cast<long long>(Margem);
    const long long T = std::min(A.Y, B.Y) - static_cast<long long>(Margem);
    const long long Bo = std::max(A.Y, B.Y) + static_cast<long long>(Margem);
    return Clip.IsEmpty() || R < Clip.Left || L >= Clip.Right || Bo < Clip.Top || T >= Clip.Bottom;
}

// The steps of a thin line taken together when the canvas watches the line colour (long
// outlines): a block of the surface that holds the line colour throughout is passed over.
constexpr long long Lance = 16;

void LinhaFina(TPixelAccess& Canvas, TPoint A, TPoint B) {
    if (A.Y > B.Y)
        std::swap(A, B);
    const int XDir = B.X >= A.X ? 1 : -1;
    const long long DX = std::llabs(static_cast<long long>(B.X) - A.X);
    const long long DY = static_cast<long long>(B.Y) - A.Y;
    Cheio(Canvas, A.X, A.Y);
    if (DY == 0 || DX == 0 || DX == DY) {
        // Horizontal, vertical and 45-degree lines have no partial pixels.
        const int SX = DX == 0 ? 0 : XDir, SY = DY == 0 ? 0 : 1;
        for (long long I = 1; I <= std::max(DX, DY); ++I)
            Cheio(Canvas, static_cast<int>(A.X + I * SX), static_cast<int>(A.Y + I * SY));
        return;
    }
    int X = A.X, Y = A.Y;
    if (DY > DX) {
        Acumulador Erro(DX, DY);
        for (long long I = DY - 1; I > 0;) {
            const long long K = std::min(I, Lance);
            if (Canvas.Written()) {
                // Pixels that already hold the line colour keep it whatever is blended
                // over them: steps over nothing else are passed over.
                Acumulador Depois = Erro;
                const int Fim = X + static_cast<int>(XDir * Depois.Salta(K));
                if (Canvas.Settled(X, Y + 1, Fim + XDir, static_cast<int>(Y + K))) {
                    Erro = Depois;
                    X = Fim;
                    Y += static_cast<int>(K);
                    I -= K;
                    continue;
                }
            }
            for (long long Passo = 0; Passo < K; ++Passo, --I) {
                if (Erro.Avanca())
                    X += XDir;
                ++Y;
                const unsigned W = Erro.Intensidade();
                Mistura(Canvas, X, Y, W);
                Mistura(Canvas, X + XDir, Y, W ^ 255u);
            }
        }
    } else {
        Acumulador Erro(DY, DX);
        for (long long I = DX - 1; I > 0;) {
            const long long K = std::min(I, Lance);
            if (Canvas.Written()) {
                Acumulador Depois = Erro;
                const int Fim = Y + static_cast<int>(Depois.Salta(K));
                if (Canvas.Settled(X + XDir, Y, static_cast<int>(X + XDir * K), Fim + 1)) {
                    Erro = Depois;
                    Y = Fim;
                    X += static_cast<int>(XDir * K);
                    I -= K;
                    continue;
                }
            }
            for (long long Passo = 0; Passo < K; ++Passo, --I) {
                if (Erro.Avanca())
                    ++Y;
                X += XDir;
                const unsigned W = Erro.Intensidade();
                Mistura(Canvas, X, Y, W);
                Mistura(Canvas, X, Y + 1, W ^ 255u);
            }
        }
    }
    Cheio(Canvas, B.X, B.Y);
}

// A run of Largura pixels across the major axis, centred on (X, Y); Horizontal runs go along x.
void Corrida(TPixelAccess& Canvas, int X, int Y, int Largura, bool Horizontal) {
    const int Inicio = (Horizontal ? X : Y) - Largura / 2;
    for (int I = 0; I < Largura; ++I)
        Horizontal ? Cheio(Canvas, Inicio + I, Y) : Cheio(Canvas, X, Inicio + I);
}

// The wide line: every step of the major axis, end points included, is a solid run with one
// blended pixel at each end. The original stopped a horizontal-major line after 2000 steps,
// which cut long lines short at high zoom; every step is drawn here.
void LinhaLarga(TPixelAccess& Canvas, TPoint A, TPoint B, int Largura) {
    if (A.Y > B.Y)
        std::swap(A, B);
    const int XDir = B.X >= A.X ? 1 : -1;
    const long long DX = std::llabs(static_cast<long long>(B.X) - A.X);
    const long long DY = static_cast<long long>(B.Y) - A.Y;
    const int Antes = Largura / 2 + 1, Depois = Largura - Largura / 2;
    if (DY >= DX) {
        // y-major (vertical and 45 degrees too): runs along x.
        const bool Solida = DX == 0 || DX == DY;
        Acumulador Erro(Solida ? 0 : DX, DY == 0 ? 1 : DY);
        int X = A.X;
        for (long long I = 0; I <= DY;) {
            if (I > 0 && Canvas.Written()) {
                // As the thin line does: steps whose runs and blended ends hold the line
                // colour throughout are passed over, the error taken on as the steps would.
                const long long K = std::min(DY - I + 1, Lance);
                Acumulador Depois_ = Erro;
                const long long Passos = Solida ? (DX == 0 ? 0 : K) : Depois_.Salta(K);
                const int Fim = X + static_cast<int>(XDir * Passos);
                const int Y = static_cast<int>(A.Y + I);
                if (Canvas.Settled(std::min(X, Fim) - Antes, Y, std::max(X, Fim) + Depois,
                                   static_cast<int>(Y + K - 1))) {
                    Erro = Depois_;
                    X = Fim;
                    I += K;
                    continue;
                }
            }
            const int Y = static_cast<int>(A.Y + I);
            if (Solida && I > 0)
                X += DX == 0 ? 0 : XDir;
            else if (I > 0 && Erro.Avanca())
                X += XDir;
            Corrida(Canvas, X, Y, Largura, true);
            ++I;
            if (Solida)
                continue;
            // The side the line moves towards is covered more as the error grows.
            const unsigned W = Erro.Intensidade();
            Mistura(Canvas, X - Antes, Y, XDir > 0 ? W : W ^ 255u);
            Mistura(Canvas, X + Depois, Y, XDir > 0 ? W ^ 255u : W);
        }
        return;
    }
    Acumulador Erro(DY, DX);
    int Y = A.Y;
    for (long long I = 0; I <= DX;) {
        if (I > 0 && Canvas.Written()) {
            const long long K = std::min(DX - I + 1, Lance);
            Acumulador Depois_ = Erro;
            const long long Passos = DY == 0 ? 0 : Depois_.Salta(K);
            const int Fim = Y + static_cast<int>(Passos);
            const int X = static_cast<int>(A.X + I * XDir);
            if (Canvas.Settled(X, Y - Antes, static_cast<int>(X + (K - 1) * XDir), Fim + Depois)) {
                Erro = Depois_;
                Y = Fim;
                I += K;
                continue;
            }
        }
        const int X = static_cast<int>(A.X + I * XDir);
        if (I > 0 && DY != 0 && Erro.Avanca())
            ++Y;
        Corrida(Canvas, X, Y, Largura, false);
        ++I;
        if (DY == 0)
            continue;
        const unsigned W = Erro.Intensidade();
        Mistura(Canvas, X, Y - Antes, W);
        Mistura(Canvas, X, Y + Depois, W ^ 255u);
    }
}

// The line from the pen position to (X, Y) with the lines switched on.
void LinhaAte(TPixelAccess& Canvas, int X, int Y) {
    const TPoint De = Unidade().Pos, Ate{X, Y};
    Unidade().Pos = Ate;
    const bool Larga = AntialiasWidth > 1 || AntialiasForceWide;
    const int Largura = std::max(0, AntialiasWidth);
    if (ForaDaTela(Canvas, De, Ate, Largura + 2))
        return;
    if (Larga)
        LinhaLarga(Canvas, De, Ate, Largura);
    else
        LinhaFina(Canvas, De, Ate);
}

} // namespace

namespace AntialiasPrivate {

void SetLineColor(TColor Color) { Unidade().Linha = ColorToRGB(Color); }

constexpr std::size_t ContornoLongo = 256;

// Draws the points' outline with the anti-aliased lines, back to the first when Closed; a
// plain canvas polyline with PenStyle when the master switch has turned the lines off.
void Contorno(TCanvas& Canvas, std::span<const TPoint> Points, bool Closed, TPenStyle PenStyle) {
    AntialiasEnabled = AntialiasDefault;
    if (Points.empty())
        return;
    if (!AntialiasEnabled) {
        // The original drew these through the cleared pen, so the outline vanished as soon
        // as the master switch was off: draw the canvas's own line with the caller's pen.
        const TPenStyle Antes = Canvas.Pen().Style();
        Canvas.Pen().SetStyle(PenStyle);
        std::vector<TPoint> Linha(Points.begin(), Points.end());
        if (Closed)
            Linha.push_back(Points.front());
        Canvas.Polyline(Linha);
        Canvas.Pen().SetStyle(Antes);
        return;
    }
    AntialiasMoveTo(Canvas, Points.front().X, Points.front().Y);
    TPixelAccess Pixels(Canvas);
    // A long outline crosses the same pixels again and again: once a pixel holds the line
    // colour no blend changes it, and the thin lines pass over the blocks that hold nothing
    // else (a polygon of a million random points took seconds of such blends).
    if (Points.size() >= ContornoLongo && Unidade().Linha >= 0)
        Pixels.WatchColor(Unidade().Linha);
    for (std::size_t I = 1; I < Points.size(); ++I) {
        // A run of points in one pixel: the line from the pixel to itself sets the same pixels
        // to the line colour each time, so past the first such line the run draws nothing new
        // (a recorded trend of millions of points has long runs in one pixel).
        if (I >= 2 && Points[I] == Points[I - 1] && Points[I - 1] == Points[I - 2])
            continue;
        LinhaAte(Pixels, Points[I].X, Points[I].Y);
    }
    if (Closed)
        LinhaAte(Pixels, Points.front().X, Points.front().Y);
}

} // namespace AntialiasPrivate

void AntialiasResetState() {
    AntialiasEnabled = true;
    AntialiasDefault = true;
    AntialiasWidth = 1;
    AntialiasForceWide = false;
    Unidade() = Estado{};
}

void SetAntialiasColors(TColor LineColor, TColor BackgroundColor) {
    Unidade().Linha = ColorToRGB(LineColor);
    Unidade().Fundo = ColorToRGB(BackgroundColor);
}

TColor AntialiasLineColor() { return Unidade().Linha; }
TColor AntialiasBackgroundColor() { return Unidade().Fundo; }
TPoint AntialiasPenPos() { return Unidade().Pos; }

void AntialiasMoveTo(TCanvas& Canvas, int X, int Y) {
    Unidade().Pos = {X, Y};
    if (!AntialiasEnabled)
        Canvas.MoveTo(X, Y);
}

void AntialiasLineTo(TCanvas& Canvas, int X, int Y) {
    if (!AntialiasEnabled) {
        Unidade().Pos = {X, Y};
        Canvas.LineTo(X, Y);
        return;
    }
    TPixelAccess Pixels(Canvas);
    LinhaAte(Pixels, X, Y);
}

void AntialiasPolyline(TCanvas& Canvas, bool Closed, std::span<const TPoint> Points) {
    if (Canvas.Pen().Mode() == pmNot || !AntialiasEnabled) {
        Canvas.Polyline(Points);
        return;
    }
    AntialiasPrivate::SetLineColor(Canvas.Pen().Color());
    const TPenStyle Estilo = Canvas.Pen().Style();
    Canvas.Pen().SetStyle(psClear);
    AntialiasWidth = Canvas.Pen().Width();
    AntialiasPrivate::Contorno(Canvas, Points, Closed, Estilo);
    Canvas.Pen().SetStyle(Estilo);
}

void AntialiasPolygon(TCanvas& Canvas, bool Closed, std::span<const TPoint> Points, TColor EndColor,
                      TColor StartColor, int Direction, bool Gradient) {
    if (Canvas.Pen().Mode() == pmNot || !AntialiasEnabled) {
        Canvas.Polygon(Points);
        return;
    }
    if (Points.empty())
        return;
    AntialiasPrivate::SetLineColor(Canvas.Pen().Color());
    AntialiasWidth = Canvas.Pen().Width();
    const TPenStyle Estilo = Canvas.Pen().Style();
    Canvas.Pen().SetStyle(psClear);
    const bool Preenche = Canvas.Brush().Style() != bsClear;
    if (Preenche && Gradient) {
        // The caller's clip stays in force: the polygon narrows it and it comes back after.
        const bool TinhaClip = Canvas.HasClipRegion();
        const TRegion Anterior = TinhaClip ? Canvas.ClipRegion() : TRegion();
        const TRegion Poligono = TRegion::FromPolygon(Points, fmWinding);
        Canvas.SetClipRegion(TinhaClip ? Poligono.Combined(Anterior, RGN_AND) : Poligono);
        TRect Caixa = Poligono.BoundingBox();
        Caixa = Rect(Caixa.Left - 1, Caixa.Top - 1, Caixa.Right + 1, Caixa.Bottom + 1);
        Degrade(Canvas, (Caixa.Left + Caixa.Right) / 2, (Caixa.Top + Caixa.Bottom) / 2, Caixa, EndColor,
                StartColor, Direction);
        if (TinhaClip)
            Canvas.SetClipRegion(Anterior);
        else
            Canvas.ClearClipRegion();
    } else if (Preenche) {
        Canvas.Polygon(Points);
    }
    if (Estilo == psClear) {
        // Without a pen the fill's own edge is smoothed in the brush colour; a gradient, or a
        // shape with no fill at all, has no edge to smooth.
        if (!Gradient && Preenche) {
            AntialiasWidth = 0;
            SetAntialiasColors(Canvas.Brush().Color(), Canvas.Brush().Color());
            AntialiasPrivate::Contorno(Canvas, Points, Closed, psClear);
        }
    } else {
        AntialiasPrivate::Contorno(Canvas, Points, Closed, Estilo);
    }
    Canvas.Pen().SetStyle(Estilo);
}
