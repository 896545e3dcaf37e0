// TGEX's cell painter. Data cells take the plain path (selection colours, colour tables, the
// focus frame, the text two pixels in); fixed and protected cells, and every cell with
// EmendaQualquer, take the markup path: a raised 3D look and runs of cells merged by markers
// at the start and end of their texts, the run's caption centred over it by its last cell.
#include "data/grid/GEX.h"

#include "foundation/IArqMem.h"
#include "platform/gfx/Canvas.h"
#include "platform/rtl/IntConvert.h"

#include <cmath>
#include <cstdlib>

namespace {

// Windows-1252 bytes of the merge markers.
constexpr char HorzStart = '\xAB'; // «
constexpr char HorzMiddle = '\xE7'; // ç
constexpr char HorzEnd = '\xBB';    // »
constexpr char VertStart = '|';
constexpr char VertMiddle = '\xBF'; // ¿
constexpr char VertEnd = '`';

bool BeginsWith(const AnsiString& Text, char C) { return !Text.empty() && Text.front() == C; }
bool EndsWith(const AnsiString& Text, char C) { return !Text.empty() && Text.back() == C; }

void DropMark(AnsiString& Text) {
    if (BeginsWith(Text, '_'))
        Text.erase(0, 1);
}

void Line(TCanvas& Cnv, TColor Color, int X1, int Y1, int X2, int Y2) {
    Cnv.Pen().SetColor(Color);
    Cnv.MoveTo(X1, Y1);
    Cnv.LineTo(X2, Y2);
}

struct TRun {
    bool Start = false;
    bool End = false;
    bool Vertical = false;
    bool Middle() const { return Start && End; }
};

// Horizontal markers are checked first, so vertical ones are looked at only when no horizontal
// marker is present. A text starting with HorzStart gives Start only, one ending with HorzEnd
// gives End only, and one starting with HorzMiddle gives both, which makes it a middle cell.
TRun Markers(const AnsiString& Text) {
    TRun Run;
    Run.Start = BeginsWith(Text, HorzStart) || BeginsWith(Text, HorzMiddle);
    Run.End = EndsWith(Text, HorzEnd) || BeginsWith(Text, HorzMiddle);
    if (Run.Start || Run.End)
        return Run;
    Run.Start = BeginsWith(Text, VertStart) || BeginsWith(Text, VertMiddle);
    Run.End = EndsWith(Text, VertEnd) || BeginsWith(Text, VertMiddle);
    Run.Vertical = Run.Start || Run.End;
    return Run;
}

} // namespace

void TGEX::desenhacelula(TCanvas& Cnv, int ACol, int ARow, TRect ARect, TGridDrawState AState) {
    const bool Fixed = ACol < FixedCols() || ARow < FixedRows();
    if (CellMenor && Fixed) {
        --ARect.Right;
        --ARect.Bottom;
    }
    // Fixed cells and cells with EmendaQualquer always take the markup path. A protected data cell
    // takes it only while SoNumeros is set.
    const bool Plain = !Fixed && !(SoNumeros && Protected(ACol, ARow)) && !EmendaQualquer;
    if (Plain)
        PlainCell(Cnv, ACol, ARow, ARect, AState);
    else
        MarkupCell(Cnv, ACol, ARow, ARect);
}

