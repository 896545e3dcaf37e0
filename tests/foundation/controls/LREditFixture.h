// The text editor on a real form, shown and focused with real window events, for the editor's
// own tests and its find dialog's: the form, the editor, its cursor, and its lines set from
// plain texts.
#pragma once

#include "foundation/controls/LREdit.h"
#include "platform/gui/Form.h"
#include "platform/rtl/StringList.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class LREditFixture : public testing::Test {
protected:
    void SetUp() override {
        Main = std::make_unique<TForm>(nullptr);
        Main->SetBounds(40, 40, 500, 400);
        Ed = new TLREdit(Main.get());
        Ed->SetParent(Main.get());
        Ed->SetBounds(10, 10, 400, 300);
        Ed->SetGrande(false);
        BeforeLoaded();
        Ed->Loaded();
        ASSERT_TRUE(ZentTest::ShowAndActivate(*Main));
        Ed->SetFocus();
        ASSERT_TRUE(ZentTest::PumpUntil([this] { return Ed->Focused(); }));
    }
    // The editor's handlers a test wants from its start, set before it is loaded.
    virtual void BeforeLoaded() {}

    void SetText(const std::vector<std::string>& Lines) {
        TStringList L;
        for (const auto& S : Lines)
            L.Add(S);
        Ed->SetLines(L);
    }
    TLRPos Cursor() const { return {Ed->ColunaCursor, Ed->LinhaCursor}; }

    std::unique_ptr<TForm> Main;
    TLREdit* Ed = nullptr;
};
