// TGEX's printing: the whole grid scaled to the page's width, a title above and a foot text
// below, each cell drawn by the cell painter. On the printer, rows that do not fit a page go
// on to the next one.
#include "data/grid/GEX.h"

#include "platform/gfx/Canvas.h"
#include "platform/gui/Printer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr double MaxScale = 4.0;

// Edges of the visible tracks laid end to end from Origin, each Size x Scale long; a hidden
// track has no edge. Edges are rounded from the running sum, so no track drifts.
std::vector<std::pair<int, int>> Layout(int Count, int Origin, double Scale, auto Size) {
    std::vector<std::pair<int, int>> Edges(static_cast<std::size_t>(Count), {0, -1});
    double At = Origin;
    for (int I = 0; I < Count; ++I) {
        const int S = Size(I);
        if (S <= 0)
            continue;
        const int From = static_cast<int>(std::nearbyint(At));
        At += S * Scale;
        // Every visible track keeps at least a pixel, so a page always takes a row.
        Edges[static_cast<std::size_t>(I)] = {From, std::max(From + 1, static_cast<int>(std::nearbyint(At)))};
    }
    return Edges;
}

} // namespace

void TGEX::Imprime(TCanvas* Cnv, int Largura, int Altura, const AnsiString& Titulo, const AnsiString& Rodape,
                   bool NaImpressora, bool IniciaDoc, bool TerminaDoc, int TamCelula, int TamTitulo,
                   int TamRodape) {
    TPrinter* P = NaImpressora ? Printer() : nullptr;
    if (P) {
        if (IniciaDoc)
            P->BeginDoc();
        Cnv = &P->Canvas();
        Largura = P->PageWidth();
        Altura = P->PageHeight();
    }
    if (!Cnv)
        return;
    FImprimindo = true;
    struct TEnd {
        bool& Flag;
        double& Scale;
        ~TEnd() {
            Flag = false;
            Scale = 1.0;
        }
    } End{FImprimindo, FEscalaImpressao};

    Cnv->Font().Assign(Font());
    const int Left = Largura / 100, Right = Largura - Largura / 100;
    int Top = Altura / 100;
    long long Widths = 0;
    for (int C = 0; C < ColCount(); ++C)
        Widths += std::max(0, ColWidths(C));
    // A grid with no visible column has nothing to lay out (and no width to divide by).
    const double Scale = Widths > 0 ? std::min(MaxScale, double(Right - Left) / double(Widths)) : 1.0;
    FEscalaImpressao = Scale;
    const int FontHeight = static_cast<int>(std::nearbyint(Font().Height() * Scale));
    const int Magnitude = std::max(1, std::abs(FontHeight));
    // The size arguments are set and then replaced by the scaled grid font, as they always were.
    auto UseFont = [&](int Size) {
        Cnv->Font().SetSize(Size);
        Cnv->Font().SetHeight(FontHeight < 0 ? -Magnitude : Magnitude);
    };
    auto Frame = [&] {
        UseFont(TamTitulo);
        Cnv->Brush().SetStyle(bsSolid);
        Cnv->Brush().SetColor(clWhite);
        Cnv->TextOut(Left, 0, Titulo);
        UseFont(TamRodape);
        Cnv->Brush().SetColor(clWhite);
        Cnv->TextOut(Left, Altura - Magnitude - 5, Rodape);
        UseFont(TamCelula);
    };
    Frame();
    Top += Magnitude;
    const int Bottom = Altura - Magnitude - 5;

    const auto Cols = Layout(ColCount(), Left, Scale, [&](int C) { return ColWidths(C); });
    const auto Rows = Layout(RowCount(), 0, Scale, [&](int R) { return RowHeights(R); });
    int Y = Top;
    bool PageHasRows = false;
    for (int R = 0; R < RowCount(); ++R) {
        const auto [RFrom, RTo] = Rows[static_cast<std::size_t>(R)];
        if (RTo < RFrom)
            continue;
        const int H = RTo - RFrom;
        if (P && PageHasRows && Y + H > Bottom) {
            P->NewPage();
            Frame();
            Y = Top;
            PageHasRows = false;
        }
        for (int C = 0; C < ColCount(); ++C) {
            const auto [CFrom, CTo] = Cols[static_cast<std::size_t>(C)];
            if (CTo < CFrom)
                continue;
            const TRect Cell{CFrom, Y, CTo, Y + H};
            if (C >= FixedCols() && R >= FixedRows()) {
                Cnv->Pen().SetStyle(psSolid);
                Cnv->Pen().SetColor(clBlack);
                Cnv->Brush().SetStyle(bsClear);
                Cnv->Rectangle(Cell);
            }
            UseFont(TamCelula);
            Cnv->Font().SetColor(clWindowText);
            desenhacelula(*Cnv, C, R, TRect{Cell.Left + 1, Cell.Top + 1, Cell.Right - 1, Cell.Bottom - 1}, {});
        }
        Y += H;
        PageHasRows = true;
    }
    Cnv->Brush().SetStyle(bsSolid);
    Cnv->Brush().SetColor(clWhite);
    if (P && TerminaDoc)
        P->EndDoc();
}