// Colours are chosen in steps, and later steps win: the mark colour, then highlight for a
// selection of several cells, then the editor-less rules, then the colour tables.
void TGEX::PlainCell(TCanvas& Cnv, int ACol, int ARow, TRect ARect, TGridDrawState AState) {
    const AnsiString Raw = Cells(ACol, ARow);
    const TColor MarkColor = BeginsWith(Raw, '_') ? clBtnFace : clWindow;
    const bool Selected = AState.Contains(gdSelected);
    TColor Cor = MarkColor;
    TColor Fonte = clWindowText;
    bool Focus = false;
    if (Selected) {
        const TGridRect S = Selection();
        if (S.Left != S.Right || S.Top != S.Bottom) {
            Cor = clHighlight;
            Fonte = clHighlightText;
        }
    }
    // This applies only without goAlwaysShowEditor. Selected cells other than the current one are
    // highlighted. The current cell keeps its mark colour with black text and gets the focus
    // frame, unless whole rows are selected.
    if (!Options().Contains(goAlwaysShowEditor)) {
        const bool Current = ACol == Col() && ARow == Row();
        if (Selected && !Current) {
            Cor = clHighlight;
            Fonte = clHighlightText;
        } else if (Current && !Options().Contains(goRowSelect)) {
            Cor = MarkColor;
            Fonte = clBlack;
            Focus = true;
        }
    }
    // The colour tables apply only to unselected cells, and only when both tables exist.
    if (!Selected && TemPropCor && BackgroundTable() && FontColorTable()) {
        Cor = CellBackground(ACol, ARow);
        Fonte = CellFontColor(ACol, ARow);
    }
    Cnv.Font().SetColor(Fonte);
    // The attribute handlers may change Cor through the reference, and the brush takes Cor only
    // after them.
    ApplyAttribute(Cnv, Cor, ARect, ACol, ARow, Raw);
    // When the handler reports it drew the cell, the grid paints nothing: no background, text or
    // list button.
    if (RaiseDrawCellCanvas(Cnv, ACol, ARow, ARect))
        return;
    Cnv.Brush().SetStyle(bsSolid);
    Cnv.Brush().SetColor(Cor);
    // The rectangle starts one pixel up and left, so the pen draws the cell's own lines. With
    // OwnLinhas the focus frame is never drawn.
    if (OwnLinhas) {
        Cnv.Pen().SetWidth(0);
        Cnv.Pen().SetStyle(psInsideFrame);
        Cnv.Rectangle(ARect.Left - 1, ARect.Top - 1, ARect.Right, ARect.Bottom);
    } else if (Focus && (!CursorFoco || Focused())) {
        Cnv.Pen().SetStyle(psSolid);
        Cnv.Pen().SetColor(clBlack);
        Cnv.Brush().SetStyle(bsClear);
        Cnv.Rectangle(ARect);
        Cnv.Brush().SetStyle(bsSolid);
        Cnv.Brush().SetColor(Cor);
        Cnv.Pen().SetColor(RGB(128, 128, 128));
        Cnv.Rectangle(ARect.Left + 1, ARect.Top + 1, ARect.Right - 1, ARect.Bottom - 1);
    } else {
        Cnv.FillRect(ARect);
    }
    AnsiString Text = Raw;
    DropMark(Text);
    Text = ListItemText(ACol, ARow, Text);
    // With CamposVerticais, column 2 gets its background but no text and no list button.
    if (CamposVerticais && ACol == 2)
        return;
    Cnv.SetBkMode(TRANSPARENT);
    // Clipped to the cell: a long text would otherwise outlive the neighbour's repaint.
    Cnv.TextRect(ARect, ARect.Left + 2, ARect.Top + 2, DisplayText(ACol, ARow, Text));
    int Linhas = 0;
    if (OffersList(ACol, ARow, Linhas))
        ListButton(Cnv, ACol, ARow, ARect, Linhas);
}

