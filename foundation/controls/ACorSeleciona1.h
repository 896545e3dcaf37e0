// TF_CorSeleciona: the colour chooser's modal dialog "Cor": a palette of 228 swatches, five
// Windows system colours, the colour dialog for any other colour, a preview, and the value
// in hexadecimal: a label, or in the 3D editor's revision an edit where the user may also
// type one.
#pragma once

#include "platform/gui/Form.h"

#include <array>

class TButton;
class TColorDialog;
class TEdit;
class TGraphicControl;
class TGroupBox;
class TLabel;
class TPanel;
class TRadioButton;

// The palette's swatches, 12 columns by 19 rows; every colour is palette-relative.
inline constexpr int CorColunas = 12;
inline constexpr int CorLinhas = 19;
inline constexpr int CorAmostras = CorColunas * CorLinhas;

// Swatch Indice (0 .. CorAmostras - 1): six greys, six full colours, then the 216 colours of
// the 0, 51, .. 255 cube with red changing slowest and blue fastest.
TColor CorDaAmostra(int Indice);

// The value field's text for Cor: six digits bbggrr for a palette-relative colour, all eight
// otherwise.
AnsiString TextoDaCor(TColor Cor);

// The colour a typed value gives (hexadecimal, bbggrr).
TColor CorDigitada(const AnsiString& Texto);

class TF_CorSeleciona : public TForm {
public:
    // ValorEditavel makes the revision whose value field is an edit the user types in.
    explicit TF_CorSeleciona(TComponent* AOwner, bool ValorEditavel = false);
    ~TF_CorSeleciona() override;

    // The preview takes Cor; the value field shows it.
    void MostraCor(TColor Cor);
    // True once the user ended with OK.
    bool Aceito() const { return FAceito; }

    void WndProc(TMessage& Message) override;

    // The five system colours in the order of their buttons.
    static constexpr std::array<TColor, 5> CoresDoSistema = {clWindow, clBtnFace, clBtnShadow,
                                                             clBtnHighlight, clWindowText};

    TPanel* ScrollBox1 = nullptr;
    TGraphicControl* pb = nullptr;
    TLabel* Label1 = nullptr;
    // The value field: a label, or a borderless edit in the editable revision.
    TControl* LCor1 = nullptr;
    // The value field as an edit; null in the base dialog, whose value is only shown.
    TEdit* EdicaoDoValor() const { return FEdicao; }
    TPanel* PCor = nullptr;
    TButton* Button3 = nullptr;
    TGroupBox* GroupBox1 = nullptr;
    std::array<TRadioButton*, 5> Sistema{};
    TLabel* LMensagem = nullptr;
    TButton* Button1 = nullptr;
    TButton* Button2 = nullptr;
    TColorDialog* cordialog1 = nullptr;

private:
    void CriaPaleta();
    void CriaValor(bool Editavel);
    void CriaSistema();
    void CriaBotoes();
    // Paints the palette (Canvas given) or finds the swatch under X, Y: one walk for both, so
    // what is seen is what is hit. The hit swatch's colour, or clBtnFace for none.
    TColor PercorreAmostras(TCanvas* Canvas, int X, int Y) const;
    void MostraMensagem(TColor Cor);
    void DesmarcaSistema();
    void SistemaClick(int Indice);
    void Button3Click();
    void LCor1Change();

    TEdit* FEdicao = nullptr;
    bool FAceito = false;
    bool FEscrevendo = false; // MostraCor is writing LCor1: its change is not the user's
};

// The one chooser dialog of the program while it is open (nullptr otherwise).
extern TF_CorSeleciona* F_CorSeleciona;
