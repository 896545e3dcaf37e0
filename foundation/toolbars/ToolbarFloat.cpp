// TToolbarFloat: parents, docking and floating, painting and the mouse on the toolbar itself.
#include "foundation/toolbars/ToolbarFloat.h"

#include "foundation/controls/Alhint.h"
#include "foundation/toolbars/ToolbarFloatMove_p.h"
#include "foundation/toolbars/ToolbarFloatWindow.h"
#include "platform/gfx/Canvas.h"
#include "platform/gui/Form.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Screen.h"
#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <utility>

TToolbarFloat::TToolbarFloat(TComponent* AOwner) : TCustomControl(AOwner) {
    // The owner must be a form. That form is the parent that gets redirected to the floating
    // window and the source of placement notices.
    if (!dynamic_cast<TCustomForm*>(AOwner))
        throw EInvalidOperation("TToolbarFloat must be owned by a form"_a);
    ControlStyle.Include(csAcceptsControls);
    ControlStyle.Include(csDoubleClicks);
    ControlStyle.Include(csClickEvents);
    ControlStyle.Include(csSetCaption);
    SetParentColor(false);
    SetColor(clBtnFace);
    // Keeps its position and takes a default size of 129x49.
    SetBounds(Left(), Top(), 129, 49);
    Relayout();
    // At design time no listeners are added. At run time activation and form placement drive
    // ShowFloatingBars.
    if (!ComponentState().Contains(csDesigning)) {
        if (Application)
            Application->AddActivationListener(this);
        static_cast<TCustomForm*>(AOwner)->AddPlacementListener(this);
    }
}

TToolbarFloat::~TToolbarFloat() {
    if (Application)
        Application->RemoveActivationListener(this);
    // A form that is going is marked destroying from its first destructor on and still
    // holds its listeners until its own part goes; once it is no form any more it has
    // dropped them.
    if (auto* Form = dynamic_cast<TCustomForm*>(Owner()))
        Form->RemovePlacementListener(this);
    // Destroying marks the bar csDestroying, so Relayout does nothing during teardown.
    Destroying();
    // Move state goes before any reparenting.
    FMove.reset();
    FEndedMove.reset();
    // Out of the dock's list and out of the floating window before either goes.
    if (Parent()) {
        TDockFloat* Dock = DockedTo();
        // Detached first, then dropped from the dock's list with both flags false.
        TCustomControl::SetParent(nullptr);
        if (Dock)
            Dock->InsertRemoveBar(this, false, false);
    }
    // The window goes last, once the bar is no longer its child.
    FWindow.reset();
}

TToolbarFloatWindow& TToolbarFloat::Window() {
    // The floating window is created on first use and owned by the toolbar.
    if (!FWindow)
        FWindow = std::make_unique<TToolbarFloatWindow>(*this);
    return *FWindow;
}

int TToolbarFloat::FrameWidth() {
    return GetSystemMetrics(SM_CXFRAME);
}

int TToolbarFloat::CaptionHeight() {
    return GetSystemMetrics(SM_CYSMCAPTION);
}

TSize TToolbarFloat::FloatingWindowSize(TSize Client) {
    const int F = FrameWidth();
    // Client plus frame on each side plus the small caption. For example, 100x30 with F 4 and C 17
    // gives 108x55.
    return {Client.cx + 2 * F, Client.cy + 2 * F + CaptionHeight()};
}

TDockFloat* TToolbarFloat::DockedTo() const {
    return dynamic_cast<TDockFloat*>(Parent());
}

int TToolbarFloat::DockKind() const {
    const TDockFloat* Dock = DockedTo();
    // dkFloating whenever the parent is not a dock, including no parent at all.
    return Dock ? Dock->DockKind() : dkFloating;
}

void TToolbarFloat::SetParent(TWinControl* AParent) {
    auto* Form = dynamic_cast<TCustomForm*>(Owner());
    // At run time, parenting to the form means floating, so the form is replaced by the floating
    // window.
    if (AParent && AParent == Form && !ComponentState().Contains(csDesigning))
        AParent = &Window();
    if (AParent && !dynamic_cast<TDockFloat*>(AParent) && AParent != Form && AParent != FWindow.get())
        throw EInvalidOperation("TToolbarFloat can only be placed on a TDockFloat or directly on the form"_a);
    // Checked after the redirection. No change means no recreate callbacks.
    if (AParent == Parent())
        return;
    if (OnRecreating)
        OnRecreating(this);
    TDockFloat* Old = DockedTo();
    // Read before reparenting so the old window can be hidden afterwards.
    const bool WasFloating = FWindow && Parent() == FWindow.get();
    if (Old)
        Old->InsertRemoveBar(this, false, false);
    TCustomControl::SetParent(AParent);
    if (WasFloating && Parent() != FWindow.get())
        FWindow->Hide();
    if (TDockFloat* New = DockedTo())
        New->InsertRemoveBar(this, true, Visible() || FHiding > 0);
    if (FWindow && Parent() == FWindow.get()) {
        PlaceInWindow();
        // A floating bar is placed inside its frame, and the window shows unless off-screen.
        FWindow->SetVisible(Visible() && !FOffScreen);
    }
    if (OnRecreated)
        OnRecreated(this);
}

