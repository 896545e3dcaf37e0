// TToolbarFloatWindow: frame and caption, hit testing, and the resize and close-button drags.
#include "foundation/toolbars/ToolbarFloatWindow.h"

#include "foundation/toolbars/ToolbarFloat.h"
#include "platform/gfx/Canvas.h"
#include "platform/gui/MouseTracking.h"
#include "platform/gui/Panel.h"
#include "platform/gui/ScreenOverlay.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Pixels the pointer may move before a resize starts changing the outline; BeginResize narrows it
// so it never reaches a neighbouring candidate.
constexpr int SnapDistance = 12;

int Frame() {
    return TToolbarFloat::FrameWidth();
}

int CaptionH() {
    return TToolbarFloat::CaptionHeight();
}

} // namespace

// Start is the window's bounds at the press and stays fixed; Current is the outline shown; Changed
// turns true at the first outline change and then disables the snap; Candidates run largest first.
struct TToolbarFloatWindow::TResizeState {
    std::unique_ptr<TMouseTracking> Tracking;
    TScreenOverlay Overlay;
    TFloatHit Edge = fhNowhere;
    std::vector<TSize> Candidates;
    int Snap = SnapDistance;
    TRect Start;
    TRect Current;
    bool Changed = false;
};

// A borderless window with no owner that does not take activation; with csCaptureMouse removed a
// press does not capture the mouse by itself, and the drags here run their own tracking sessions.
TToolbarFloatWindow::TToolbarFloatWindow(TToolbarFloat& Bar) : TForm(nullptr), FBar(Bar) {
    SetBorderStyle(bsNone);
    SetNoActivate(true);
    SetColor(clBtnFace);
    ControlStyle.Exclude(csCaptureMouse);
}

TToolbarFloatWindow::~TToolbarFloatWindow() {
    Destroying();
    FResize.reset();
    FEndedResize.reset();
    FCloseTracking.reset();
    FEndedClose.reset();
}

// The caption lies inside the frame and is C-1 tall, its bottom row left for the line Paint draws
// there; with a close button it ends where the button starts.
TRect TToolbarFloatWindow::CaptionRect() const {
    const int F = Frame(), C = CaptionH();
    TRect R = Rect(F, F, Width() - F, F + C - 1);
    if (FBar.CloseButton())
        R.Right -= C - 1;
    return R;
}

// A square of C-1 at the caption's right end.
TRect TToolbarFloatWindow::CloseRect() const {
    const int F = Frame(), C = CaptionH();
    const int Right = Width() - F;
    return Rect(Right - C + 1, F, Right, F + C - 1);
}

// Checked in order: client, caption (fhClient except over the close box, so the caption drags the
// toolbar), then the top and bottom bands before the sides, so a corner resizes vertically; with F
// 3, point (1,1) is fhTop.
TFloatHit TToolbarFloatWindow::HitTest(int X, int Y) const {
    const int F = Frame(), C = CaptionH();
    const int W = Width(), H = Height();
    if (X >= F && X < W - F && Y >= F + C && Y < H - F)
        return fhClient;
    if (X >= F && X < W - F && Y >= F && Y < F + C) {
        if (FBar.CloseButton() && CloseRect().Contains(Point(X, Y)))
            return fhClose;
        return fhClient;
    }
    if (Y >= 0 && Y <= F)
        return fhTop;
    if (Y >= H - F - 1 && Y < H)
        return fhBottom;
    if (X >= 0 && X <= F)
        return fhLeft;
    if (X >= W - F - 1 && X < W)
        return fhRight;
    return fhNowhere;
}

// Drops one character at a time and appends the dots until the text fits or only one character and
// the dots remain, which may still be too wide.
AnsiString TToolbarFloatWindow::FitCaption(TCanvas& Canvas, const AnsiString& Text, int Width) {
    if (Canvas.TextWidth(Text) <= Width)
        return Text;
    AnsiString Cut = Text;
    AnsiString Shown = Cut + "...";
    while (Canvas.TextWidth(Shown) > Width && Shown.size() > 4) {
        Cut.pop_back();
        Shown = Cut + "...";
    }
    return Shown;
}

