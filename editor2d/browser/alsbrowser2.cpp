// TF_ListaBrowser: the match list, its debounce and its keys.
#include "editor2d/browser/alsbrowser2.h"

#include "data/grid/GEX.h"
#include "editor2d/browser/alsbrowser.h"
#include "platform/gfx/Canvas.h"
#include "platform/gui/Button.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Label.h"
#include "platform/gui/Timer.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/TextCompare.h"

#include <algorithm>
#include <memory>

// Set by ProcuraNoCache only while its modal run lasts and cleared there; the destructor clears it
// only when it still points at this form.
TF_ListaBrowser* F_ListaBrowser = nullptr;

namespace {

// The debounce delay of Timer1 in milliseconds: each edit restarts the timer, so Monta runs once
// the typing has paused this long.
constexpr std::uint32_t Espera = 530;

// Lowers each RGB channel by Quanto, clamped to 0..255, after resolving a system colour to RGB.
// For example, a channel of 255 with Quanto 14 becomes 241, and a channel of 10 becomes 0.
TColor Escurece(TColor Cor, int Quanto) {
    const TColor C = ColorToRGB(Cor);
    auto Canal = [&](int Desloc) { return std::clamp(static_cast<int>((C >> Desloc) & 0xFF) - Quanto, 0, 255); };
    return RGB(Canal(0), Canal(8), Canal(16));
}

// The part of a cache line before its first tab; a line with no tab is kept whole, because find
// gives npos and substr then takes the whole line.
AnsiString TextoDaLinha(const AnsiString& Linha) { return Linha.substr(0, Linha.find('\t')); }

} // namespace

// Matches without regard to case by upper-casing both sides, keeps the order of Cache and returns
// whole lines, tab part included. For example, "TAG=Bomba1\t..." searched with "bomba" is tested
// as "BOMBA1" against "BOMBA" and is kept.
std::vector<AnsiString> LinhasQueContem(const TStrings& Cache, const AnsiString& Nome) {
    const AnsiString Procurado = AnsiUpperCase(Nome);
    std::vector<AnsiString> R;
    for (int I = 0; I < Cache.Count(); ++I) {
        AnsiString T = TextoDaLinha(Cache[I]);
        if (T.starts_with("TAG="))
            T.erase(0, 4);
        if (AnsiUpperCase(T).find(Procurado) != AnsiString::npos)
            R.push_back(Cache[I]);
    }
    return R;
}

TF_ListaBrowser::TF_ListaBrowser(TComponent* AOwner) : TForm(AOwner) {
    SetName("F_ListaBrowser");
    SetCaption("Procurar");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(420);
    SetClientHeight(330);

    Label1 = new TLabel(this);
    Label1->SetCaption("Nome: ");
    Label1->SetBounds(10, 13, 40, 16);
    Label1->SetParent(this);
    ENome = new TEdit(this);
    ENome->SetName("ENome");
    ENome->SetBounds(56, 9, 354, 23);
    ENome->SetParent(this);
    // Turning the timer off and on again pushes the search back a full Espera from the latest
    // edit.
    ENome->OnChange = [this](TObject*) {
        Timer1->SetEnabled(false);
        Timer1->SetEnabled(true);
    };
    ENome->OnKeyDown = [this](TObject*, std::uint16_t& Key, TShiftState) {
        // Up and Down move the grid row while the focus stays in the edit, clamped to
        // 1..FEncontradas so the title row 0 is never picked; Key is zeroed so the edit does not
        // handle the key too.
        if ((Key == VK_UP || Key == VK_DOWN) && FEncontradas > 0) {
            const int Linha = glistabrowser->Row() + (Key == VK_UP ? -1 : 1);
            glistabrowser->SetRow(std::clamp(Linha, 1, FEncontradas));
            Key = 0;
        } else if (Key == VK_RETURN) {
            Key = 0;
            Escolhe();
        }
    };

    LNenhum = new TLabel(this);
    LNenhum->SetName("LNenhum");
    LNenhum->SetCaption("Nenhum");
    LNenhum->SetAutoSize(false);
    LNenhum->SetAlignment(taCenter);
    LNenhum->SetBounds(10, 150, 400, 16);
    LNenhum->SetParent(this);
    glistabrowser = new TGEX(this);
    glistabrowser->SetName("glistabrowser");
    glistabrowser->SetBounds(10, 40, 400, 240);
    glistabrowser->SetColCount(2);
    glistabrowser->SetRowCount(2);
    glistabrowser->SetFixedCols(0);
    glistabrowser->SetFixedRows(1);
    // Column 0 holds the whole cache line, which Escolhe returns; column 1 holds the text before
    // the tab, and only column 1 is painted by DesenhaCelula.
    glistabrowser->SetCells(0, 0, "Dados");
    glistabrowser->SetCells(1, 0, "Comando");
    glistabrowser->SetColWidths(0, -1);
    glistabrowser->SetColWidths(1, glistabrowser->Width() - 20);
    glistabrowser->SetScrollBars(ssVertical);
    TGridOptions O = glistabrowser->Options();
    O.Exclude(goEditing);
    O.Include(goRowSelect);
    glistabrowser->SetOptions(O);
    glistabrowser->SetVisible(false);
    glistabrowser->SetParent(this);
    glistabrowser->OnDrawCell = [this](TObject*, int C, int R, TRect Rect, TGridDrawState) { DesenhaCelula(C, R, Rect); };
    glistabrowser->OnDblClick = [this](TObject*) { Escolhe(); };

    BOK = new TButton(this);
    BOK->SetName("BOK");
    BOK->SetCaption("OK");
    BOK->SetDefault(true);
    BOK->SetBounds(120, 292, 85, 27);
    BOK->SetParent(this);
    BOK->OnClick = [this](TObject*) { Escolhe(); };
    BCancelar = new TButton(this);
    BCancelar->SetName("BCancelar");
    BCancelar->SetCaption("&Cancelar");
    // Lets Esc press this button.
    BCancelar->Cancel = true;
    BCancelar->SetBounds(215, 292, 85, 27);
    BCancelar->SetParent(this);
    BCancelar->OnClick = [this](TObject*) {
        Escolhida.clear();
        SetModalResult(mrCancel);
    };

    Timer1 = new TTimer(this);
    Timer1->SetEnabled(false);
    Timer1->SetInterval(Espera);
    Timer1->OnTimer = [this](TObject*) {
        // One-shot: the timer stops before Monta, so each pause in typing rebuilds the list once.
        Timer1->SetEnabled(false);
        Monta();
    };
    SetActiveControl(ENome);
    // The letter that opened the search stays typed: the next key goes after it.
    ENome->OnEnter = [this](TObject*) {
        ENome->SetSelStart(static_cast<int>(ENome->Text().size()));
        ENome->SetSelLength(0);
    };
}

