// TToolbarButtonFloat: states, hot tracking, groups, the drop-down menu, the glyph's images and
// the layout of glyph, caption and arrow.
#include "foundation/toolbars/ToolbarButtonFloat.h"

#include "foundation/toolbars/DockFloat.h"
#include "foundation/toolbars/ToolbarFloat.h"
#include "platform/gfx/Canvas.h"
#include "platform/gui/Application.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Panel.h"
#include "platform/gui/WinControl.h"

#include <algorithm>

namespace {

// The one button drawn raised in the whole program. UpdateHot sets it, and LeaveHot and the
// destructor clear it, so it never points at a destroyed button.
TToolbarButtonFloat* CurrentHot = nullptr;
// Counts live buttons. The shared activation watch is added when the count goes from 0 to 1 and
// removed when it drops back to 0.
int ButtonCount = 0;
constexpr TColor DefaultTransparent = RGB(128, 128, 0); // olive

// The latched look: the face with highlight pixels where column and row parities agree.
TBitmap& Dither() {
    // Built lazily on the first call and shared by every button for the rest of the program.
    static TBitmap Pattern(8, 8);
    static bool Made = false;
    if (!Made) {
        for (int Y = 0; Y < 8; ++Y)
            for (int X = 0; X < 8; ++X)
                Pattern.Canvas().SetPixels(X, Y, (X % 2 == Y % 2) ? clBtnHighlight : clBtnFace);
        Made = true;
    }
    return Pattern;
}

// Averages the three channels with integer division. For example, (200, 200, 100) averages 166,
// which is dark, while white averages 255 and is not. Only dark pixels take part in the embossed
// disabled image.
bool Dark(TColor C) {
    const TColor R = ColorToRGB(C);
    return (GetRValue(R) + GetGValue(R) + GetBValue(R)) / 3 < 192;
}

} // namespace

// Positions are relative to the client area passed in, and a Margin or Spacing of -1 means
// "compute it". Example with a horizontal layout: CW 60, glyph 16 wide, caption 20, no arrow,
// Margin -1, Spacing 4 gives Margin (60-36-4+1)/2 = 10, glyph at 10, caption at 30 and arrow at
// 50.
TButtonContentPlaces PlaceButtonContent(int CW, int CH, TSize G, TSize T, TSize A, TButtonLayout Layout,
                                        int Margin, int Spacing) {
    // Without a glyph there is nothing to stack above or below, so the caption is placed as in a
    // left layout instead.
    if ((Layout == blGlyphTop || Layout == blGlyphBottom) && G.cx == 0)
        Layout = blGlyphLeft;
    const bool Horizontal = Layout == blGlyphLeft || Layout == blGlyphRight;
    TButtonContentPlaces P;
    if (Horizontal) {
        // The +1 puts the odd pixel above. With CH 21 and a glyph 16 high, (5+1)/2 = 3.
        P.Glyph.Y = (CH - G.cy + 1) / 2;
        P.Caption.Top = (CH - T.cy + 1) / 2;
    } else {
        // In the top and bottom layouts the glyph and arrow are centred together across the width,
        // and the caption is centred on its own.
        P.Glyph.X = (CW - G.cx - A.cx + 1) / 2;
        P.Caption.Left = (CW - T.cx + 1) / 2;
    }
    // This runs before the -1 handling, so a missing glyph or caption also overrides an automatic
    // spacing with 0.
    if (T.cx == 0 || G.cx == 0)
        Spacing = 0;
    const int Available = Horizontal ? CW : CH;
    const int Content = Horizontal ? G.cx + T.cx + A.cx : G.cy + T.cy;
    if (Margin == -1 && Spacing == -1) {
        // The free space is split into three equal parts: leading margin, spacing and trailing
        // margin. For example, 60 available and 36 of content gives 8 each.
        Margin = Spacing = (Available - Content) / 3;
    } else if (Margin == -1) {
        Margin = (Available - Content - Spacing + 1) / 2;
    } else if (Spacing == -1) {
        // The spacing takes half of whatever the fixed margin leaves. For example, (60 - 2 - 36) /
        // 2 = 11.
        Spacing = (Available - Margin - Content) / 2;
    }
    switch (Layout) {
    case blGlyphLeft:
        P.Glyph.X = Margin;
        P.Caption.Left = Margin + G.cx + Spacing;
        P.Arrow.X = P.Caption.Left + T.cx;
        break;
    case blGlyphRight:
        // The right layout packs from the far side: the arrow at the margin, the glyph just before
        // it, and the caption before the glyph with the spacing between.
        P.Arrow.X = CW - Margin - A.cx;
        P.Glyph.X = P.Arrow.X - G.cx;
        P.Caption.Left = P.Glyph.X - Spacing - T.cx;
        break;
    case blGlyphTop:
        P.Glyph.Y = Margin;
        P.Caption.Top = Margin + G.cy + Spacing;
        P.Arrow.X = P.Glyph.X + G.cx;
        break;
    // Covers blGlyphBottom and any other value. The glyph is anchored at the bottom margin and the
    // caption is stacked above it.
    default:
        P.Glyph.Y = CH - Margin - G.cy;
        P.Caption.Top = P.Glyph.Y - Spacing - T.cy;
        P.Arrow.X = P.Glyph.X + G.cx;
        break;
    }
    P.Caption.Right = P.Caption.Left + T.cx;
    P.Caption.Bottom = P.Caption.Top + T.cy;
    // The arrow sits centred on the glyph, or on the caption without one.
    P.Arrow.Y = G.cy > 0 ? P.Glyph.Y + (G.cy - A.cy) / 2 : P.Caption.Top + (T.cy - A.cy) / 2;
    return P;
}

