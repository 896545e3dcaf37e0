// TToolbarFloatWindow: the small tool window a floating TToolbarFloat lives in. It draws the
// frame and caption (with an optional close button) around the toolbar, never takes the
// activation from the form, moves the toolbar when its caption is dragged and resizes it by its
// edges in steps that match the ways the contents can wrap.
#pragma once

#include "platform/gui/Form.h"

#include <memory>
#include <vector>

class TMouseTracking;
class TScreenOverlay;
class TToolbarFloat;

// What a point of the window is (Win32's hit-test answers).
enum TFloatHit : std::uint8_t { fhNowhere, fhClient, fhClose, fhTop, fhBottom, fhLeft, fhRight };

class TToolbarFloatWindow : public TForm {
public:
    explicit TToolbarFloatWindow(TToolbarFloat& Bar);
    ~TToolbarFloatWindow() override;

    TToolbarFloat& Bar() const { return FBar; }
    // Window coordinates.
    TRect CaptionRect() const;
    TRect CloseRect() const;
    TFloatHit HitTest(int X, int Y) const;
    // The caption as drawn in a space Width pixels wide: cut and ended by "..." when too long,
    // down to one character and "...".
    static AnsiString FitCaption(TCanvas& Canvas, const AnsiString& Text, int Width);

    // The window sizes a resize steps through, from the toolbar laid out on one line down to
    // its narrowest wrap; sorted largest first by height (top and bottom edges) or width.
    std::vector<TSize> ResizeCandidates(bool ByHeight) const;
    bool Resizing() const { return FResize != nullptr; }
    bool ClosePressed() const { return FClosePressed; }
    TRect ResizeOutline() const;

    void WndProc(TMessage& Message) override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;

private:
    struct TResizeState;
    struct TCloseState;
    void BeginResize(TFloatHit Edge, TPoint Pos);
    void ResizeTo(TPoint Screen);
    void EndResize(bool Accept);
    void BeginClose();
    void EndClose(bool Inside);
    void PaintCloseButton(TCanvas& C);

    TToolbarFloat& FBar;
    std::unique_ptr<TResizeState> FResize;
    std::unique_ptr<TResizeState> FEndedResize;
    std::unique_ptr<TMouseTracking> FCloseTracking;
    std::unique_ptr<TMouseTracking> FEndedClose;
    bool FClosePressed = false;
};
