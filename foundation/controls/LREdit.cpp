/*
 * A multi-line text editor drawn one character cell at a time. The text lives in a string list;
 * the cursor has a 0-based column and line, the selection has an anchor and a moving end, and the
 * view has a 1-based first line and column. Painting, caret placement and mouse hit-testing all go
 * through one walk over the visible lines with the geometry from Measure, so all three agree. Each
 * edit saves a partial undo snapshot, changes the list inside TOwnEdit so the list's change notice
 * treats it as the control's own, and then repaints as little as it can: the cursor line, rows
 * copied by RepaintMoved, or everything. A change made from outside widens the snapshot to the
 * whole text and marks the screen record stale.
 */
#include "foundation/controls/LREdit.h"

#include "foundation/drawing/AMGB.h"
#include "platform/gfx/Canvas.h"
#include "platform/gui/Caret.h"
#include "platform/gui/Clipboard.h"

#include <algorithm>

namespace {

// Pixel gaps at the right, top and bottom of the text area; the left gap is FMargemEsq, which
// Grande sets.
constexpr int MargemDir = 8, MargemSup = 8, MargemInf = 8;
// The grey of the line numbers that Grande writes in the margin.
constexpr TColor CorNumero = RGB(128, 128, 128);

// Characters that type nothing: Ctrl with A..G, I..L, S, V, X, Z (Tab among them), Escape.
bool NaoInserido(unsigned char C) {
    return (C >= 1 && C <= 7) || (C >= 9 && C <= 12) || C == 19 || C == 22 || C == 24 ||
           C == 26 || C == 27;
}

// An empty or inverted rectangle draws nothing, so callers may pass edges that have met or
// crossed, such as text that reaches past Right.
void Fill(TCanvas& C, TColor Color, int L, int T, int R, int B) {
    if (R <= L || B <= T)
        return;
    C.Brush().SetColor(Color);
    C.FillRect(Rect(L, T, R, B));
}

void VLine(TCanvas& C, TColor Color, int X, int T, int B) {
    C.Pen().SetColor(Color);
    C.MoveTo(X, T);
    C.LineTo(X, B);
}

void HLine(TCanvas& C, TColor Color, int L, int R, int Y) {
    C.Pen().SetColor(Color);
    C.MoveTo(L, Y);
    C.LineTo(R, Y);
}

} // namespace

// The geometry of one pass: the cell width and text height measured from "H", the row height, the
// border width, the first cell's top-left corner (X0, Y0), and the Right and Bottom limits of the
// text area. The defaults only stand until Measure fills them in.
struct TLREdit::TMetrics {
    int CharW = 8;
    int TextH = 16; // the height of "H"
    int LineH = 16;
    int Border = 0;
    int X0 = 0, Y0 = 0, Right = 0, Bottom = 0;
};

TLREdit::TLREdit(TComponent* AOwner)
    : TCustomControl(AOwner), FLines(std::make_unique<TStringList>()) {
    // The list announces a change that is not the control's own, such as Lines being assigned or
    // the OnChangeLines handler editing. The undo snapshot finds its lines by counting from both
    // ends of the text, so it is first widened to the whole text. The screen record is marked
    // stale so RepaintMoved will not copy rows from it.
    FLines->OnChanging = [this](TObject*) {
        if (!FOwnEdit) {
            UndoOfWholeText();
            FShown.Valid = false; // the screen shows the text before this change
        }
    };
    ControlStyle = ControlStyle | TControlStyle{csCaptureMouse, csClickEvents, csDoubleClicks};
    // A left margin scaled for the screen; SetGrande later sets it to 48 or 8.
    FMargemEsq = EscalaTela(43);
    SetBounds(Left(), Top(), 200, 150);
    SetParentFont(true);
    SetTabStop(true);
    // Starting ranges and positions; each full paint sets them from the text in FinishFullPaint.
    SetScrollRange(SB_HORZ, 1, 100);
    SetScrollRange(SB_VERT, 1, 100);
    SetScrollPos(SB_HORZ, 1);
    SetScrollPos(SB_VERT, 1);
}

// The caret is destroyed only while this window holds it: the thread has one caret, and another
// window may have taken it.
TLREdit::~TLREdit() {
    TCaretState State;
    if (HandleAllocated() && GetCaretState(State) && State.Window == Handle())
        DestroyCaret();
}

// At run time, a control left in the button-face colour becomes shaded. Its colour goes up by 21
// in each channel and, with Grande, its rows become taller with raised frames. The change handler
// is hooked only here, so changes to the lines made before Loaded do not reach LinesChanged.
void TLREdit::Loaded() {
    TCustomControl::Loaded();
    if (!ComponentState().Contains(csDesigning) && Color() == clBtnFace) {
        FSombreado = true;
        SetColor(SomaCor(Color(), 21, 21, 21));
    }
    FLines->OnChange = [this](TObject*) { LinesChanged(); };
}

// FOwnEdit is cleared while the user's handler runs, so whatever the handler does to Lines counts
// as an outside change: the undo is widened to the whole text and the screen record goes stale.
// The caller's state is restored afterwards.
void TLREdit::LinesChanged() {
    // What the handler changes is not the control's own edit.
    const bool Own = FOwnEdit;
    FOwnEdit = false;
    if (OnChangeLines)
        OnChangeLines(this);
    FOwnEdit = Own;
}

// The text is copied and everything is repainted; the copy passes through OnChanging as an outside
// change.
void TLREdit::SetLines(const TStrings& Value) {
    FLines->Assign(Value);
    RepaintAll();
}

// The margin holds line numbers only with Grande, so it is 48 pixels then and 8 without.
void TLREdit::SetGrande(bool Value) {
    FGrande = Value;
    FMargemEsq = Value ? 48 : 8;
    RepaintAll();
}

void TLREdit::SetCtl3D(bool Value) {
    FCtl3D = Value;
    RepaintAll();
}

void TLREdit::FocaSePuder() {
    if (CanFocus())
        SetFocus();
}

// ---- metrics and the walk over the visible lines ----

TLREdit::TMetrics TLREdit::Measure() {
    // Every measurement uses the control's font, so the canvas takes that font first. LarguraChar,
    // AlturaLinha and the other helpers below measure with whatever font the canvas was last
    // given.
    TCanvas& C = Canvas();
    C.Font().Assign(Font());
    TMetrics M;
    M.CharW = std::max(C.TextWidth("H"), 1);
    M.TextH = std::max(C.TextHeight("H"), 1);
    M.LineH = M.TextH;
    // Shaded Grande rows are at least EscalaTela(21) pixels high and always at least one pixel
    // taller than the text. This leaves room above and below the text for the frame that
    // DrawMargin draws.
    if (FGrande && FSombreado)
        M.LineH = std::max(M.TextH + 1, EscalaTela(21));
    // A 3D border takes two pixels on each side, the width that DrawBorder draws.
    M.Border = FCtl3D ? 2 : 0;
    M.X0 = M.Border + FMargemEsq;
    M.Y0 = M.Border + MargemSup;
    M.Right = ClientWidth() - M.Border - MargemDir;
    M.Bottom = ClientHeight() - M.Border - MargemInf;
    return M;
}

