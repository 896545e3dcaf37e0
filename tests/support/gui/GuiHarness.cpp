// The harness's own parts: artifact paths, scripted message boxes and common dialogs.
#include "tests/support/gui/GuiHarness.h"

#include "platform/gui/DialogService.h"
#include "tests/support/TestHome.h"

#include <cstdlib>

namespace {

// The next queued answer, or the empty one (cancel) when none is left.
template <class Answer, class Request>
Answer Next(std::deque<Answer>& Answers, std::vector<Request>& Seen, const Request& Asked) {
    // The request is recorded before the queue is checked, so a dialog answered by cancel still
    // shows in the requests.
    Seen.push_back(Asked);
    if (Answers.empty())
        return Answer{};
    Answer A = std::move(Answers.front());
    Answers.pop_front();
    return A;
}

} // namespace

namespace ZentTest {

std::filesystem::path ArtifactPath(const std::string& Name) {
    const std::filesystem::path Folder = BinaryDir() / "test-artifacts";
    std::filesystem::create_directories(Folder);
    return Folder / Name;
}

ScriptedDialogs::ScriptedDialogs() {
    // Each setter returns the script that was in force before, which is kept so the destructor can
    // put it back. A ScriptedDialogs made inside a test thus sits over the main's failing guard
    // and restores it afterwards.
    FPrevious = SetDialogScript([this](const TMessageBoxRequest& Request) {
        FRequests.push_back({Request, MessageBoxCaption(Request)});
        if (FAnswers.empty())
            return DefaultAnswer(Request.Flags);
        const int Id = FAnswers.front();
        FAnswers.pop_front();
        return Id;
    });
    FPreviousFile = SetFileDialogScript([this](const TFileDialogRequest& R) { return Next(FFileAnswers, FFileRequests, R); });
    FPreviousColor = SetColorDialogScript([this](const TColorDialogRequest& R) { return Next(FColorAnswers, FColorRequests, R); });
    FPreviousFont = SetFontDialogScript([this](const TFontDialogRequest& R) { return Next(FFontAnswers, FFontRequests, R); });
    FPreviousFolder = SetFolderDialogScript([this](const TFolderDialogRequest& R) { return Next(FFolderAnswers, FFolderRequests, R); });
}

ScriptedDialogs::~ScriptedDialogs() {
    // Putting the earlier scripts back means no installed script still captures this object once
    // it is destroyed.
    SetDialogScript(std::move(FPrevious));
    SetFileDialogScript(std::move(FPreviousFile));
    SetColorDialogScript(std::move(FPreviousColor));
    SetFontDialogScript(std::move(FPreviousFont));
    SetFolderDialogScript(std::move(FPreviousFolder));
}

} // namespace ZentTest
