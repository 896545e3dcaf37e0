// The GUI test harness: real mouse and key events sent to controls, the message loop pumped
// to a condition or a deadline, pictures of controls saved as PNG, and message boxes answered
// and the common dialogs answered by a script so no test ever waits on a window.
#pragma once

#include "platform/gui/DialogService.h"
#include "platform/gui/testing/GuiTesting.h"
#include "platform/rtl/DialogHook.h"

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <vector>

class TControl;
class TCustomForm;

namespace ZentTest {

using namespace std::chrono_literals;
using GuiTesting::TPicture;

inline constexpr std::chrono::milliseconds GuiTimeout = 10s;

// Handles every event that is waiting.
inline void PumpEvents() { GuiTesting::ProcessEvents(); }
// Pumps until Condition holds (true) or the deadline passes (false).
inline bool PumpUntil(const std::function<bool()>& Condition, std::chrono::milliseconds Timeout = GuiTimeout) {
    return GuiTesting::PumpUntil(Condition, Timeout);
}
// The title the desktop shows for the form (UTF-8).
inline std::string DesktopTitle(TCustomForm& Form) { return GuiTesting::DesktopTitle(Form); }
inline bool ShowAndActivate(TCustomForm& Form) { return GuiTesting::ShowAndActivate(Form, GuiTimeout); }
// The desktop gives the focus to another program (false) or back to this one (true).
inline void SetApplicationActive(bool Active) { GuiTesting::SetApplicationActive(Active); }

// Client coordinates of the control the event is for.
inline void MousePress(TControl& C, int X, int Y, TMouseButton B = mbLeft, TShiftState S = {}) {
    GuiTesting::MousePress(C, B, X, Y, S);
}
inline void MouseRelease(TControl& C, int X, int Y, TMouseButton B = mbLeft, TShiftState S = {}) {
    GuiTesting::MouseRelease(C, B, X, Y, S);
}
inline void MouseMove(TControl& C, int X, int Y, TShiftState S = {}) { GuiTesting::MouseMove(C, X, Y, S); }
inline void MouseClick(TControl& C, int X, int Y, TMouseButton B = mbLeft, TShiftState S = {}) {
    MousePress(C, X, Y, B, S);
    MouseRelease(C, X, Y, B, S);
}
inline void MouseDoubleClick(TControl& C, int X, int Y, TMouseButton B = mbLeft, TShiftState S = {}) {
    GuiTesting::MouseDoubleClick(C, B, X, Y, S);
}
inline void MouseWheel(TControl& C, int X, int Y, int Delta, TShiftState S = {}) {
    GuiTesting::MouseWheel(C, X, Y, Delta, S);
}

// To the focused window, as the keyboard sends them.
inline void KeyDown(std::uint16_t Key, TShiftState S = {}) { GuiTesting::KeyDown(Key, S); }
inline void KeyUp(std::uint16_t Key, TShiftState S = {}) { GuiTesting::KeyUp(Key, S); }
inline void KeyClick(std::uint16_t Key, TShiftState S = {}) {
    KeyDown(Key, S);
    KeyUp(Key, S);
}
inline void TypeText(const AnsiString& Text) { GuiTesting::TypeText(Text); }

inline TPicture Grab(TControl& C) { return GuiTesting::Grab(C); }
inline TPicture GrabScreen(TControl& C) { return GuiTesting::GrabScreen(C); }
// A file under the build folder's test-artifacts/ (made when missing), for pictures kept
// after the run.
std::filesystem::path ArtifactPath(const std::string& Name);

// While alive, message boxes and the common dialogs are recorded and answered from the
// queued answers, each kind from its own queue. With none queued, a message box takes its
// default button and a common dialog is cancelled.
class ScriptedDialogs {
public:
    ScriptedDialogs();
    ~ScriptedDialogs();
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    void Answer(int Id) { FAnswers.push_back(Id); }
    struct Seen {
        TMessageBoxRequest Request;
        AnsiString Caption; // as shown: a plain box shows the application's title
    };
    const std::vector<Seen>& Requests() const { return FRequests; }

    // The name the user types or picks (a suite name; without a folder it is taken in the
    // folder the dialog shows), with the filter then chosen (0: the one shown).
    void AnswerFile(const AnsiString& FileName, int FilterIndex = 0) {
        FFileAnswers.push_back({true, FileName, FilterIndex});
    }
    void AnswerColor(TColor Color) { FColorAnswers.push_back({true, Color}); }
    void AnswerFolder(const AnsiString& Folder) { FFolderAnswers.push_back({true, Folder, {}}); }
    void AnswerFont(const AnsiString& Name, int Size, TFontStyles Style = {}, TColor Color = clBlack) {
        FFontAnswers.push_back({true, Name, Size, Style, Color});
    }
    void CancelFont() { FFontAnswers.push_back({}); }
    void CancelFile() { FFileAnswers.push_back({}); }
    void CancelColor() { FColorAnswers.push_back({}); }
    void CancelFolder() { FFolderAnswers.push_back({}); }

    const std::vector<TFileDialogRequest>& FileRequests() const { return FFileRequests; }
    const std::vector<TColorDialogRequest>& ColorRequests() const { return FColorRequests; }
    const std::vector<TFontDialogRequest>& FontRequests() const { return FFontRequests; }
    const std::vector<TFolderDialogRequest>& FolderRequests() const { return FFolderRequests; }

private:
    std::deque<int> FAnswers;
    std::vector<Seen> FRequests;
    std::deque<TFileDialogAnswer> FFileAnswers;
    std::vector<TFileDialogRequest> FFileRequests;
    std::deque<TColorDialogAnswer> FColorAnswers;
    std::vector<TColorDialogRequest> FColorRequests;
    std::deque<TFontDialogAnswer> FFontAnswers;
    std::vector<TFontDialogRequest> FFontRequests;
    std::deque<TFolderDialogAnswer> FFolderAnswers;
    std::vector<TFolderDialogRequest> FFolderRequests;
    TDialogScript FPrevious;
    TFileDialogScript FPreviousFile;
    TColorDialogScript FPreviousColor;
    TFontDialogScript FPreviousFont;
    TFolderDialogScript FPreviousFolder;
};

} // namespace ZentTest
