// TControl: bounds, notices, message dispatch and the mouse in the class library's order.
#include "platform/gui/Control.h"

#include "platform/gui/Form.h"
#include "platform/gui/Menus.h"
#include "platform/gui/WinControl.h"
#include "platform/gui/WinControl_p.h"
#include "platform/rtl/Exceptions.h"

// Any change made to the font from code ends inheritance from the parent. The inherited case in
// WndProc moves this handler aside so that inheriting does not end itself.
TControl::TControl(TComponent* AOwner) : TComponent(AOwner), FFont(std::make_unique<TFont>()) {
    ControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    FFont->OnChange = [this](TObject*) {
        FParentFont = false;
        FontChanged();
    };
}

// Destroying marks a control on the stack or a member too, so no event fires while it leaves the
// capture bookkeeping and its parent.
TControl::~TControl() {
    Destroying();
    GuiPrivate::ForgetControl(this);
    if (FParent)
        FParent->RemoveControl(this);
}

// Only a direct self-parent is refused. The control leaves the old parent's list before the new
// parent inserts it.
void TControl::SetParent(TWinControl* AParent) {
    if (AParent == FParent)
        return;
    if (AParent == this)
        throw EInvalidOperation("Um controle não pode ser seu próprio pai"_a);
    if (FParent)
        FParent->RemoveControl(this);
    if (AParent)
        AParent->InsertControl(this);
}

// Negative sizes become 0: (5, 5, -10, 20) stores width 0. A call that changes nothing after this
// clamp does nothing. Old is taken before the fields change so the old place can be repainted.
// WM_SIZE, and with it Resize and OnResize, comes last and only for a real size change: a move
// alone fires no OnResize.
void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    AWidth = std::max(AWidth, 0);
    AHeight = std::max(AHeight, 0);
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight)
        return;
    const bool Resized = AWidth != FWidth || AHeight != FHeight;
    const TRect Old = BoundsRect();
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    BoundsChanged(Resized);
    if (FParent) {
        // A window moves its own pixels; a graphic control's old and new places are the
        // parent's to paint again.
        if (FVisible && !dynamic_cast<TWinControl*>(this)) {
            FParent->InvalidateRect(Old);
            FParent->InvalidateRect(BoundsRect());
        }
        if (FAlign != alNone)
            FParent->Realign();
        FParent->ControlChanged(this);
    }
    if (Resized) {
        TMessage Message{WM_SIZE, SIZE_RESTORED, MakeLParam(ClientWidth(), ClientHeight()), 0};
        WndProc(Message);
    }
}

// The non-client part is kept: with width 100 and client width 96, a value of 200 sets width 204.
void TControl::SetClientWidth(int Value) {
    SetWidth(FWidth - ClientWidth() + Value);
}

void TControl::SetClientHeight(int Value) {
    SetHeight(FHeight - ClientHeight() + Value);
}

// Left and Top are added up the parent chain: a parent origin of (100, 50) and a position of (10,
// 5) give (110, 55). A control without a parent takes its own Left and Top as the origin.
TPoint TControl::ClientOrigin() const {
    if (!FParent)
        return Point(FLeft, FTop);
    const TPoint P = FParent->ClientOrigin();
    return Point(P.X + FLeft, P.Y + FTop);
}

TPoint TControl::ClientToScreen(TPoint P) const {
    const TPoint O = ClientOrigin();
    return Point(P.X + O.X, P.Y + O.Y);
}

TPoint TControl::ScreenToClient(TPoint P) const {
    const TPoint O = ClientOrigin();
    return Point(P.X - O.X, P.Y - O.Y);
}

void TControl::SetAlign(TAlign Value) {
    if (Value == FAlign)
        return;
    FAlign = Value;
    if (FParent)
        FParent->Realign();
}

// A graphic control's area is repainted by its parent; a window is left to show or hide itself.
void TControl::SetVisible(bool Value) {
    if (Value == FVisible)
        return;
    FVisible = Value;
    VisibleChanged();
    Perform(CM_VISIBLECHANGED, Value ? 1 : 0);
    if (FParent) {
        if (!dynamic_cast<TWinControl*>(this))
            FParent->InvalidateRect(BoundsRect());
        if (FAlign != alNone)
            FParent->Realign();
        FParent->ControlChanged(this);
    }
}

