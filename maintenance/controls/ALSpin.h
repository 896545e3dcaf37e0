// TLSpin: a pair of spin buttons, up in the upper half and down in the lower half, that step
// a value between limits, once at the press and then repeating while the button is held.
#pragma once

#include "platform/gfx/Bitmap.h"
#include "platform/gui/CustomControl.h"

#include <cstdint>
#include <memory>

class TTimer;

class TLSpin : public TCustomControl {
public:
    explicit TLSpin(TComponent* AOwner);
    ~TLSpin() override;

    double Valor = 0;
    double Max = 100;
    double Min = 0;
    double Passo = 1;
    // Repeat interval in ms; repeating starts once twice this has passed since the press.
    int Tempo = 100;
    // Asks the repeat to stop after the next step.
    bool ParadeRodar = false;

    // The buttons' pictures; a new control has the arrows of the original's "UG" and "DG".
    TBitmap& UpGlyph() { return FUpGlyph; }
    TBitmap& DownGlyph() { return FDownGlyph; }
    void SetUpGlyph(const TBitmap& Value);
    void SetDownGlyph(const TBitmap& Value);

    enum TMetade : std::uint8_t { mNenhuma, mCima, mBaixo };
    TMetade Pressionada() const { return FPressionada; }
    // One step: up adds Passo, down takes it off, clamped to Min..Max; then the events.
    void Passa(bool ParaCima);
    // Stops the repeat timer (interval 0, disabled); the pressed half stays as it is.
    void DesligaRepeticao();

    TNotifyEvent OnCima;
    TNotifyEvent OnBaixo;
    TNotifyEvent OnMuda;

    void WndProc(TMessage& Message) override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    // Each tick of the repeat timer.
    virtual void Repete();

private:
    TMetade MetadeEm(int X, int Y) const;
    void Pressiona(TMetade Metade);
    void ParaTimer();
    TBitmap FUpGlyph;
    TBitmap FDownGlyph;
    TTimer* FTimer = nullptr;
    TMetade FPressionada = mNenhuma;
    bool FSegurando = false;
    std::uint32_t FInicio = 0; // tick count of the press
};
