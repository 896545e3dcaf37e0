// TF_CorSeleciona: the dialog's controls, the palette walk, and what each control does.
#include "foundation/controls/ACorSeleciona1.h"

#include "platform/gfx/Canvas.h"
#include "platform/gui/Builders.h"
#include "platform/gui/Button.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/Edit.h"
#include "platform/gui/GraphicControl.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/Label.h"
#include "platform/gui/Panel.h"
#include "platform/gui/RadioButton.h"
#include "platform/rtl/IntConvert.h"
#include "platform/rtl/Rounding.h"

#include <functional>

// The destructor resets this to null when it points at the dialog being destroyed.
TF_CorSeleciona* F_CorSeleciona = nullptr;

namespace {

// The top byte that marks a palette-relative colour; PaletteRelative compares the whole top byte
// with it, so only that exact value counts.
constexpr std::uint32_t PaletaRelativa = 0x02000000;

// The palette's paint box: a windowless control that its form paints.
class TCaixaDePintura : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    std::function<void(TCanvas&)> Pinta;

protected:
    // Paints nothing until the form assigns Pinta, which CriaPaleta does right after creating the
    // control.
    void Paint() override {
        if (Pinta)
            Pinta(Canvas());
    }
};

bool PaletteRelative(TColor Cor) {
    return (static_cast<std::uint32_t>(Cor) & 0xFF000000u) == PaletaRelativa;
}

} // namespace

// Index 100 traces as Cubo 88: red 88/36 = 2, so 102; green 88/6 % 6 = 2, so 102; blue 88 % 6 = 4,
// so 204. Index 227 gives 255 for all three, the cube's last entry.
TColor CorDaAmostra(int Indice) {
    static constexpr std::uint8_t Cheias[6][3] = {
        {0, 0, 255}, {0, 255, 0}, {0, 255, 255}, {255, 0, 0}, {255, 0, 255}, {255, 255, 0},
    };
    // Out of range gives clBtnFace, the same value PercorreAmostras returns when no swatch is hit.
    if (Indice < 0 || Indice >= CorAmostras)
        return clBtnFace;
    if (Indice < 6) {
        // The largest grey is 5 * 51 = 255, so the cast to uint8_t never wraps.
        const auto Cinza = static_cast<std::uint8_t>(Indice * 51);
        return PaletteRGB(Cinza, Cinza, Cinza);
    }
    if (Indice < 12) {
        const auto& C = Cheias[Indice - 6];
        return PaletteRGB(C[0], C[1], C[2]);
    }
    const int Cubo = Indice - 12;
    return PaletteRGB(static_cast<std::uint8_t>(Cubo / 36 * 51), static_cast<std::uint8_t>(Cubo / 6 % 6 * 51),
                      static_cast<std::uint8_t>(Cubo % 6 * 51));
}

AnsiString TextoDaCor(TColor Cor) {
    // The flag is removed before formatting, so the palette-relative pure red 0x020000FF shows as
    // "0000FF".
    if (PaletteRelative(Cor))
        return IntToHex(static_cast<std::uint32_t>(Cor) - PaletaRelativa, 6);
    return IntToHex(static_cast<std::uint32_t>(Cor), 8);
}

TColor CorDigitada(const AnsiString& Texto) {
    // Read as the 32 bits they spell: "8000000F", the text shown for the button face, is that
    // system colour again. Read as a signed integer it was negative and came back as
    // 0x8200000F, a colour no one can name.
    std::uint32_t Valor = 0;
    // Only one to eight hex digits pass, so stoul cannot throw and the value fits 32 bits. Any
    // other text leaves Valor at 0 and ends at the last return.
    const bool Hexadecimal = !Texto.empty() && Texto.size() <= 8 &&
                             Texto.find_first_not_of("0123456789abcdefABCDEF") == AnsiString::npos;
    if (Hexadecimal)
        Valor = static_cast<std::uint32_t>(std::stoul(Texto, nullptr, 16));
    // A value with the top bit set keeps all its bits. The same goes for one already carrying the
    // palette flag. Typed "FF" fails both tests and becomes 0x020000FF.
    if ((Valor & 0x80000000u) != 0 || PaletteRelative(static_cast<TColor>(Valor)))
        return static_cast<TColor>(Valor);
    // Anything else is bbggrr: a top byte that is neither a system colour's nor the palette
    // flag would be kept in the drawings as a colour no surface can show.
    return static_cast<TColor>(PaletaRelativa | (Valor & 0x00FFFFFFu));
}

