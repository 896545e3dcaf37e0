// The harness's own parts: artifact paths and scripted message boxes.
#include "tests/support/gui/GuiHarness.h"

#include "platform/gui/DialogService.h"
#include "tests/support/TestHome.h"

#include <cstdlib>

namespace ZentTest {

std::filesystem::path ArtifactPath(const std::string& Name) {
    const std::filesystem::path Folder = BinaryDir() / "test-artifacts";
    std::filesystem::create_directories(Folder);
    return Folder / Name;
}

ScriptedDialogs::ScriptedDialogs() {
    FPrevious = SetDialogScript([this](const TMessageBoxRequest& Request) {
        FRequests.push_back({Request, MessageBoxCaption(Request)});
        if (FAnswers.empty())
            return DefaultAnswer(Request.Flags);
        const int Id = FAnswers.front();
        FAnswers.pop_front();
        return Id;
    });
}

ScriptedDialogs::~ScriptedDialogs() {
    SetDialogScript(std::move(FPrevious));
}

} // namespace ZentTest
