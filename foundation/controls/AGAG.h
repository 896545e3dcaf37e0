// TGAG (unit AGAG): the progress display of long operations. It opens the progress form
// (TFGAG1GG) in one of its layouts, or shows a box with a text and a gauge at the centre of
// the screen, without a window of the program's own taking part (Tipo 4 and 7). The caller
// sets the range, calls mm in its loop and reads Cancelou.
#pragma once

#include "foundation/controls/Agag1.h"
#include "platform/gfx/Font.h"
#include "platform/gui/Component.h"
#include "platform/gui/Messages.h"

#include <memory>

class TGAGScreenBox;

class TGAG : public TComponent {
public:
    explicit TGAG(TComponent* AOwner);
    ~TGAG() override;

    // 0 the form as designed; 1 raised panel; 2 a dialog with Texto as its title; 3 without
    // the button; 4 a box with Texto and a gauge on the screen; 7 a box with Texto only; any
    // other value the form as designed, its label left empty.
    int Tipo = 0;
    const AnsiString& Texto() const { return FTexto; }
    void SetTexto(const AnsiString& Value);
    AnsiString TextoBotao = "ESC - Cancela";
    TFont Fonte;
    int Max = 100;
    int Min = 0;
    int Posicao() const { return FPosicao; }
    void SetPosicao(int Value);
    bool Perc = false;     // stored only
    bool Cancelou = false; // the user pressed Escape or the button
    TNotifyEvent OnCancela; // stored only

    void Ativa();
    void AtivaMM(int AMax, int AMin);
    void PAtiva();
    void AtivaLeve();
    // Opens the progress form; Window (when given) is disabled while it is open.
    void AtivaH(TWinControl* Window);
    // Updates the gauge; with the form open, also notes in Cancelou whether the user pressed
    // Escape or the button since the last call.
    void mm(int AMax, int AMin, int APosicao);
    void Desativa();
    void PDesativa();
    void DesativaLeve();
    // Closes and frees the form; Window (when given) is enabled again.
    void DesativaH(TWinControl* Window);

    // The open progress form, nullptr when there is none.
    TFGAG1GG* Form() const { return FForm.get(); }
    // The screen box's window while Tipo 4 or 7 shows it, nullptr otherwise.
    TCustomForm* ScreenBox() const;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    bool ScreenDrawn() const { return Tipo == 4 || Tipo == 7; }
    void ApplyLayout();
    void ButtonPressed(TObject* Sender);
    bool TakePressed();

    AnsiString FTexto;
    int FPosicao = 0;
    std::unique_ptr<TFGAG1GG> FForm;
    std::unique_ptr<TGAGScreenBox> FBox;
    TCustomForm* FRemembered = nullptr; // the form Ativa disabled
    bool FPressed = false;              // Escape or the button since the last mm
};
