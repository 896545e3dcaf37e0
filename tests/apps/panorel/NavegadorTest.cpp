// The command and object browser of the running editor: the association grid's "..." buttons
// open it on the document's shapes and attributes (column 0) or on its properties and the
// shipped command lists (column 2), and what the user picks becomes the cell's text.
#include "apps/panorel/panorel1.h"

#include "data/grid/GEX.h"
#include "editor2d/browser/alsbrowser.h"
#include "editor2d/browser/alsbrowser1.h"
#include "editor2d/canvas/AObjPropy.h"
#include "foundation/aleph.h"
#include "platform/gui/Button.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Timer.h"
#include "platform/rtl/Folders.h"
#include "tests/support/TestHome.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

using namespace ZentTest;

class NavegadorTest : public ::testing::Test {
protected:
    void SetUp() override {
        IniciaAleph();
        // Called here and again in TearDown, so whatever this clears is cleared on both sides of
        // every test.
        TLSBrowser::EsqueceCache();
        // The lists lie beside the program, as scripts/run places the samples.
        for (const char* Nome : {"CMDLISTA.DAT", "CMDBROWSER.DAT"})
            fs::copy_file(fs::path(ZENT_SAMPLES_DIR) / Nome, fs::path(ProgramFolder()) / Nome,
                          fs::copy_options::overwrite_existing);
        // Without overwrite_existing, copy_file throws if a file of that name is already in
        // TestHome(), unlike the command lists above.
        for (const char* Nome : {"amostra.lobjp", "amostra.ini"})
            fs::copy_file(fs::path(ZENT_SAMPLES_DIR) / Nome, TestHome() / Nome);
        Form = std::make_unique<TFEditorDeObjetos1>(nullptr);
        Form->SetWindowState(wsNormal);
        Form->SetBounds(0, 0, 1000, 600);
        // A fatal failure in SetUp skips the test body, so no test runs against a form that never
        // showed.
        ASSERT_TRUE(ShowAndActivate(*Form));
        Form->AbreArgumentos({(TestHome() / "amostra.lobjp").string()});
        // Lets the opened document's queued events run before any test reads the association grid.
        PumpEvents();
        // Created but not enabled; QuandoAbrir arms it.
        Timer = std::make_unique<TTimer>(nullptr);
    }
    void TearDown() override {
        // The timer goes before the form, so no tick runs while the form is being destroyed.
        Timer.reset();
        Form.reset();
        TLSBrowser::EsqueceCache();
    }

    // Runs Action on the browser once it is up, from its own modal loop.
    void QuandoAbrir(std::function<void(TF_Browser&)> Action) {
        // Polls every 5 ms; the deadline is fixed when the timer is armed, GuiTimeout from now.
        Timer->SetInterval(5);
        const auto Prazo = std::chrono::steady_clock::now() + GuiTimeout;
        // The callback runs inside the browser's modal loop, so the call that opened it returns
        // only after Action closes the browser with OK, Cancel or a double-click.
        Timer->OnTimer = [this, Action, Prazo](TObject*) {
            if (F_Browser && F_Browser->Active()) {
                // Disabled before Action runs, so Action runs at most once even if it pumps events
                // itself.
                Timer->SetEnabled(false);
                ++Aberturas;
                Action(*F_Browser);
            } else if (std::chrono::steady_clock::now() > Prazo) {
                Timer->SetEnabled(false);
                ADD_FAILURE() << "the browser never opened";
            }
        };
        Timer->SetEnabled(true);
    }

    // A click on the "..." button at the right end of an association cell.
    void ClicaBotao(int Col, int Row) {
        TGEX& G = *Form->gassociacoes1;
        const TRect R = G.CellRect(Col, Row);
        // An ASSERT in this void helper returns only from the helper, and the test goes on.
        ASSERT_GT(R.Right, R.Left) << "the cell shows";
        // The "..." button sits at the cell's right end: a cell spanning x 100..180 is clicked at
        // x 176, halfway down.
        MouseClick(G, R.Right - 4, (R.Top + R.Bottom) / 2);
        PumpEvents();
    }

    static void Clica(TGEX& G, int Linha) {
        const TRect R = G.CellRect(0, Linha);
        // 30 px in from column 0's left edge, on the row's vertical middle.
        MouseClick(G, R.Left + 30, (R.Top + R.Bottom) / 2);
        PumpEvents();
    }

    static int LinhaDe(TF_Browser& F, int Lista, const AnsiString& Texto) {
        // Linear search: the first row whose text matches exactly, or -1 when none does.
        for (int I = 0; I < F.Linhas(Lista); ++I)
            if (F.Linha(Lista, I) == Texto)
                return I;
        return -1;
    }

    std::unique_ptr<TFEditorDeObjetos1> Form;
    std::unique_ptr<TTimer> Timer;
    int Aberturas = 0;
};

