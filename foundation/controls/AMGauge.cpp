// The gauge's drawing: button face, a one-pixel sunken frame, a black bar, and the
// percentage XORed over the middle.
#include "foundation/controls/AMGauge.h"

#include "platform/gfx/Canvas.h"
#include "platform/rtl/IntConvert.h"
#include "platform/rtl/Rounding.h"

#include <exception>

TMGauge::TMGauge(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetBounds(0, 0, 200, 150);
}

void TMGauge::SetPosic(int Value) {
    FPosic = Value;
    Invalidate();
}

void TMGauge::SetMax(int Value) {
    FMax = Value;
    Invalidate();
}

void TMGauge::SetMin(int Value) {
    FMin = Value;
    Invalidate();
}

void TMGauge::SetPerc(bool Value) {
    FPerc = Value;
    Invalidate();
}

void TMGauge::DefineMM(int AMax, int AMin, int APosicao) {
    FMax = AMax;
    FMin = AMin;
    FPosic = APosicao;
}

void TMGauge::MM(int AMax, int AMin, int APosicao) {
    DefineMM(AMax, AMin, APosicao);
    try {
        DrawOn(Canvas());
    } catch (const std::exception&) {
        // A gauge that cannot draw now shows its values at the next paint.
    }
}

void TMGauge::Paint() {
    DrawOn(Canvas());
}

void TMGauge::DrawText(TCanvas& Buffer, int W, int H) {
    const double Range = double(FMax) - double(FMin);
    const AnsiString Text = IntToStr(static_cast<int>(Round(100.0 * (double(FPosic) - FMin) / Range))) + "%";
    TCanvas& T = FTextBitmap.Canvas();
    T.Font().Assign(Font());
    const TSize Size = T.TextExtent(Text);
    FTextBitmap.SetSize(Size.cx, Size.cy);
    T.Brush().SetColor(clBlack);
    T.FillRect(Rect(0, 0, Size.cx, Size.cy));
    T.Font().SetColor(clWhite);
    T.SetBkMode(TRANSPARENT);
    T.TextOut(0, 0, Text);
    // White XOR black is white, white XOR the face is the face's inverse: the text reads on
    // both parts.
    Buffer.BitBlt((W - Size.cx) / 2, (H - Size.cy) / 2, Size.cx, Size.cy, &T, 0, 0, SRCINVERT);
}

void TMGauge::DrawOn(TCanvas& Target) {
    const int W = Width();
    const int H = Height();
    if (W <= 0 || H <= 0)
        return;
    FBuffer.SetSize(W, H);
    TCanvas& B = FBuffer.Canvas();
    B.Brush().SetColor(clBtnFace);
    B.FillRect(Rect(0, 0, W, H));
    B.Pen().SetColor(RGB(128, 128, 128));
    B.MoveTo(0, H - 1);
    B.LineTo(0, 0);
    B.LineTo(W - 1, 0);
    B.Pen().SetColor(clWhite);
    B.LineTo(W - 1, H - 1);
    B.LineTo(0, H - 1);
    const double Range = double(FMax) - double(FMin);
    if (Range >= 1) {
        const int Right = static_cast<int>(Round(double(W - 1 - 2) * (double(FPosic) - FMin) / Range + 1));
        B.Brush().SetColor(clBlack);
        B.FillRect(Rect(1, 1, Right, H - 1));
        if (FPerc)
            DrawText(B, W, H);
    }
    Target.Draw(0, 0, FBuffer);
}