void TGEX::MarkupCell(TCanvas& Cnv, int ACol, int ARow, TRect ARect) {
    AnsiString Text = Cells(ACol, ARow);
    const TRun Run = Markers(Text);
    const bool Fixed = ACol < FixedCols() || ARow < FixedRows();
    bool EndDrawn = false;
    // In print every cell is laid out by the printing, the end cell in its turn.
    if (Run.Start && !FImprimindo) {
        // The run's end cell draws the caption over the whole run: draw it now, so a start cell
        // repainted alone brings the caption back.
        const int Last = Run.Vertical ? RowCount() - 1 : ColCount() - 1;
        // The loop looks right (or down) for the first cell ending with either end marker and
        // repaints that cell in its own rect. If the rect is empty, nothing is drawn and EndDrawn
        // stays false, so this start cell fills itself as usual.
        for (int I = (Run.Vertical ? ARow : ACol) + 1; I <= Last; ++I) {
            const int C = Run.Vertical ? ACol : I;
            const int R = Run.Vertical ? I : ARow;
            const AnsiString T = Cells(C, R);
            if (!EndsWith(T, VertEnd) && !EndsWith(T, HorzEnd))
                continue;
            const TRect EndRect = CellRect(C, R);
            if (!EndRect.IsEmpty()) {
                MarkupCell(Cnv, C, R, EndRect);
                EndDrawn = true;
            }
            break;
        }
    }
    // A leading '_' forces clBtnFace even in a data cell. The tables apply only to data cells, and
    // they also set the font colour.
    TColor Cor = Fixed ? clBtnFace : clWindow;
    if (BeginsWith(Text, '_'))
        Cor = clBtnFace;
    else if (!Fixed && TemPropCor && BackgroundTable() && FontColorTable()) {
        Cor = CellBackground(ACol, ARow);
        Cnv.Font().SetColor(CellFontColor(ACol, ARow));
    }
    ApplyAttribute(Cnv, Cor, ARect, ACol, ARow, Text);
    // Only the end cell of a run (not a middle cell) loses a leading '_' here. Its end marker is
    // removed in EndCellText.
    const bool EndCell = Run.End && !Run.Start;
    if (EndCell)
        DropMark(Text);
    Cnv.Brush().SetStyle(bsSolid);
    Cnv.Brush().SetColor(Cor);
    TRect Merged = ARect;
    // Merged grows left (or up) by the sizes of the preceding cells, stopping after the start cell
    // or at an empty cell. Example: end cell in column 4, column 3 is 70 wide and column 2, 60
    // wide, starts with HorzStart: Sum is 130 and Merged.Left moves 130 to the left.
    if (EndCell) {
        int Sum = 0;
        for (int I = (Run.Vertical ? ARow : ACol) - 1; I >= 0; --I) {
            const AnsiString T = Run.Vertical ? Cells(ACol, I) : Cells(I, ARow);
            if (T.empty())
                break;
            // Hidden tracks take no pixels on screen, so they add none to the run.
            const int Size = std::max(0, Run.Vertical ? RowHeights(I) : ColWidths(I));
            // When printing, each size is scaled by FEscalaImpressao and rounded to the nearest
            // pixel.
            Sum += FImprimindo ? static_cast<int>(std::nearbyint(Size * FEscalaImpressao)) : Size;
            if (BeginsWith(T, Run.Vertical ? VertStart : HorzStart))
                break;
        }
        (Run.Vertical ? Merged.Top : Merged.Left) -= Sum;
        // A run of data cells stops at the titles, which stay pinned while it scrolls under them.
        const bool DataTrack = Run.Vertical ? ARow >= FixedRows() : ACol >= FixedCols();
        if (!FImprimindo && DataTrack && (Run.Vertical ? FixedRows() : FixedCols()) > 0) {
            int& Edge = Run.Vertical ? Merged.Top : Merged.Left;
            // The edge is clamped one pixel past the titles. If the whole run lies under them,
            // nothing is painted.
            Edge = std::max(Edge, FixedEdge(Run.Vertical) + 1);
            if ((Run.Vertical ? Merged.Bottom - Merged.Top : Merged.Right - Merged.Left) <= 0)
                return;
        }
        ++(Run.Vertical ? Merged.Left : Merged.Top);
        Cnv.FillRect(Merged);
    } else if (!Run.Middle() && !EndDrawn) {
        // With TitW95, title cells get a black frame reaching one pixel further down and two
        // further right (one in the last column). The rect then shrinks inside the frame.
        if (TitW95 && ARow < FixedRows()) {
            const bool LastCol = ACol == ColCount() - 1;
            Cnv.Pen().SetStyle(psSolid);
            Cnv.Pen().SetColor(clBlack);
            Cnv.Rectangle(ARect.Left, ARect.Top, ARect.Right + (LastCol ? 1 : 2), ARect.Bottom + 1);
            ++ARect.Left;
            ++ARect.Top;
            --ARect.Bottom;
            if (LastCol)
                --ARect.Right;
        } else {
            Cnv.FillRect(ARect);
        }
    }
    Cnv.Pen().SetStyle(psSolid);
    Cnv.Pen().SetWidth(1);
    const int L = ARect.Left, T = ARect.Top, R = ARect.Right - 1, B = ARect.Bottom - 1;
    if (Run.Vertical) {
        Line(Cnv, clBtnHighlight, L, B, L, T - 1);
        if (!Run.End)
            Line(Cnv, clBtnHighlight, L, T, R + 1, T);
        Line(Cnv, clBtnShadow, R, T, R, B + 1);
        if (!Run.Start)
            Line(Cnv, clBtnShadow, L, B, R + 1, B);
    } else {
        // Horizontal lines of a start cell reach one pixel further, into the next cell.
        const int Reach = Run.Start ? 2 : 1;
        Line(Cnv, clBtnHighlight, L, T, R + Reach, T);
        // Inner edges are left out: a start cell has no right shadow, an end cell no left
        // highlight, and a middle cell neither, so the run looks like one raised box.
        if (!Run.End)
            Line(Cnv, clBtnHighlight, L, B, L, T - 1);
        Line(Cnv, clBtnShadow, L, B, R + Reach, B);
        if (!Run.Start)
            Line(Cnv, clBtnShadow, R, T, R, B + 1);
    }
    if (EndCell) {
        EndCellText(Cnv, ACol, ARow, Merged, Text);
        return;
    }
    // Middle cells draw no text. A start cell goes on with empty text, so only the handler and the
    // list button can still appear.
    if (Run.Middle())
        return;
    if (Run.Start)
        Text.clear();
    CellText(Cnv, ACol, ARow, ARect, Text);
}