int TLREdit::LarguraChar() const { return std::max(Canvas().TextWidth("H"), 1); }

// The same row height rule as Measure; CaretPass uses it for the caret's height.
int TLREdit::AlturaLinha() const {
    const int H = std::max(Canvas().TextHeight("H"), 1);
    return FGrande && FSombreado ? std::max(H + 1, EscalaTela(21)) : H;
}

// A count of its own, used by the scroll limit, the page keys and ScrollToCursor, and not by the
// rows Walk paints. A height of 200 with 16-pixel rows gives (200 - 8 - 8 - 29) / 16 + 1 = 10.
int TLREdit::LinhasVisiveis() const {
    int H = std::max(Canvas().TextHeight("H"), 1);
    if (FGrande && FSombreado)
        H = std::max(H, EscalaTela(21));
    return (Height() - MargemInf - MargemSup - 29) / H + 1;
}

// The width divided by the height of "H", as the editor always had it: End scrolls by this
// many columns, which leaves the caret inside the view because it is smaller than the
// number of cells that really fit.
int TLREdit::ColunasVisiveis() const {
    return Width() / std::max(Canvas().TextHeight("H"), 1);
}

// One pass over the visible lines serves four modes, so painting, the caret and hit-testing share
// one geometry. Tudo paints the whole control, Linha paints only the cursor's line, Caret finds
// where the caret goes and Ponto finds the text position under a point. The drawing modes hide the
// caret, and CaretPass shows it again.
void TLREdit::Walk(TWalk Mode, int X, int Y, TWalkResult& Result) {
    TCanvas& C = Canvas();
    const TMetrics M = Measure();
    const bool Drawing = Mode == TWalk::Tudo || Mode == TWalk::Linha;
    const int Count = FLines->Count();
    if (Drawing) {
        if (HandleAllocated())
            HideCaret(Handle());
        if (Mode == TWalk::Tudo)
            Fill(C, Color(), 0, 0, ClientWidth(), MargemSup + 2);
        // Before any line is drawn, OnEscreveChar is called once with the text's first character
        // and all four drawing position fields set to -1, which marks a call that is not for a
        // drawn character.
        if (Count > 0 && OnEscreveChar) {
            const AnsiString First = (*FLines)[0];
            FLinhaDesenho = FCharDesenho = FXDesenho = FYDesenho = -1;
            bool Escreve = false;
            OnEscreveChar(this, First.empty() ? '\0' : First[0], Escreve, C);
        }
        if (Mode == TWalk::Tudo && FCtl3D)
            DrawBorder(ClientWidth(), ClientHeight());
    }
    // FinishFullPaint may clamp the first line. If it does, the screen shows rows starting from
    // the old first line, so the record is left stale.
    const int Painted = FPrimeiraLinha;
    int Yl = M.Y0;
    // FPrimeiraLinha is 1-based, so its line is index FPrimeiraLinha - 1. The first row is always
    // drawn; each later row is drawn only if it ends at Bottom or above. With Y0 at 8, Bottom at
    // 142 and 16-pixel rows, rows start at 8, 24, ... up to 120; a ninth row would start at 136
    // and end at 152, so 8 rows show.
    for (int L = std::max(FPrimeiraLinha - 1, 0); L < Count; ++L) {
        if (L > FPrimeiraLinha - 1 && Yl + M.LineH > M.Bottom)
            break;
        if (Mode == TWalk::Tudo || (Mode == TWalk::Linha && L == LinhaCursor))
            DrawLine(M, L, Yl);
        const int Len = static_cast<int>((*FLines)[L].size());
        if (Mode == TWalk::Caret && L == LinhaCursor) {
            // A cursor column past the line's end sits at the end. Column 0 always sits at X0,
            // even when the view is scrolled sideways; any other column c sits just after the cell
            // of character c. First column 1 and c = 3 give X0 + 3 * CharW. With first column 5, c
            // = 2 gives X0 - 2 * CharW and the caret is hidden, while c = 4 gives X0.
            const int Col = std::min(ColunaCursor, Len);
            const int Cx = Col == 0 ? M.X0 : M.X0 + (Col - FPrimeiraColuna + 1) * M.CharW;
            const bool Hidden = (Len > 0 && Len < FPrimeiraColuna) || Cx < M.X0;
            if (!Hidden) {
                Result.CaretAchado = true;
                Result.CaretX = Cx;
                Result.CaretY = Yl + (M.LineH - M.TextH) / 2;
            }
        }
        // The first row whose bottom is at or below Y takes the point, so a point above the first
        // row lands in that row.
        if (Mode == TWalk::Ponto && !Result.PontoAchado && Y <= Yl + M.LineH) {
            Result.PontoAchado = true;
            Result.Ponto.Linha = L;
            if (X < M.X0 || Len == 0) {
                Result.Ponto.Coluna = 0;
            } else {
                // Left half of a cell: before it; right half: after it.
                const int Cell = (X - M.X0) / M.CharW;
                const int Half = (X - M.X0) % M.CharW >= M.CharW / 2 ? 1 : 0;
                // With CharW 8, first column 1 and X at X0 + 13: the point is in cell 1, 5 pixels
                // in, which is at least half a cell, so the result is column 2, after the second
                // character. The result always stays within 0..Len.
                Result.Ponto.Coluna = std::clamp(FPrimeiraColuna - 1 + Cell + Half, 0, Len);
            }
        }
        Yl += M.LineH;
    }
    // A point below every walked row goes to the end of the text's last line; with no lines,
    // nothing is found.
    if (Mode == TWalk::Ponto && !Result.PontoAchado && Count > 0) {
        Result.PontoAchado = true;
        Result.Ponto = {static_cast<int>((*FLines)[Count - 1].size()), Count - 1};
    }
    // After a full paint, the area under the last row is cleared, the first line is clamped and
    // the scroll bars are set. Then what the screen shows is recorded for RepaintMoved.
    if (Mode == TWalk::Tudo) {
        FinishFullPaint(M, Yl);
        // A paint clipped to a part of the control leaves the rest as it was.
        const TRect Clip = C.ClipRect();
        FShown.Valid = FPrimeiraLinha == Painted && Clip.Left <= 0 && Clip.Top <= 0 && Clip.Right >= ClientWidth() &&
                       Clip.Bottom >= ClientHeight();
        FShown.First = Painted;
        FShown.Column = FPrimeiraColuna;
        FShown.Count = Count;
        FShown.Metrics = ShownMetrics(M);
    }
}

// Every value that decides where pixels land and in what colour. When the two vectors are
// compared, a difference in any one of them makes the record stale.
std::vector<int> TLREdit::ShownMetrics(const TMetrics& M) {
    return {M.CharW, M.TextH, M.LineH, M.Border, M.X0, M.Y0, M.Right, M.Bottom, ClientWidth(), ClientHeight(),
            static_cast<int>(ColorToRGB(Color())), FGrande, FSombreado, FCtl3D};
}