void TToolbarFloat::SetDockedTo(TDockFloat* Dock) {
    if (OnDockChanging)
        OnDockChanging(this);
    // Arranging is locked on the target dock so it arranges once, at the end.
    if (Dock)
        Dock->LockArrange();
    TDockFloat* Old = DockedTo();
    const bool Floating = FWindow && Parent() == FWindow.get();
    // A change means a different dock, or floating when not already floating.
    const bool Changes = Dock ? Old != Dock : !Floating;
    const bool Hide = !ComponentState().Contains(csDesigning) && Changes && Visible() && Parent();
    if (Hide) {
        // Hidden while it moves, counted as visible by its docks meanwhile.
        ++FHiding;
        if (Old)
            Old->LockArrange();
        SetVisible(false);
        if (Old)
            Old->UnlockArrange();
    }
    const int OldKind = DockKind();
    if (Dock) {
        // The buttons are laid out for the old and new kinds while still on the old parent.
        if (Parent())
            LayoutButtons(true, false, OldKind, Dock->DockKind(), 0);
        if (Parent() != Dock) {
            // The layout lock keeps ControlChanged from relaying out during the reparent.
            ++FLayoutLock;
            SetParent(Dock);
            --FLayoutLock;
        }
    } else {
        // Without a stored rectangle the window is placed so the bar stays where it is on screen.
        // A client at (200, 100) with F 4 and C 17 gives a window at (196, 79).
        if (FFloatRect.IsEmpty()) {
            // Floats where it stands, its frame around it.
            const TPoint P = ClientToScreen(Point(0, 0));
            const TSize S = FloatingWindowSize({Width(), Height()});
            const int X = P.X - FrameWidth(), Y = P.Y - FrameWidth() - CaptionHeight();
            FFloatRect = Rect(X, Y, X + S.cx, Y + S.cy);
        }
        LayoutButtons(true, false, OldKind, dkFloating, FWrapWidth);
        ++FLayoutLock;
        SetParent(&Window());
        --FLayoutLock;
    }
    // Laid out once the parent is settled. PlaceInWindow does nothing unless floating.
    Relayout();
    PlaceInWindow();
    if (Hide) {
        SetVisible(true);
        --FHiding;
    }
    // The window's visibility is resynced after the hide and show.
    if (!Dock && FWindow)
        FWindow->SetVisible(Visible() && !FOffScreen);
    if (Dock) {
        Dock->UnlockArrange();
        // Unlocked before PlaceDockedBars so the placing takes effect.
        Dock->PlaceDockedBars();
    }
    if (OnDockChanged)
        OnDockChanged(this);
}

void TToolbarFloat::SetDockRow(int Value) {
    // Stored always, and applied at once only when docked.
    FDockRow = Value;
    if (TDockFloat* Dock = DockedTo())
        Dock->PlaceDockedBars();
}

void TToolbarFloat::SetDockPos(int Value) {
    FDockPos = Value;
    if (TDockFloat* Dock = DockedTo())
        Dock->PlaceDockedBars();
}

void TToolbarFloat::SetDefaultDock(TDockFloat* Value) {
    // Free notification lets Notification clear the pointer if the dock is destroyed.
    if (FDefaultDock)
        FDefaultDock->RemoveFreeNotification(this);
    FDefaultDock = Value;
    if (FDefaultDock)
        FDefaultDock->FreeNotification(this);
}

void TToolbarFloat::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FDefaultDock)
        FDefaultDock = nullptr;
}

void TToolbarFloat::SetCloseButton(bool Value) {
    if (Value == FCloseButton)
        return;
    FCloseButton = Value;
    // Only the floating window is repainted.
    if (FWindow)
        FWindow->Invalidate();
}

void TToolbarFloat::TextChanged() {
    TCustomControl::TextChanged();
    if (FWindow)
        FWindow->Invalidate();
}

void TToolbarFloat::SetFloatingRect(const TRect& Value) {
    // Stored always, and applied at once only while floating.
    FFloatRect = Value;
    if (FWindow && Parent() == FWindow.get())
        FWindow->SetBoundsRect(Value);
}

