// TF_LBOX: the layout in the 96-dpi pixels it was drawn in, the range check, the repeating
// spin buttons and the keypad.
#include "foundation/controls/Albox2.h"

#include "foundation/aleph.h"
#include "foundation/beth.h"
#include "foundation/controls/ASBM.h"
#include "platform/gfx/Canvas.h"
#include "platform/gui/Button.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Label.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Timer.h"
#include "platform/rtl/FloatFormat.h"
#include "platform/rtl/IntConvert.h"
#include "platform/rtl/PascalStrings.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/TextCompare.h"

#include <algorithm>

namespace {

// The first repeat of a held spin button comes after 500 ms, every later one after 50 ms.
constexpr std::uint32_t PrimeiraRepeticao = 500;
constexpr std::uint32_t Repeticao = 50;

void FonteArial(TFont& Fonte, int Tamanho) {
    Fonte.SetName("Arial");
    Fonte.SetSize(Tamanho);
    Fonte.SetStyle({fsBold});
}

// The spin buttons' arrows: a black triangle on the classic grey, which the button turns
// into its face colour.
void Seta(TBitmap& Glyph, bool ParaCima) {
    Glyph.SetSize(9, 5);
    TCanvas& C = Glyph.Canvas();
    C.Brush().SetColor(RGB(192, 192, 192));
    C.FillRect(Rect(0, 0, 9, 5));
    // Row Linha spans X from 4 - Linha to 4 + Linha: one pixel at X 4 in the narrowest row, all 9
    // in the widest. ParaCima puts the narrow row at Y 0, otherwise at Y 4.
    for (int Linha = 0; Linha < 5; ++Linha) {
        const int Y = ParaCima ? Linha : 4 - Linha;
        for (int X = 4 - Linha; X <= 4 + Linha; ++X)
            C.SetPixels(X, Y, clBlack);
    }
}

} // namespace

TF_LBOX::TF_LBOX(TComponent* AOwner) : TForm(AOwner) {
    SetCaption("Escreva");
    SetBorderStyle(bsDialog);
    SetFormStyle(fsStayOnTop);
    SetPosition(poScreenCenter);
    SetClientWidth(649);
    SetClientHeight(246);

    LTitulo = new TLabel(this);
    LTitulo->SetName("LTitulo");
    LTitulo->SetAutoSize(false);
    LTitulo->SetWordWrap(true);
    FonteArial(LTitulo->Font(), 15);
    LTitulo->SetBounds(22, 44, 418, 59);
    LTitulo->SetParent(this);

    ETexto = new TEdit(this);
    ETexto->SetName("ETexto");
    FonteArial(ETexto->Font(), 17);
    ETexto->SetBounds(21, 111, 412, 27);
    ETexto->SetParent(this);

    ECombo = new TComboBox(this);
    ECombo->SetName("ECombo");
    FonteArial(ECombo->Font(), 17);
    ECombo->SetBounds(21, 111, 412, 27);
    ECombo->SetVisible(false);
    ECombo->SetParent(this);

    // One bitmap serves both arrows: SetGlyph copies it, so redrawing it for SBM2 leaves SBM1's
    // arrow as it was.
    TBitmap Glyph;
    SBM1 = new TSBM(this);
    SBM1->SetName("SBM1");
    SBM1->SetBounds(447, 100, 41, 23);
    Seta(Glyph, true);
    SBM1->SetGlyph(Glyph);
    SBM1->SetParent(this);
    SBM2 = new TSBM(this);
    SBM2->SetName("SBM2");
    SBM2->SetBounds(447, 126, 41, 23);
    Seta(Glyph, false);
    SBM2->SetGlyph(Glyph);
    SBM2->SetParent(this);
    // Pressing a spin button steps once at once and starts the repeat; releasing either button
    // stops it. The down button steps by -Incremento.
    SBM1->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { ComecaGiro(Incremento); };
    SBM2->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { ComecaGiro(-Incremento); };
    SBM1->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { ParaGiro(); };
    SBM2->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { ParaGiro(); };

    B1 = new TButton(this);
    B1->SetName("B1");
    B1->SetCaption("&OK");
    B1->SetDefault(true);
    FonteArial(B1->Font(), 15);
    B1->SetBounds(116, 161, 109, 33);
    B1->SetParent(this);
    B1->OnClick = [this](TObject*) { OKClick(); };
    B2 = new TButton(this);
    B2->SetName("B2");
    B2->SetCaption("&Cancela");
    B2->Cancel = true;
    FonteArial(B2->Font(), 15);
    B2->SetBounds(276, 161, 109, 33);
    B2->SetParent(this);
    B2->OnClick = [this](TObject*) { CancelaClick(); };

    Panel1 = new TPanel(this);
    Panel1->SetName("Panel1");
    Panel1->SetBounds(500, 14, 129, 216);
    Panel1->SetParent(this);
    // Keys are 40 wide and 42 tall from (4, 4) in the panel: "5", in row 1 and column 1, sits at
    // (44, 46). "0" below spans two columns with width 80.
    static const char* const Digitos[3][3] = {{"7", "8", "9"}, {"4", "5", "6"}, {"1", "2", "3"}};
    for (int Linha = 0; Linha < 3; ++Linha)
        for (int Coluna = 0; Coluna < 3; ++Coluna)
            BotaoDoTeclado(Digitos[Linha][Coluna], 4 + 40 * Coluna, 4 + 42 * Linha, 40, 42);
    BotaoDoTeclado("0", 4, 130, 80, 42);
    BotaoDoTeclado(".", 84, 130, 40, 42);
    // Its OnClick is replaced, so this key clears the value instead of typing its caption.
    TSBM* Apagar = BotaoDoTeclado("Apaga", 4, 174, 120, 37);
    Apagar->OnClick = [this](TObject*) { Apaga(); };

    Timer1 = new TTimer(this);
    Timer1->SetName("Timer1");
    Timer1->SetEnabled(false);
    // The first tick switches the interval from 500 to 50 ms, so holding a button steps slowly
    // once and then quickly; ComecaGiro sets 500 again on each press.
    Timer1->OnTimer = [this](TObject*) {
        Timer1->SetInterval(Repeticao);
        Gira(FPassoDoGiro);
    };
}

