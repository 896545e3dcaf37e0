// TGEX's drop-down lists: a cell offers a list when its owner says so (OnTCombo); the list
// window opens under (or over) the cell, its lines are drawn by the owner (OnCDesenha), and
// the chosen line's text (OnCClica) goes into the cell by the road a typed text takes.
#include "data/grid/GEXCombo.h"

#include "data/grid/GEX.h"
#include "platform/gfx/Canvas.h"
#include "platform/gui/Screen.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

constexpr int MaxListLines = 20;
constexpr int WideBottomGap = 38; // the wide list stops this far above the screen's bottom

bool WideList(std::intptr_t Tag) { return Tag == 771 || Tag == 1; }

} // namespace

TGEXLista::TGEXLista(TGEX* AOwner) : TJanif(AOwner), FGex(AOwner) {}

void TGEXLista::KeyDown(std::uint16_t& Key, TShiftState Shift) {
    if (Key != VK_ESCAPE) {
        TJanif::KeyDown(Key, Shift);
        return;
    }
    // The same closing as a focus loss: the grid hears of it once, through OnClicaDesaparece.
    Perform(CM_CANCELMODE, 0, reinterpret_cast<std::intptr_t>(FGex));
    if (FGex->CanFocus())
        FGex->SetFocus();
}

// TGEX --------------------------------------------------------------------------------------

void TGEX::WireList() {
    FJanif->OnDesenhaLinha = [this](TObject*, std::int32_t Linha, const TRect& R, bool Selecionado) {
        ListLine(Linha, R, Selecionado);
    };
    FJanif->OnClica = [this](TObject*) { ListChosen(); };
    FJanif->OnClicaDesaparece = [this](TObject*) {
        FListaAberta = false;
        InvalidateCell(ComboCol, ComboLin);
    };
}

bool TGEX::OffersList(int ACol, int ARow, int& Linhas, int Preset) {
    if (!OnTCombo)
        return false;
    // The owner answers for ComboCol/ComboLin; the cell of an open list must survive a repaint,
    // or the chosen item would land in whichever cell was painted last.
    const int SavedCol = ComboCol, SavedLin = ComboLin;
    ComboCol = ACol;
    ComboLin = ARow;
    bool Tem = false;
    Linhas = Preset;
    OnTCombo(this, Tem, Linhas);
    ComboCol = SavedCol;
    ComboLin = SavedLin;
    return Tem;
}

int TGEX::ListButtonWidth(int Linhas) const { return Linhas < 0 ? DefaultRowHeight() * 2 / 3 : DefaultRowHeight(); }

bool TGEX::ApareceCombo(int Col, int Lin) {
    ComboCol = Col;
    ComboLin = Lin;
    if (!OnTCombo)
        return false;
    bool Tem = false;
    int Linhas = 0;
    OnTCombo(this, Tem, Linhas);
    const TRect Cell = CellRect(Col, Lin);
    // A cell out of view has no place on the screen to drop a list from.
    if (!Tem || Cell.IsEmpty())
        return false;
    // The list takes the keyboard and its choice writes the cell: an editor open there keeps
    // what was typed and steps aside, or taking the focus back it would close the list.
    if (EditorShowing())
        HideEditor();
    FListaAberta = true;
    const bool Narrow = Linhas < 0;
    Linhas = std::abs(Linhas);
    FJanif->SetBoundsRect(ListBounds(Cell, Linhas, Narrow));
    FJanif->SetLinhas(Linhas);
    FJanif->SetValor(0);
    FJanif->Show();
    if (FJanif->CanFocus())
        FJanif->SetFocus();
    InvalidateCell(Col, Lin);
    // The list opens on the first item that begins with what the cell holds.
    if (const int Primeira = PrimeiraOcorrencia(Cells(Col, Lin)); Primeira > 0)
        FJanif->SetValor(Primeira - 1);
    return true;
}

