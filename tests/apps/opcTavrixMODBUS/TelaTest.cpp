// The form as its user sees it, on the sample table: a picture kept under the build folder
// for people to look at, and the parts of it a fault would show.
#include "tests/apps/opcTavrixMODBUS/FormFixture.h"

#include "platform/gui/CheckBox.h"
#include "tests/support/TestHome.h"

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

} // namespace