// Another program taking the focus ends the hot state: the desktop tells this one no more of
// the mouse, so the raised button would stay raised. One watch serves every button.
struct TToolbarButtonFloat::THotWatch final : IActivationListener {
    void ApplicationActivated(bool Active) override {
        if (!Active && CurrentHot)
            CurrentHot->LeaveHot();
    }
};

IActivationListener* TToolbarButtonFloat::HotWatch() {
    // A function-local static gives one listener for all buttons. It is built on first use, so the
    // pointer added and the pointer removed are the same.
    static THotWatch Watch;
    return &Watch;
}

TToolbarButtonFloat::TToolbarButtonFloat(TComponent* AOwner) : TGraphicControl(AOwner) {
    // Only the first button registers the watch, and only when an Application exists.
    if (ButtonCount++ == 0 && Application)
        Application->AddActivationListener(HotWatch());
    // Matches FOpaque's default of true.
    ControlStyle.Include(csOpaque);
    SetParentFont(true);
    SetBounds(0, 0, 23, 22);
    // Any change to the glyph's picture drops the cached state images, so the next paint rebuilds
    // them from the new cells.
    FGlyph.OnChange = [this](TObject*) {
        ReleaseImages();
        Invalidate();
    };
}

TToolbarButtonFloat::~TToolbarButtonFloat() {
    // Keeps the activation watch and other buttons' UpdateHot from reaching this button once it is
    // gone.
    if (CurrentHot == this)
        CurrentHot = nullptr;
    if (--ButtonCount == 0 && Application)
        Application->RemoveActivationListener(HotWatch());
    // Drops the free notification held on the menu.
    SetDropdownMenu(nullptr);
}

TToolbarButtonFloat* TToolbarButtonFloat::HotButton() {
    return CurrentHot;
}

void TToolbarButtonFloat::SetAllowAllUp(bool Value) {
    FAllowAllUp = Value;
    // Copies the new AllowAllUp to every group peer. The whole group shares one value.
    BroadcastGroup();
}

void TToolbarButtonFloat::SetGroupIndex(int Value) {
    FGroupIndex = Value;
    // Under the new index, peers take this button's AllowAllUp, and a down button raises any down
    // peer.
    BroadcastGroup();
}

void TToolbarButtonFloat::SetDisplayMode(TButtonDisplayMode Value) {
    FDisplayMode = Value;
    Invalidate();
}

void TToolbarButtonFloat::SetDropdownArrow(bool Value) {
    FDropdownArrow = Value;
    Invalidate();
}

void TToolbarButtonFloat::SetDropdownMenu(TPopupMenu* Value) {
    // Moves the free-notification registration to the new menu so Notification can clear the
    // pointer if that menu is destroyed. Setting the same menu again does nothing.
    if (Value == FDropdownMenu)
        return;
    if (FDropdownMenu)
        FDropdownMenu->RemoveFreeNotification(this);
    FDropdownMenu = Value;
    if (FDropdownMenu)
        FDropdownMenu->FreeNotification(this);
    Invalidate();
}

void TToolbarButtonFloat::Notification(TComponent* AComponent, TOperation Operation) {
    TGraphicControl::Notification(AComponent, Operation);
    // A menu destroyed elsewhere stops being painted or popped up.
    if (Operation == opRemove && AComponent == FDropdownMenu)
        FDropdownMenu = nullptr;
}