// The cell's own place on the screen: the grid's window maps it, whatever holds the grid
// (the sum of parents' positions and frame sizes it stands for came out one frame off).
TRect TGEX::ListBounds(const TRect& Cell, int Linhas, bool Narrow) {
    TCanvas& C = FJanif->Canvas();
    C.Font().Assign(FJanif->Font());
    const int LineHeight = std::max(C.TextHeight("jHi"), 1);
    int Height = std::min(Linhas + 1, MaxListLines) * LineHeight;
    const TPoint TopLeft = ClientToScreen(TPoint{Cell.Left, Cell.Top});
    const int CellWidth = Cell.Right - Cell.Left;
    const int Below = TopLeft.Y + (Cell.Bottom - Cell.Top);
    const int ScreenHeight = Screen->Height();
    if (WideList(Tag)) {
        Height = std::max(std::min(Height, ScreenHeight - WideBottomGap - Below), LineHeight);
        const int Width = Narrow ? CellWidth * 3 / 2 + 37 : CellWidth;
        return TRect{TopLeft.X, Below, TopLeft.X + Width, Below + Height};
    }
    int Top = Below;
    if (Below + Height > ScreenHeight) {
        if (TopLeft.Y - Height >= 0) {
            Top = TopLeft.Y - Height;
        } else if (ScreenHeight - Below >= TopLeft.Y) {
            Height = std::max(ScreenHeight - Below - LineHeight, LineHeight);
        } else {
            Height = std::max(TopLeft.Y - LineHeight, LineHeight);
            Top = TopLeft.Y - Height;
        }
    }
    return TRect{TopLeft.X, Top, TopLeft.X + CellWidth, Top + Height};
}

void TGEX::ListLine(int Linha, const TRect& R, bool Selecionado) {
    TCanvas& C = FJanif->Canvas();
    C.Brush().SetStyle(bsSolid);
    C.Brush().SetColor(Selecionado ? clHighlight : clWindow);
    C.Font().SetColor(Selecionado ? clHighlightText : clWindowText);
    AnsiString Text;
    if (!TextoDoItem(Linha + 1, false, Text)) {
        Text = std::to_string(Linha);
        if (OnCDesenha)
            OnCDesenha(this, Linha + 1, Text);
    }
    C.FillRect(R);
    C.SetBkMode(TRANSPARENT);
    C.TextRect(R, R.Left + 4, R.Top, Text);
}

void TGEX::ListChosen() {
    FListaAberta = false;
    const int Valor = FJanif->Valor();
    AnsiString Text;
    if (!TextoDoItem(Valor + 1, true, Text) && OnCClica)
        OnCClica(this, Valor + 1, Text);
    // The choice takes the road of a typed text: the yes/no rule and Automatico apply, and an
    // editor open on the cell shows it.
    if (Valor >= 0 && !FJanif->Visible())
        SetEditText(ComboCol, ComboLin, Text);
    InvalidateCell(ComboCol, ComboLin);
    if (OnSaidoTexto && CanFire())
        OnSaidoTexto(this);
    if (CanFocus())
        SetFocus();
}

// A press with ModoCombo opens the list only on the cell's button.
bool TGEX::OnListButton(int ACol, int ARow, int X) {
    int Linhas = 0;
    if (!OffersList(ACol, ARow, Linhas, 0))
        return false;
    const TRect Cell = CellRect(ACol, ARow);
    return !Cell.IsEmpty() && X >= Cell.Right - ListButtonWidth(Linhas);
}

// TSuperInplaceEdit::BoundsChanged: with ModoCombo the editor leaves the list button visible.
void TSuperInplaceEdit::BoundsChanged() {
    TInplaceEdit::BoundsChanged();
    int Linhas = 0;
    if (!FGex->ModoCombo || !FGex->OffersList(FGex->Col(), FGex->Row(), Linhas, 7))
        return;
    const int Narrowed = Width() - FGex->DefaultRowHeight();
    if (Narrowed > 1)
        SetBounds(Left(), Top(), Narrowed, Height());
}
