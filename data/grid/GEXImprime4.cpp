// TGEX's printing of a cell range fitted into a rectangle of any canvas: the title rows and
// columns beside the range, scaled to the rectangle (or to a font size the caller asks for),
// each cell with a white or grey face, its grid lines, and merged runs as one rectangle with
// the run's caption centred.
#include "data/grid/GEX.h"

#include "foundation/IArqMem.h"
#include "platform/gfx/Canvas.h"
#include "platform/gui/Printer.h"
#include "platform/rtl/IntConvert.h"
#include "platform/rtl/PascalStrings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr double InchesPerMillimetre = 0.0393700787;

enum : int {
    SemTitulos = 1,
    TitulosBrancos = 2,
    LinhasFace = 4,
    MolduraDaCor = 8,
    AteUltimaLinha = 32,
    Centrado = 64,
};

enum : int { FontePixels = 0, FontePontos = 1, FonteMilimetros = 3, FontePorcento = 4 };

// Windows-1252 bytes of the merge markers.
constexpr char HorzStart = '\xAB'; // «
constexpr char HorzMiddle = '\xE7'; // ç
constexpr char HorzEnd = '\xBB';    // »
constexpr char VertStart = '|';
constexpr char VertMiddle = '\xBF'; // ¿
constexpr char VertEnd = '`';

bool BeginsWith(const AnsiString& Text, char C) { return !Text.empty() && Text.front() == C; }
bool EndsWith(const AnsiString& Text, char C) { return !Text.empty() && Text.back() == C; }

// A printed track: its grid index and its edges on the canvas.
struct TTrack {
    int Index;
    int From;
    int To;
    bool Title;
};

// The tracks laid end to end from Origin, each Size x Scale long, the edges rounded from the
// running sum so that none drifts; hidden tracks take no room and are left out.
// The first Titles indices are the title tracks.
std::vector<TTrack> Place(const std::vector<int>& Indices, std::size_t Titles, int Origin, double Scale, auto Size) {
    std::vector<TTrack> Tracks;
    double At = Origin;
    for (std::size_t N = 0; N < Indices.size(); ++N) {
        const int I = Indices[N];
        const int S = Size(I);
        if (S <= 0)
            continue;
        const int From = static_cast<int>(std::nearbyint(At));
        At += S * Scale;
        Tracks.push_back({I, From, static_cast<int>(std::nearbyint(At)), N < Titles});
    }
    return Tracks;
}

// The caption of a run's end cell: without its marker, the "&&&~" offset and the "&&&^" cut.
AnsiString RunCaption(AnsiString Text) {
    Text.pop_back();
    if (BeginsWith(Text, '_'))
        Text.erase(0, 1);
    if (const std::size_t At = Text.find("&&&~"); At != AnsiString::npos)
        Text.erase(At);
    if (const std::size_t At = Text.find("&&&^"); At != AnsiString::npos)
        Text.erase(At);
    return Text;
}

} // namespace