void TToolbarButtonFloat::SetGlyph(const TBitmap& Value) {
    FGlyph.Assign(Value);
    const int W = FGlyph.Width(), H = FGlyph.Height();
    // A strip of square cells sets the count. 64x16 gives 4, 80x16 gives 5 and falls back to 1,
    // and 20x16 or a zero height leaves FNumGlyphs unchanged. An empty picture gives N = 0, which
    // max raises to 1.
    if (H > 0 && W % H == 0) {
        const int N = W / H;
        FNumGlyphs = N < 5 ? std::max(N, 1) : 1;
    }
    ReleaseImages();
    Invalidate();
}

void TToolbarButtonFloat::SetLayout(TButtonLayout Value) {
    FLayout = Value;
    Invalidate();
}

void TToolbarButtonFloat::SetMargin(int Value) {
    // Values below -1 are ignored, since -1 already means an automatic margin.
    if (Value < -1)
        return;
    FMargin = Value;
    Invalidate();
}

void TToolbarButtonFloat::SetNumGlyphs(int Value) {
    // Kept within 1 to 4, the four cached image slots.
    FNumGlyphs = std::clamp(Value, 1, 4);
    ReleaseImages();
    Invalidate();
}

void TToolbarButtonFloat::SetOpaque(bool Value) {
    FOpaque = Value;
    // csOpaque follows the flag. Paint likewise fills its own background only when opaque.
    if (Value)
        ControlStyle.Include(csOpaque);
    else
        ControlStyle.Exclude(csOpaque);
    Invalidate();
}

void TToolbarButtonFloat::SetSpacing(int Value) {
    FSpacing = Value;
    Invalidate();
}

void TToolbarButtonFloat::SetWordWrap(bool Value) {
    FWordWrap = Value;
    Invalidate();
}

void TToolbarButtonFloat::SetDown(bool Value) {
    // A button outside any group (index 0) can never stay down.
    if (FGroupIndex == 0)
        Value = false;
    // A down button goes up only when AllowAllUp is set. Requesting the current value returns
    // early.
    if (Value == FDown || (FDown && !FAllowAllUp))
        return;
    FDown = Value;
    FState = Value ? bstLatched : bstUp;
    Invalidate();
    // Only going down has to raise the other buttons of the group.
    if (Value)
        BroadcastGroup();
}

void TToolbarButtonFloat::BroadcastGroup() {
    // One button of a group down, one AllowAllUp for the whole group.
    if (FGroupIndex == 0 || !Parent())
        return;
    // Only siblings on the same parent with the same group index are touched.
    for (int I = 0; I < Parent()->ControlCount(); ++I) {
        auto* Other = dynamic_cast<TToolbarButtonFloat*>(Parent()->Controls(I));
        if (!Other || Other == this || Other->FGroupIndex != FGroupIndex)
            continue;
        // Peers are raised only when this button is down. AllowAllUp is copied in either case.
        if (FDown && Other->FDown) {
            Other->FDown = false;
            Other->FState = bstUp;
            Other->Invalidate();
        }
        Other->FAllowAllUp = FAllowAllUp;
    }
}

void TToolbarButtonFloat::EnterHot() {
    // Disabled buttons never turn hot, and a repeated call does not repaint.
    if (!Enabled() || FHot)
        return;
    FHot = true;
    Invalidate();
}

void TToolbarButtonFloat::LeaveHot() {
    // While a press is being tracked, the hot look stays. MouseMove and MouseUp settle the state
    // instead.
    if (!Enabled() || !FHot || FDragging)
        return;
    // Outside Click a pressed look falls back to up. During Click, FInClick keeps it pressed while
    // the handler or menu runs.
    if (FState == bstPressed && !FInClick)
        FState = bstUp;
    FHot = false;
    Invalidate();
    if (CurrentHot == this)
        CurrentHot = nullptr;
}

void TToolbarButtonFloat::UpdateHot() {
    // Hot needs the mouse inside and the program active, or no Application at all. The previous
    // hot button is left first, so at most one is hot.
    if (FMouseInside && (!Application || Application->Active())) {
        if (CurrentHot != this) {
            if (CurrentHot)
                CurrentHot->LeaveHot();
            CurrentHot = this;
        }
        EnterHot();
    } else {
        LeaveHot();
    }
}