void TGEX::EndCellText(TCanvas& Cnv, int ACol, int ARow, const TRect& Merged, AnsiString Text) {
    // The last character is always the end marker here: an end cell's text ends with it, and
    // DropMark only touches the front.
    Text.pop_back();
    int Offset = 0;
    // A "&&&~N" tail moves the caption N pixels down, or 0 pixels when N is not a number. Example:
    // "Total&&&~5" shows "Total" with the box top at Merged.Top + 6.
    if (const std::size_t At = Text.find("&&&~"); At != AnsiString::npos) {
        Offset = StrToIntDef(std::string_view(Text).substr(At + 4), 0);
        Text.erase(At);
    }
    // A "&&&^" tail is cut off and not shown.
    if (const std::size_t At = Text.find("&&&^"); At != AnsiString::npos)
        Text.erase(At);
    TRect Owner = Merged;
    // The handler receives the merged rect widened by one pixel on the right.
    ++Owner.Right;
    if (RaiseDrawCellCanvas(Cnv, ACol, ARow, Owner))
        return;
    // The box is inset 4 pixels on the left and right.
    TRect Box{Merged.Left + 4, Merged.Top + 1 + Offset, Merged.Right - 4, Merged.Bottom};
    const AnsiString Shown = DisplayText(ACol, ARow, Text);
    Cnv.SetBkMode(TRANSPARENT);
    Cnv.DrawText(Shown, Box, DT_CENTER | DT_VCENTER | DT_EXTERNALLEADING | WordBreakFlag(ARow, Shown));
}

// A CR in the text always wraps. With ComprimentodeQuebra 0, only titles wrap, and only when
// QuebraTitulo is set. Otherwise a text longer than that many characters wraps: with a limit of
// 10, "Quantidade total" (16) wraps.
std::uint32_t TGEX::WordBreakFlag(int ARow, const AnsiString& Text) const {
    if (Text.find('\r') != AnsiString::npos)
        return DT_WORDBREAK;
    if (ComprimentodeQuebra == 0)
        return ARow < FixedRows() && QuebraTitulo ? DT_WORDBREAK : DT_SINGLELINE;
    return Text.size() > ComprimentodeQuebra ? DT_WORDBREAK : DT_SINGLELINE;
}

void TGEX::CellText(TCanvas& Cnv, int ACol, int ARow, const TRect& ARect, AnsiString Text) {
    DropMark(Text);
    Text = ListItemText(ACol, ARow, Text);
    if (RaiseDrawCellCanvas(Cnv, ACol, ARow, ARect))
        return;
    const AnsiString Shown = DisplayText(ACol, ARow, Text);
    Cnv.SetBkMode(TRANSPARENT);
    // The font is saved, switched to Arial one unit taller and turned a quarter turn, then
    // restored. Example: Height -12 gives Magnitude 12, so the text starts 21 pixels right of the
    // left edge.
    if (TextoVertical) {
        const TFont Saved = [&] {
            TFont F;
            F.Assign(Cnv.Font());
            return F;
        }();
        const int Magnitude = std::abs(Cnv.Font().Height());
        Cnv.Font().SetName("Arial");
        Cnv.Font().SetHeight(Magnitude + 1);
        Cnv.Font().SetOrientation(-900); // runs downwards
        Cnv.TextOut(ARect.Left + Magnitude * 3 / 2 + 3, ARect.Top + 4, Shown);
        Cnv.Font().Assign(Saved);
    } else {
        Cnv.TextRect(ARect, ARect.Left + 2, ARect.Top + 2, Shown);
    }
    int Linhas = 0;
    if (OffersList(ACol, ARow, Linhas))
        ListButton(Cnv, ACol, ARow, ARect, Linhas);
}

// The code is first turned into its list name. OnCDesenha may then rewrite the text, getting the
// text as a number (0 when it is not one), but only when usaCDesenha is set and the cell offers a
// list.
AnsiString TGEX::ListItemText(int ACol, int ARow, AnsiString Text) {
    Text = NomeDoCodigo(ACol, ARow, Text);
    int Linhas = 0;
    if (usaCDesenha && OnCDesenha && OffersList(ACol, ARow, Linhas))
        OnCDesenha(this, StrToIntDef(Text, 0), Text);
    return Text;
}