TF_LBOX::~TF_LBOX() = default;

TSBM* TF_LBOX::BotaoDoTeclado(const AnsiString& Texto, int X, int Y, int W, int H) {
    auto* B = new TSBM(this);
    B->SetCaption(Texto);
    B->SetBounds(X, Y, W, H);
    B->SetParentFont(false);
    FonteArial(B->Font(), 15);
    B->SetParent(Panel1);
    // Texto is captured by value, so each key types its own caption.
    B->OnClick = [this, Texto](TObject*) { Tecla(Texto); };
    return B;
}

// The value is in whichever of the two is shown.
AnsiString TF_LBOX::Valor() const {
    // With both hidden, after EscondeValor, the edit is the one read.
    return ETexto->Visible() || !ECombo->Visible() ? ETexto->Text() : ECombo->Text();
}

void TF_LBOX::SetValor(const AnsiString& Value) {
    if (ETexto->Visible() || !ECombo->Visible()) {
        ETexto->SetText(Value);
        // Selecting the whole text lets the next key, typed or from the keypad through SetSelText,
        // replace the value.
        ETexto->SelectAll();
        return;
    }
    ECombo->SetText(Value);
}

void TF_LBOX::UsaCombo(int ComboTipo, const TStrings& Itens, const AnsiString& Texto) {
    ETexto->Hide();
    ECombo->Show();
    ECombo->SetStyle(ComboTipo == 3 || ComboTipo == 7 ? csDropDownList : csDropDown);
    ECombo->Items().Assign(Itens);
    if (ComboTipo == 7) {
        // A text that is no index, or an index past the lines, selects nothing.
        const int Indice = StrToIntDef(Trim(Texto), -1);
        ECombo->SetItemIndex(Indice < ECombo->Items().Count() ? std::max(Indice, -1) : -1);
        return;
    }
    if (ComboTipo == 3) {
        // Lines and Texto are compared trimmed and lower-cased; the first equal line is selected,
        // and with no equal line no index is set here.
        const AnsiString Procurado = AnsiLowerCase(Trim(Texto));
        for (int I = 0; I < Itens.Count(); ++I)
            if (AnsiLowerCase(Trim(Itens[I])) == Procurado) {
                ECombo->SetItemIndex(I);
                break;
            }
        return;
    }
    ECombo->SetText(Texto);
}