void TToolbarButtonFloat::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    // Only left presses count. FInClick drops the press that closes this button's own drop-down.
    if (Button != mbLeft || !Enabled() || FInClick)
        return;
    FHot = true;
    // An up button shows pressed. A down button keeps its latched look and repaints only when it
    // could be released.
    if (!FDown) {
        FState = bstPressed;
        Invalidate();
    } else if (FAllowAllUp) {
        Invalidate();
    }
    if (FDropdownMenu) {
        Click(); // the menu opens on the press
        // Windows' menu loop eats the release of this press; here it comes after the loop
        // and, with the press's click pending, opened the menu a second time.
        ControlState.Exclude(csClicked);
    } else
        FDragging = true;
}

void TToolbarButtonFloat::MouseMove(TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseMove(Shift, X, Y);
    // Recomputed from the client rectangle on every move, so a missed CM_MOUSEENTER still turns
    // the button hot here.
    FMouseInside = ClientRect().Contains(Point(X, Y));
    if (FMouseInside && CurrentHot != this && (!Application || Application->Active()))
        UpdateHot();
    if (!FDragging)
        return;
    // While tracking, a down button stays latched. Otherwise the button shows pressed inside and
    // up outside.
    const int New = FMouseInside ? (FDown ? bstLatched : bstPressed) : (FDown ? bstLatched : bstUp);
    if (New != FState) {
        FState = New;
        Invalidate();
    }
}

void TToolbarButtonFloat::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // A right release ends the hot state.
    if (Button == mbRight) {
        FMouseInside = false;
        LeaveHot();
    }
    if (Button == mbLeft && FDragging) {
        FDragging = false;
        // Counted only when released inside the button. Menu buttons already clicked on the press.
        const bool Counted = !FDropdownMenu && ClientRect().Contains(Point(X, Y));
        if (FGroupIndex != 0) {
            if (Counted) {
                const bool Was = FDown;
                // In a group a counted release toggles Down. When SetDown refuses to raise a
                // button because AllowAllUp is off, the latched look is kept.
                SetDown(!FDown);
                if (Was == FDown && Was)
                    FState = bstLatched;
            } else if (FDown) {
                FState = bstLatched;
            }
        }
        // Any button that ends up not down is drawn up.
        if (!FDown && FState != bstUp) {
            FState = bstUp;
        }
        Invalidate();
        // Click runs after the state has settled. A release outside instead re-checks hot at the
        // release point.
        if (Counted)
            Click();
        else {
            FMouseInside = ClientRect().Contains(Point(X, Y));
            UpdateHot();
        }
    }
    TGraphicControl::MouseUp(Button, Shift, X, Y);
}

void TToolbarButtonFloat::Click() {
    // FInClick spans the handler or menu. After it, a pressed look resolves to latched or up, and
    // hot is re-evaluated.
    FInClick = true;
    // A programmatic click from the up state shows pressed while it runs.
    if (FState == bstUp) {
        FState = bstPressed;
        Invalidate();
    }
    // Hot is dropped for the duration. UpdateHot at the end restores it if the mouse is still
    // inside.
    LeaveHot();
    if (!FDropdownMenu)
        TGraphicControl::Click();
    else
        PopupDropdown();
    FInClick = false;
    if (FState == bstPressed)
        FState = FDown ? bstLatched : bstUp;
    Invalidate();
    UpdateHot();
}

void TToolbarButtonFloat::PopupDropdown() {
    // Capture is released before the menu's loop starts.
    if (MouseCapture())
        SetMouseCapture(false);
    TPopupMenu* Menu = FDropdownMenu;
    // The menu's alignment is saved and changed only for this popup.
    const TPopupAlignment Saved = Menu->Alignment;
    Menu->Alignment = paLeft;
    // By default the menu opens under the bottom-left corner. Docked left, it opens at the
    // top-right corner. Docked right, it opens at the top-left corner, right-aligned, so it
    // extends leftwards.
    TPoint At = ClientToScreen(Point(0, Height()));
    auto* Bar = dynamic_cast<TToolbarFloat*>(Parent());
    if (TDockFloat* Dock = Bar ? Bar->DockedTo() : nullptr) {
        if (Dock->Position() == dpLeft) {
            At = ClientToScreen(Point(Width(), 0));
        } else if (Dock->Position() == dpRight) {
            At = ClientToScreen(Point(0, 0));
            Menu->Alignment = paRight;
        }
    }
    Menu->SetPopupComponent(this);
    // The press that closes the menu over this button reaches it while FInClick is set and
    // is ignored there, so it does not open the menu again.
    Menu->Popup(At.X, At.Y);
    // Restored only if the menu is still this button's. It may have been destroyed, and the
    // pointer cleared, while it was open.
    if (FDropdownMenu == Menu)
        Menu->Alignment = Saved;
    // After the menu closes the mouse counts as outside, so Click's UpdateHot leaves the button
    // flat until the next enter or move.
    FMouseInside = false;
}