// Row To of the view takes the pixels of row From, as far as a line paints them (with the
// shading, the few columns right of the text that no line paints stay as they are).
void TLREdit::CopyRow(const TMetrics& M, int From, int To) {
    TCanvas& C = Canvas();
    const int YF = M.Y0 + From * M.LineH, YT = M.Y0 + To * M.LineH;
    const auto Part = [&](int L, int R) {
        if (R > L)
            C.CopyRect(Rect(L, YT, R, YT + M.LineH), C, Rect(L, YF, R, YF + M.LineH));
    };
    const std::int32_t Mode = C.CopyMode();
    C.SetCopyMode(cmSrcCopy);
    if (FGrande && FSombreado) {
        // The frame's right line at M.Right is copied along with the row, and the control's two
        // right-edge pixel columns are copied separately.
        Part(M.Border, M.Right + 1);
        Part(ClientWidth() - 2, ClientWidth());
    } else {
        Part(M.Border, ClientWidth());
    }
    C.SetCopyMode(Mode);
}

namespace {

// The rows a paint from line First (1-based) shows of Count lines: the first always, then
// every one that fits above Bottom.
int RowsShown(int First, int Count, int Y0, int Bottom, int LineH) {
    // At least one row, since Walk always draws the first; none when First is past the end of the
    // text. First 1 and Count 3 with room for 8 rows give 3; First 10 and Count 30 with the same
    // room give 8.
    const int Start = std::max(First - 1, 0);
    if (Start >= Count)
        return 0;
    return std::min(std::max(1, (Bottom - Y0) / LineH), Count - Start);
}

} // namespace

// An edit put By lines (1: one more, -1: one fewer) before the lines from Line on, gave
// the lines ChangedFirst..ChangedLast new texts and moved the view's first line from
// OldFirst to NewFirst. A row whose line only moved is copied from the row it stood in and
// gets its new number; the changed lines and those not shown before are painted: the
// screen ends as a full paint would leave it. False, with nothing drawn, when the screen
// does not show the text before the edit as painted now (the caller paints it all then).
bool TLREdit::RepaintMoved(int OldFirst, int NewFirst, int Line, int By, int ChangedFirst, int ChangedLast) {
    if (!HandleAllocated())
        return false;
    const TMetrics M = Measure();
    const int Count = FLines->Count();
    // Gives up in any of these cases: the record is stale, a selection is showing, the first line
    // or column differs from what was painted, the old count is not Count - By, or any metric has
    // changed.
    if (!FShown.Valid || FSelAtiva || FShown.First != OldFirst || FShown.Column != FPrimeiraColuna ||
        FShown.Count != Count - By || FShown.Metrics != ShownMetrics(M))
        return false;
    // NewFirst must be a value FinishFullPaint would keep; a clamped value would put the rows at
    // different lines than the ones planned here.
    if (NewFirst < 1 || NewFirst > std::max(Count - LinhasVisiveis() + 1, 1))
        return false;
    struct TRow {
        int From = -1; // the row it was shown in, -1 to paint
        bool Renumber = false;
    };
    const int OldRows = RowsShown(OldFirst, Count - By, M.Y0, M.Bottom, M.LineH);
    const int NewRows = RowsShown(NewFirst, Count, M.Y0, M.Bottom, M.LineH);
    // One plan per row of the new view; a row whose From is left at -1 gets painted.
    std::vector<TRow> Rows(static_cast<std::size_t>(NewRows));
    int Shift = 0; // the moved rows all move the same way, so they can be copied in order
    for (int K = 0; K < NewRows; ++K) {
        const int I = NewFirst - 1 + K;
        if (I >= ChangedFirst && I <= ChangedLast)
            continue;
        const int J = I < Line ? I : I - By;
        const int Old = J - (OldFirst - 1);
        if (Old < 0 || Old >= OldRows)
            continue;
        if (Old != K) {
            // Every moved row must move by the same step. A mix would let one copy read a row that
            // another copy has already overwritten, so the whole control is painted instead.
            if (Shift != 0 && Shift != K - Old)
                return false;
            Shift = K - Old;
        }
        Rows[static_cast<std::size_t>(K)] = {Old, FGrande && I != J}; // only Grande numbers the lines
    }
    TCanvas& C = Canvas();
    // The caret stays hidden until the caller runs CaretPass.
    HideCaret(Handle());
    if (Count > 0 && OnEscreveChar) {
        const AnsiString First = (*FLines)[0];
        FLinhaDesenho = FCharDesenho = FXDesenho = FYDesenho = -1;
        bool Escreve = false;
        OnEscreveChar(this, First.empty() ? '\0' : First[0], Escreve, C);
    }
    // Down: the lowest row first, so each row is read before it is overwritten; up: the
    // highest first.
    for (int N = 0; N < NewRows; ++N) {
        const int K = Shift > 0 ? NewRows - 1 - N : N;
        const TRow& R = Rows[static_cast<std::size_t>(K)];
        if (R.From >= 0 && R.From != K)
            CopyRow(M, R.From, K);
    }
    // Rows that were not copied get the full line drawn; copied rows whose line number changed get
    // only their margin redrawn.
    for (int K = 0; K < NewRows; ++K) {
        const TRow& R = Rows[static_cast<std::size_t>(K)];
        if (R.From < 0)
            DrawLine(M, NewFirst - 1 + K, M.Y0 + K * M.LineH);
        else if (R.Renumber)
            DrawMarginOnly(M, NewFirst - 1 + K, M.Y0 + K * M.LineH);
    }
    FPrimeiraLinha = NewFirst;
    // Clears under the last row, clamps the first line and sets the scroll bars, as a full paint
    // does. The record keeps its validity, column and metrics, and takes the new first line and
    // count.
    FinishFullPaint(M, M.Y0 + NewRows * M.LineH);
    FShown.First = NewFirst;
    FShown.Count = Count;
    return true;
}

// A sunken frame two pixels wide, matching M.Border: shadow and window-text lines at the top and
// left, button-face and highlight lines at the right and bottom.
void TLREdit::DrawBorder(int W, int H) {
    TCanvas& C = Canvas();
    VLine(C, clBtnShadow, 0, 0, H);
    HLine(C, clBtnShadow, 0, W, 0);
    VLine(C, clWindowText, 1, 1, H - 1);
    HLine(C, clWindowText, 1, W - 1, 1);
    VLine(C, clBtnFace, W - 2, 1, H - 1);
    HLine(C, clBtnFace, 1, W - 1, H - 2);
    VLine(C, clBtnHighlight, W - 1, 0, H);
    HLine(C, clBtnHighlight, 0, W, H - 1);
}

