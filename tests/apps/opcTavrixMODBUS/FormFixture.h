// The OPC server's main form made in the test's own program folder, with helpers for its
// files, the grid's cells and the shutdown dialog, and the form with the tests' driver.
#pragma once

#include "apps/opcTavrixMODBUS/Main.h"
#include "apps/opcTavrixMODBUS/ShutDown.h"
#include "data/grid/GEX.h"
#include "platform/gui/Screen.h"
#include "platform/gui/Timer.h"
#include "platform/rtl/Folders.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestHome.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace OpcTesting {

inline std::filesystem::path Pasta() { return std::filesystem::path(ProgramFolder()); }

class FormFixture : public testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(Pasta()); }
    void TearDown() override { Form.reset(); }
    // Makes the form as the program does (its settings read at creation).
    void Cria() { Form = std::make_unique<TF_OPC_Tavrix>(nullptr); }
    TGEX& Grade() { return *Form->CItem; }
    AnsiString Cel(int Col, int Lin) { return Grade().Cells(Col, Lin); }
    void Linha(int Lin, const AnsiString& Nome, const AnsiString& Driver, const AnsiString& Valor = "0") {
        Grade().SetCells(colNome, Lin, Nome);
        Grade().SetCells(colValor, Lin, Valor);
        Grade().SetCells(colDriver, Lin, Driver);
    }

    // Runs Action once the shutdown dialog is shown and active.
    void QuandoAberto(std::function<void(TShutDownDlg&)> Action) {
        auto* Tick = new TTimer(Form.get());
        Tick->SetInterval(5);
        Tick->OnTimer = [Tick, Action](TObject*) {
            auto* D = dynamic_cast<TShutDownDlg*>(Screen->ActiveForm());
            if (!D)
                return;
            Tick->SetEnabled(false);
            Action(*D);
        };
    }

    std::unique_ptr<TF_OPC_Tavrix> Form;
};

// The form with the acquisition tests' driver logging every call it gets to Log.
class FormComDriver : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        Log = (ZentTest::TestHome() / "driver.log").string();
        ::setenv("ZENT_TEST_DRIVER_LOG", Log.c_str(), 1);
        ::unsetenv("ZENT_TEST_DRIVER_SCRIPT");
    }
    void TearDown() override {
        FormFixture::TearDown();
        ::unsetenv("ZENT_TEST_DRIVER_LOG");
    }

    std::string Log;
};

} // namespace OpcTesting