TF_ListaBrowser::~TF_ListaBrowser() {
    if (F_ListaBrowser == this)
        F_ListaBrowser = nullptr;
}

void TF_ListaBrowser::Monta() {
    const auto Linhas = LinhasQueContem(TLSBrowser::Cache(), ENome->Text());
    FEncontradas = static_cast<int>(Linhas.size());
    // Never fewer rows than the fixed title row and one more.
    glistabrowser->SetRowCount(std::max(FEncontradas, 1) + 1);
    glistabrowser->SetCells(0, 1, "");
    glistabrowser->SetCells(1, 1, "");
    for (int I = 0; I < FEncontradas; ++I) {
        const AnsiString& L = Linhas[static_cast<std::size_t>(I)];
        glistabrowser->SetCells(0, I + 1, L);
        glistabrowser->SetCells(1, I + 1, L.substr(0, L.find('\t')));
    }
    // Back to the first match, so Enter or OK picks the top one.
    glistabrowser->SetRow(1);
    glistabrowser->SetVisible(FEncontradas > 0);
    glistabrowser->Invalidate();
}

void TF_ListaBrowser::Escolhe() {
    // Stops a pending search so it cannot rebuild the grid after the choice. With no matches
    // Escolhida stays empty and the result is mrCancel, so ProcuraNoCache answers "".
    Timer1->SetEnabled(false);
    Escolhida = FEncontradas > 0 ? glistabrowser->Cells(0, glistabrowser->Row()) : AnsiString();
    SetModalResult(Escolhida.empty() ? mrCancel : mrOk);
}

void TF_ListaBrowser::DesenhaCelula(int ACol, int ARow, TRect R) {
    // Only the data cells of column 1 are painted here. Odd rows get clWindow darkened by 14 per
    // channel, even rows plain clWindow, and the selected row the highlight colours.
    if (ARow == 0 || ACol != 1)
        return;
    TCanvas& C = glistabrowser->Canvas();
    const bool Selecionada = ARow == glistabrowser->Row();
    C.Brush().SetStyle(bsSolid);
    C.Brush().SetColor(Selecionada ? clHighlight : ARow % 2 == 1 ? Escurece(clWindow, 14) : ColorToRGB(clWindow));
    C.FillRect(R);
    C.Font().SetColor(Selecionada ? clHighlightText : clWindowText);
    // A clear brush keeps the fill behind the text; the brush is then set back to solid for the
    // painting that follows.
    C.Brush().SetStyle(bsClear);
    C.TextOut(R.Left + 2, R.Top + 2, glistabrowser->Cells(ACol, ARow));
    C.Brush().SetStyle(bsSolid);
}

AnsiString ProcuraNoCache(const AnsiString& Nome) {
    // The form lives only for this call, because the unique_ptr destroys it on return.
    auto Form = std::make_unique<TF_ListaBrowser>(nullptr);
    F_ListaBrowser = Form.get();
    Form->ENome->SetText(Nome);
    Form->ENome->SetSelStart(static_cast<int>(Nome.size()));
    // Lists the matches of Nome at once, without waiting for the timer.
    Form->Monta();
    Form->ShowModal();
    const AnsiString Escolhida = Form->ModalResult() == mrOk ? Form->Escolhida : AnsiString();
    F_ListaBrowser = nullptr;
    return Escolhida;
}
