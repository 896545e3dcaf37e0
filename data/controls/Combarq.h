// TCombarq: a combo-like control built from parts: a data-bound edit for the text, a drawn
// drop-down button at its right end and a drop-down list window whose lines its user draws.
// A press and release on the button (the release may be anywhere) drops the list down under
// the control; the list is chosen from by mouse or keys and closes on Enter, Escape or a
// focus loss.
#pragma once

#include "data/controls/LBEditx.h"
#include "foundation/controls/Janif.h"
#include "platform/gui/CustomControl.h"

#include <cstdint>
#include <memory>

class TCombarqLista;

class TCombarq : public TCustomControl {
public:
    explicit TCombarq(TComponent* AOwner);
    ~TCombarq() override;

    AnsiString Text() const override;
    void SetText(const AnsiString& Value) override;
    AnsiString Variavel() const;
    void SetVariavel(const AnsiString& Value);
    // Line selected when the list drops down.
    std::int32_t Linha() const { return FLinha; }
    void SetLinha(std::int32_t Value);
    // Lines of the list.
    std::int32_t Linhas() const { return FLinhas; }
    void SetLinhas(std::int32_t Value);
    // Width of the drop-down button.
    int Largura() const { return FLargura; }
    void SetLargura(int Value);

    // Fired first when the list drops down.
    TNotifyEvent OnDropDown;
    // A plain list-combo's lines are drawn, and its choice heard, through these (the list
    // window is its own); the list database's combo draws and chooses by itself.
    TDesenhaLinhaEvent OnDesenhaLinha;
    TNotifyEvent OnEscolhe;

    // Drops the list down.
    void dn();
    void TextoPoe(const AnsiString& Texto) { SetText(Texto); }

    TLBEditx& Edit() { return *FEdit; }
    TJanif& Lista();
    bool BotaoApertado() const { return FApertado; }
    // The edit takes the focus (after a choice or an Escape).
    void FocaEdit();

    void WndProc(TMessage& Message) override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void BoundsChanged(bool Resized) override;
    std::uint32_t DialogCode() const override { return DLGC_WANTARROWS; }

    // The list's events: a line to draw, a line chosen (Valor), the drop-down itself.
    virtual void DesenhaLinha(std::int32_t Linha, const TRect& R, bool Selecionado);
    virtual void Escolhe();
    virtual void DropDown();

private:
    void PoeEdit();
    bool NoBotao(int X, int Y) const;
    void DesenhaBotao(bool Apertado);

    TLBEditx* FEdit; // owned as a component
    std::unique_ptr<TCombarqLista> FLista;
    std::int32_t FLinha = 0;
    std::int32_t FLinhas = 0;
    int FLargura = 20;
    bool FApertado = false;      // a press on the button, until its release
    bool FDesenhoApertado = false; // how the button is drawn now
    bool FFocandoNaPressao = false;
};