void TToolbarFloatWindow::Paint() {
    TCanvas& Cv = Canvas();
    const int F = Frame(), C = CaptionH();
    const int W = Width(), H = Height();
    // A raised two-pixel edge, then rings of the face colour.
    TRect R = Rect(0, 0, W, H);
    Frame3D(Cv, R, cl3DLight, cl3DDkShadow, 1);
    Frame3D(Cv, R, clBtnHighlight, clBtnShadow, 1);
    // Rings two to F-1 fill the rest of the frame with the face colour.
    for (int I = 2; I < F; ++I)
        Frame3D(Cv, R, clBtnFace, clBtnFace, 1);
    const TRect Cap = CaptionRect();
    Cv.Brush().SetColor(clActiveCaption);
    Cv.FillRect(Cap);
    Cv.Font().SetName("MS Sans Serif");
    Cv.Font().SetHeight(-11);
    Cv.Font().SetStyle({});
    Cv.Font().SetColor(clCaptionText);
    Cv.Brush().SetStyle(bsClear);
    TRect Text = Rect(Cap.Left + 1, Cap.Top, Cap.Right - 1, Cap.Bottom);
    Cv.DrawText(FitCaption(Cv, FBar.Caption(), Text.Width()), Text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    Cv.Brush().SetStyle(bsSolid);
    Cv.Pen().SetColor(clBtnFace);
    // The caption's last row, drawn in the face colour, separates it from the client.
    Cv.MoveTo(F, F + C - 1);
    Cv.LineTo(W - F, F + C - 1);
    if (FBar.CloseButton())
        PaintCloseButton(Cv);
}

void TToolbarFloatWindow::PaintCloseButton(TCanvas& Cv) {
    const TRect Box = CloseRect();
    TRect Face = Rect(Box.Left + 1, Box.Top + 1, Box.Right - 1, Box.Bottom - 1);
    Cv.Brush().SetColor(clBtnFace);
    Cv.FillRect(Face);
    TRect Edge = Face;
    if (FClosePressed)
        Frame3D(Cv, Edge, clBtnShadow, clBtnHighlight, 1);
    else
        Frame3D(Cv, Edge, clBtnHighlight, clBtnShadow, 1);
    // The cross, one pixel down and right while pushed.
    const int D = FClosePressed ? 1 : 0;
    const int X1 = Face.Left + 3 + D, Y1 = Face.Top + 3 + D;
    // The cross spans the face width less 7, at least 1 pixel; each pass draws both diagonals, the
    // second pass one pixel right, for a two-pixel stroke.
    const int N = std::max(Face.Width() - 7, 1);
    Cv.Pen().SetColor(clBtnText);
    for (int Thick = 0; Thick < 2; ++Thick) {
        Cv.MoveTo(X1 + Thick, Y1);
        Cv.LineTo(X1 + Thick + N, Y1 + N);
        Cv.MoveTo(X1 + Thick + N - 1, Y1);
        Cv.LineTo(X1 + Thick - 1, Y1 + N);
    }
    Cv.Brush().SetColor(clActiveCaption);
    // FrameRect uses the brush, so the box is outlined in the caption colour.
    Cv.FrameRect(Box);
}

void TToolbarFloatWindow::MouseMove(TShiftState Shift, int X, int Y) {
    TForm::MouseMove(Shift, X, Y);
    switch (HitTest(X, Y)) {
    case fhTop: case fhBottom: SetCursor(crSizeNS); break;
    case fhLeft: case fhRight: SetCursor(crSizeWE); break;
    default: SetCursor(crDefault); break;
    }
}

void TToolbarFloatWindow::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TForm::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft)
        return;
    const TFloatHit Hit = HitTest(X, Y);
    switch (Hit) {
    case fhClient:
        // A double-click on client or caption goes to the toolbar instead of starting a drag.
        if (Shift.Contains(ssDouble)) {
            FBar.DblClick();
            return;
        }
        // Pressing the caption moves the toolbar as pressing its empty area does.
        FBar.BeginMove(Point(X - FBar.Left(), Y - FBar.Top()), Shift);
        return;
    case fhClose:
        BeginClose();
        return;
    case fhTop: case fhBottom: case fhLeft: case fhRight:
        BeginResize(Hit, ClientToScreen(Point(X, Y)));
        return;
    default:
        return;
    }
}