void TToolbarButtonFloat::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case CM_MOUSEENTER:
        FMouseInside = true;
        UpdateHot();
        break;
    case CM_MOUSELEAVE:
        FMouseInside = false;
        LeaveHot();
        break;
    case CM_ENABLEDCHANGED:
        // The disabled image depends on Enabled, and hot must be re-checked, so both are redone.
        ReleaseImages();
        UpdateHot();
        Invalidate();
        break;
    case CM_DEACTIVATE:
        // Deactivation ends the hot state just as leaving does.
        LeaveHot();
        break;
    case WM_LBUTTONDBLCLK:
        TGraphicControl::WndProc(Message);
        return;
    default:
        break;
    }
    TGraphicControl::WndProc(Message);
}

void TToolbarButtonFloat::ReleaseImages() {
    for (auto& Image : FImages)
        Image.reset();
}

// Each state's image is built once and cached until ReleaseImages. Pressed with fewer than 3 cells
// reuses the up image.
const TBitmap& TToolbarButtonFloat::StateImage(int State) {
    if (State == bstPressed && FNumGlyphs < 3)
        State = bstUp;
    auto& Slot = FImages[static_cast<std::size_t>(State)];
    if (Slot)
        return *Slot;
    // W is one cell's width. An empty glyph yields a 1x1 face-coloured image.
    const int W = FGlyph.Empty() ? 0 : FGlyph.Width() / FNumGlyphs, H = FGlyph.Height();
    Slot = std::make_unique<TBitmap>(std::max(W, 1), std::max(H, 1));
    TBitmap& Image = *Slot;
    Image.Canvas().Brush().SetColor(clBtnFace);
    Image.Canvas().FillRect(Rect(0, 0, Image.Width(), Image.Height()));
    if (W == 0)
        return Image;
    // A state is used as a cell index when the strip has that cell, otherwise cell 0. With two
    // cells, disabled uses cell 1 and latched uses cell 0.
    const int Cell = State < FNumGlyphs ? State : 0;
    // Pixels of this colour are treated as background.
    const TColor Key = FGlyph.TransparentMode() == tmFixed ? FGlyph.TransparentColor() : DefaultTransparent;
    // Reading pixels goes through the canvas, which needs a non-const bitmap.
    auto& Source = const_cast<TBitmap&>(FGlyph);
    if (State == bstDisabled && FNumGlyphs < 2) {
        // Embossed from the picture's dark pixels: highlight one pixel down and right, then
        // the shadow in place.
        for (const int Pass : {0, 1})
            for (int Y = 0; Y < H; ++Y)
                for (int X = 0; X < W; ++X) {
                    const TColor P = Source.Canvas().Pixels(Cell * W + X, Y);
                    if (ColorToRGB(P) == ColorToRGB(Key) || !Dark(P))
                        continue;
                    if (Pass == 0)
                        Image.Canvas().SetPixels(X + 1, Y + 1, clBtnHighlight);
                    else
                        Image.Canvas().SetPixels(X, Y, clBtnShadow);
                }
        // The face colour becomes the transparent key, so everything not embossed shows whatever
        // lies under the button.
        Image.SetTransparentColor(ColorToRGB(clBtnFace));
    } else {
        for (int Y = 0; Y < H; ++Y)
            for (int X = 0; X < W; ++X) {
                const TColor P = Source.Canvas().Pixels(Cell * W + X, Y);
                // Key pixels become face colour, so one transparent colour (the face) serves both
                // branches.
                Image.Canvas().SetPixels(X, Y, ColorToRGB(P) == ColorToRGB(Key) ? clBtnFace : P);
            }
        Image.SetTransparentColor(ColorToRGB(clBtnFace));
    }
    Image.SetTransparentMode(tmFixed);
    Image.SetTransparent(true);
    return Image;
}

void TToolbarButtonFloat::Paint() {
    if (FOpaque) {
        // Opaque buttons paint into an off-screen bitmap filled with Color() and copy it in one
        // Draw. Others paint straight over what is beneath.
        TBitmap Off(std::max(Width(), 1), std::max(Height(), 1));
        Off.Canvas().Brush().SetColor(Color());
        Off.Canvas().FillRect(Rect(0, 0, Width(), Height()));
        PaintOn(Off.Canvas());
        Canvas().Draw(0, 0, Off);
    } else {
        PaintOn(Canvas());
    }
}

