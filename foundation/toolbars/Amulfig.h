// TMulfig (unit Amulfig): the figure bar. A row of small buttons (wrapping into more rows) with
// a figure and/or a caption from a string list, reporting the button chosen: the tool palette
// and the option bars of both editors. In radio mode (Tipo 0) the chosen button stays down; in
// push mode (Tipo 1) a button goes down while pressed and fires when released over it. With
// MenuExtra and SemQuebra the buttons that do not fit fold into a ">" button that opens them
// in a drawn pop-up menu (TLMenu).
#pragma once

#include "foundation/menu/FiguraSlots.h"
#include "platform/gui/CustomControl.h"

#include <array>
#include <functional>
#include <memory>

class TBitmap;
class TCanvas;
class TLMenu;
class TStringList;

// After a button is drawn: its index and its inner rectangle on the bar's canvas.
using TDesenhaMulfigEvent =
    std::function<void(TObject* Sender, int Valor, int X1, int Y1, int X2, int Y2, TCanvas& Canvas1)>;
using TMulfigAntesSelecionaEvent = std::function<void(TObject* Sender, bool& SelecionaOK, int& NovoValor)>;

class TMulfig : public TCustomControl {
public:
    static constexpr int FiguraSlots = TFiguraSlots::Slots;
    // The index the ">" overflow button answers to in hit tests and drawing.
    static constexpr int BotaoMais = -10;
    // DesenhaItens operations.
    enum : int { opAcha = 0, opDesenha = 1, opAjusta = 2, opUm = 3, opQuente = 7 };

    explicit TMulfig(TComponent* AOwner);
    ~TMulfig() override;

    // One entry per button ("-" a separator), also the hint texts.
    TStringList& Lista() { return *FLista; }
    // Captions used instead of Lista's while MostraLista2 is on.
    TStringList& Lista2() { return *FLista2; }

    int Valor() const { return FValor; }
    // OnAntesSeleciona may refuse or replace the value; unless SemEvento, OnDepoisSeleciona
    // follows and the bar repaints.
    void SetValor(int Value);

    // Settings read at the next layout or paint.
    int Tipo = 1; // 0 radio, 1 push; other values select without drawing
    int DX = 1, DY = 1;
    int LargX = 23, LargY = 26; // LargX -1: each button as wide as its text
    int BordaX = 1, BordaY = 2;
    bool Individual = true;     // every button LargX wide
    bool W98 = true;            // the frame only under the mouse or when down
    bool MostraHints = false;
    bool SemEvento = false;
    bool Ctl3D = false;
    bool AutoMenu = false, Vertical = false; // stored only
    bool MostraLista2 = false;  // captions from Lista2, a figure above its caption
    bool SemQuebra = false;     // one row only
    bool MenuExtra = false;     // with SemQuebra: the ">" overflow button
    // The first button folded into the ">" menu (set by every layout that folds).
    int PrimeiroOculto = 0;

    // Figure slot FiguraNum (0..100, clamped); reading makes an empty bitmap in the slot.
    int FiguraNum() const { return FFiguras.Num(); }
    void SetFiguraNum(int Value);
    TBitmap& Figura();
    void SetFigura(const TBitmap& Value);
    // The figure of button Index, nullptr when it has none.
    const TBitmap* FiguraDe(int Index) const;
    // Commands: after a Yes, open (insert) or close (delete) slot FiguraNum.
    bool FiguraInsere() const { return false; }
    void SetFiguraInsere(bool Value);
    bool FiguraApaga() const { return false; }
    void SetFiguraApaga(bool Value);

    // Lays out the buttons and, by Operacao, hit-tests (opAcha: the button under (X, Y), -1
    // none, BotaoMais the ">"), fits the height (opAjusta), draws every button (opDesenha with
    // Marca down, opQuente with Marca hot) or only button Marca (opUm, down while pressed).
    int DesenhaItens(int X, int Y, int Operacao, int Marca);
    // Paints the whole bar.
    void DesenhaTudo();

    // The overflow menu, made at its first opening (nullptr before).
    TLMenu* MenuMais() const { return FMenu; }
    bool Pressionado() const { return FPressionado; }

    TDesenhaMulfigEvent OnDesenhaMulfig;
    TMulfigAntesSelecionaEvent OnAntesSeleciona;
    TNotifyEvent OnDepoisSeleciona;

    void Loaded() override;
    void WndProc(TMessage& Message) override;

protected:
    void Paint() override;
    std::uint32_t DialogCode() const override { return DLGC_WANTARROWS; }
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    int Percorre(int X, int Y, int Operacao, int Marca, bool MarcaAbaixo);
    void DesenhaBotao(int Index, const TRect& R, bool Abaixo, bool Quente);
    void PintaConteudo(TCanvas& C, int Index, int W, int H, int Desloca);
    AnsiString Legenda(int Index) const;
    bool Separador(int Index) const;
    void MostraHintDe(int Index, int Atraso);
    void SoltaPressao();
    void AbreMenu(int X, int Y);
    void EscolhidoNoMenu(int Item);
    void TrocaFundoDasFiguras();

    std::unique_ptr<TStringList> FLista;
    std::unique_ptr<TStringList> FLista2;
    TFiguraSlots FFiguras;
    std::unique_ptr<TBitmap> FCelula; // the off-screen cell every button is drawn on
    int FValor = -1;
    bool FPressionado = false;
    bool FMaisApertado = false; // the press is on the ">" button
    int FHintMostrado = -100;   // the button whose hint is shown, -100 none
    int FBaseDoMenu = 0;        // PrimeiroOculto when the menu opened
    bool FSemRedesenho = false; // the height is being fitted
    TLMenu* FMenu = nullptr;
};