TF_CorSeleciona::TF_CorSeleciona(TComponent* AOwner, bool ValorEditavel) : TForm(AOwner) {
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetCaption("Cor"_a);
    Font().SetName("MS Sans Serif"_a);
    SetClientWidth(334);
    SetClientHeight(278);
    // Controls are created in this order, and that order is also the tab order the comment below
    // relies on.
    CriaPaleta();
    CriaValor(ValorEditavel);
    CriaSistema();
    CriaBotoes();
    // Without the value's edit the first control in the tab order is "Avançado...", which
    // Enter would press; the dialog starts on OK, so Enter accepts as it does over the edit.
    if (!ValorEditavel)
        SetActiveControl(Button1);
}

void TF_CorSeleciona::CriaPaleta() {
    ScrollBox1 = NewControl<TPanel>(this, this, Bounds(8, 8, 155, 209));
    ScrollBox1->SetBevelOuter(bvLowered);
    ScrollBox1->SetBevelWidth(2);
    ScrollBox1->SetCaption(AnsiString());
    // The bevel is 2 pixels wide, so the box is placed at 2, 2 at 155 - 4 by 209 - 4. That fills
    // the panel's inside exactly.
    auto* Caixa = NewControl<TCaixaDePintura>(this, ScrollBox1, Bounds(2, 2, 151, 205));
    // With a canvas given, the walk only paints; the coordinates it gets are unused.
    Caixa->Pinta = [this](TCanvas& C) { (void)PercorreAmostras(&C, 0, 0); };
    Caixa->OnMouseMove = [this](TObject*, TShiftState, int X, int Y) {
        MostraMensagem(PercorreAmostras(nullptr, X, Y));
    };
    // A swatch replaces any system colour choice, so the radio buttons are unchecked after the
    // preview takes the colour.
    Caixa->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int X, int Y) {
        const TColor Cor = PercorreAmostras(nullptr, X, Y);
        MostraMensagem(Cor);
        MostraCor(Cor);
        DesmarcaSistema();
    };
    // PercorreAmostras divides this control's size into cells, so pb must be set before the first
    // paint or mouse event.
    pb = Caixa;
    LMensagem = NewControl<TLabel>(this, this, Bounds(8, 224, 155, 13));
}

void TF_CorSeleciona::CriaValor(bool Editavel) {
    Label1 = NewControl<TLabel>(this, this, Bounds(176, 12, 25, 13));
    Label1->SetCaption("Cor: "_a);
    if (Editavel) {
        FEdicao = NewControl<TEdit>(this, this, Bounds(204, 9, 122, 21));
        FEdicao->SetColor(clBtnFace);
        FEdicao->SetTabStop(true);
        FEdicao->OnChange = [this](TObject*) { LCor1Change(); };
        // MostraCor writes through LCor1 whichever control it is. Only the edit is kept in
        // FEdicao, which LCor1Change needs.
        LCor1 = FEdicao;
    } else {
        LCor1 = NewControl<TLabel>(this, this, Bounds(204, 12, 122, 13));
    }
    PCor = NewControl<TPanel>(this, this, Bounds(176, 37, 150, 48));
    PCor->SetBevelOuter(bvLowered);
    PCor->SetCaption(AnsiString());
    Button3 = NewControl<TButton>(this, this, Bounds(176, 92, 150, 25));
    Button3->SetCaption("Avançado..."_a);
    Button3->OnClick = [this](TObject*) { Button3Click(); };
    cordialog1 = new TColorDialog(this);
    cordialog1->Options = {cdFullOpen};
    cordialog1->CustomColors.Add("ColorA=8000000F");
    cordialog1->CustomColors.Add("ColorB=80000005");
}

void TF_CorSeleciona::CriaSistema() {
    GroupBox1 = NewControl<TGroupBox>(this, this, Bounds(176, 124, 150, 110));
    GroupBox1->SetCaption(" Cores do windows "_a);
    const AnsiString Nomes[5] = {"Janela"_a, "Face do botão"_a, "Sombra (botão)"_a, "Luz (botão)"_a, "Texto"_a};
    for (int I = 0; I < 5; ++I) {
        auto* Botao = NewControl<TRadioButton>(this, GroupBox1, Bounds(10, 18 + 17 * I, 130, 17));
        Botao->SetCaption(Nomes[I]);
        Botao->SetTabStop(true);
        Botao->OnClick = [this, I](TObject*) { SistemaClick(I); };
        Sistema[static_cast<std::size_t>(I)] = Botao;
    }
}