// OnEscreveLinha sees the whole line first. Then the margin is drawn, then each character from the
// first visible column (1-based) in its cell until Right. The rest of the row after the last cell
// is filled, and the two rightmost pixel columns get their edge lines.
void TLREdit::DrawLine(const TMetrics& M, int Index, int Y) {
    TCanvas& C = Canvas();
    const AnsiString Line = (*FLines)[Index];
    if (OnEscreveLinha)
        OnEscreveLinha(this, Line, C);
    DrawMargin(M, Index, Y);
    const int TextY = Y + (M.LineH - M.TextH) / 2;
    int X = M.X0;
    const int Len = static_cast<int>(Line.size());
    for (int P = FPrimeiraColuna; P <= Len && X < M.Right; ++P, X += M.CharW)
        DrawChar(M, Index, P, X, TextY, Line[static_cast<std::size_t>(P - 1)]);
    // With Grande and rows taller than the text, only the text band is filled here, because
    // DrawMargin has already filled the bands above and below it.
    const int RestTop = FGrande && M.LineH > M.TextH ? TextY : Y;
    const int RestBottom = FGrande && M.LineH > M.TextH ? TextY + M.TextH : Y + M.LineH;
    Fill(C, Color(), std::max(X, M.X0), RestTop, M.Right, RestBottom);
    // Without the shaded Grande frame, the strip from Right to the edge lines belongs to the row,
    // so it is filled too.
    if (!(FGrande && FSombreado))
        Fill(C, Color(), M.Right, Y, ClientWidth() - 2, Y + M.LineH);
    VLine(C, clBtnHighlight, ClientWidth() - 1, Y, Y + M.LineH);
    VLine(C, clBtnFace, ClientWidth() - 2, Y, Y + M.LineH);
}

void TLREdit::DrawChar(const TMetrics& M, int Index, int P, int X, int TextY, char Ch) {
    TCanvas& C = Canvas();
    // These are set before the handler runs so it can tell which character it is colouring: the
    // line index, the 1-based column and the pixel position.
    FLinhaDesenho = Index;
    FCharDesenho = P;
    FXDesenho = X;
    FYDesenho = TextY;
    if (OnEscreveChar) {
        bool Escreve = false;
        OnEscreveChar(this, Ch, Escreve, C);
    } else {
        C.Font().SetColor(Font().Color());
        C.Brush().SetColor(Color());
    }
    const TColor FontColor = C.Font().Color();
    const TColor BrushColor = C.Brush().Color();
    // Selected characters show yellow on navy whatever the handler chose; the cell is filled only
    // up to Right.
    const bool Sel = Selected(P, Index);
    const TColor Back = Sel ? clNavy : BrushColor;
    Fill(C, Back, X, TextY, std::min(X + M.CharW, M.Right), TextY + M.TextH);
    C.Font().SetColor(Sel ? clYellow : FontColor);
    C.SetBkMode(TRANSPARENT);
    C.TextOut(X, TextY, AnsiString(1, Ch));
    // The handler's colours carry on to the next character, as it set them.
    C.Font().SetColor(FontColor);
    C.Brush().SetColor(BrushColor);
}

// What a line draws before its characters: the margin and, with Grande, its number.
void TLREdit::DrawMargin(const TMetrics& M, int Index, int Y) {
    TCanvas& C = Canvas();
    // The margin left of the text, starting inside the border.
    Fill(C, Color(), M.Border, Y, M.X0, Y + M.LineH);
    const int TextY = Y + (M.LineH - M.TextH) / 2;
    // With Grande, the bands above and below the text are filled across the row. When shaded, the
    // raised frame is drawn: light at the top and left, shadow at the right and bottom, with the
    // right edge at M.Right. The 1-based line number and a colon are written in grey at x = 4, and
    // the canvas font colour is then restored.
    if (FGrande) {
        if (M.LineH > M.TextH) {
            Fill(C, Color(), 4, Y, M.Right, TextY);
            Fill(C, Color(), 4, TextY + M.TextH, M.Right, Y + M.LineH);
        }
        if (FSombreado) {
            VLine(C, clWindow, 2, Y, Y + M.LineH);
            HLine(C, clWindow, 2, M.Right, Y);
            VLine(C, clBtnShadow, M.Right, Y, Y + M.LineH);
            HLine(C, clBtnShadow, 2, M.Right + 1, Y + M.LineH - 1);
        }
        const TColor OldFont = C.Font().Color();
        C.Font().SetColor(CorNumero);
        C.SetBkMode(TRANSPARENT);
        C.TextOut(4, TextY, std::to_string(Index + 1) + ":");
        C.Font().SetColor(OldFont);
    }
}

// The margin of a row alone, as DrawLine leaves it: the characters' part stays as it is.
// The first character's glyph may reach into the margin, over the number: it is drawn
// again there.
void TLREdit::DrawMarginOnly(const TMetrics& M, int Index, int Y) {
    TCanvas& C = Canvas();
    // The canvas's current clip is kept and restored afterwards, so drawing stays inside this
    // row's margin and the caller's clip still holds later.
    const bool Clipped = C.HasClipRegion();
    const TRegion Before = Clipped ? C.ClipRegion() : TRegion();
    C.IntersectClipRect(Rect(M.Border, Y, M.X0, Y + M.LineH));
    DrawMargin(M, Index, Y);
    const AnsiString Line = (*FLines)[Index];
    // Only when the line reaches the first visible column and there is room for a cell.
    if (FPrimeiraColuna <= static_cast<int>(Line.size()) && M.X0 < M.Right)
        DrawChar(M, Index, FPrimeiraColuna, M.X0, Y + (M.LineH - M.TextH) / 2,
                 Line[static_cast<std::size_t>(FPrimeiraColuna - 1)]);
    if (Clipped)
        C.SetClipRegion(Before);
    else
        C.ClearClipRegion();
}

// The first line is held to 1..max(Count - LinhasVisiveis() + 1, 1); for example, 30 lines with 10
// visible allow up to 21. The horizontal bar always runs 1..80, and ScrollBy holds the column to
// that maximum.
void TLREdit::FinishFullPaint(const TMetrics& M, int Y) {
    TCanvas& C = Canvas();
    Fill(C, Color(), M.Border, Y, ClientWidth() - M.Border, ClientHeight() - M.Border);
    const int MaxLine = std::max(FLines->Count() - LinhasVisiveis() + 1, 1);
    FPrimeiraLinha = std::clamp(FPrimeiraLinha, 1, MaxLine);
    SetScrollRange(SB_HORZ, 1, 80);
    SetScrollRange(SB_VERT, 1, MaxLine);
    SetScrollPos(SB_HORZ, FPrimeiraColuna);
    SetScrollPos(SB_VERT, FPrimeiraLinha);
}

void TLREdit::CaretPass() {
    if (!HandleAllocated() || !Focused())
        return;
    TWalkResult R;
    Walk(TWalk::Caret, 0, 0, R);
    const int H = AlturaLinha();
    // The caret is created again on each pass, two pixels wide and one row high. A new caret
    // starts hidden, so if the cursor is out of view, no caret is shown.
    CreateCaret(Handle(), 2, H > 0 ? H : 16);
    if (!R.CaretAchado)
        return;
    SetCaretPos(R.CaretX, R.CaretY);
    ShowCaret(Handle());
}

// Without a window there is nothing to paint. The caret is placed after the paint, because the
// paint hid it.
void TLREdit::RepaintAll() {
    if (!HandleAllocated())
        return;
    TWalkResult R;
    Walk(TWalk::Tudo, 0, 0, R);
    CaretPass();
}

// Redraws only the cursor's line, for edits that leave every other line, the first line and the
// scroll range unchanged.
void TLREdit::RepaintCursorLine() {
    if (!HandleAllocated())
        return;
    TWalkResult R;
    Walk(TWalk::Linha, 0, 0, R);
    CaretPass();
}