// A control is never showing without a parent, and it is showing only while its parent's Showing
// holds.
bool TControl::Showing() const {
    return FVisible && FParent && FParent->Showing();
}

void TControl::SetEnabled(bool Value) {
    if (Value == FEnabled)
        return;
    FEnabled = Value;
    EnabledChanged();
    Perform(CM_ENABLEDCHANGED);
    Invalidate();
}

void TControl::SetText(const AnsiString& Value) {
    if (Value == FText)
        return;
    FText = Value;
    TextChanged();
    Perform(CM_TEXTCHANGED);
    Invalidate();
}

// ParentColor is cleared even when the colour is unchanged, so setting the same colour still stops
// inheritance.
void TControl::SetColor(TColor Value) {
    FParentColor = false;
    if (Value == FColor)
        return;
    FColor = Value;
    ColorChanged();
    Perform(CM_COLORCHANGED);
    Invalidate();
}

// Turning inheritance on takes the parent's colour at once; turning it off keeps the current
// colour.
void TControl::SetParentColor(bool Value) {
    if (Value == FParentColor)
        return;
    FParentColor = Value;
    if (Value && FParent)
        Perform(CM_PARENTCOLORCHANGED);
}

void TControl::SetParentFont(bool Value) {
    if (Value == FParentFont)
        return;
    FParentFont = Value;
    if (Value && FParent)
        Perform(CM_PARENTFONTCHANGED);
}

void TControl::NotifyParentChange(std::uint32_t Msg) {
    Perform(Msg);
}

void TControl::SetCursor(TCursor Value) {
    if (Value == FCursor)
        return;
    FCursor = Value;
    CursorChanged();
    Perform(CM_CURSORCHANGED);
}

// Unlike SetShowHint, no CM message is sent here.
void TControl::SetHint(const AnsiString& Value) {
    if (Value == FHint)
        return;
    FHint = Value;
    HintChanged();
}

void TControl::SetShowHint(bool Value) {
    if (Value == FShowHint)
        return;
    FShowHint = Value;
    HintChanged();
    Perform(CM_SHOWHINTCHANGED);
}

// Unparented or hidden controls repaint nothing; the parent repaints the bounds rectangle.
void TControl::Invalidate() {
    if (FParent && FVisible)
        FParent->InvalidateRect(BoundsRect());
}

void TControl::Update() {
    if (FParent)
        FParent->Update();
}

// The end of the parent's control list is the top of the stacking order; a window with a handle is
// raised as well.
void TControl::BringToFront() {
    if (!FParent)
        return;
    auto& List = FParent->FControls;
    std::erase(List, this);
    List.push_back(this);
    if (auto* Win = dynamic_cast<TWinControl*>(this); Win && Win->HandleAllocated())
        Win->Widget()->raise();
    Invalidate();
}

// The front of the list is the bottom of the stacking order.
void TControl::SendToBack() {
    if (!FParent)
        return;
    auto& List = FParent->FControls;
    std::erase(List, this);
    List.insert(List.begin(), this);
    if (auto* Win = dynamic_cast<TWinControl*>(this); Win && Win->HandleAllocated())
        Win->Widget()->lower();
    Invalidate();
}

// One capture control is shared by all controls; taking it moves it away from any other holder.
bool TControl::MouseCapture() const {
    return GuiPrivate::CaptureControl() == this;
}

void TControl::SetMouseCapture(bool Value) {
    if (Value == MouseCapture())
        return;
    GuiPrivate::SetCaptureControl(Value ? this : nullptr);
}

// The top of the parent chain, or nullptr when that top is not a form.
TCustomForm* TControl::ParentForm() const {
    const TControl* Each = this;
    while (Each->FParent)
        Each = Each->FParent;
    return dynamic_cast<TCustomForm*>(const_cast<TControl*>(Each));
}

std::intptr_t TControl::Perform(std::uint32_t Msg, std::uintptr_t WParam, std::intptr_t LParam) {
    TMessage Message{Msg, WParam, LParam, 0};
    WndProc(Message);
    return Message.Result;
}