void TToolbarButtonFloat::PaintOn(TCanvas& C) {
    // Painting also syncs the state with Enabled. Disabled forces bstDisabled and ends tracking.
    // Re-enabled restores latched if down in a group, otherwise up.
    if (!Enabled()) {
        FState = bstDisabled;
        FDragging = false;
    } else if (FState == bstDisabled) {
        FState = FDown && FGroupIndex != 0 ? bstLatched : bstUp;
    }
    TRect R = Rect(0, 0, Width(), Height());
    // Pressed or latched draws a sunken frame, hot draws a raised one, and otherwise there is no
    // frame and the content area is inset by one pixel.
    if (FState == bstPressed || FState == bstLatched)
        Frame3D(C, R, clBtnShadow, clBtnHighlight, 1);
    else if (FHot && Enabled())
        Frame3D(C, R, clBtnHighlight, clBtnShadow, 1);
    else
        R = Rect(1, 1, Width() - 1, Height() - 1);
    // Sunken content shifts one pixel right and down.
    const int Offset = (FState == bstPressed || FState == bstLatched) ? 1 : 0;
    // A latched button that is not hot gets the dithered fill. Hot latched buttons show the plain
    // face.
    if (FState == bstLatched && !FHot) {
        C.Brush().SetBitmap(&Dither());
        C.FillRect(R);
        C.Brush().SetBitmap(nullptr);
    }
    const bool ShowGlyph = FDisplayMode != dmTextOnly && !FGlyph.Empty();
    const bool ShowCaption = FDisplayMode != dmGlyphOnly && !Caption().empty();
    const bool ShowArrow = FDropdownArrow && FDropdownMenu;
    const TSize G = ShowGlyph ? TSize{FGlyph.Width() / FNumGlyphs, FGlyph.Height()} : TSize{0, 0};
    // The arrow is only drawn when the flag is set and a menu exists.
    const TSize A = ShowArrow ? TSize{9, 3} : TSize{0, 0};
    C.Font().Assign(Font());
    TSize T{0, 0};
    // The caption is measured in the width left beside the arrow. DT_CALCRECT rewrites Measure to
    // the text's extent.
    TRect Measure = Rect(0, 0, R.Width() - A.cx, R.Height());
    if (ShowCaption) {
        C.DrawText(Caption(), Measure, DT_CALCRECT | (FWordWrap ? DT_WORDBREAK : DT_SINGLELINE));
        T = {Measure.Width(), Measure.Height()};
    }
    // Positions come back relative to R and are then offset by R's corner plus the press offset.
    TButtonContentPlaces P = PlaceButtonContent(R.Width(), R.Height(), G, T, A, FLayout, FMargin, FSpacing);
    const int DX = R.Left + Offset, DY = R.Top + Offset;
    if (ShowGlyph)
        C.Draw(P.Glyph.X + DX, P.Glyph.Y + DY, StateImage(FState));
    if (ShowCaption) {
        TRect Text = Rect(P.Caption.Left + DX, P.Caption.Top + DY, P.Caption.Right + DX, P.Caption.Bottom + DY);
        const std::uint32_t Flags = DT_CENTER | DT_VCENTER | (FWordWrap ? DT_WORDBREAK : DT_SINGLELINE);
        // A clear brush keeps the text from painting a background over the dither.
        C.Brush().SetStyle(bsClear);
        // A disabled caption is embossed like the glyph: highlight one pixel down and right, then
        // the shadow in place.
        if (FState == bstDisabled) {
            TRect Light = Rect(Text.Left + 1, Text.Top + 1, Text.Right + 1, Text.Bottom + 1);
            C.Font().SetColor(clBtnHighlight);
            C.DrawText(Caption(), Light, Flags);
            C.Font().SetColor(clBtnShadow);
        }
        C.DrawText(Caption(), Text, Flags);
        C.Brush().SetStyle(bsSolid);
    }
    if (ShowArrow) {
        const int X = P.Arrow.X + DX, Y = P.Arrow.Y + DY;
        // A downward triangle with its top edge from X+4 to X+8 and its apex at (X+6, Y+2).
        const TPoint Tri[] = {Point(X + 4, Y), Point(X + 8, Y), Point(X + 6, Y + 2)};
        C.Brush().SetColor(Font().Color());
        C.Pen().SetColor(Font().Color());
        C.Polygon(Tri);
    }
}