int TF_LBOX::IndiceDoCombo() const {
    return ECombo->ItemIndex();
}

AnsiString TF_LBOX::TextoDoCombo() const {
    return ECombo->Text();
}

void TF_LBOX::EscondeValor() {
    ETexto->Hide();
    ECombo->Hide();
}

bool TF_LBOX::ComboNaoEditavel() const {
    return ECombo->Visible() && ECombo->Style() == csDropDownList;
}

void TF_LBOX::DoShow() {
    // Equal limits turn the check off for good, not only for this showing; the spin buttons show
    // only when Maximo is above Minimo.
    if (Maximo == Minimo)
        ChecaLimites = false;
    SBM1->SetVisible(Maximo > Minimo);
    SBM2->SetVisible(Maximo > Minimo);
    TForm::DoShow();
}

void TF_LBOX::DoClose(TCloseAction& Action) {
    Fechado = true;
    // The timer stops on any close, so no held spin keeps stepping a closed box.
    Timer1->SetEnabled(false);
    TForm::DoClose(Action);
}

void TF_LBOX::OKClick() {
    Timer1->SetEnabled(false);
    // A value out of range warns with the value and the limit and keeps the box open: with 0 and
    // 10, "12" reports 12 against 10.
    if (Maximo > Minimo && ChecaLimites) {
        const double V = TextoParaNumero(Valor());
        if (V > Maximo) {
            Aviso("Valor " + FloatToStr(V) + " é maior que o permitido. ("_a + FloatToStr(Maximo) + ")");
            return;
        }
        if (V < Minimo) {
            Aviso("Valor " + FloatToStr(V) + " é menor que o permitido. ("_a + FloatToStr(Minimo) + ")");
            return;
        }
    }
    // A drop-down list with nothing selected ignores OK, without a warning.
    if (ComboNaoEditavel() && ECombo->ItemIndex() < 0)
        return;
    Confirmado = true;
    SetModalResult(mrOk);
    // In a modal showing, setting ModalResult ends the loop; a box shown otherwise must be closed
    // here.
    if (!(FormState().Contains(fsModal)))
        Close();
}

void TF_LBOX::CancelaClick() {
    Timer1->SetEnabled(false);
    Confirmado = false;
    SetModalResult(mrCancel);
    if (!(FormState().Contains(fsModal)))
        Close();
}

void TF_LBOX::Gira(double Passo) {
    // The shown value plus the step, clamped when ChecaLimites is on; min and max let swapped
    // limits still clamp. With limits 0 and 10, 9.5 plus 1 gives 10.
    double V = TextoParaNumero(Valor()) + Passo;
    if (ChecaLimites)
        V = std::clamp(V, std::min(Minimo, Maximo), std::max(Minimo, Maximo));
    SetValor(FloatToStr(V));
}

void TF_LBOX::ComecaGiro(double Passo) {
    FPassoDoGiro = Passo;
    Gira(Passo);
    // Turning the timer off before on restarts its count, so a new press always waits the full
    // first interval.
    Timer1->SetEnabled(false);
    Timer1->SetInterval(PrimeiraRepeticao);
    Timer1->SetEnabled(true);
}

void TF_LBOX::ParaGiro() {
    Timer1->SetEnabled(false);
}

// Typed where a key would type it: into the edit's selection, or at the end of an editable
// combo box's text; a drop-down list takes no typing.
void TF_LBOX::Tecla(const AnsiString& Texto) {
    if (ETexto->Visible()) {
        // Focus comes first so the edit's current selection takes the text, as a key would.
        if (ETexto->CanFocus())
            ETexto->SetFocus();
        ETexto->SetSelText(Texto);
        return;
    }
    if (!ECombo->Visible() || ComboNaoEditavel())
        return;
    if (ECombo->CanFocus())
        ECombo->SetFocus();
    // An editable combo box gets the text at the end of what it holds.
    ECombo->SetText(ECombo->Text() + Texto);
}

void TF_LBOX::Apaga() {
    if (ETexto->Visible()) {
        ETexto->SetText(AnsiString());
        return;
    }
    if (ECombo->Visible() && !ComboNaoEditavel())
        ECombo->SetText(AnsiString());
}
