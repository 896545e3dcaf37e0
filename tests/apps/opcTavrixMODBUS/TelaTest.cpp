// The form as its user sees it, on the sample table: a picture kept under the build folder
// for people to look at, and the parts of it a fault would show; the rows' shading after a
// table is opened.
#include "tests/apps/opcTavrixMODBUS/FormFixture.h"

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/gui/CheckBox.h"
#include "platform/gui/Menus.h"
#include "tests/support/TestHome.h"

#include <algorithm>

namespace {

using namespace OpcTesting;
using namespace ZentTest;

using TelaTest = FormFixture;

TEST_F(TelaTest, TheSampleTableOnTheForm) {
    const std::filesystem::path Amostra = SourceDir() / "samples" / "opcTavrixMODBUS";
    std::filesystem::copy(Amostra, Pasta(), std::filesystem::copy_options::recursive);
    Cria();
    ASSERT_GT(Form->N(), 0) << "the sample settings name the sample table";
    Form->SetBounds(0, 0, 900, 520);
    ASSERT_TRUE(ShowAndActivate(*Form));
    // Its folders shown as the user makes them.
    Grade().poenivellinha(2, 1);
    Grade().poenivellinha(3, 1);
    Grade().poenivellinha(4, 2);
    Grade().Invalidate();
    PumpEvents();
    const TPicture Quadro = Grab(*Form);
    ASSERT_TRUE(Quadro.SavePng(ArtifactPath("opcTavrixMODBUS-form.png").string()));
    // The grid's "Driver" cells are raised buttons: light left edge.
    const TRect R = Grade().CellRect(colDriver, 1);
    const TPicture Grid = Grab(Grade());
    EXPECT_EQ(Grid.Pixel(R.Left, R.Top + 5), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(Grade().textoexibido(colNome, 4), "        " + Cel(colNome, 4));
    EXPECT_TRUE(Grade().temfilhos(1)) << "TANQUE1 is a folder, drawn bold";
}

// The first cell in view whose colour on the screen differs from the grid painted whole on a
// clean canvas (a point inside each cell, clear of its text and edges), or an empty text.
std::string DifereDaPinturaNova(TGEX& Grade) {
    const TPicture Tela = GrabScreen(Grade);
    TBitmap Nova(Grade.ClientWidth(), Grade.ClientHeight());
    Grade.PaintTo(Nova.Canvas());
    const int Ultima = std::min(Grade.RowCount() - 1, Grade.TopRow() + Grade.VisibleRowCount());
    for (int R = 0; R <= Ultima; ++R)
        for (int C = 0; C < Grade.ColCount(); ++C) {
            const TRect Celula = Grade.CellRect(C, R);
            if (Celula.Right - Celula.Left < 6 || Celula.Bottom - Celula.Top < 6)
                continue;
            const int X = Celula.Right - 3, Y = Celula.Bottom - 3;
            if (Tela.Pixel(X, Y) != Nova.Canvas().Pixels(X, Y))
                return "cell " + std::to_string(C) + ", " + std::to_string(R) + ": the screen shows " +
                       std::to_string(Tela.Pixel(X, Y)) + ", a whole paint " + std::to_string(Nova.Canvas().Pixels(X, Y));
        }
    return {};
}

// The rows after the last item are shaded dark. A table opened over the new one whose rows in
// view keep the new table's texts, and whose only driver is far below, makes those rows items:
// the screen must show them light, as a fresh paint does, without a scroll.
TEST_F(TelaTest, RowsThatBecomeItemsLoseTheirShadingWhenATableIsOpened) {
    std::string Tabela;
    const std::string Cfg = "1:9600,N,8,1";
    for (int R = 1; R <= 300; ++R)
        Tabela += "Valor" + std::to_string(R) + "\t5 - Double\t0\t\t\t\t\t" + (R == 300 ? "VAR" : "") + "\t" + Cfg +
                  "\t\r\n";
    ZentTest::WriteFileBytes(Pasta() / "itens.ols", Tabela);
    Cria();
    ASSERT_EQ(Form->N(), 0);
    Form->SetBounds(0, 0, 900, 520);
    ASSERT_TRUE(ShowAndActivate(*Form));
    ASSERT_TRUE(PumpUntil([&] { return DifereDaPinturaNova(Grade()).empty(); })) << DifereDaPinturaNova(Grade());
    const TRect Celula = Grade().CellRect(colNome, 2);
    const TColor Escura = GrabScreen(Grade()).Pixel(Celula.Right - 3, Celula.Bottom - 3);
    ASSERT_NE(Escura, ColorToRGB(clWindow)) << "a row after N is shaded";

    ScriptedDialogs Dialogos;
    Dialogos.AnswerFile("itens.ols");
    Form->Abrir1->Click();
    ASSERT_EQ(Form->N(), 300);
    EXPECT_TRUE(PumpUntil([&] { return DifereDaPinturaNova(Grade()).empty(); }))
        << "the screen keeps the old shading: " << DifereDaPinturaNova(Grade());
    (void)GrabScreen(*Form).SavePng(ArtifactPath("opcTavrixMODBUS-opened.png").string());
    EXPECT_NE(GrabScreen(Grade()).Pixel(Celula.Right - 3, Celula.Bottom - 3), Escura) << "row 2 is an item now";
}

} // namespace

