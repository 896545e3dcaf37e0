// Editing the item table with real events on the shown form: types by key in "Tipo", names
// generated on leaving an empty "Nome", the driver chosen for a dragged range, the outline
// commands and the double click, the cells' colours and the width of the name column.
#include "tests/apps/opcTavrixMODBUS/FormFixture.h"

#include "apps/opcTavrixMODBUS/adrivers1.h"
#include "platform/gfx/Canvas.h"
#include "platform/gui/CheckBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Button.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/Timer.h"

#include <functional>

namespace {

using namespace OpcTesting;
using namespace ZentTest;

// Lendo is unchecked so that the driver column can be dragged. The form is shown and activated and
// the grid focused, because the synthetic key and mouse events below reach only the focused
// control.
class EdicaoTest : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        Cria();
        Form->Lendo->SetChecked(false);
        ASSERT_TRUE(ShowAndActivate(*Form));
        Grade().SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return Grade().Focused(); }));
    }
    // Pumping after each synthetic key lets the grid's handlers run before the caller checks any
    // cell.
    void Key(std::uint16_t K, TShiftState S = {}) {
        KeyClick(K, S);
        PumpEvents();
    }
    void Type(const AnsiString& Text) {
        TypeText(Text);
        PumpEvents();
    }
    // The two asserts catch columns the grid refuses to enter, such as the driver and config
    // columns.
    void At(int ACol, int ARow) {
        Grade().SetCol(ACol);
        Grade().SetRow(ARow);
        ASSERT_EQ(Grade().Col(), ACol);
        ASSERT_EQ(Grade().Row(), ARow);
    }
    TPoint Centro(int ACol, int ARow) {
        const TRect R = Grade().CellRect(ACol, ARow);
        return Point((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
    }
    // Runs Action once the driver chooser is shown and active.
    void QuandoEscolher(std::function<void(TF_Driver_Tavrix&)> Action) {
        TF_Driver_Tavrix& F = *Form->F_Driver_Tavrix;
        auto* Tick = new TTimer(&F);
        Tick->SetInterval(5);
        Tick->OnTimer = [&F, Tick, Action](TObject*) {
            if (!F.Active())
                return;
            Tick->SetEnabled(false);
            Action(F);
        };
    }
    // A press in the driver column, a move with the left button held and a release mark the rows
    // from De to Ate. The release opens the chooser. Dragging upward (5 to 2) covers rows 2 to 5.
    void Arrasta(int De, int Ate) {
        const TPoint A = Centro(colDriver, De), B = Centro(colDriver, Ate);
        MousePress(Grade(), A.X, A.Y);
        PumpEvents();
        MouseMove(Grade(), B.X, B.Y, {ssLeft});
        PumpEvents();
        MouseRelease(Grade(), B.X, B.Y);
        PumpEvents();
    }
};

TEST_F(EdicaoTest, AKeyInTipoGivesItsType) {
    struct Case {
        const char* Tecla;
        const char* Tipo;
    };
    // Letters map to their type whatever their case ("b" and "F"). An unknown key or a blank does
    // not keep the previous type: it gives "5 - Double", as "x" shows after "8 - String".
    const Case Cases[] = {
        {"2", "2 - Integer"}, {"3", "3 - Long"}, {"4", "4 - Single"}, {"5", "5 - Double"},
        {"8", "8 - String"}, {"9", "9 - String0"}, {"b", "B - Boolean"}, {"F", "F - signed char"},
        {"g", "G - unsigned char"}, {"h", "H - unsigned short 2"}, {"i", "I - unsigned short 4"},
        {"l", "L - signed machine int"}, {"M", "M - unsigned machine int"}, {"8", "8 - String"},
        {"x", "5 - Double"}, {" ", "5 - Double"},
    };
    At(colTipo, 3);
    for (const Case& C : Cases) {
        Type(C.Tecla);
        EXPECT_EQ(Cel(colTipo, 3), C.Tipo) << C.Tecla;
    }
    // Row 2 was never touched, so it still shows its default type.
    EXPECT_EQ(Cel(colTipo, 2), "5 - Double") << "only the current row";
}

TEST_F(EdicaoTest, ControlKeysInTipoKeepTheType) {
    At(colTipo, 3);
    Type("8");
    ASSERT_EQ(Cel(colTipo, 3), "8 - String");
    Key(VK_BACK);
    EXPECT_EQ(Cel(colTipo, 3), "8 - String");
    Key(VK_ESCAPE);
    EXPECT_EQ(Cel(colTipo, 3), "8 - String");
    Key(VK_RETURN);
    EXPECT_EQ(Cel(colTipo, 3), "8 - String");
    Key('C', {ssCtrl});
    EXPECT_EQ(Cel(colTipo, 3), "8 - String");
    // Elsewhere typing edits as usual.
    At(colParametro, 3);
    Type("b");
    EXPECT_EQ(Cel(colParametro, 3), "b");
}

TEST_F(EdicaoTest, LeavingAnEmptyNameGeneratesOne) {
    // With Parametro 40001 and No 2, leaving the emptied name gives Parametro, "_", No.
    Grade().SetCells(colParametro, 4, "40001");
    Grade().SetCells(colNo, 4, "2");
    At(colNome, 4);
    Key(VK_F2);
    ASSERT_TRUE(Grade().Editor() && Grade().Editor()->Visible());
    Key(VK_BACK); // the whole text was selected
    Key(VK_DOWN);
    EXPECT_EQ(Cel(colNome, 4), "40001_2");
    // A name the user typed stays.
    At(colNome, 6);
    Type("Bomba");
    Key(VK_DOWN);
    EXPECT_EQ(Cel(colNome, 6), "Bomba");
}

TEST_F(EdicaoTest, GeneratedNames) {
    Grade().SetCells(colNome, 5, "G");
    Grade().SetCells(colNome, 6, "P");
    // The levels make row 7 a child of row 6 ("P"), which is a child of row 5 ("G"), and put row 8
    // directly under row 5. A generated name is prefixed with its ancestors' names joined by dots.
    Grade().poenivellinha(6, 1);
    Grade().poenivellinha(7, 2);
    Grade().poenivellinha(8, 1);
    struct Case {
        int Linha;
        const char* Parametro;
        const char* No;
        const char* Nome;
    };
    // With both cells empty, the name is "Valor" plus the row number. Characters other than ASCII
    // letters and digits become underscores, so "40-01" with an empty No gives "40_01_".
    const Case Cases[] = {
        {3, "40001", "2", "40001_2"},
        {3, "", "", "Valor3"},
        {3, "40-01", "", "40_01_"},
        {3, "", "n\xF3 1", "n__1"},
        {7, "", "", "G.P.Valor7"},
        {7, "1", "2", "G.P.1_2"},
        {8, "", "", "G.Valor8"},
    };
    for (const Case& C : Cases) {
        Grade().SetCells(colParametro, C.Linha, C.Parametro);
        Grade().SetCells(colNo, C.Linha, C.No);
        EXPECT_EQ(Form->NomeGerado(C.Linha), C.Nome) << C.Parametro << "/" << C.No;
    }
}

TEST_F(EdicaoTest, DriverAndConfigCannotBeSelected) {
    // Clicking the driver column must not move the cursor, and the right arrow from colParam2 must
    // not step into the driver or config columns.
    Form->Lendo->SetChecked(true); // so the click opens no driver chooser
    At(colParam2, 3);
    const TPoint P = Centro(colDriver, 3);
    MouseClick(Grade(), P.X, P.Y);
    PumpEvents();
    EXPECT_EQ(Grade().Col(), colParam2);
    Key(VK_RIGHT);
    EXPECT_EQ(Grade().Col(), colParam2);
}

TEST_F(EdicaoTest, ADraggedRangeGetsTheChosenDriver) {
    // Only files ending in .ld are listed, whatever the case of the extension, without the
    // extension, after a first "<nenhum>" line; leia-me.txt is left out.
    ZentTest::WriteFileBytes(Pasta() / "CTRLS" / "MODBUS.ld", "");
    ZentTest::WriteFileBytes(Pasta() / "CTRLS" / "SENOIDAL.LD", "");
    ZentTest::WriteFileBytes(Pasta() / "CTRLS" / "leia-me.txt", "");
    std::vector<std::string> Linhas;
    QuandoEscolher([&](TF_Driver_Tavrix& F) {
        for (int I = 0; I < F.ListadeDrivers1->Items().Count(); ++I)
            Linhas.push_back(F.ListadeDrivers1->Items().Strings(I));
        F.EConf->SetText("2:19200,E,8,1");
        const TRect R = F.ListadeDrivers1->ItemRect(1);
        MouseClick(*F.ListadeDrivers1, R.Left + 5, (R.Top + R.Bottom) / 2);
        PumpEvents();
        MouseClick(*F.BOk, 10, 10);
    });
    Arrasta(5, 2);
    EXPECT_EQ(Linhas, (std::vector<std::string>{"<nenhum>", "MODBUS", "SENOIDAL"}));
    for (int R = 2; R <= 5; ++R) {
        EXPECT_EQ(Cel(colDriver, R), "MODBUS") << R;
        EXPECT_EQ(Cel(colConfig, R), "2:19200,E,8,1") << R;
    }
    EXPECT_EQ(Cel(colDriver, 1), "");
    EXPECT_EQ(Cel(colDriver, 6), "");
    // N is the last row that has a driver: 5 here, and 3 once rows 4 and 5 are emptied.
    EXPECT_EQ(Form->N(), 5);

    // "<nenhum>" empties the drivers of rows 4 and 5; N shrinks.
    bool Preselecionado = false;
    QuandoEscolher([&](TF_Driver_Tavrix& F) {
        // The chooser opens on the driver and config of the range's top row (row 4), which are
        // those set by the first drag.
        Preselecionado = F.ListadeDrivers1->ItemIndex() == 1 && F.EConf->Text() == "2:19200,E,8,1";
        // A double click on a line is OK too.
        const TRect R = F.ListadeDrivers1->ItemRect(0);
        MouseDoubleClick(*F.ListadeDrivers1, R.Left + 5, (R.Top + R.Bottom) / 2);
    });
    Arrasta(4, 5);
    EXPECT_TRUE(Preselecionado) << "the top row's driver and channel";
    EXPECT_EQ(Cel(colDriver, 4), "");
    EXPECT_EQ(Cel(colDriver, 5), "");
    EXPECT_EQ(Form->N(), 3);
}

TEST_F(EdicaoTest, CancelAndAnUnknownDriverChangeNothing) {
    Grade().SetCells(colDriver, 3, "OUTRO");
    bool Nenhuma = false;
    QuandoEscolher([&](TF_Driver_Tavrix& F) {
        // OUTRO has no .ld file, so no line is selected, and OK with no selection leaves the cell
        // as it was.
        Nenhuma = F.ListadeDrivers1->ItemIndex() == -1;
        MouseClick(*F.BOk, 10, 10);
    });
    Arrasta(3, 3);
    EXPECT_TRUE(Nenhuma) << "a driver without a .ld file selects no line";
    EXPECT_EQ(Cel(colDriver, 3), "OUTRO");
    // Escape cancels the chooser, so the cell is again unchanged.
    QuandoEscolher([&](TF_Driver_Tavrix&) { KeyClick(VK_ESCAPE); });
    Arrasta(3, 3);
    EXPECT_EQ(Cel(colDriver, 3), "OUTRO");
}

TEST_F(EdicaoTest, WhileReadingTheDriverColumnDoesNotDrag) {
    // While Lendo is checked, a press in the driver column starts no drag and the release opens no
    // chooser.
    Form->Lendo->SetChecked(true);
    const TPoint A = Centro(colDriver, 3);
    MousePress(Grade(), A.X, A.Y);
    PumpEvents();
    EXPECT_FALSE(Form->Arrastando());
    MouseRelease(Grade(), A.X, A.Y);
    PumpEvents();
    EXPECT_FALSE(Form->F_Driver_Tavrix->Visible());
}

TEST_F(EdicaoTest, TheDraggedRangeIsDrawnPressed) {
    const TPoint A = Centro(colDriver, 2), B = Centro(colDriver, 4);
    MousePress(Grade(), A.X, A.Y);
    PumpEvents();
    MouseMove(Grade(), B.X, B.Y, {ssLeft});
    PumpEvents();
    ASSERT_TRUE(Form->Arrastando());
    const TPicture Quadro = Grab(Grade());
    // The sampled pixels distinguish the two looks: a cell inside the dragged range shows the
    // shadow colour near its top right, while a cell outside it stays raised.
    const TRect Dentro = Grade().CellRect(colDriver, 3), Fora = Grade().CellRect(colDriver, 6);
    EXPECT_EQ(Quadro.Pixel(Dentro.Right - 6, Dentro.Top + 1), ColorToRGB(clBtnShadow));
    EXPECT_NE(Quadro.Pixel(Fora.Right - 6, Fora.Top + 1), ColorToRGB(clBtnShadow));
    EXPECT_EQ(Quadro.Pixel(Fora.Left, Fora.Top + 5), ColorToRGB(clBtnHighlight)) << "raised: light left edge";
    // The Escape is queued before the release because the release opens the chooser, which must be
    // closed for the test to go on.
    QuandoEscolher([](TF_Driver_Tavrix&) { KeyClick(VK_ESCAPE); });
    MouseRelease(Grade(), B.X, B.Y);
    PumpEvents();
}

TEST_F(EdicaoTest, OutlineCommandsAndTheDoubleClick) {
    // Rows 3 and 4 go one level in with Ctrl+L; row 2 becomes their folder.
    Grade().SetCells(colDriver, 2, "MODBUS");
    At(colNome, 3);
    Key(VK_DOWN, {ssShift});
    ASSERT_EQ(Grade().Selection().Bottom, 4);
    Key('L', {ssCtrl});
    EXPECT_EQ(Grade().nivellinha(3), 1);
    EXPECT_EQ(Grade().nivellinha(4), 1);
    EXPECT_EQ(Cel(colDriver, 2), "VAR") << "a folder is read by no driver";
    // Row 3 is already one level below row 2, so it stays at 1; row 4, now under a level-1 row,
    // can go to 2.
    Key('L', {ssCtrl});
    EXPECT_EQ(Grade().nivellinha(3), 1) << "never deeper than one below the row above";
    EXPECT_EQ(Grade().nivellinha(4), 2);
    // Row 3 was looked at before row 4 went in: only the row above the selection is marked.
    EXPECT_EQ(Cel(colDriver, 3), "");
    Grade().SetCells(colDriver, 5, "MODBUS");
    At(colNome, 5);
    Key('L', {ssCtrl});
    EXPECT_EQ(Grade().nivellinha(5), 1);
    EXPECT_EQ(Cel(colDriver, 5), "MODBUS") << "a row without children keeps its driver";
    At(colNome, 5);
    Key('K', {ssCtrl});
    EXPECT_EQ(Grade().nivellinha(5), 0);
    // Level 2 shows 8 leading blanks, 4 per level.
    EXPECT_EQ(Grade().textoexibido(colNome, 4), "        Valor4") << "8 blanks at level 2";

    // The double click on the folder hides its rows and shows them again.
    const TPoint P = Centro(colNome, 2);
    At(colNome, 2);
    // Collapsing row 2 hides all of its descendants, row 4 included; row 5, at level 0, stays
    // visible.
    MouseDoubleClick(Grade(), P.X, P.Y);
    PumpEvents();
    EXPECT_TRUE(Grade().RowHidden(3));
    EXPECT_TRUE(Grade().RowHidden(4));
    EXPECT_FALSE(Grade().RowHidden(5));
    const TPoint Q = Centro(colNome, 2);
    MouseDoubleClick(Grade(), Q.X, Q.Y);
    PumpEvents();
    EXPECT_FALSE(Grade().RowHidden(3));
    EXPECT_TRUE(Grade().RowHidden(4)) << "opening shows the direct children only";
    EXPECT_FALSE(Grade().expandida(3));
    const TPoint R3 = Centro(colNome, 3);
    At(colNome, 3);
    MouseDoubleClick(Grade(), R3.X, R3.Y);
    PumpEvents();
    EXPECT_FALSE(Grade().RowHidden(4));

    // Ctrl+K brings row 4 out one level; then rows 3 and 4 to the top, each at least as deep
    // as the row below it.
    At(colNome, 4);
    Key('K', {ssCtrl});
    EXPECT_EQ(Grade().nivellinha(4), 1);
    At(colNome, 3);
    Key(VK_DOWN, {ssShift});
    Key('K', {ssCtrl});
    EXPECT_EQ(Grade().nivellinha(3), 0);
    EXPECT_EQ(Grade().nivellinha(4), 0);
    At(colNome, 6);
    Grade().poenivellinha(6, 1);
    Grade().poenivellinha(7, 2);
    Key('K', {ssCtrl});
    // Row 6 keeps level 1 because row 7 below it is at level 2.
    EXPECT_EQ(Grade().nivellinha(6), 1) << "a row above a deeper one stays";
}

TEST_F(EdicaoTest, OutlineCommandsLeaveTheFirstRowAlone) {
    // Row 1 has no row above it, so Ctrl+L leaves it at level 0.
    At(colNome, 1);
    Key('L', {ssCtrl});
    EXPECT_EQ(Grade().nivellinha(1), 0);
    for (int I = 0; I < 8; ++I) {
        At(colNome, 3);
        Key('L', {ssCtrl});
        At(colNome, 4);
        Key('L', {ssCtrl});
    }
    EXPECT_EQ(Grade().nivellinha(3), 1);
    EXPECT_EQ(Grade().nivellinha(4), 2);
    for (int R = 5; R <= 9; ++R) {
        for (int I = 0; I < 8; ++I) {
            At(colNome, R);
            Key('L', {ssCtrl});
        }
    }
    // Each row can go at most one level below the row above it, so eight presses on each row give
    // rows 5 to 9 the levels 3, 4, 5, 5 and 5.
    EXPECT_EQ(Grade().nivellinha(9), 5) << "never deeper than 5";
}

TEST_F(EdicaoTest, CellColours) {
    // Both VAR rows are counted by CalculaN, so N is 2. Row 2 at level 1 makes row 1 a folder.
    Grade().SetCells(colDriver, 1, "VAR");
    Grade().SetCells(colDriver, 2, "VAR");
    Form->CalculaN();
    Grade().poenivellinha(2, 1);
    struct Case {
        int Linha;
        TColor Esperada;
    };
    const TColor Branco = RGB(255, 255, 255);
    // Only the low 24 bits are compared, so the high flag that Menos sets does not affect the
    // result.
    auto Menos = [](int D) { return static_cast<TColor>(0x02000000 | RGB(255 - D, 255 - D, 255 - D)); };
    const Case Cases[] = {
        {0, Branco},           // the title row, visible index 0
        {1, Menos(13)},        // an item at an odd visible position
        {2, Menos(39)},        // an item at level 1
        {3, Menos(77 + 13)},   // after N, odd position
        {4, Menos(77)},        // after N
    };
    for (const Case& C : Cases) {
        TColor Cor = clWindow;
        double H1 = 1;
        // A null canvas means only the colour is checked here. Rows past N are shaded 77 darker,
        // and an odd visible position adds a further 13.
        Form->CItemAtributo(&Grade(), Cor, TRect{}, nullptr, H1, 0, C.Linha, "");
        EXPECT_EQ(ColorToRGB(Cor) & 0xFFFFFF, C.Esperada & 0xFFFFFF) << C.Linha;
    }
    // A folder's row is bold.
    TCanvas& Cnv = Grade().Canvas();
    Cnv.Font().SetStyle({});
    TColor Cor = clWindow;
    double H1 = 1;
    // Passing the canvas is what lets CItemAtributo set bold for row 1, which has a child.
    Form->CItemAtributo(&Grade(), Cor, TRect{}, &Cnv, H1, 0, 1, "");
    EXPECT_TRUE(Cnv.Font().Style().Contains(fsBold));
}

TEST_F(EdicaoTest, ValuesShownAreThePublishedOnesForNumbersOnly) {
    // ValoresLidos is indexed by row. A numeric item shows the value published for its row; a text
    // item shows its cell's own text.
    Form->ValoresLidos[3] = 42;
    Form->ValoresLidos[4] = 42;
    Grade().SetCells(colTipo, 4, "8 - String");
    Grade().SetCells(colValor, 4, "ligado");
    EXPECT_EQ(Grade().textoexibido(colValor, 3), "42");
    EXPECT_EQ(Grade().textoexibido(colValor, 4), "ligado") << "a text item's value is its text";
    EXPECT_EQ(Cel(colValor, 3), "0") << "the cell keeps what was entered";
}

TEST_F(EdicaoTest, TheNameColumnTakesTheRestOfTheWidth) {
    struct Case {
        int Largura;
        int Coluna0;
    };
    int Outras = 0;
    for (int C = 1; C < 9; ++C)
        Outras += Grade().ColWidths(C);
    // With alNone the grid keeps the width set on it, so FormResize can be driven directly by
    // SetWidth.
    Grade().SetAlign(alNone);
    Grade().SetWidth(800);
    const int Barra = Grade().Width() - Grade().ClientWidth(); // the vertical scroll bar
    // The name column gets the width left after the scroll bar, 33 pixels and columns 1 to 8, but
    // never less than 65. One pixel short of 65 still gives 65, and a width of 200 gives 65 as
    // well.
    for (const Case& C : {Case{800, 800 - Barra - 33 - Outras}, Case{Barra + 33 + Outras + 65, 65},
                          Case{Barra + 33 + Outras + 64, 65}, Case{200, 65}}) {
        Grade().SetWidth(C.Largura);
        Form->FormResize(Form.get());
        EXPECT_EQ(Grade().ColWidths(colNome), C.Coluna0) << C.Largura;
    }
}

} // namespace
