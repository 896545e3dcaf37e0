// Runs a script on a box from inside its own loop: the script starts once a form of the
// given class is showing and active, and drives it with real input.
#pragma once

#include "platform/gui/Form.h"
#include "platform/gui/Screen.h"
#include "platform/gui/Timer.h"
#include "tests/support/gui/GuiHarness.h"

#include <functional>

namespace LBoxTest {

template <class TBox>
class WhenShown {
public:
    explicit WhenShown(std::function<void(TBox&)> Script) : FScript(std::move(Script)) {
        FTimer.SetInterval(10);
        FTimer.OnTimer = [this](TObject*) { Look(); };
    }
    bool Ran() const { return FRan; }

private:
    void Look() {
        for (int I = 0; I < Screen->FormCount(); ++I) {
            auto* Box = dynamic_cast<TBox*>(Screen->Forms(I));
            if (!Box || !Box->Showing() || !Box->Active())
                continue;
            FTimer.SetEnabled(false);
            FRan = true;
            FScript(*Box);
            return;
        }
    }

    std::function<void(TBox&)> FScript;
    TTimer FTimer{nullptr};
    bool FRan = false;
};

} // namespace LBoxTest
