// TToolbarFloat's drag: an outline follows the mouse in an overlay window, takes the shape the
// toolbar would have on the dock under the pointer, and on release the toolbar docks there or
// floats at the outline. The layer's tracking session ends the drag cleanly on Esc, another
// button or a lost capture.
#include "foundation/toolbars/ToolbarFloat.h"

#include "foundation/controls/Alhint.h"
#include "foundation/toolbars/ToolbarFloatMove_p.h"
#include "foundation/toolbars/ToolbarFloatWindow.h"
#include "platform/gui/Form.h"
#include "platform/gui/MouseTracking.h"
#include "platform/gui/Screen.h"
#include "platform/gui/ScreenOverlay.h"
#include "platform/rtl/Rounding.h"

#include <algorithm>


namespace {

// The work area taken at the origin, from its width and height only.
TRect WorkArea() {
    return Rect(0, 0, Screen->WorkAreaWidth(), Screen->WorkAreaHeight());
}

// Extent scaled by Part/Whole and rounded; 0 when Whole is not positive. Scaled(100, 30, 60) is
// 50.
int Scaled(int Extent, int Part, int Whole) {
    return Whole > 0 ? static_cast<int>(Round(static_cast<double>(Extent) * Part / Whole)) : 0;
}

bool Intersects(const TRect& A, const TRect& B) {
    return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

} // namespace

bool TToolbarFloat::Moving() const {
    return FMove != nullptr;
}

// The current kind keeps its real size (the window's when floating); another kind is laid out
// afresh, a floating one at the kept wrap width and with the window frame added.
TSize TToolbarFloat::CandidateSize(int Kind) const {
    const int Current = DockKind();
    if (Kind == Current) {
        if (Current == dkFloating && FWindow)
            return {FWindow->Width(), FWindow->Height()};
        return {Width(), Height()};
    }
    const TToolbarLayout L = ComputeLayout(Current, Kind, Kind == dkFloating ? FWrapWidth : 0);
    const TSize Client{L.ClientWidth, L.ClientHeight};
    return Kind == dkFloating ? FloatingWindowSize(Client) : Client;
}

// A second press during a drag is ignored; the ended state of the last drag can go now, since none
// of its callbacks is running.
void TToolbarFloat::BeginMove(TPoint Pos, TShiftState Shift) {
    if (FMove)
        return;
    FEndedMove.reset();
    auto State = std::make_unique<TMoveState>();
    const bool Floating = DockKind() == dkFloating && FWindow && Parent() == FWindow.get();
    if (Floating) {
        State->Grab = Point(Pos.X + Left(), Pos.Y + Top());
        State->PressSize = {FWindow->Width(), FWindow->Height()};
    } else {
        State->Grab = Pos;
        State->PressSize = {Width(), Height()};
    }
    State->Ctrl = Shift.Contains(ssCtrl);
    // All three outline sizes are fixed at the press, so moving never lays out again.
    for (int Kind = 0; Kind < 3; ++Kind)
        State->Sizes[Kind] = CandidateSize(Kind);
    HideHintBubble();
    // Stored before the tracking session starts, as its callbacks read FMove.
    FMove = std::move(State);
    TMouseTrackingEvents Events;
    Events.OnMove = [this](TShiftState S, int X, int Y) {
        FMove->Ctrl = S.Contains(ssCtrl);
        MoveTo(ClientToScreen(Point(X, Y)));
    };
    Events.OnButton = [this](TMouseButton Button, bool Down, TShiftState, int, int) {
        // Left release drops; another left press cancels; the other buttons do nothing.
        if (Button == mbLeft)
            EndMove(!Down);
    };
    Events.OnKey = [this](std::uint16_t Key, TShiftState S) {
        if (Key == VK_ESCAPE) {
            EndMove(false);
        } else if (Key == VK_CONTROL || S.Contains(ssCtrl) != FMove->Ctrl) {
            FMove->Ctrl = Key == VK_CONTROL || S.Contains(ssCtrl);
            MoveTo(FMove->Pointer);
        }
    };
    Events.OnCaptureLost = [this] { EndMove(false); };
    FMove->Tracking = std::make_unique<TMouseTracking>(*this, std::move(Events));
    // EndMove, reachable from the session's callbacks, clears FMove, so it is checked again.
    if (FMove)
        MoveTo(ClientToScreen(Pos));
}

// The grab keeps its proportional place in the outline: grabbed 30 into a 60-wide toolbar, a
// 100-wide outline starts 50 left of the pointer.
TRect TToolbarFloat::OutlineFor(TPoint Pointer, int Kind) const {
    const TSize S = FMove->Sizes[Kind];
    const int X = Pointer.X - Scaled(S.cx, FMove->Grab.X, FMove->PressSize.cx);
    const int Y = Pointer.Y - Scaled(S.cy, FMove->Grab.Y, FMove->PressSize.cy);
    return Rect(X, Y, X + S.cx, Y + S.cy);
}

bool TToolbarFloat::InDockZone(TDockFloat& Dock, TPoint P) const {
    const TPoint O = Dock.InnerScreenOrigin();
    TRect R = Rect(O.X, O.Y, O.X + Dock.ClientWidth(), O.Y + Dock.ClientHeight());
    const bool Vert = Dock.Vertical();
    // An empty dock is a line one pixel either side of its edge.
    if (R.Width() <= 0 || R.Height() <= 0) {
        if (Vert) {
            --R.Left;
            ++R.Right;
        } else {
            --R.Top;
            ++R.Bottom;
        }
    }
    const TRect S = OutlineFor(P, Dock.DockKind());
    // 32 pixels of horizontal and 20 of vertical slack, split by where the toolbar was grabbed:
    // grabbed in the middle, 16 and 10 either side of the dock. The outline must also overlap the
    // dock.
    const int Ex = Scaled(32, FMove->Grab.X, FMove->PressSize.cx);
    const int Ey = Scaled(20, FMove->Grab.Y, FMove->PressSize.cy);
    if (P.X < R.Left - (32 - Ex) || P.X > R.Right - 1 + Ex)
        return false;
    // A vertical dock takes the pointer only within its own height.
    if (Vert && (P.Y < R.Top || P.Y >= R.Bottom))
        return false;
    if (P.Y < R.Top - (20 - Ey) || P.Y > R.Bottom - 1 + Ey)
        return false;
    return Intersects(S, R);
}

// Top and bottom docks are tried before left and right ones, which count only with
// FCanDockLeftRight; the first match in the form's component order wins.
TDockFloat* TToolbarFloat::DockUnder(TPoint Pointer) const {
    const TComponent* Form = Owner();
    if (!Form)
        return nullptr;
    for (const bool Vertical : {false, true}) {
        if (Vertical && !FCanDockLeftRight)
            break;
        for (int I = 0; I < Form->ComponentCount(); ++I) {
            auto* Dock = dynamic_cast<TDockFloat*>(Form->Components(I));
            if (Dock && Dock->Vertical() == Vertical && Dock->Showing() && InDockZone(*Dock, Pointer))
                return Dock;
        }
    }
    return nullptr;
}

void TToolbarFloat::MoveTo(TPoint Pointer) {
    if (!FMove)
        return;
    FMove->Pointer = Pointer;
    FTarget = FMove->Ctrl ? nullptr : DockUnder(Pointer);
    const TRect Work = WorkArea();
    if (!FTarget) {
        // Floating, the pointer is clamped to the work area before the outline is placed.
        Pointer.X = std::clamp(Pointer.X, Work.Left, Work.Right - 1);
        Pointer.Y = std::clamp(Pointer.Y, Work.Top, Work.Bottom - 1);
    }
    TRect R = OutlineFor(Pointer, FTarget ? FTarget->DockKind() : dkFloating);
    if (!FTarget) {
        // A floating outline always reaches into the work area.
        const int M = FrameWidth() + 4;
        const TRect Inner = Rect(Work.Left + M, Work.Top + M, Work.Right - M, Work.Bottom - M);
        const int W = R.Width(), H = R.Height();
        // An outline wholly outside the inset rectangle on a side is moved until its edge touches
        // it, leaving at least FrameWidth()+4 pixels inside the work area.
        if (R.Bottom < Inner.Top)
            R.Top = Inner.Top - H;
        else if (R.Top > Inner.Bottom)
            R.Top = Inner.Bottom;
        if (R.Right < Inner.Left)
            R.Left = Inner.Left - W;
        else if (R.Left > Inner.Right)
            R.Left = Inner.Right;
        R = Rect(R.Left, R.Top, R.Left + W, R.Top + H);
    }
    FOutline = R;
    // A one-pixel frame over a dock, a window-frame-thick one when floating.
    FMove->Overlay.ShowFrame(R, FTarget ? 1 : FrameWidth());
}

void TToolbarFloat::EndMove(bool Accept) {
    if (!FMove)
        return;
    // The session's callback may be what called us: the state lives on until the next drag.
    FEndedMove = std::move(FMove);
    FEndedMove->Overlay.Hide();
    FEndedMove->Tracking->End();
    // Target and outline are read before FTarget is cleared; a cancel leaves the toolbar where it
    // was.
    TDockFloat* Target = FTarget;
    const TRect R = FOutline;
    FTarget = nullptr;
    if (!Accept)
        return;
    if (Target) {
        const TPoint O = Target->InnerScreenOrigin();
        const bool Vert = Target->Vertical();
        // The outline's centre across the dock, measured from the dock's inner origin, picks the
        // row; a hit between rows opens a new one.
        const int Centre = Vert ? (R.Left + R.Right) / 2 - O.X : (R.Top + R.Bottom) / 2 - O.Y;
        const TDockFloat::TRowHit Hit = Target->RowAtOffset(Centre);
        if (Hit.NewRow)
            Target->OpenRow(Hit.Row);
        FDockRow = Hit.Row;
        // The position along the row is the outline's leading edge.
        FDockPos = Vert ? R.Top - O.Y : R.Left - O.X;
        SetDockedTo(Target);
    } else {
        // The floating rectangle is set before undocking so the window appears at the outline.
        FFloatRect = R;
        SetDockedTo(nullptr);
        KeepOnScreen(true);
    }
}