// A release gives Click only while csClicked survives from a left press and the release point is
// inside ClientRect. With width 50, a release at (60, 10) gives no Click. A double-click sets no
// csClicked, so the release after it gives no Click. A right release offers the popup menu after
// MouseUp.
void TControl::MouseButtonMessage(TMessage& Message, TMouseButton Button, bool Down, bool Double) {
    const int X = XFromLParam(Message.LParam);
    const int Y = YFromLParam(Message.LParam);
    TShiftState Shift = MouseKeysToShiftState(Message.WParam);
    if (Down) {
        if (ControlStyle.Contains(csCaptureMouse))
            SetMouseCapture(true);
        if (Button == mbLeft) {
            ControlState.Include(csLButtonDown);
            if (!Double && ControlStyle.Contains(csClickEvents))
                ControlState.Include(csClicked);
        }
        if (Double) {
            // The class library's order: DblClick first, then MouseDown with ssDouble.
            Shift.Include(ssDouble);
            if (Button == mbLeft && ControlStyle.Contains(csClickEvents))
                DblClick();
        }
        if (!ControlStyle.Contains(csNoStdEvents))
            MouseDown(Button, Shift, X, Y);
        return;
    }
    if (ControlStyle.Contains(csCaptureMouse))
        SetMouseCapture(false);
    if (Button == mbLeft) {
        ControlState.Exclude(csLButtonDown);
        if (ControlState.Contains(csClicked)) {
            ControlState.Exclude(csClicked);
            if (ClientRect().Contains(Point(X, Y)))
                Click();
        }
    }
    if (!ControlStyle.Contains(csNoStdEvents))
        MouseUp(Button, Shift, X, Y);
    if (Button == mbRight)
        CheckMenuPopup(Point(X, Y));
}

// The free-notification link lets a freed menu reach Notification, which clears the pointer.
void TControl::SetPopupMenu(TPopupMenu* Value) {
    if (Value == FPopupMenu)
        return;
    if (FPopupMenu)
        FPopupMenu->RemoveFreeNotification(this);
    FPopupMenu = Value;
    if (Value)
        Value->FreeNotification(this);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FPopupMenu)
        FPopupMenu = nullptr;
}

// The first control up the chain with a menu decides the outcome: if AutoPopup is off there, no
// ancestor's menu is tried. The popup component is that control, which may be a parent, while Pos
// is converted from this control's own client coordinates.
bool TControl::CheckMenuPopup(TPoint Pos) {
    if (ComponentState().Contains(csDesigning))
        return false;
    for (TControl* Each = this; Each; Each = Each->FParent) {
        TPopupMenu* Menu = Each->FPopupMenu;
        if (!Menu)
            continue;
        if (!Menu->AutoPopup)
            return false;
        // Whatever was being tracked ends before the menu takes the mouse.
        if (TControl* Holder = GuiPrivate::CaptureControl())
            Holder->Perform(WM_CANCELMODE);
        Menu->SetPopupComponent(Each);
        const TPoint At = ClientToScreen(Pos);
        Menu->Popup(At.X, At.Y);
        return true;
    }
    return false;
}

