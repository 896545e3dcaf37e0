// TMGauge (unit AMGauge): a flicker-free progress bar with an optional percentage. It draws
// into a buffer bitmap and copies that to the screen in one step; the percentage is XORed
// over the bar, so it reads white on the bar and dark on the empty part.
#pragma once

#include "platform/gfx/Bitmap.h"
#include "platform/gui/GraphicControl.h"

class TMGauge : public TGraphicControl {
public:
    explicit TMGauge(TComponent* AOwner);

    int Posic() const { return FPosic; }
    void SetPosic(int Value);
    int Max() const { return FMax; }
    void SetMax(int Value);
    int Min() const { return FMin; }
    void SetMin(int Value);
    bool Perc() const { return FPerc; }
    void SetPerc(bool Value);
    int T3D = 0; // stored only

    // Sets the three values and draws at once on the control's canvas, without waiting for
    // a paint; a failure to draw is ignored.
    void MM(int AMax, int AMin, int APosicao);
    // Sets the three values without drawing.
    void DefineMM(int AMax, int AMin, int APosicao);

    // The gauge's picture for its size and values, onto Target at (0, 0).
    void DrawOn(TCanvas& Target);

protected:
    void Paint() override;

private:
    void DrawText(TCanvas& Buffer, int Width, int Height);

    int FPosic = 0;
    int FMax = 100;
    int FMin = 0;
    bool FPerc = false;
    TBitmap FBuffer;
    TBitmap FTextBitmap;
};