void TF_CorSeleciona::CriaBotoes() {
    Button1 = NewControl<TButton>(this, this, Bounds(170, 245, 75, 25));
    Button1->SetCaption("&OK"_a);
    Button1->SetDefault(true);
    Button1->SetTabStop(true);
    Button1->OnClick = [this](TObject*) {
        // Only OK sets FAceito. Cancelar and the cancel-mode close leave it false, which is what
        // Aceito reports.
        FAceito = true;
        Close();
    };
    Button2 = NewControl<TButton>(this, this, Bounds(251, 245, 75, 25));
    Button2->SetCaption("&Cancelar"_a);
    Button2->Cancel = true;
    Button2->SetTabStop(true);
    Button2->OnClick = [this](TObject*) { Close(); };
}

TF_CorSeleciona::~TF_CorSeleciona() {
    if (F_CorSeleciona == this)
        F_CorSeleciona = nullptr;
}

TColor TF_CorSeleciona::PercorreAmostras(TCanvas* Canvas, int X, int Y) const {
    // For the 151 x 205 box a cell is about 12.58 x 10.79. Swatch 13 is in column 1, row 1, and is
    // painted from 13, 11 to 25, 22 after rounding.
    const double W = pb->Width() / static_cast<double>(CorColunas);
    const double H = pb->Height() / static_cast<double>(CorLinhas);
    if (Canvas)
        Canvas->Pen().SetColor(clBlack);
    for (int K = 0; K < CorAmostras; ++K) {
        const double Left = (K % CorColunas) * W;
        const double Top = (K / CorColunas) * H;
        const TColor Cor = CorDaAmostra(K);
        if (Canvas) {
            Canvas->Brush().SetColor(Cor);
            Canvas->Rectangle(static_cast<int>(Round(Left)), static_cast<int>(Round(Top)),
                              static_cast<int>(Round(Left + W)), static_cast<int>(Round(Top + H)));
        } else if (Left <= X && X <= Left + W && Top <= Y && Y <= Top + H) {
            return Cor;
        }
    }
    return clBtnFace;
}

void TF_CorSeleciona::MostraMensagem(TColor Cor) {
    // Red first here, while the value field shows bbggrr: both as the users know them.
    LMensagem->SetCaption(IntToHex(std::int32_t{GetRValue(Cor)}, 2) + IntToHex(std::int32_t{GetGValue(Cor)}, 2) +
                          IntToHex(std::int32_t{GetBValue(Cor)}, 2));
}

void TF_CorSeleciona::MostraCor(TColor Cor) {
    PCor->SetColor(Cor);
    // The flag is set while SetText runs, so the OnChange it fires is ignored by LCor1Change. The
    // destructor clears the flag even if SetText throws.
    struct Marca {
        bool& Flag;
        explicit Marca(bool& F) : Flag(F) { Flag = true; }
        ~Marca() { Flag = false; }
    } Escrevendo(FEscrevendo);
    LCor1->SetText(TextoDaCor(Cor));
}

void TF_CorSeleciona::DesmarcaSistema() {
    for (TRadioButton* Each : Sistema)
        Each->SetChecked(false);
}

void TF_CorSeleciona::SistemaClick(int Indice) {
    // The clicked radio button is already checked, so nothing else is unchecked here.
    MostraCor(CoresDoSistema[static_cast<std::size_t>(Indice)]);
}

void TF_CorSeleciona::Button3Click() {
    // The dialog is given a plain RGB value, so a system colour in the preview opens the dialog on
    // its current shade.
    cordialog1->Color = ColorToRGB(PCor->Color());
    if (!cordialog1->Execute())
        return;
    MostraCor(ColorToRGB(cordialog1->Color) + static_cast<TColor>(PaletaRelativa));
    // A colour from the dialog replaces any system colour choice, as a swatch does.
    DesmarcaSistema();
}

void TF_CorSeleciona::LCor1Change() {
    // Typing updates only the preview and never rewrites the edit, so the text being typed is left
    // as the user leaves it.
    if (FEscrevendo || !FEdicao)
        return;
    PCor->SetColor(CorDigitada(FEdicao->Text()));
}

void TF_CorSeleciona::WndProc(TMessage& Message) {
    // Another control cancelled the mouse mode: the dialog goes, as cancelled.
    if (Message.Msg == CM_CANCELMODE && Message.LParam != reinterpret_cast<std::intptr_t>(this)) {
        Close();
        return;
    }
    TForm::WndProc(Message);
}
