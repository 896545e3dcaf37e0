// TMouseTracking: a drag with the mouse captured, for the code that ran its own message loop
// while dragging (capture, then moves, buttons and keys until done). Every mouse and key event
// of the program goes to the callbacks while the session lasts; losing the capture (a change
// of focus, another window, a message box) ends it with OnCaptureLost.
#pragma once

#include "platform/gui/Messages.h"

#include <functional>
#include <memory>

class TControl;

struct TMouseTrackingEvents {
    // Client coordinates of the tracked control.
    std::function<void(TShiftState Shift, int X, int Y)> OnMove;
    std::function<void(TMouseButton Button, bool Down, TShiftState Shift, int X, int Y)> OnButton;
    std::function<void(std::uint16_t Key, TShiftState Shift)> OnKey;
    std::function<void()> OnCaptureLost;
};

class TMouseTracking {
public:
    // Takes the mouse capture for Control.
    TMouseTracking(TControl& Control, TMouseTrackingEvents Events);
    ~TMouseTracking();
    TMouseTracking(const TMouseTracking&) = delete;
    TMouseTracking& operator=(const TMouseTracking&) = delete;

    // Runs a loop of its own until End is called or the capture is lost.
    void Run();
    // Gives the capture back; no callback runs after this.
    void End();
    bool Active() const;

    struct Impl; // the layer's side

private:
    std::unique_ptr<Impl> FImpl;
};
