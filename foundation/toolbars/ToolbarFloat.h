// TToolbarFloat: a toolbar docked on a TDockFloat or floating in a small tool window of its
// own above its form. It lays out its child controls in a line (with a drag grip when docked)
// and rewraps them, group by group, when a floating toolbar is made narrower. It is dragged by
// its grip or empty area between docks and the floating state.
#pragma once

#include "foundation/toolbars/DockFloat.h"
#include "platform/gui/Application.h"
#include "platform/gui/CustomControl.h"
#include "platform/gui/Form.h"

#include <memory>
#include <vector>

class TCustomForm;
class TMouseTracking;
class TScreenOverlay;
class TToolbarFloatWindow;
class TToolbarSepFloat;

// What a layout gives: the client size and, per visible child, its place.
struct TToolbarLayout {
    int ClientWidth = 0;
    int ClientHeight = 0;
    struct TPlace {
        TControl* Control = nullptr;
        TRect Bounds;
        bool HiddenSeparator = false;
    };
    std::vector<TPlace> Places;
    std::vector<int> LineBreaks;
};

class TToolbarFloat : public TCustomControl, private IActivationListener, private IFormPlacementListener {
public:
    // Raises EInvalidOperation unless AOwner is a form.
    explicit TToolbarFloat(TComponent* AOwner);
    ~TToolbarFloat() override;

    bool CanDockLeftRight() const { return FCanDockLeftRight; }
    void SetCanDockLeftRight(bool Value) { FCanDockLeftRight = Value; }
    bool CloseButton() const { return FCloseButton; }
    void SetCloseButton(bool Value);
    TDockFloat* DefaultDock() const { return FDefaultDock; }
    void SetDefaultDock(TDockFloat* Value);
    // The dock the toolbar is on; nullptr = floating.
    TDockFloat* DockedTo() const;
    void SetDockedTo(TDockFloat* Value);
    int DockRow() const { return FDockRow; }
    void SetDockRow(int Value);
    int DockPos() const { return FDockPos; }
    void SetDockPos(int Value);
    // 0 floating, 1 on a top/bottom dock, 2 on a left/right dock.
    int DockKind() const;

    TNotifyEvent OnClose;
    TNotifyEvent OnRecreating;
    TNotifyEvent OnRecreated;
    TNotifyEvent OnDockChanging;
    TNotifyEvent OnDockChanged;

    // Computes the layout of the visible children for kind NewKind (ordered by their places
    // for OldKind) within WrapWidth (0: one line); Apply moves the children and records the
    // line breaks, Resize sets the client size.
    TSize LayoutButtons(bool Apply, bool Resize, int OldKind, int NewKind, int WrapWidth);
    TToolbarLayout ComputeLayout(int OldKind, int NewKind, int WrapWidth) const;
    // The highest and widest visible non-separator child, each at least 8.
    TSize ControlMaxima() const;

    // Floating only: moves the window back into the work area (with OnlyIfFullyOff, only
    // when no part of it is inside).
    void KeepOnScreen(bool OnlyIfFullyOff);

    // The floating window's place on the screen (empty until first undocked), the wrap width
    // its last resize left (0: one line) and the line breaks of its layout.
    TRect FloatingRect() const { return FFloatRect; }
    void SetFloatingRect(const TRect& Value);
    int WrapWidth() const { return FWrapWidth; }
    const std::vector<int>& LineBreaks() const { return FLineBreaks; }
    TToolbarFloatWindow* FloatWindow() const { return FWindow.get(); }
    // The floating window's frame: F on three sides, F + C on top.
    static int FrameWidth();
    static int CaptionHeight();
    static TSize FloatingWindowSize(TSize Client);

    // Dragging: starts at Pos (client coordinates) with the keys held then; in progress; the
    // outline on the screen and the dock under it. Ctrl held drops it floating.
    void BeginMove(TPoint Pos, TShiftState Shift = {});
    bool Moving() const;
    TRect MoveOutline() const { return FOutline; }
    TDockFloat* MoveTarget() const { return FTarget; }

    // The update lock: while above zero a size change does not ask the dock to arrange.
    void LockUpdate() { ++FUpdateLock; }
    void UnlockUpdate() { if (FUpdateLock > 0) --FUpdateLock; }
    int HidingCount() const { return FHiding; }

    // Closes the floating toolbar as its close button does: hidden, then OnClose.
    void CloseByButton();

    // Floating and put away while the application is inactive or its form hidden or
    // minimised (ShowFloatingBars): its window is hidden, its place kept.
    bool OffScreen() const { return FOffScreen; }
    void SetOffScreen(bool Value);

    void SetParent(TWinControl* AParent) override;
    void Loaded() override;
    void WndProc(TMessage& Message) override;

protected:
    void Paint() override;
    void AlignControls(TControl* AControl, TRect& Rect) override;
    void ControlChanged(TControl* AControl) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DblClick() override;
    void VisibleChanged() override;
    void BoundsChanged(bool Resized) override;
    void TextChanged() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TToolbarFloatWindow;
    friend class TDockFloat;
    struct TMoveState;
    void Relayout();
    void ApplyLayout(const TToolbarLayout& L, bool Resize);
    void PlaceInWindow();
    TToolbarFloatWindow& Window();
    void MoveTo(TPoint Screen);
    void EndMove(bool Accept);
    TSize CandidateSize(int Kind) const;
    TRect OutlineFor(TPoint Pointer, int Kind) const;
    bool InDockZone(TDockFloat& Dock, TPoint Pointer) const;
    TDockFloat* DockUnder(TPoint Pointer) const;
    void PaintGrip(TCanvas& C, int Kind);
    void ApplicationActivated(bool Active) override;
    void FormPlaced(TCustomForm& Form) override;
    bool Floating() const;

    bool FCanDockLeftRight = true;
    bool FCloseButton = true;
    TDockFloat* FDefaultDock = nullptr;
    int FDockRow = 0;
    int FDockPos = -1;

    std::vector<int> FLineBreaks;
    int FUpdateLock = 0;
    int FLayoutLock = 0;
    int FHiding = 0;
    TRect FFloatRect;
    int FWrapWidth = 0;
    bool FLayingOut = false;
    bool FLayoutAgain = false;
    bool FOffScreen = false;
    bool FFocusBack = false;

    std::unique_ptr<TToolbarFloatWindow> FWindow;
    std::unique_ptr<TMoveState> FMove;
    std::unique_ptr<TMoveState> FEndedMove; // kept until the next drag: its callback may be running
    TRect FOutline;
    TDockFloat* FTarget = nullptr;
};

// Floating toolbars follow the application and their form: every toolbar the form owns that
// floats is put away while the application is inactive or the form is hidden or minimised,
// and comes back to its place otherwise. It runs on the application's activation and
// deactivation and whenever the form's window moves or changes state; a floating toolbar
// keeps its place on the screen when the form moves.
void ShowFloatingBars(TCustomForm& Form, bool Active);
