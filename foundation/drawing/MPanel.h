// TMPanel (unit AMGB): a panel that paints a picture as its face (at the corner, stretched or
// tiled) or, without one, draws itself as a bevelled panel with a centred caption.
#pragma once

#include "platform/gfx/Bitmap.h"
#include "platform/gui/CustomControl.h"
#include "platform/gui/Form.h"
#include "platform/gui/Panel.h"

#include <cstdint>

enum TGBTipo : std::uint8_t { tpNormal, tpStretch, tpLadoaLado };

class TMPanel : public TCustomControl {
public:
    explicit TMPanel(TComponent* AOwner);
    ~TMPanel() override;

    TBitmap& Figura() { return FFigura; }
    void SetFigura(const TBitmap& Value); // copies the picture

    TGBTipo Tipo() const { return FTipo; }
    void SetTipo(TGBTipo Value);
    TPanelBevel BevelInner() const { return FBevelInner; }
    void SetBevelInner(TPanelBevel Value);
    TPanelBevel BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TPanelBevel Value);
    int BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int Value);
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int Value);
    bool TracoBtn() const { return FTracoBtn; }
    void SetTracoBtn(bool Value);

    // With OnPaint set, calls it at once (the 3D view redraws through it); otherwise the
    // panel is invalidated and painted as any control.
    void Repaint();

    // Stored only, as the class library's panel keeps them.
    TFormBorderStyle BorderStyle = bsNone;
    bool FullRepaint = true;
    bool Locked = false;
    // Bevel lines dashed instead of solid (the 2D editor's canvas frame).
    bool BordaTracejada = false;

    // Replaces the panel's own painting.
    TNotifyEvent OnPaint;

protected:
    void Paint() override;
    void AlignControls(TControl* AControl, TRect& Rect) override;
    std::uint32_t DialogCode() const override { return DLGC_WANTARROWS; }
    void WndProc(TMessage& Message) override;

private:
    void Changed(); // realign and repaint after a property that moves the children
    void PaintPanel(TCanvas& Canvas);
    void PaintFigura(TCanvas& Canvas);

    TBitmap FFigura;
    TGBTipo FTipo = tpLadoaLado;
    TPanelBevel FBevelInner = bvNone;
    TPanelBevel FBevelOuter = bvNone;
    int FBevelWidth = 1;
    int FBorderWidth = 0;
    bool FTracoBtn = false;
};