// Lists the distinct window sizes the toolbar can take: one line, then each wrap width from one
// less than that width down to the widest control plus 8.
std::vector<TSize> TToolbarFloatWindow::ResizeCandidates(bool ByHeight) const {
    std::vector<TSize> List;
    auto Add = [&List](TSize Client) {
        const TSize S = TToolbarFloat::FloatingWindowSize(Client);
        // Widths only shrink as wraps are tried, so of several sizes with one height the narrowest
        // is kept: if wraps 200 and 180 both give two lines, only 180 stays.
        if (!List.empty() && List.back().cy == S.cy) {
            List.back() = S;
            return;
        }
        if (std::find_if(List.begin(), List.end(), [&S](const TSize& E) {
                return E.cx == S.cx && E.cy == S.cy;
            }) == List.end())
            List.push_back(S);
    };
    const TToolbarLayout One = FBar.ComputeLayout(dkFloating, dkFloating, 0);
    Add({One.ClientWidth, One.ClientHeight});
    const int Narrowest = FBar.ControlMaxima().cx + 8;
    for (int Wrap = One.ClientWidth - 1; Wrap >= Narrowest; --Wrap) {
        const TToolbarLayout L = FBar.ComputeLayout(dkFloating, dkFloating, Wrap);
        // Only a layout that fills the wrap exactly is a new size; a narrower one jumps the loop
        // to its own width, which the next pass tries.
        if (L.ClientWidth == Wrap)
            Add({L.ClientWidth, L.ClientHeight});
        else if (L.ClientWidth < Wrap)
            Wrap = L.ClientWidth + 1; // nothing in between lays out differently
    }
    std::stable_sort(List.begin(), List.end(), [ByHeight](const TSize& A, const TSize& B) {
        return ByHeight ? A.cy > B.cy : A.cx > B.cx;
    });
    return List;
}

TRect TToolbarFloatWindow::ResizeOutline() const {
    return FResize ? FResize->Current : TRect{};
}

void TToolbarFloatWindow::BeginResize(TFloatHit Edge, TPoint Pos) {
    (void)Pos;
    if (FResize)
        return;
    // Nothing of the previous resize's session can be running now, so its state goes.
    FEndedResize.reset();
    auto State = std::make_unique<TResizeState>();
    const bool ByHeight = Edge == fhTop || Edge == fhBottom;
    State->Edge = Edge;
    State->Candidates = ResizeCandidates(ByHeight);
    State->Start = State->Current = BoundsRect();
    // The snap never reaches the next step either side of the current size.
    const int Now = ByHeight ? Height() : Width();
    auto& C = State->Candidates;
    for (std::size_t I = 0; I < C.size(); ++I) {
        if ((ByHeight ? C[I].cy : C[I].cx) != Now)
            continue;
        if (I > 0)
            State->Snap = std::min(State->Snap, (ByHeight ? C[I - 1].cy : C[I - 1].cx) - Now - 1);
        if (I + 1 < C.size())
            State->Snap = std::min(State->Snap, Now - (ByHeight ? C[I + 1].cy : C[I + 1].cx) - 1);
    }
    // Adjacent candidates leave a snap of 0, never less.
    State->Snap = std::max(State->Snap, 0);
    FResize = std::move(State);
    TMouseTrackingEvents Events;
    Events.OnMove = [this](TShiftState, int X, int Y) { ResizeTo(ClientToScreen(Point(X, Y))); };
    Events.OnButton = [this](TMouseButton Button, bool Down, TShiftState, int, int) {
        if (Button == mbLeft)
            EndResize(!Down);
    };
    Events.OnKey = [this](std::uint16_t Key, TShiftState) {
        if (Key == VK_ESCAPE)
            EndResize(false);
    };
    Events.OnCaptureLost = [this] { EndResize(false); };
    FResize->Tracking = std::make_unique<TMouseTracking>(*this, std::move(Events));
    // EndResize, reached from the session's callbacks, clears FResize, hence the second check.
    if (FResize)
        FResize->Overlay.ShowFrame(FResize->Current, Frame());
}