void TLREdit::Paint() {
    TWalkResult R;
    Walk(TWalk::Tudo, 0, 0, R);
    if (FPrimeiraPintura) {
        FPrimeiraPintura = false;
        return;
    }
    CaretPass();
}

TLRPos TLREdit::PontoParaPosicao(int X, int Y) {
    TWalkResult R;
    Walk(TWalk::Ponto, X, Y, R);
    return R.PontoAchado ? R.Ponto : TLRPos{};
}

// ---- cursor and selection ----

TLRPos TLREdit::InicioSelecao() const {
    // The anchor, FSelIni, comes first when its line is earlier, or when it is on the same line at
    // or left of the other end. The moving end, FSelFim, follows the cursor.
    const bool AnchorFirst = FSelIni.Linha < FSelFim.Linha ||
                             (FSelIni.Linha == FSelFim.Linha && FSelIni.Coluna <= FSelFim.Coluna);
    return AnchorFirst ? FSelIni : FSelFim;
}

TLRPos TLREdit::FimSelecao() const {
    // The end that InicioSelecao did not return; when the two ends are equal, FSelFim is returned.
    return InicioSelecao() == FSelIni ? FSelFim : FSelIni;
}

// P is a 1-based character position, while selection columns are 0-based gaps between characters,
// so character P is selected when it lies after A.Coluna and up to B.Coluna. For example, columns
// 2 to 5 on one line select the third to fifth characters. Lines between the two ends are selected
// whole.
bool TLREdit::Selected(int P, int L) const {
    if (!FSelAtiva)
        return false;
    const TLRPos A = InicioSelecao();
    const TLRPos B = FimSelecao();
    if (L < A.Linha || L > B.Linha)
        return false;
    if (A.Linha == B.Linha)
        return A.Coluna < P && P <= B.Coluna;
    if (L == A.Linha)
        return P > A.Coluna;
    if (L == B.Linha)
        return P <= B.Coluna;
    return true;
}

// Negative positions become 0; upper limits are not checked here. With Shift held (FEstendendo),
// the anchor stays and the moving end follows the cursor. Only the cursor line is repainted if the
// end stays on the line it was last on; otherwise everything is. Without Shift, the selection
// collapses onto the cursor, with a full repaint only if a selection was showing.
void TLREdit::SetCursor(int Col, int Line) {
    ColunaCursor = std::max(Col, 0);
    LinhaCursor = std::max(Line, 0);
    if (FEstendendo) {
        FSelAtiva = true;
        FSelFim = {ColunaCursor, LinhaCursor};
        const bool SameLine = FUltimaLinhaEstendida == LinhaCursor;
        FUltimaLinhaEstendida = LinhaCursor;
        if (SameLine)
            RepaintCursorLine();
        else
            RepaintAll();
        return;
    }
    FUltimaLinhaEstendida = LinhaCursor;
    const bool Had = FSelAtiva;
    FSelIni = FSelFim = {ColunaCursor, LinhaCursor};
    FSelAtiva = false;
    if (Had)
        RepaintAll();
}

// The cursor may stand outside the text after Lines was replaced: every edit brings it back.
void TLREdit::ClampCursor() {
    const int Count = FLines->Count();
    LinhaCursor = std::clamp(LinhaCursor, 0, std::max(Count - 1, 0));
    const int Len = Count > 0 ? static_cast<int>((*FLines)[LinhaCursor].size()) : 0;
    ColunaCursor = std::clamp(ColunaCursor, 0, Len);
    auto Valid = [&](TLRPos& P) {
        P.Linha = std::clamp(P.Linha, 0, std::max(Count - 1, 0));
        const int L = Count > 0 ? static_cast<int>((*FLines)[P.Linha].size()) : 0;
        P.Coluna = std::clamp(P.Coluna, 0, L);
    };
    Valid(FSelIni);
    Valid(FSelFim);
}

void TLREdit::ScrollToCursor() {
    bool Changed = false;
    if (LinhaCursor + 1 < FPrimeiraLinha) {
        FPrimeiraLinha = LinhaCursor + 1;
        Changed = true;
    } else if (LinhaCursor - FPrimeiraLinha > LinhasVisiveis() - 2) {
        FPrimeiraLinha = std::max(LinhaCursor - LinhasVisiveis() + 2, 1);
        Changed = true;
    }
    if (Changed)
        RepaintAll();
    else
        CaretPass();
}

void TLREdit::SetFirstColumn(int Value) {
    FPrimeiraColuna = std::max(Value, 1);
    RepaintAll();
}

// ---- undo, selection edits and the clipboard ----

// Every edit changes only the lines of the cursor and the selection and their neighbours (a
// join takes the line before or after): those are kept, so typing in a long text costs what
// the edit changes instead of a copy of the whole text.
void TLREdit::SaveUndo() {
    const int Count = FLines->Count();
    const auto Line = [&](int L) { return std::clamp(L, 0, std::max(Count - 1, 0)); };
    int Low = Line(LinhaCursor), High = Low;
    if (FSelAtiva) {
        Low = std::min({Low, Line(FSelIni.Linha), Line(FSelFim.Linha)});
        High = std::max({High, Line(FSelIni.Linha), Line(FSelFim.Linha)});
    }
    FUndo.Lines.clear();
    FUndo.Cursor = {ColunaCursor, LinhaCursor};
    // With no lines, First and Tail both 0 and nothing saved stand for the whole, empty text.
    if (Count == 0) {
        FUndo.First = FUndo.Tail = 0;
        return;
    }
    FUndo.First = std::max(Low - 1, 0);
    const int End = std::min(High + 2, Count);
    FUndo.Tail = Count - End;
    for (int L = FUndo.First; L < End; ++L)
        FUndo.Lines.push_back((*FLines)[L]);
}

// Rebuilds the snapshot as the whole text: the current lines outside the saved range go around the
// saved ones. It runs when the list announces an outside change, before First and Tail stop
// matching. First and Tail both 0 already mean the whole text.
void TLREdit::UndoOfWholeText() {
    if (FUndo.First == 0 && FUndo.Tail == 0)
        return;
    const int Count = FLines->Count();
    const int First = std::min(FUndo.First, Count), End = std::max(First, Count - FUndo.Tail);
    std::vector<AnsiString> Whole;
    Whole.reserve(static_cast<std::size_t>(First + Count - End) + FUndo.Lines.size());
    for (int L = 0; L < First; ++L)
        Whole.push_back((*FLines)[L]);
    for (AnsiString& Line : FUndo.Lines)
        Whole.push_back(std::move(Line));
    for (int L = End; L < Count; ++L)
        Whole.push_back((*FLines)[L]);
    FUndo.Lines = std::move(Whole);
    FUndo.First = FUndo.Tail = 0;
}