void TToolbarFloat::PlaceInWindow() {
    // The floating window is the toolbar's frame: F on three sides, F + C on top.
    if (!FWindow || Parent() != FWindow.get())
        return;
    const int F = FrameWidth();
    LockUpdate();
    // The update lock makes BoundsChanged skip PlaceInWindow for this inner move, so it is not
    // re-entered.
    TCustomControl::SetBounds(F, F + CaptionHeight(), Width(), Height());
    UnlockUpdate();
    const TSize S = FloatingWindowSize({Width(), Height()});
    // With no stored rectangle the window keeps its position. Its size always follows the bar.
    FWindow->SetBounds(FFloatRect.IsEmpty() ? FWindow->Left() : FFloatRect.Left,
                       FFloatRect.IsEmpty() ? FWindow->Top() : FFloatRect.Top, S.cx, S.cy);
    // Stored back so the rectangle matches the window's real bounds.
    FFloatRect = FWindow->BoundsRect();
}

void TToolbarFloat::KeepOnScreen(bool OnlyIfFullyOff) {
    if (!FWindow || Parent() != FWindow.get())
        return;
    const TRect Work = Rect(0, 0, Screen->WorkAreaWidth(), Screen->WorkAreaHeight());
    TRect R = FWindow->BoundsRect();
    // Any overlap with the work area counts as on screen.
    const bool Inside = R.Left < Work.Right && R.Right > Work.Left && R.Top < Work.Bottom && R.Bottom > Work.Top;
    if (OnlyIfFullyOff && Inside)
        return;
    const int W = R.Width(), H = R.Height();
    // Right and bottom are fixed first, then left and top, so top-left wins for a window larger
    // than the work area. With a 1024-wide area and a 200-wide window at 900, Left becomes 824.
    if (R.Right > Work.Right)
        R.Left = Work.Right - W;
    if (R.Top + H > Work.Bottom)
        R.Top = Work.Bottom - H;
    if (R.Left < Work.Left)
        R.Left = Work.Left;
    if (R.Top < Work.Top)
        R.Top = Work.Top;
    SetFloatingRect(Rect(R.Left, R.Top, R.Left + W, R.Top + H));
}

void TToolbarFloat::Loaded() {
    // Relayout skips during loading, so the layout is done once here.
    TCustomControl::Loaded();
    Relayout();
}

void TToolbarFloat::AlignControls(TControl*, TRect&) {
    Relayout();
}

void TToolbarFloat::ControlChanged(TControl* AControl) {
    // A child that came, went, grew or was hidden: the toolbar lays itself out again (its own
    // placing of the children holds the layout lock).
    if (AControl != this && FLayoutLock == 0)
        Relayout();
}

void TToolbarFloat::BoundsChanged(bool Resized) {
    TCustomControl::BoundsChanged(Resized);
    // Resizing re-fits the floating window. Because of the update lock, PlaceInWindow's own
    // SetBounds does not trigger this.
    if (Resized && FUpdateLock == 0)
        PlaceInWindow();
    // A move alone repaints when the dock has a background, since the tiling depends on screen
    // position.
    if (!Resized && DockedTo() && !DockedTo()->Background().Empty())
        Invalidate();
}

void TToolbarFloat::Relayout() {
    // No layout during destroy or load, or while the owner is being destroyed.
    if (ComponentState().Contains(csDestroying) || ComponentState().Contains(csLoading))
        return;
    if (Owner() && Owner()->ComponentState().Contains(csDestroying))
        return;
    // Resizing the toolbar realigns it, which would lay it out again from inside itself.
    if (FLayingOut) {
        FLayoutAgain = true;
        return;
    }
    FLayingOut = true;
    // Re-entrant requests set FLayoutAgain and repeat the pass, at most three times.
    for (int Pass = 0; Pass < 3; ++Pass) {
        FLayoutAgain = false;
        const int Kind = DockKind();
        // The wrap width applies only when floating.
        LayoutButtons(true, true, Kind, Kind, Kind == dkFloating ? FWrapWidth : 0);
        if (!FLayoutAgain)
            break;
    }
    FLayingOut = false;
}

void TToolbarFloat::VisibleChanged() {
    TCustomControl::VisibleChanged();
    // Design time and SetDockedTo's temporary hide are skipped.
    if (ComponentState().Contains(csDesigning) || FHiding > 0)
        return;
    if (TDockFloat* Dock = DockedTo())
        Dock->InsertRemoveBar(this, Visible(), Visible());
    else if (FWindow && Parent() == FWindow.get())
        FWindow->SetVisible(Visible() && !FOffScreen);
}

bool TToolbarFloat::Floating() const {
    return FWindow && Parent() == FWindow.get();
}

