// TLMenu: a pop-up menu that draws its items itself (texts, optional figures, separators "-")
// on the borderless pop-up form TF_LMenu, highlights the item under the mouse and chooses it on
// a click. The figure bar (TMulfig, foundation/toolbars) shows the buttons that do not fit
// through one.
#pragma once

#include "foundation/menu/FiguraSlots.h"
#include "platform/gfx/Color.h"
#include "platform/gui/Component.h"
#include "platform/gui/Form.h"

#include <array>
#include <functional>
#include <map>
#include <memory>

class TBitmap;
class TCanvas;
class TFont;
class TStringList;
class TStrings;
class TF_LMenu;

// Called for each item when measuring (Teste on) and drawing; may change the item's height,
// hide it, or draw it itself (NaoDesenha).
using TDesenhaMenuEvent =
    std::function<void(TObject* Sender, int ValorDesenhando, TCanvas& Tela, int X1, int Y1, int X2, int Y2,
                       int& AlturaDesenhando, bool Teste, bool& Visivel, bool& NaoDesenha, bool& SelecionaOK)>;
using TAntesSelecionaEvent = std::function<void(TObject* Sender, bool& SelecionaOK, int& NovoValor)>;
using TLMenuClickEvent = std::function<void(TObject* Sender, int Item)>;

class TLMenu : public TComponent {
public:
    static constexpr int FiguraSlots = TFiguraSlots::Slots;

    explicit TLMenu(TComponent* AOwner);
    ~TLMenu() override;

    TStringList& Lista() { return *FLista; }
    const TStringList& Lista() const { return *FLista; }
    void SetLista(const TStrings& Value);

    int Valor() const { return FValor; }
    // OnAntesSeleciona may refuse or replace the value; both events are skipped with SemEvento.
    void SetValor(int Value);

    TFont& Font() { return *FFont; }
    void SetFont(const TFont& Value);

    TColor CorFundo = static_cast<TColor>(0x0299CCCC);
    TColor CorTexto = static_cast<TColor>(0x02000000);
    TColor CorSelecao = static_cast<TColor>(0x02FFCC99);
    TColor CorTextoSelecionado = static_cast<TColor>(0x02000000);
    TColor CorTras = static_cast<TColor>(0x02000000);
    bool Ctl3D = false;
    int DX = 10;
    int DY = 2;
    int LargX = 50;
    int LargY = 20;
    int BordaX = 2;
    int BordaY = 1;
    // Stored only, for the forms that set them.
    bool Vertical = false;
    int Tipo = 1;
    bool W98 = true;
    bool Individual = true;
    bool SemEvento = false;
    // Gradient items instead of plain ones.
    bool Degrade = false;
    // After a choice or a close: OnLiberar, then the menu frees itself.
    bool LiberaAposUso = false;

    // Figure slot FiguraNum (0..100, clamped); reading makes an empty bitmap in the slot.
    int FiguraNum() const { return FFiguras.Num(); }
    void SetFiguraNum(int Value);
    TBitmap& Figura();
    void SetFigura(const TBitmap& Value);
    bool TemFigura(int Slot) const { return FFiguras.Tem(Slot); }
    // Design-time commands: confirm, then open (insert) or close (delete) slot FiguraNum.
    bool FiguraInsere() const { return false; }
    void SetFiguraInsere(bool Value);
    bool FiguraApaga() const { return false; }
    void SetFiguraApaga(bool Value);

    // An item text "ref;Texto" shows "Texto" and, when chosen, calls the handler registered
    // under "ref" (a reference "0" or one nobody registered calls nothing).
    void RegistraReferencia(const AnsiString& Referencia, TNotifyEvent Handler);
    void RemoveReferencia(const AnsiString& Referencia);

    // Shows the menu with its top-left corner at the screen point (X, Y).
    void Mostra(TControl* Dono, int X, int Y);
    // Measures, optionally places and draws the menu; when not drawing, the item under the
    // pop-up's client point (MouseX, MouseY), or -1.
    int Desenha(bool Desenhando, bool Mostrando, int MouseX, int MouseY, int TelaY, int TelaX);
    // Frees the pop-up (after the message that is running) and, with LiberaAposUso, the menu.
    void Fecha();

    TF_LMenu* Popup() const { return FPopup; }
    TControl* Dono() const { return FDono; }
    int Largura() const { return FLargura; }
    int Altura() const { return FAltura; }

    TDesenhaMenuEvent OnDesenhaMenu;
    TAntesSelecionaEvent OnAntesSeleciona;
    TNotifyEvent OnDepoisSeleciona;
    TLMenuClickEvent OnClick;
    TNotifyEvent OnLiberar;

private:
    struct TMedida;
    bool Separador(int Index) const;
    TMedida Mede();
    void Mostrando(int X, int Y);
    void PintaFundo(TCanvas& Tela) const;
    int PintaItem(TCanvas& Tela, int Index, const TRect& R, bool Desenhando);
    void PintaTexto(TCanvas& Tela, int Index, int Largura, int Altura, TColor Fundo, TColor Texto);
    void PintaDegrade(TCanvas& Tela, int Index, int Largura, TColor Fundo, TColor Texto) const;
    void PintaFigura(TCanvas& Tela, int Index, int Altura, TColor Fundo) const;
    int ItemEm(int X, int Y);
    void Redesenha();
    void MouseSobre(int X, int Y);
    void MouseSolto(int X, int Y);
    void Tecla(std::uint16_t& Key);
    void MouseSaiu();
    void Fechar();
    void Libera();

    std::unique_ptr<TStringList> FLista;
    std::unique_ptr<TFont> FFont;
    TFiguraSlots FFiguras;
    std::map<AnsiString, TNotifyEvent> FReferencias;
    int FValor = -1;
    TControl* FDono = nullptr;
    TF_LMenu* FPopup = nullptr;
    int FLargura = 0, FAltura = 0;
    int FTelaX = 0, FTelaY = 0;
};

// The borderless pop-up the menu draws on. It hands its mouse moves, mouse-ups, key-downs,
// mouse leave and loss of focus (or a cancel-mode notification) to the menu's slots.
class TF_LMenu : public TForm {
public:
    explicit TF_LMenu(TComponent* AOwner);

    std::function<void(int X, int Y)> AoMover;
    std::function<void(int X, int Y)> AoSoltar;
    std::function<void(std::uint16_t& Key)> AoTeclar;
    std::function<void()> AoSair;
    std::function<void()> AoPerderFoco;
    std::function<void()> AoPintar;

    bool MouseDentro() const { return FMouseDentro; }
    void Desliga();
    void WndProc(TMessage& Message) override;

protected:
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
    void Deactivate() override;
    void Paint() override;

private:
    bool FMouseDentro = false;
};