// Prints rows and columns PrimeiraLin/PrimeiraCol onward into the rectangle at X, Y, with the
// title tracks first, and every path returns 0. A range of zero size prints nothing.
int TGEX::ImprimenoCanvas4(TCanvas* Cnv, int X, int Y, int Largura, int Altura, int AlturaMM, bool UsarPPIdaFonte,
                           double Tamanho, int ModoFonte, bool ForcarFonte, bool Ajustar, bool PelaLargura,
                           bool PelaAltura, int PrimeiraCol, int PrimeiraLin, int NumCols, int NumLins, int Opcoes) {
    if (!Cnv)
        return 0;
    Cnv->Pen().SetStyle(psSolid);
    Cnv->Pen().SetColor(clBlack);
    Cnv->Pen().SetMode(pmCopy);
    Cnv->Font().SetName("Arial");
    Cnv->Font().SetStyle({});
    --Largura;
    --Altura;

    // A first track of 0 means the first data track; a negative one is raised to 0 when the lists
    // are built.
    if (PrimeiraCol == 0)
        PrimeiraCol = FixedCols();
    if (PrimeiraLin == 0)
        PrimeiraLin = FixedRows();
    // A count of 0 runs to the last track, and no count carries the end past it; a negative count
    // leaves the range empty.
    const int UltimaCol = NumCols == 0 ? ColCount() - 1 : std::min(PrimeiraCol + NumCols - 1, ColCount() - 1);
    int UltimaLin = NumLins == 0 ? RowCount() - 1 : std::min(PrimeiraLin + NumLins - 1, RowCount() - 1);
    if (Opcoes & AteUltimaLinha)
        UltimaLin = std::min(UltimaLin, ultimalinha(-1));

    // With SemTitulos no fixed track is listed and FixedColsShown and FixedRowsShown are 0;
    // otherwise the fixed tracks head the lists.
    const bool Titulos = !(Opcoes & SemTitulos);
    std::vector<int> ColList, RowList;
    if (Titulos)
        for (int C = 0; C < FixedCols(); ++C)
            ColList.push_back(C);
    const std::size_t FixedColsShown = ColList.size();
    for (int C = std::max(PrimeiraCol, 0); C <= UltimaCol; ++C)
        ColList.push_back(C);
    if (Titulos)
        for (int R = 0; R < FixedRows(); ++R)
            RowList.push_back(R);
    const std::size_t FixedRowsShown = RowList.size();
    for (int R = std::max(PrimeiraLin, 0); R <= UltimaLin; ++R)
        RowList.push_back(R);

    // The sums are in long long, and a negative size counts as 0.
    long long W = 0, H = 0;
    for (const int C : ColList)
        W += std::max(0, ColWidths(C));
    for (const int R : RowList)
        H += std::max(0, RowHeights(R));
    // An empty range (or one of hidden tracks only) has no size to fit: nothing is printed.
    if (W <= 0 || H <= 0 || Largura <= 0 || Altura <= 0)
        return 0;

    // For example, Largura 600, Altura 400, W 1200, H 400 give EscalaH 0.5 and EscalaV 1.0. With
    // both Pela flags, PelaLargura becomes 600 < 1200 (true) and PelaAltura becomes 400 < 200
    // (false), so 0.5 serves both ways and the range fits. Without Ajustar each direction
    // stretches separately.
    double EscalaH = double(Largura) / double(W), EscalaV = double(Altura) / double(H);
    if (Ajustar) {
        if (PelaLargura && PelaAltura) {
            PelaLargura = Largura < W * double(Altura) / double(H);
            PelaAltura = Altura < Largura * double(H) / double(W);
        }
        // Only PelaAltura alone picks the vertical scale; any other combination, none set
        // included, picks the horizontal one.
        const double Escala = (PelaLargura || !PelaAltura) ? EscalaH : EscalaV;
        EscalaH = EscalaV = Escala;
    }

    const int AlturaGrade = Font().Height();
    // The grid font's height is scaled by EscalaV and truncated toward zero, keeping its sign.
    auto ScaledFont = [&] { Cnv->Font().SetHeight(static_cast<int>(AlturaGrade * EscalaV)); };
    // A Tamanho of 0 asks for nothing more than the scaled font; otherwise only its magnitude
    // counts.
    if (Tamanho == 0) {
        ScaledFont();
    } else {
        Tamanho = std::abs(Tamanho);
        auto MillimetresToPixels = [&](double MM) {
            // With UsarPPIdaFonte the font's own pixels per inch are used. Otherwise they come
            // from the printer as AlturaMM times its vertical DPI over its page height, with fixed
            // values taking the place of a zero report. For example, AlturaMM 100, DPI 600 and
            // page 6000 give 10, so 5 mm comes to about 1.97 pixels.
            double Ppi = Cnv->Font().PixelsPerInch();
            if (!UsarPPIdaFonte) {
                TPrinter* P = Printer();
                const int Dpi = P->YPixelsPerInch() != 0 ? P->YPixelsPerInch() : 360;
                const int Page = P->PageHeight() != 0 ? P->PageHeight() : 1000;
                Ppi = double(AlturaMM) * Dpi / Page;
            }
            return MM * InchesPerMillimetre * Ppi;
        };
        auto Wanted = [&]() -> double {
            switch (ModoFonte) {
            case FontePixels: return Tamanho;
            case FonteMilimetros: return MillimetresToPixels(Tamanho);
            // A percentage of the rectangle's height, after its decrement.
            case FontePorcento: return Tamanho * Altura / 100.0;
            default: return 0;
            }
        };
        // Not forced, the asked size takes over only when it is smaller than the scaled font, so
        // it can shrink the text but never grow it. For example, a 20 pixel scaled font and
        // Tamanho 12 in FontePixels force 12. Mode 2 or any unlisted mode never forces here.
        if (!ForcarFonte) {
            ScaledFont();
            const int Atual = std::abs(Cnv->Font().Height());
            if (ModoFonte == FontePontos)
                ForcarFonte = Tamanho < Cnv->Font().Size();
            else if (ModoFonte == FontePixels || ModoFonte == FonteMilimetros || ModoFonte == FontePorcento)
                ForcarFonte = Wanted() < Atual;
        }
        // Forced, both scales become the ratio of the asked pixel height to the grid font's, so
        // the tracks shrink with the text. For example, a grid height of -16 and 12 pixels give
        // 0.75 and a font height of -12. An unlisted mode gives 0 pixels and a scale of 1.
        if (ForcarFonte) {
            const int Sinal = AlturaGrade < 0 ? -1 : 1;
            double Pixels = 0;
            if (ModoFonte == FontePontos) {
                Cnv->Font().SetSize(static_cast<int>(Tamanho));
                Pixels = Cnv->Font().Height();
            } else if (ModoFonte == FontePixels || ModoFonte == FonteMilimetros || ModoFonte == FontePorcento) {
                Pixels = Wanted();
                Cnv->Font().SetHeight(Sinal * static_cast<int>(Pixels));
            }
            const double Escala = Pixels != 0 && AlturaGrade != 0 ? std::abs(Pixels / AlturaGrade) : 1.0;
            EscalaH = EscalaV = Escala;
        }
    }

    // Only the horizontal leftover is split. For example, Largura 600, W 1000 and EscalaH 0.5
    // leave 100, so X moves 50.
    if (Opcoes & Centrado)
        X += static_cast<int>((Largura - W * EscalaH) / 2);

    // TEnd puts FImprimindo back to false and FEscalaImpressao back to 1 however the function
    // leaves. Until then FEscalaImpressao holds the vertical scale.
    FImprimindo = true;
    struct TEnd {
        bool& Flag;
        double& Scale;
        ~TEnd() {
            Flag = false;
            Scale = 1.0;
        }
    } End{FImprimindo, FEscalaImpressao};
    FEscalaImpressao = EscalaV;

    // Hidden tracks drop out of Cols and Rows, so DataCol and DataRow count the title tracks
    // actually placed and split each vector there.
    const auto Cols = Place(ColList, FixedColsShown, X, EscalaH, [&](int C) { return ColWidths(C); });
    const auto Rows = Place(RowList, FixedRowsShown, Y, EscalaV, [&](int R) { return RowHeights(R); });
    const auto Titles = [](const std::vector<TTrack>& Tracks) {
        return static_cast<std::size_t>(std::count_if(Tracks.begin(), Tracks.end(), [](const TTrack& T) { return T.Title; }));
    };
    const std::size_t DataCol = Titles(Cols), DataRow = Titles(Rows);

    // The flags are row-major (J times the column count plus I) and mark cells a run has already
    // drawn, so later passes skip them.
    std::vector<bool> Covered(Cols.size() * Rows.size());
    auto Print = [&](std::size_t I, std::size_t J) {
        if (Covered[J * Cols.size() + I])
            return;
        const TTrack& C = Cols[I];
        const TTrack& R = Rows[J];
        TRect Rect{C.From, R.From, C.To, R.To};
        const AnsiString Text = Cells(C.Index, R.Index);
        // A run that starts here and ends among the printed tracks prints as one rectangle.
        const bool Horz = BeginsWith(Text, HorzStart), Vert = !Horz && BeginsWith(Text, VertStart);
        // The scan passes over middle cells. The first other cell must end with the end marker and
        // not begin with a start marker, or the start cell prints alone. For example, a row with
        // start, middle and end cells covers the two after the start and widens the rectangle to
        // the end cell's edge. Hidden tracks are not in the vectors, so a run passes them; a run
        // whose end lies outside the printed range prints its start alone.
        if (Horz || Vert) {
            const std::size_t Count = Horz ? Cols.size() : Rows.size();
            for (std::size_t K = (Horz ? I : J) + 1; K < Count; ++K) {
                const TTrack& EC = Horz ? Cols[K] : C;
                const TTrack& ER = Horz ? R : Rows[K];
                const AnsiString T = Cells(EC.Index, ER.Index);
                if (BeginsWith(T, Horz ? HorzMiddle : VertMiddle))
                    continue;
                if (!EndsWith(T, Horz ? HorzEnd : VertEnd) || BeginsWith(T, Horz ? HorzStart : VertStart))
                    break;
                for (std::size_t M = (Horz ? I : J) + 1; M <= K; ++M)
                    Covered[(Horz ? J : M) * Cols.size() + (Horz ? M : I)] = true;
                (Horz ? Rect.Right : Rect.Bottom) = Horz ? EC.To : ER.To;
                // The caption comes from the end cell, and the cell indices passed are the end
                // cell's.
                PrintedCell(*Cnv, EC.Index, ER.Index, Rect, RunCaption(T), true, Opcoes, EscalaV);
                return;
            }
        }
        PrintedCell(*Cnv, C.Index, R.Index, Rect, Text, false, Opcoes, EscalaV);
    };
    // The title rows across every printed column, the title columns down every printed row,
    // then the range.
    for (std::size_t J = 0; J < DataRow; ++J)
        for (std::size_t I = 0; I < Cols.size(); ++I)
            Print(I, J);
    for (std::size_t J = DataRow; J < Rows.size(); ++J)
        for (std::size_t I = 0; I < DataCol; ++I)
            Print(I, J);
    for (std::size_t J = DataRow; J < Rows.size(); ++J)
        for (std::size_t I = DataCol; I < Cols.size(); ++I)
            Print(I, J);
    return 0;
}

