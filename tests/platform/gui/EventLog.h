// A custom control and a windowless one that write every mouse, key and focus event they get
// into a log, in the words of the class library's events.
#pragma once

#include "platform/gui/CustomControl.h"
#include "platform/gui/GraphicControl.h"

#include <string>
#include <vector>

namespace GuiTest {

using TLog = std::vector<std::string>;

// Builds a bracketed, comma-separated list of the held modifiers and buttons in a fixed order
// (Shift, Ctrl, Alt, Left, Right, Double). For example, Shift with the left button gives
// "[Shift,Left]", and an empty state gives "[]".
inline std::string ShiftText(TShiftState Shift) {
    std::string Text;
    if (Shift.Contains(ssShift)) Text += "Shift,";
    if (Shift.Contains(ssCtrl)) Text += "Ctrl,";
    if (Shift.Contains(ssAlt)) Text += "Alt,";
    if (Shift.Contains(ssLeft)) Text += "Left,";
    if (Shift.Contains(ssRight)) Text += "Right,";
    if (Shift.Contains(ssDouble)) Text += "Double,";
    // Drops the comma left after the last name; it is skipped when nothing matched, so an empty
    // state stays "[]".
    if (!Text.empty())
        Text.pop_back();
    return "[" + Text + "]";
}

// Wires every event of a control to the log, prefixed by Who.
template <class C>
void LogEvents(C& Control, TLog& Log, const std::string& Who) {
    // The handlers hold Log by reference and Who by value, so the log must outlive the control's
    // events while Who may be a temporary. Each assignment replaces any handler the control
    // already had.
    Control.OnClick = [&Log, Who](TObject*) { Log.push_back(Who + " Click"); };
    Control.OnDblClick = [&Log, Who](TObject*) { Log.push_back(Who + " DblClick"); };
    // A line reads, for example, "Box DownR[Ctrl] 5,7". Only the right button is marked with "R";
    // any other button is left unmarked.
    Control.OnMouseDown = [&Log, Who](TObject*, TMouseButton B, TShiftState S, int X, int Y) {
        Log.push_back(Who + " Down" + (B == mbRight ? "R" : "") + ShiftText(S) + " " + std::to_string(X) + "," +
                      std::to_string(Y));
    };
    Control.OnMouseUp = [&Log, Who](TObject*, TMouseButton B, TShiftState S, int X, int Y) {
        Log.push_back(Who + " Up" + (B == mbRight ? "R" : "") + ShiftText(S) + " " + std::to_string(X) + "," +
                      std::to_string(Y));
    };
}

// A windowed control that logs capture changes (only while LogCapture is set) and cancel-mode
// messages under its Name. It also records every message number in Messages in arrival order,
// logged or not.
class TLogControl : public TCustomControl {
public:
    TLogControl(TComponent* AOwner, TLog& Log) : TCustomControl(AOwner), FLog(Log) {}
    TLog& FLog;
    std::vector<std::uint32_t> Messages;
    bool LogCapture = false;

    void WndProc(TMessage& Message) override {
        // Logging happens before the base class runs, so this line comes ahead of anything the
        // base handling logs for the same message.
        if (Message.Msg == WM_CAPTURECHANGED && LogCapture)
            FLog.push_back(Name() + " CaptureChanged");
        if (Message.Msg == WM_CANCELMODE)
            FLog.push_back(Name() + " CancelMode");
        Messages.push_back(Message.Msg);
        TCustomControl::WndProc(Message);
    }
};

// A windowless control that logs only mouse enter and leave notices, then passes every message on
// to the base class.
class TLogGraphic : public TGraphicControl {
public:
    TLogGraphic(TComponent* AOwner, TLog& Log) : TGraphicControl(AOwner), FLog(Log) {}
    TLog& FLog;
    void WndProc(TMessage& Message) override {
        if (Message.Msg == CM_MOUSEENTER)
            FLog.push_back(Name() + " Enter");
        if (Message.Msg == CM_MOUSELEAVE)
            FLog.push_back(Name() + " Leave");
        TGraphicControl::WndProc(Message);
    }
};

} // namespace GuiTest