// There are three looks. The combo cell whose list is open shows a flat face with a top shadow and
// an arrow shifted one pixel down-right. ModoCombo shows a raised button. Otherwise only a
// separator line is drawn.
void TGEX::ListButton(TCanvas& Cnv, int ACol, int ARow, const TRect& ARect, int Linhas) {
    const int W = ListButtonWidth(Linhas);
    const int X0 = ARect.Right - W, T = ARect.Top, R = ARect.Right - 1, B = ARect.Bottom - 1;
    const TRect Area{X0, T, ARect.Right, ARect.Bottom};
    int Shift = 0;
    Cnv.Pen().SetStyle(psSolid);
    Cnv.Pen().SetWidth(1);
    Cnv.Brush().SetStyle(bsSolid);
    if (FListaAberta && ACol == ComboCol && ARow == ComboLin) {
        Cnv.Brush().SetColor(clBtnFace);
        Cnv.FillRect(Area);
        Line(Cnv, clBtnShadow, X0, T, R + 1, T);
        Shift = 1;
    } else if (ModoCombo) {
        Cnv.Brush().SetColor(clBtnFace);
        Cnv.FillRect(Area);
        Line(Cnv, clBtnShadow, X0 + 1, B - 1, R - 1, B - 1);
        Line(Cnv, clBtnShadow, R - 1, T + 1, R - 1, B);
        Line(Cnv, clWindowText, X0, B, R + 1, B);
        Line(Cnv, clWindowText, R, T, R, B + 1);
        Line(Cnv, clBtnHighlight, X0, B, X0, T - 1);
        Line(Cnv, clBtnHighlight, X0, T, R, T);
    } else {
        Line(Cnv, clBtnHighlight, X0, T, X0, B + 1);
    }
    if (!ModoCombo)
        Line(Cnv, clBtnShadow, X0 - 1, T, X0 - 1, B + 1);
    // The arrow's half-size is a sixth of the button width: W 18 gives S 3, a triangle 6 pixels
    // wide and 6 tall.
    const int Cx = (X0 + ARect.Right) / 2 + Shift, Cy = (T + ARect.Bottom) / 2 + Shift, S = W / 6;
    const TPoint Arrow[] = {{Cx - S, Cy - S}, {Cx + S, Cy - S}, {Cx, Cy + S}};
    Cnv.Pen().SetColor(clBlack);
    Cnv.Brush().SetColor(clBlack);
    Cnv.Polygon(Arrow);
}

bool TGEX::RaiseDrawCellCanvas(TCanvas& Cnv, int ACol, int ARow, const TRect& ARect) {
    // Without a handler Desenhou stays false, so the grid paints. The handler gets an empty draw
    // state and the print flag.
    bool Desenhou = false;
    if (OnDrawCellCanvas)
        OnDrawCellCanvas(this, ACol, ARow, ARect, TGridDrawState{}, &Cnv, Desenhou, FImprimindo);
    return Desenhou;
}

void TGEX::ApplyAttribute(TCanvas& Cnv, TColor& Cor, const TRect& ARect, int ACol, int ARow, const AnsiString& Text) {
    camposverticaisatributo(ACol, ARow, Cnv, Cor);
    // camposverticaisatributo always runs, while OnAtributo runs only when CanFire allows it. H1
    // is passed but its result is not read.
    if (!OnAtributo || !CanFire())
        return;
    double H1 = 1.0;
    OnAtributo(this, Cor, ARect, &Cnv, H1, ACol, ARow, Text);
}

// The client coordinate just past the last fixed row (or column): where a pinned title ends.
int TGEX::FixedEdge(bool Vertical) const {
    const int Count = Vertical ? FixedRows() : FixedCols();
    const TGridOptions O = Options();
    const bool Lines = Vertical ? (O.Contains(goFixedHorzLine) || O.Contains(goHorzLine))
                                : (O.Contains(goFixedVertLine) || O.Contains(goVertLine));
    const int Gap = Lines ? GridLineWidth() : 0;
    int Edge = 0;
    bool Any = false;
    // Hidden tracks add neither size nor gap. The trailing gap is dropped: fixed rows of 20 and 18
    // with line width 1 give 21 + 19 − 1 = 39. With no visible fixed track the result is 0.
    for (int I = 0; I < Count; ++I) {
        const int Size = Vertical ? RowHeights(I) : ColWidths(I);
        if (Size <= 0)
            continue;
        Edge += Size + Gap;
        Any = true;
    }
    return Any ? Edge - Gap : 0;
}