// Without csDoubleClicks, Double stays false and the double-click message falls through as a plain
// press.
void TControl::WndProc(TMessage& Message) {
    const auto Msg = Message.Msg;
    // Without csDoubleClicks a double-click is a second press, as for a window class
    // without CS_DBLCLKS.
    bool Double = false;
    TMouseButton Button = mbLeft;
    switch (Msg) {
    case WM_LBUTTONDBLCLK: case WM_RBUTTONDBLCLK: case WM_MBUTTONDBLCLK:
        Double = ControlStyle.Contains(csDoubleClicks);
        [[fallthrough]];
    case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN:
        Button = (Msg == WM_RBUTTONDOWN || Msg == WM_RBUTTONDBLCLK) ? mbRight
                 : (Msg == WM_MBUTTONDOWN || Msg == WM_MBUTTONDBLCLK) ? mbMiddle : mbLeft;
        MouseButtonMessage(Message, Button, true, Double);
        return;
    case WM_LBUTTONUP: case WM_RBUTTONUP: case WM_MBUTTONUP:
        Button = Msg == WM_RBUTTONUP ? mbRight : Msg == WM_MBUTTONUP ? mbMiddle : mbLeft;
        MouseButtonMessage(Message, Button, false, false);
        return;
    case WM_MOUSEMOVE:
        if (!ControlStyle.Contains(csNoStdEvents))
            MouseMove(MouseKeysToShiftState(Message.WParam), XFromLParam(Message.LParam),
                      YFromLParam(Message.LParam));
        return;
    case WM_MOUSEWHEEL: {
        // The high word of WParam is the signed delta (0xFF88 gives -120); the low word holds the
        // key flags. An unhandled wheel passes to the parent and so climbs to the first control
        // that handles it.
        const int Delta = static_cast<std::int16_t>((Message.WParam >> 16) & 0xFFFF);
        const TShiftState Shift = MouseKeysToShiftState(Message.WParam & 0xFFFF);
        if (DoMouseWheel(Shift, Delta, Point(XFromLParam(Message.LParam), YFromLParam(Message.LParam))))
            Message.Result = 1;
        else if (FParent)
            Message.Result = FParent->Perform(Msg, Message.WParam, Message.LParam);
        return;
    }
    case WM_CANCELMODE:
    case CM_CANCELMODE:
        // Whatever this control was tracking ends: the capture goes and a left press that
        // was held ends with a release outside the control (-1, -1), as the class library
        // ends it, so a drag takes its marks away; no click comes of it.
        ControlState.Exclude(csClicked);
        // The release goes through Perform while csLButtonDown is still set, so MouseUp runs.
        // csClicked was cleared first, so no Click follows. Capture is already gone, so that
        // release leaves it alone.
        if (MouseCapture()) {
            SetMouseCapture(false);
            if (ControlState.Contains(csLButtonDown))
                Perform(WM_LBUTTONUP, 0, MakeLParam(-1, -1));
        }
        ControlState.Exclude(csLButtonDown);
        return;
    case CM_MOUSEENTER:
        if (OnMouseEnter && CanFire())
            OnMouseEnter(this);
        return;
    case CM_MOUSELEAVE:
        if (OnMouseLeave && CanFire())
            OnMouseLeave(this);
        return;
    case CM_PARENTCOLORCHANGED:
        if (FParentColor && FParent) {
            FColor = FParent->Color();
            ColorChanged();
            Invalidate();
        }
        return;
    case CM_PARENTFONTCHANGED:
        // The handler is moved aside during Assign so that inheriting does not clear FParentFont
        // through the font's OnChange; it is put back afterwards.
        if (FParentFont && FParent) {
            auto Handler = std::move(FFont->OnChange);
            FFont->Assign(FParent->Font());
            FFont->OnChange = std::move(Handler);
            FontChanged();
            Invalidate();
        }
        return;
    case WM_SIZE:
        Resize();
        return;
    case WM_ERASEBKGND:
        // The suite's controls draw all of themselves: nothing is erased.
        Message.Result = 1;
        return;
    default:
        DefaultHandler(Message);
    }
}

// Here the default handler does nothing, so any unlisted message is ignored unless a subclass
// overrides it.
void TControl::DefaultHandler(TMessage& Message) {
    (void)Message;
}

// Every event here is guarded by CanFire, so once destruction began no handler is called, whatever
// stays assigned.
void TControl::Click() {
    if (OnClick && CanFire())
        OnClick(this);
}

void TControl::DblClick() {
    if (OnDblClick && CanFire())
        OnDblClick(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseDown && CanFire())
        OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
    if (OnMouseMove && CanFire())
        OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseUp && CanFire())
        OnMouseUp(this, Button, Shift, X, Y);
}

// Handled stays false unless the handler sets it, and false makes WndProc pass the wheel to the
// parent.
bool TControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    bool Handled = false;
    if (OnMouseWheel && CanFire())
        OnMouseWheel(this, Shift, WheelDelta, MousePos, Handled);
    return Handled;
}

void TControl::Resize() {
    if (OnResize && CanFire())
        OnResize(this);
}