// Swaps the saved lines with the lines now in the same range, so a second Ctrl+Z undoes the undo.
// The cursor is swapped as well and the selection is dropped.
void TLREdit::ToggleUndo() {
    {
        // This is declared before the inner update scope, so it outlives it: whatever the list
        // reports when the scope ends arrives while the swap still counts as the control's own
        // edit.
        const TOwnEdit Edit(*this);
        const int Count = FLines->Count();
        const int First = std::min(FUndo.First, Count), End = std::max(First, Count - FUndo.Tail);
        std::vector<AnsiString> Current;
        Current.reserve(static_cast<std::size_t>(End - First));
        for (int L = First; L < End; ++L)
            Current.push_back((*FLines)[L]);
        // One change for the whole swap, as one assignment of the text gives; lines replaced
        // in place where both sides have one, so nothing after them moves.
        TUpdateScope Scope(*FLines);
        // The first min(saved, current) lines are overwritten in place; then either the extra
        // current lines are deleted from the bottom up or the extra saved lines are inserted. For
        // example, 3 saved lines against 4 current lines replace 3 and delete 1.
        const int Kept = static_cast<int>(FUndo.Lines.size());
        const int Common = std::min(Kept, End - First);
        for (int I = 0; I < Common; ++I)
            FLines->SetStrings(First + I, FUndo.Lines[static_cast<std::size_t>(I)]);
        for (int L = End - 1; L >= First + Common; --L)
            FLines->Delete(L);
        for (int I = Common; I < Kept; ++I)
            FLines->Insert(First + I, FUndo.Lines[static_cast<std::size_t>(I)]);
        FUndo.Lines = std::move(Current);
    }
    // The cursor saved with the snapshot comes back and the current cursor is kept for the next
    // toggle; the result is then clamped to the swapped text.
    const TLRPos Cursor{ColunaCursor, LinhaCursor};
    ColunaCursor = FUndo.Cursor.Coluna;
    LinhaCursor = FUndo.Cursor.Linha;
    FUndo.Cursor = Cursor;
    FSelAtiva = false;
    ClampCursor();
    FSelIni = FSelFim = {ColunaCursor, LinhaCursor};
    RepaintAll();
}

AnsiString TLREdit::TextoSelecionado() const {
    if (!FSelAtiva || FLines->Count() == 0)
        return {};
    const TLRPos A = InicioSelecao();
    const TLRPos B = FimSelecao();
    const int Last = std::min(B.Linha, FLines->Count() - 1);
    AnsiString Text;
    for (int L = A.Linha; L <= Last; ++L) {
        const AnsiString Line = (*FLines)[L];
        const std::size_t From = L == A.Linha ? std::min<std::size_t>(A.Coluna, Line.size()) : 0;
        const std::size_t To = L == B.Linha ? std::min<std::size_t>(B.Coluna, Line.size()) : Line.size();
        if (To > From)
            Text.append(Line, From, To - From);
        if (L < Last)
            Text += "\r\n";
    }
    return Text;
}

// Any length: the clipboard holds the whole selection, long lines too.
void TLREdit::Copy() {
    if (FSelAtiva)
        Clipboard()->SetAsText(TextoSelecionado());
}

// Keeps the first line's text before the start and the last line's text after the end, joined on
// the first line. The lines after it are deleted from the bottom up, so each index still names the
// right line. Neither undo nor a repaint happens here; callers do both. The cursor and both ends
// move to the start.
void TLREdit::DeleteSelection() {
    if (!FSelAtiva)
        return;
    ClampCursor();
    const TLRPos A = InicioSelecao();
    const TLRPos B = FimSelecao();
    if (FLines->Count() > 0) {
        const AnsiString First = (*FLines)[A.Linha];
        const AnsiString LastLine = (*FLines)[B.Linha];
        AnsiString Joined = First.substr(0, static_cast<std::size_t>(A.Coluna));
        Joined += LastLine.substr(std::min<std::size_t>(B.Coluna, LastLine.size()));
        TUpdateScope Scope(*FLines);
        FLines->SetStrings(A.Linha, Joined);
        for (int L = B.Linha; L > A.Linha; --L)
            FLines->Delete(L);
    }
    FSelAtiva = false;
    ColunaCursor = A.Coluna;
    LinhaCursor = A.Linha;
    FSelIni = FSelFim = A;
}