void TToolbarFloatWindow::ResizeTo(TPoint P) {
    if (!FResize)
        return;
    TResizeState& S = *FResize;
    const TRect& W = S.Start;
    const bool ByHeight = S.Edge == fhTop || S.Edge == fhBottom;
    int Extent = 0;
    switch (S.Edge) {
    // Extent is the pointer's distance from the edge opposite the one dragged, taken from the
    // start bounds.
    case fhLeft: Extent = W.Right - P.X; break;
    case fhTop: Extent = W.Bottom - P.Y; break;
    case fhRight: Extent = P.X - W.Left; break;
    default: Extent = P.Y - W.Top; break;
    }
    auto Along = [ByHeight](const TSize& Z) { return ByHeight ? Z.cy : Z.cx; };
    const int Now = ByHeight ? S.Current.Height() : S.Current.Width();
    // Until the first change, moves within Snap of the current size do nothing.
    if (!S.Changed && std::abs(Extent - Now) <= S.Snap)
        return;
    const std::vector<TSize>& C = S.Candidates; // largest first
    if (C.empty())
        return;
    TSize Pick = C.back();
    // Growing takes the smallest candidate longer than Extent, else the largest; shrinking takes
    // the largest not longer, else the smallest. With widths 300, 200 and 120 and 200 now, Extent
    // 250 gives 300 and 150 gives 120.
    if (Extent > Now) {
        Pick = C.front();
        for (auto It = C.rbegin(); It != C.rend(); ++It)
            if (Along(*It) > Extent) {
                Pick = *It;
                break;
            }
    } else {
        for (const TSize& Each : C)
            if (Along(Each) <= Extent) {
                Pick = Each;
                break;
            }
    }
    // The opposite edge stays where it was at the press.
    const int L = S.Edge == fhLeft ? W.Right - Pick.cx : W.Left;
    const int T = S.Edge == fhTop ? W.Bottom - Pick.cy : W.Top;
    const TRect R = Rect(L, T, L + Pick.cx, T + Pick.cy);
    if (R == S.Current)
        return;
    S.Changed = true;
    S.Current = R;
    S.Overlay.ShowFrame(R, Frame());
}

void TToolbarFloatWindow::EndResize(bool Accept) {
    if (!FResize)
        return;
    FEndedResize = std::move(FResize);
    FEndedResize->Overlay.Hide();
    FEndedResize->Tracking->End();
    // A cancel, or a release before any change, leaves the window as it was.
    if (!Accept || !FEndedResize->Changed)
        return;
    // The wrap width is the client width the outline showed, so the toolbar lays out exactly
    // as it was outlined (the frame's width on both sides taken off).
    const TRect R = FEndedResize->Current;
    FBar.FWrapWidth = R.Width() - 2 * Frame();
    FBar.SetFloatingRect(R);
    FBar.Relayout();
    FBar.PlaceInWindow();
    // Brought back only if no part of the window is left in the work area.
    FBar.KeepOnScreen(true);
}

// Shows the button pushed while the pointer is over it; releasing the left button over it closes
// the toolbar.
void TToolbarFloatWindow::BeginClose() {
    FEndedClose.reset();
    FClosePressed = true;
    Invalidate();
    TMouseTrackingEvents Events;
    Events.OnMove = [this](TShiftState, int X, int Y) {
        const bool Inside = CloseRect().Contains(Point(X, Y));
        if (Inside != FClosePressed) {
            FClosePressed = Inside;
            Invalidate();
        }
    };
    // Any left press or release ends the session; only a release inside the box closes.
    Events.OnButton = [this](TMouseButton Button, bool Down, TShiftState, int X, int Y) {
        if (Button == mbLeft)
            EndClose(!Down && CloseRect().Contains(Point(X, Y)));
    };
    Events.OnCaptureLost = [this] { EndClose(false); };
    FCloseTracking = std::make_unique<TMouseTracking>(*this, std::move(Events));
}

void TToolbarFloatWindow::EndClose(bool Inside) {
    if (!FCloseTracking)
        return;
    // Kept in FEndedClose because this may run inside that session's own callback.
    FEndedClose = std::move(FCloseTracking);
    FEndedClose->End();
    FClosePressed = false;
    Invalidate();
    if (Inside)
        FBar.CloseByButton();
}

// Background erasing is reported done without drawing anything, leaving the surface to Paint.
void TToolbarFloatWindow::WndProc(TMessage& Message) {
    if (Message.Msg == WM_ERASEBKGND) {
        Message.Result = 1;
        return;
    }
    TForm::WndProc(Message);
}