// Fixed and protected cells get a grey solid face with a leading "_" and a trailing end marker
// removed. Other cells get a clear brush and a pen that is black only when the grid draws lines.
void TGEX::PrintedCell(TCanvas& Cnv, int ACol, int ARow, const TRect& ARect, AnsiString Text, bool Merged, int Opcoes,
                       double Escala) {
    const bool Fixed = ACol < FixedCols() || ARow < FixedRows();
    const bool Titulo = Fixed || Protected(ACol, ARow);
    const TGridOptions O = Options();
    const bool Linhas = O.Contains(goVertLine) || O.Contains(goHorzLine);
    TColor Cor = clWhite;
    if (Titulo) {
        Cor = RGB(192, 192, 192);
        Cnv.Brush().SetColor(Cor);
        Cnv.Brush().SetStyle(bsSolid);
        Cnv.Pen().SetColor(clBlack);
        if (BeginsWith(Text, '_'))
            Text.erase(0, 1);
        if (EndsWith(Text, HorzEnd))
            Text.pop_back();
    } else {
        Cnv.Brush().SetColor(clWhite);
        Cnv.Brush().SetStyle(bsClear);
        Cnv.Pen().SetColor(Linhas ? clBlack : clWhite);
    }
    const TColor Inicial = Cor;
    // Data cells take their background and font colours from the tables only when TemPropCor is
    // set and both tables exist.
    if (!Fixed && TemPropCor && BackgroundTable() && FontColorTable()) {
        Cor = CellBackground(ACol, ARow);
        Cnv.Font().SetColor(CellFontColor(ACol, ARow));
    } else {
        Cnv.Font().SetColor(clWindowText);
    }
    // OnAtributo may change Cor and Text. H1 is a copy, so whatever the handler does to it is not
    // kept.
    if (OnAtributo && CanFire()) {
        double H1 = Escala;
        OnAtributo(this, Cor, ARect, &Cnv, H1, ACol, ARow, Text);
    }
    // TitulosBrancos is applied after OnAtributo, so a fixed cell ends up white whatever the
    // handler chose.
    if ((Opcoes & TitulosBrancos) && Fixed)
        Cor = clWhite;
    // The brush is set again only when the colour differs from the one set above.
    if (Cor != Inicial)
        Cnv.Brush().SetColor(Cor);
    // With MolduraDaCor the grid lines take the face colour.
    if (Opcoes & MolduraDaCor)
        Cnv.Pen().SetColor(Cor);
    // The displayed text is built before owner drawing, with one space in front as a left margin.
    const AnsiString Shown = " " + DisplayText(ACol, ARow, Text);
    Cnv.FillRect(ARect);
    const int L = ARect.Left, T = ARect.Top, R = ARect.Right, B = ARect.Bottom;
    auto Line = [&](int X1, int Y1, int X2, int Y2) {
        Cnv.MoveTo(X1, Y1);
        Cnv.LineTo(X2, Y2);
    };
    if (O.Contains(goVertLine)) {
        Line(L, T, L, B);
        Line(R, T, R, B);
    }
    if (O.Contains(goHorzLine)) {
        Line(L, T, R, T);
        Line(L, B, R, B);
    }
    // LinhasFace adds a button-face line one pixel inside the bottom and right edges of data
    // cells, then restores the pen colour.
    if ((Opcoes & LinhasFace) && !Fixed) {
        const TColor Pen = Cnv.Pen().Color();
        Cnv.Pen().SetColor(clBtnFace);
        Line(L, B - 1, R, B - 1);
        Line(R - 1, T, R - 1, B);
        Cnv.Pen().SetColor(Pen);
    }
    bool Desenhou = false;
    // An owner that sets Desenhou keeps the face and lines already drawn but replaces the text.
    if (OnDrawCellCanvas)
        OnDrawCellCanvas(this, ACol, ARow, ARect, TGridDrawState{}, &Cnv, Desenhou, true);
    if (Desenhou)
        return;
    // A run's start and middle cells show no text of their own.
    if (!Merged && (BeginsWith(Text, HorzStart) || BeginsWith(Text, HorzMiddle) || BeginsWith(Text, VertStart) ||
                    BeginsWith(Text, VertMiddle)))
        return;
    TRect Box = ARect;
    Cnv.SetBkMode(TRANSPARENT);
    // Merged captions are centred across the run; single cells are left-aligned.
    Cnv.DrawText(Shown, Box, (Merged ? DT_CENTER : DT_LEFT) | DT_VCENTER | DT_EXTERNALLEADING | WordBreakFlag(ARow, Shown));
}
