// TToolbarButtonFloat: a flat toolbar button with a glyph and/or a caption. It raises a bevel
// while the mouse is over it (one hot button in the program at a time), latches down in groups
// like radio buttons and can open a drop-down menu on the press.
#pragma once

#include "foundation/controls/ASBM.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gui/Application.h"
#include "platform/gui/GraphicControl.h"

#include <array>
#include <memory>

class TPopupMenu;

enum TButtonDisplayMode : std::uint8_t { dmBoth, dmGlyphOnly, dmTextOnly };
// The speed button's layout type: glyph left, right, above or below the caption.
using TButtonLayout = TLayout;

// The drawing states: up, disabled, pressed, latched down.
enum : int { bstUp = 0, bstDisabled = 1, bstPressed = 2, bstLatched = 3 };

// Where the glyph, caption and arrow go inside a button's client area.
struct TButtonContentPlaces {
    TPoint Glyph;
    TRect Caption;
    TPoint Arrow;
};
TButtonContentPlaces PlaceButtonContent(int ClientWidth, int ClientHeight, TSize GlyphSize, TSize CaptionSize,
                                        TSize ArrowSize, TButtonLayout Layout, int Margin, int Spacing);

class TToolbarButtonFloat : public TGraphicControl {
public:
    explicit TToolbarButtonFloat(TComponent* AOwner);
    ~TToolbarButtonFloat() override;

    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool Value);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int Value);
    TButtonDisplayMode DisplayMode() const { return FDisplayMode; }
    void SetDisplayMode(TButtonDisplayMode Value);
    bool Down() const { return FDown; }
    void SetDown(bool Value);
    bool DropdownArrow() const { return FDropdownArrow; }
    void SetDropdownArrow(bool Value);
    TPopupMenu* DropdownMenu() const { return FDropdownMenu; }
    void SetDropdownMenu(TPopupMenu* Value);
    const TBitmap& Glyph() const { return FGlyph; }
    // Copies the picture; a strip of square cells sets NumGlyphs (up to 4).
    void SetGlyph(const TBitmap& Value);
    TButtonLayout Layout() const { return FLayout; }
    void SetLayout(TButtonLayout Value);
    int Margin() const { return FMargin; }
    void SetMargin(int Value);
    int NumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(int Value);
    bool Opaque() const { return FOpaque; }
    void SetOpaque(bool Value);
    int Spacing() const { return FSpacing; }
    void SetSpacing(int Value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);

    int State() const { return FState; }
    bool Hot() const { return FHot; }
    // The button the mouse is over, program-wide (nullptr: none).
    static TToolbarButtonFloat* HotButton();
    // The image drawn for a state (made once per state).
    const TBitmap& StateImage(int State);

    void Click() override;
    void WndProc(TMessage& Message) override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    struct THotWatch;
    static IActivationListener* HotWatch();
    void EnterHot();
    void LeaveHot();
    void UpdateHot();
    void BroadcastGroup();
    void ReleaseImages();
    void PaintOn(TCanvas& C);
    void PopupDropdown();

    bool FAllowAllUp = false;
    int FGroupIndex = 0;
    TButtonDisplayMode FDisplayMode = dmBoth;
    bool FDown = false;
    bool FDropdownArrow = true;
    TPopupMenu* FDropdownMenu = nullptr;
    TBitmap FGlyph;
    TButtonLayout FLayout = blGlyphLeft;
    int FMargin = -1;
    int FNumGlyphs = 1;
    bool FOpaque = true;
    int FSpacing = 4;
    bool FWordWrap = false;

    int FState = bstUp;
    bool FHot = false;
    bool FDragging = false;
    bool FInClick = false;
    bool FMouseInside = false;
    std::array<std::unique_ptr<TBitmap>, 4> FImages;
};