void TLREdit::InsertText(const AnsiString& Text) {
    // Every line break ends a line, the last too: a copied selection that ended at column 0
    // of a line pastes back with its line break.
    std::vector<AnsiString> Parts(1);
    // CR, LF and CR LF each end a part. Pasting "ab", CR LF, "cd" at column 1 of "XY" gives "Xab"
    // and a new line "cdY", with the cursor at column 2 of the new line. A text that ends in a
    // line break leaves the rest of the old line on a new line, with the cursor at column 0.
    for (std::size_t I = 0; I < Text.size(); ++I) {
        const char C = Text[I];
        if (C == '\r' || C == '\n') {
            if (C == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n')
                ++I;
            Parts.emplace_back();
        } else {
            Parts.back() += C;
        }
    }
    // An empty text gets one line to insert into.
    if (FLines->Count() == 0)
        FLines->Add("");
    ClampCursor();
    const AnsiString Line = (*FLines)[LinhaCursor];
    const auto Col = static_cast<std::size_t>(ColunaCursor);
    TUpdateScope Scope(*FLines);
    if (Parts.size() == 1) {
        FLines->SetStrings(LinhaCursor, Line.substr(0, Col) + Parts[0] + Line.substr(Col));
        ColunaCursor += static_cast<int>(Parts[0].size());
        return;
    }
    FLines->SetStrings(LinhaCursor, Line.substr(0, Col) + Parts.front());
    for (std::size_t I = 1; I + 1 < Parts.size(); ++I)
        FLines->Insert(LinhaCursor + static_cast<int>(I), Parts[I]);
    const int LastIndex = LinhaCursor + static_cast<int>(Parts.size()) - 1;
    FLines->Insert(LastIndex, Parts.back() + Line.substr(Col));
    LinhaCursor = LastIndex;
    ColunaCursor = static_cast<int>(Parts.back().size());
}

// The whole clipboard text: nothing of a long paste is cut off.
void TLREdit::Paste() {
    // The selection is removed first; the undo is saved by the caller beforehand. The cursor ends
    // after the pasted text with no selection, scrolled into view.
    DeleteSelection();
    const AnsiString Text = Clipboard()->AsText();
    if (!Text.empty())
        InsertText(Text);
    FSelIni = FSelFim = {ColunaCursor, LinhaCursor};
    ScrollToCursor();
    RepaintAll();
}

// ---- mouse ----

void TLREdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // A click never extends the selection: FEstendendo is cleared, so SetCursor collapses the
    // selection at the clicked position, and the drag that follows moves only the moving end.
    FocaSePuder();
    const TLRPos P = PontoParaPosicao(X, Y);
    FEstendendo = false;
    SetCursor(P.Coluna, P.Linha);
    FSelecionandoMouse = true;
    CaretPass();
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TLREdit::MouseMove(TShiftState Shift, int X, int Y) {
    // While the button is down, the anchor stays where the click put it and the end follows the
    // pointer; each move repaints everything.
    if (FSelecionandoMouse) {
        const TLRPos P = PontoParaPosicao(X, Y);
        FSelFim = P;
        ColunaCursor = P.Coluna;
        LinhaCursor = P.Linha;
        FSelAtiva = true;
        RepaintAll();
    }
    TCustomControl::MouseMove(Shift, X, Y);
}

void TLREdit::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    FSelecionandoMouse = false;
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

// A double click ends any drag and collapses the selection at the cursor, then posts a button-up
// message with zero coordinates to the control.
void TLREdit::DblClick() {
    FSelecionandoMouse = false;
    FEstendendo = false;
    SetCursor(ColunaCursor, LinhaCursor);
    if (HandleAllocated())
        PostMessage(Handle(), WM_LBUTTONUP, 0, 0);
    TCustomControl::DblClick();
}

// ---- keys ----

std::uint32_t TLREdit::DialogCode() const { return DLGC_WANTARROWS; }

// Returns false for keys that do not move the cursor. Moved reports whether the cursor changed,
// and KeyDown passes the key on only when it did not. Up and down keep the column, held to the new
// line's length.
bool TLREdit::NavigationKey(std::uint16_t Key, bool& Moved) {
    const int Count = FLines->Count();
    auto LenOf = [&](int L) { return Count > 0 ? static_cast<int>((*FLines)[L].size()) : 0; };
    const TLRPos Before{ColunaCursor, LinhaCursor};
    const TMetrics M = Measure();
    auto CaretX = [&](int Col) { return M.X0 + (Col - FPrimeiraColuna + 1) * M.CharW; };
    auto GoLine = [&](int L) {
        SetCursor(std::min(ColunaCursor, LenOf(L)), L);
        ScrollToCursor();
    };
    switch (Key) {
    case VK_PRIOR:
        // Page up goes LinhasVisiveis - 1 lines back, stopping at the first line.
        if (LinhaCursor > 0)
            GoLine(std::max(LinhaCursor - LinhasVisiveis() + 1, 0));
        break;
    case VK_NEXT:
        if (Count > 0)
            GoLine(std::min(LinhaCursor + LinhasVisiveis() + 1, Count - 1));
        break;
    case VK_UP:
        if (LinhaCursor > 0)
            GoLine(LinhaCursor - 1);
        break;
    case VK_DOWN:
        if (LinhaCursor + 1 < Count)
            GoLine(LinhaCursor + 1);
        break;
    case VK_END: {
        const int Len = LenOf(LinhaCursor);
        SetCursor(Len, LinhaCursor);
        // The view scrolls when the caret would come within 25 pixels of the right edge, or when
        // the line ends left of the view; SetFirstColumn keeps the column at 1 or more.
        if (CaretX(Len) > Width() - 25 || Len < FPrimeiraColuna - 1)
            SetFirstColumn(Len - ColunasVisiveis());
        else
            CaretPass();
        break;
    }
    case VK_HOME:
        SetCursor(0, LinhaCursor);
        if (FPrimeiraColuna > 1)
            SetFirstColumn(1);
        else
            CaretPass();
        break;
    case VK_LEFT:
        if (ColunaCursor > 0) {
            // A column past the line's end first comes back to the end. When the caret moves left
            // of the view, the first column becomes the cursor's column + 1, so the caret stands
            // at X0.
            SetCursor(std::min(ColunaCursor, LenOf(LinhaCursor)) - 1, LinhaCursor);
            if (ColunaCursor < FPrimeiraColuna - 1)
                SetFirstColumn(ColunaCursor + 1);
            else
                CaretPass();
        }
        break;
    case VK_RIGHT:
        if (ColunaCursor < LenOf(LinhaCursor)) {
            SetCursor(ColunaCursor + 1, LinhaCursor);
            // Scrolls one column right when the caret would come within 25 pixels of the edge.
            if (CaretX(ColunaCursor) > Width() - 25)
                SetFirstColumn(FPrimeiraColuna + 1);
            else
                CaretPass();
        }
        break;
    default:
        return false;
    }
    Moved = !(Before == TLRPos{ColunaCursor, LinhaCursor});
    return true;
}

// Undo is saved first. A selection is deleted. An empty line is removed, the view's first line
// moves back one, and at the end of the text the cursor line moves back one too. At or past a
// line's end, the next line is joined on. Otherwise, the character after the cursor is removed.
// Everything is then repainted.
void TLREdit::DeleteKey() {
    const TOwnEdit Edit(*this);
    SaveUndo();
    ClampCursor();
    const int Count = FLines->Count();
    if (FSelAtiva) {
        DeleteSelection();
    } else if (Count == 0) {
        LinhaCursor = ColunaCursor = 0;
    } else {
        const AnsiString Line = (*FLines)[LinhaCursor];
        if (Line.empty()) {
            FLines->Delete(LinhaCursor);
            if (LinhaCursor >= FLines->Count())
                LinhaCursor = std::max(LinhaCursor - 1, 0);
            FPrimeiraLinha = std::max(FPrimeiraLinha - 1, 1);
            ColunaCursor = std::min<int>(ColunaCursor, FLines->Count() > 0 ? static_cast<int>((*FLines)[LinhaCursor].size()) : 0);
        } else if (ColunaCursor >= static_cast<int>(Line.size())) {
            if (LinhaCursor + 1 < Count) {
                TUpdateScope Scope(*FLines);
                FLines->SetStrings(LinhaCursor, Line + (*FLines)[LinhaCursor + 1]);
                FLines->Delete(LinhaCursor + 1);
            }
        } else {
            FLines->SetStrings(LinhaCursor, AnsiString(Line).erase(static_cast<std::size_t>(ColunaCursor), 1));
        }
    }
    FSelIni = FSelFim = {ColunaCursor, LinhaCursor};
    RepaintAll();
}

// FEstendendo reflects Shift only while this key is being handled, so the SetCursor calls made by
// navigation extend the selection and no other call does.
void TLREdit::KeyDown(std::uint16_t& Key, TShiftState Shift) {
    const bool Ctrl = Shift.Contains(ssCtrl);
    FEstendendo = Shift.Contains(ssShift);
    bool Fire = true;
    bool Moved = false;
    // F3 and Ctrl+F go to Acha, and Ctrl+F never extends the selection; neither key reaches the
    // base handler.
    if (Key == VK_F3) {
        Fire = false;
        Acha(false);
    } else if (Ctrl && Key == 'F') {
        Fire = false;
        Key = 0;
        FEstendendo = false;
        Acha(true);
    } else if (NavigationKey(Key, Moved)) {
        Fire = !Moved;
    } else if (Key == VK_DELETE) {
        DeleteKey();
    } else if (Ctrl && Key == 'C') {
        Copy();
        Key = 0;
    } else if (Ctrl && Key == 'X') {
        // The snapshot is taken before the text is copied and removed, so one Ctrl+Z brings the
        // selection back. Clipboard keys are set to 0 so the base handler receives no key.
        const TOwnEdit Edit(*this);
        SaveUndo();
        Copy();
        DeleteSelection();
        RepaintAll();
        Key = 0;
    } else if (Ctrl && Key == 'V') {
        const TOwnEdit Edit(*this);
        SaveUndo();
        Paste();
        Key = 0;
    } else if (Ctrl && Key == 'Z') {
        ToggleUndo();
        Key = 0;
    }
    FEstendendo = false;
    if (Fire)
        TCustomControl::KeyDown(Key, Shift);
}

void TLREdit::Backspace() {
    const TOwnEdit Edit(*this);
    SaveUndo();
    ClampCursor();
    // A character taken out of the cursor line changes that line only: the other lines, the
    // scroll range and the first line stay, so only it is painted again (a full repaint
    // shaped every visible character once more for nothing).
    const bool OneLine = !FSelAtiva && ColunaCursor > 0;
    const bool Joins = !FSelAtiva && ColunaCursor == 0 && LinhaCursor > 0;
    const int OldFirst = FPrimeiraLinha;
    if (FSelAtiva) {
        DeleteSelection();
    } else if (ColunaCursor > 0) {
        FLines->SetStrings(LinhaCursor,
                           AnsiString((*FLines)[LinhaCursor]).erase(static_cast<std::size_t>(ColunaCursor - 1), 1));
        --ColunaCursor;
    } else if (LinhaCursor > 0) {
        // The previous line's length becomes the cursor column: "ab" joined with "cd" gives
        // "abcd", with the cursor at column 2 of the earlier line.
        const AnsiString Previous = (*FLines)[LinhaCursor - 1];
        TUpdateScope Scope(*FLines);
        FLines->SetStrings(LinhaCursor - 1, Previous + (*FLines)[LinhaCursor]);
        FLines->Delete(LinhaCursor);
        --LinhaCursor;
        ColunaCursor = static_cast<int>(Previous.size());
        FPrimeiraLinha = std::max(FPrimeiraLinha - 1, 1);
    }
    FSelIni = FSelFim = {ColunaCursor, LinhaCursor};
    if (OneLine)
        RepaintCursorLine();
    // A join moves the lines after it up by one and the view's first line with them: the
    // rows above the joined line move down, or with the first line at the top the rows
    // below it move up.
    else if (Joins && RepaintMoved(OldFirst, FPrimeiraLinha, LinhaCursor + 1, -1, LinhaCursor, LinhaCursor))
        CaretPass();
    else
        RepaintAll();
}

// Splits the cursor line at the cursor; the tail goes to a new line below, with the cursor at its
// start. An empty text gets two empty lines, with the cursor on the second.
void TLREdit::Enter() {
    const TOwnEdit Edit(*this);
    SaveUndo();
    const bool Splits = !FSelAtiva && FLines->Count() > 0;
    const int OldFirst = FPrimeiraLinha;
    DeleteSelection();
    if (FLines->Count() == 0) {
        TUpdateScope Scope(*FLines);
        FLines->Add("");
        FLines->Add("");
        ColunaCursor = 0;
        LinhaCursor = 1;
    } else {
        ClampCursor();
        const AnsiString Line = (*FLines)[LinhaCursor];
        const auto Col = static_cast<std::size_t>(ColunaCursor);
        TUpdateScope Scope(*FLines);
        FLines->SetStrings(LinhaCursor, Line.substr(0, Col));
        FLines->Insert(LinhaCursor + 1, Line.substr(Col));
        ++LinhaCursor;
        ColunaCursor = 0;
    }
    FSelIni = FSelFim = {ColunaCursor, LinhaCursor};
    // The lines after the split move down by one: their rows are copied, and the view
    // scrolls as ScrollToCursor would after a full paint.
    if (Splits) {
        int First = OldFirst;
        // ScrollToCursor's rule, worked out before painting so RepaintMoved can scroll and copy
        // rows in one pass.
        if (LinhaCursor + 1 < First)
            First = LinhaCursor + 1;
        else if (LinhaCursor - First > LinhasVisiveis() - 2)
            First = std::max(LinhaCursor - LinhasVisiveis() + 2, 1);
        // The changed lines are the head left behind and the new tail; the lines from the one
        // after the tail onwards moved down by one.
        if (RepaintMoved(OldFirst, First, LinhaCursor + 1, 1, LinhaCursor - 1, LinhaCursor)) {
            CaretPass();
            return;
        }
    }
    // The full repaint can leave the cursor out of view; ScrollToCursor then repaints at the new
    // first line.
    RepaintAll();
    ScrollToCursor();
}

void TLREdit::TypeChar(char C) {
    const TOwnEdit Edit(*this);
    SaveUndo();
    // A selection is replaced by the character, which goes in at the cursor column; the cursor
    // moves past it.
    const bool HadSelection = FSelAtiva;
    DeleteSelection();
    if (FLines->Count() == 0)
        FLines->Add("");
    ClampCursor();
    AnsiString Line = (*FLines)[LinhaCursor];
    Line.insert(static_cast<std::size_t>(ColunaCursor), 1, C);
    FLines->SetStrings(LinhaCursor, Line);
    ++ColunaCursor;
    FSelIni = FSelFim = {ColunaCursor, LinhaCursor};
    // If no selection was removed, no other line changed, so only the cursor line is repainted.
    if (HadSelection)
        RepaintAll();
    else
        RepaintCursorLine();
}

// Backspace (8) and Enter (13) edit the text; every other character that NaoInserido lets through
// is typed. The key reaches the base handler in every case.
void TLREdit::KeyPress(char& Key) {
    const auto C = static_cast<unsigned char>(Key);
    if (C == 8)
        Backspace();
    else if (C == 13)
        Enter();
    else if (!NaoInserido(C))
        TypeChar(Key);
    TCustomControl::KeyPress(Key);
}

// ---- scroll bars and window messages ----

void TLREdit::ScrollBy(int Bar, int Code, int Pos) {
    // First refers to the field itself, so the clamp below changes the view. Either bar pages by
    // 4, and the thumb position is taken directly as the first line or column. The result stays
    // within 1..the bar's maximum: a thumb at 30 on a bar that goes up to 21 gives 21.
    int& First = Bar == SB_HORZ ? FPrimeiraColuna : FPrimeiraLinha;
    const int Max = std::max(ScrollInfo(Bar).Max, 1);
    switch (Code) {
    case SB_LINEUP: --First; break;
    case SB_LINEDOWN: ++First; break;
    case SB_PAGEUP: First -= 4; break;
    case SB_PAGEDOWN: First += 4; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: First = Pos; break;
    default: return;
    }
    First = std::clamp(First, 1, Max);
    RepaintAll();
}

void TLREdit::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_ERASEBKGND:
        Message.Result = 1; // not erased: painting covers every pixel
        return;
    case WM_SIZE:
        // Once the base handler has applied the new size, everything is repainted at that size.
        TCustomControl::WndProc(Message);
        RepaintAll();
        RepaintAll();
        return;
    case WM_SETFOCUS:
        // Painting on focus also runs CaretPass, which now finds the control focused and creates
        // the caret.
        TCustomControl::WndProc(Message);
        RepaintAll();
        return;
    case WM_KILLFOCUS: {
        TCaretState State;
        if (HandleAllocated() && GetCaretState(State) && State.Window == Handle())
            DestroyCaret();
        TCustomControl::WndProc(Message);
        return;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
        TCustomControl::WndProc(Message);
        // The low word of WParam carries the scroll code and the high word carries the thumb
        // position.
        ScrollBy(Message.Msg == WM_HSCROLL ? SB_HORZ : SB_VERT, static_cast<int>(Message.WParam & 0xFFFF),
                 static_cast<int>((Message.WParam >> 16) & 0xFFFF));
        Update();
        return;
    default:
        TCustomControl::WndProc(Message);
    }
}