void TToolbarFloat::SetOffScreen(bool Value) {
    if (Value == FOffScreen)
        return;
    FOffScreen = Value;
    // Off-screen hides the floating window without touching Visible.
    if (!Floating())
        return;
    // A control of the toolbar that had the keyboard when the toolbar went away has it again
    // when it comes back (its window going gave the keyboard to the form meanwhile).
    if (FOffScreen)
        FFocusBack = FWindow->LendingFocus();
    FWindow->SetVisible(Visible() && !FOffScreen);
    // exchange clears the flag in the same step. Focus returns only if the control can take it and
    // the window is visible.
    if (!FOffScreen && std::exchange(FFocusBack, false))
        if (TWinControl* Control = FWindow->ActiveControl(); Control && Control->CanFocus() && FWindow->Visible())
            Control->SetFocus();
}

void TToolbarFloat::ApplicationActivated(bool Active) {
    // Each bar re-evaluates every bar of its form. SetOffScreen ignores repeated values.
    if (auto* Form = dynamic_cast<TCustomForm*>(Owner()))
        ShowFloatingBars(*Form, Active);
}

void TToolbarFloat::FormPlaced(TCustomForm& Form) {
    ShowFloatingBars(Form, !Application || Application->Active());
}

void ShowFloatingBars(TCustomForm& Form, bool Active) {
    // Bars hide when the program is inactive or the form is hidden or minimized. Only floating
    // bars go off-screen, and docked ones get false.
    const bool Hide = !Active || !Form.Visible() || Form.WindowState() == wsMinimized;
    for (int I = 0; I < Form.ComponentCount(); ++I)
        if (auto* Bar = dynamic_cast<TToolbarFloat*>(Form.Components(I)))
            Bar->SetOffScreen(Hide && Bar->FloatWindow() && Bar->Parent() == Bar->FloatWindow());
}

void TToolbarFloat::CloseByButton() {
    Hide();
    if (OnClose)
        OnClose(this);
}

void TToolbarFloat::PaintGrip(TCanvas& C, int Kind) {
    const int W = ClientWidth(), H = ClientHeight();
    // Two 3-pixel bars, at 4 and 7, run across the bar's thickness, each with a raised frame and
    // one extra highlight pixel at the far end.
    for (const int At : {4, 7}) {
        TRect Bar = Kind == dkVertical ? Rect(2, At, W - 2, At + 3) : Rect(At, 2, At + 3, H - 2);
        C.Brush().SetColor(clBtnFace);
        C.FillRect(Bar);
        Frame3D(C, Bar, clBtnHighlight, clBtnShadow, 1);
        if (Kind == dkVertical)
            C.SetPixels(W - 3, At, clBtnHighlight);
        else
            C.SetPixels(At, H - 3, clBtnHighlight);
    }
}

void TToolbarFloat::Paint() {
    TCanvas& C = Canvas();
    const int W = ClientWidth(), H = ClientHeight();
    C.Brush().SetColor(Color());
    C.FillRect(Rect(0, 0, W, H));
    const int Kind = DockKind();
    // Floating bars draw only the separators above each line break, a shadow line at B-4 and a
    // highlight at B-3, with no frame or grip.
    if (Kind == dkFloating) {
        for (const int B : FLineBreaks) {
            C.Pen().SetColor(clBtnShadow);
            C.MoveTo(1, B - 4);
            C.LineTo(W - 1, B - 4);
            C.Pen().SetColor(clBtnHighlight);
            C.MoveTo(1, B - 3);
            C.LineTo(W - 1, B - 3);
        }
        return;
    }
    TRect R = Rect(0, 0, W, H);
    Frame3D(C, R, clBtnHighlight, clBtnShadow, 1);
    TDockFloat* Dock = DockedTo();
    if (!Dock->Background().Empty())
        Dock->DrawBackground(C, R, Dock->TilingFor(ClientToScreen(Point(0, 0))));
    PaintGrip(C, Kind);
}

void TToolbarFloat::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    // Double-click presses are left to DblClick and start no move.
    if (Button != mbLeft || Shift.Contains(ssDouble))
        return;
    BeginMove(Point(X, Y), Shift);
}

void TToolbarFloat::DblClick() {
    TCustomControl::DblClick();
    if (FMove)
        return;
    // A docked bar floats. A floating bar docks to its default dock, if it has one.
    if (DockedTo()) {
        SetDockedTo(nullptr);
        return;
    }
    if (FDefaultDock) {
        // To the front of the first row.
        FDockRow = 0;
        FDockPos = -8;
        SetDockedTo(FDefaultDock);
    }
}

void TToolbarFloat::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_ERASEBKGND:
        // A result of 1 reports the background as erased. Paint fills the whole client area
        // itself.
        Message.Result = 1;
        return;
    case CM_MOUSELEAVE:
        // Leaving the bar closes any hint bubble.
        HideHintBubble();
        TCustomControl::WndProc(Message);
        return;
    default:
        TCustomControl::WndProc(Message);
    }
}