TEST_F(NavegadorTest, ACommandGoesIntoTheExpressionCell) {
    ASSERT_EQ(Form->NumAssociacoes(), 3);
    QuandoAbrir([](TF_Browser& F) {
        EXPECT_FALSE(F.Panel4->Visible()) << "the editor hides the type selector";
        ASSERT_EQ(F.Linhas(0), 3);
        EXPECT_EQ(F.Linha(0, 0), "Propriedades");
        EXPECT_EQ(F.Linha(0, 1), "EXPRESSOES");
        EXPECT_EQ(F.Linha(0, 2), "CORES");
        EXPECT_GE(LinhaDe(F, 1, "Valor"), 0) << "the document's properties come first";
        // Row 1 of the general list is "EXPRESSOES"; choosing it fills list 1 with its three
        // commands.
        Clica(*F.LGeral, 1);
        ASSERT_EQ(F.Linhas(1), 3);
        Clica(*F.LLista, 0);
        EXPECT_EQ(F.Referencia, "=SE(Valor<50;0;1)");
        Grab(F).SavePng(ArtifactPath("panorel-browser-commands.png").string());
        // OK copies Referencia into the cell the button belongs to.
        MouseClick(*F.BOK, 5, 5);
    });
    ClicaBotao(2, 4);
    EXPECT_EQ(Aberturas, 1);
    EXPECT_EQ(Form->gassociacoes1->Cells(2, 4), "=SE(Valor<50;0;1)");
    // Column 0 of the same row is left untouched.
    EXPECT_EQ(Form->gassociacoes1->Cells(0, 4), "");
    Grab(*Form).SavePng(ArtifactPath("panorel-browser-inserted.png").string());
}

TEST_F(NavegadorTest, AShapesAttributeGoesIntoTheObjectCell) {
    QuandoAbrir([](TF_Browser& F) {
        ASSERT_EQ(F.Linhas(0), 1);
        EXPECT_EQ(F.Linha(0, 0), "Objetos.");
        const int Tanque = LinhaDe(F, 1, "!&Tanque");
        ASSERT_GE(Tanque, 0) << "the document's shapes are listed by name";
        EXPECT_GE(LinhaDe(F, 1, "!&escala1"), 0);
        Clica(*F.LLista, Tanque);
        ASSERT_EQ(F.Linhas(2), 19) << "the attributes of a shape";
        Clica(*F.LProps, 1);
        EXPECT_EQ(F.Referencia, "Objetos.&Tanque.CorPreenchimento");
        Grab(F).SavePng(ArtifactPath("panorel-browser-objects.png").string());
        const TRect R = F.LProps->CellRect(0, 1);
        MouseDoubleClick(*F.LProps, R.Left + 30, (R.Top + R.Bottom) / 2);
    });
    // Column 0's button opens the browser on the shapes, with "Objetos." as its only group.
    ClicaBotao(0, 4);
    // "Objetos.&Tanque.CorPreenchimento" becomes "Tanque.CorPreenchimento" once the prefix is
    // removed.
    EXPECT_EQ(Form->gassociacoes1->Cells(0, 4), "Tanque.CorPreenchimento") << "less \"Objetos.&\"";
}

TEST_F(NavegadorTest, CancelledTheCellStaysAsItWas) {
    const AnsiString Antes = Form->gassociacoes1->Cells(2, 3);
    QuandoAbrir([](TF_Browser& F) { MouseClick(*F.BCancelar, 5, 5); });
    ClicaBotao(2, 3);
    EXPECT_EQ(Aberturas, 1);
    EXPECT_EQ(Form->gassociacoes1->Cells(2, 3), Antes);
}

// Neither a click in the body of column 2 nor one at the right end of column 3 opens the browser.
TEST_F(NavegadorTest, OnlyTheButtonOpensTheBrowser) {
    QuandoAbrir([](TF_Browser& F) { F.BCancelar->Click(); });
    TGEX& G = *Form->gassociacoes1;
    const TRect R = G.CellRect(2, 4);
    MouseClick(G, R.Left + 5, (R.Top + R.Bottom) / 2);
    const TRect R3 = G.CellRect(3, 4);
    MouseClick(G, R3.Right - 4, (R3.Top + R3.Bottom) / 2);
    PumpEvents();
    EXPECT_EQ(Aberturas, 0);
    // The timer never fired, so it is stopped here rather than by a callback.
    Timer->SetEnabled(false);
}

TEST_F(NavegadorTest, TheFunctionForOtherDialogs) {
    QuandoAbrir([](TF_Browser& F) {
        Clica(*F.LGeral, 2);
        Clica(*F.LLista, 0);
        F.BOK->Click();
    });
    AnsiString Texto;
    // Row 2, "CORES", then its first entry: the chosen text comes back through Texto.
    ASSERT_TRUE(Form->EscolheNoNavegador(2, Texto));
    EXPECT_EQ(Texto, "255");
}

} // namespace
