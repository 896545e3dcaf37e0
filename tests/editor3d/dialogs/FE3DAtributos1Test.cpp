// The element attribute dialog: the split and compose of name texts as a table, and the
// dialog itself driven with real mouse and key events inside its modal loop.
#include "editor3d/dialogs/FE3DAtributos1.h"

#include "platform/gui/Button.h"
#include "platform/gui/CheckBox.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/RadioButton.h"
#include "platform/gui/Timer.h"
#include "platform/rtl/StringList.h"
#include "tests/support/TestHome.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

namespace {

using namespace ZentTest;
using namespace std::string_literals;

// Each row pairs a source text with the form and four text fields its split must give; an empty
// string marks a field the split must leave empty.
TEST(CamposElemento3DTest, SplittingFillsTheFieldsOfEachForm) {
    const struct {
        const char* Texto;
        TFormaElemento3D Forma;
        const char *Nome, *Propriedade, *Tag, *Formato;
        const char* Why;
    } Rows[] = {
        {"bomba", feNormal, "bomba", "", "", "", "without a \"|\" the whole text is the name"},
        {"!bomba", feNormal, "!bomba", "", "", "", "a \"!\" without a \"|\" is a name too"},
        {"!bomba|cor=TAG1|0", feNormal, "bomba", "cor", "TAG1", "0", "a full binding"},
        {"!bomba|TAG1", feNormal, "bomba", "texto", "TAG1", "", "no \"=\": the property is texto"},
        {"!bomba| TAG1 ", feNormal, "bomba", "texto", "TAG1", "", "a lone tag is trimmed"},
        {"!bomba| Cor =TAG1 |2|x", feNormal, "bomba", "cor", "TAG1 ", "2",
         "the property trimmed and lower-cased; a tag before a \"|\" is not trimmed"},
        {"!bomba|cor=TAG1", feNormal, "bomba", "cor", "TAG1", "", "no decimals"},
        {"a|b", feNormal, "", "", "", "", "an unknown form with \"|\" fills nothing"},
    };
    // SCOPED_TRACE attaches the row's Why text to every failure in this iteration, so a broken
    // expectation names its row and not only the shared line.
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Why);
        const TCamposElemento3D C = DivideNomeElemento3D(Row.Texto);
        EXPECT_EQ(C.Forma, Row.Forma);
        EXPECT_EQ(C.Nome, Row.Nome);
        EXPECT_EQ(C.Propriedade, Row.Propriedade);
        EXPECT_EQ(C.Tag, Row.Tag);
        EXPECT_EQ(C.Formato, Row.Formato);
    }
}

TEST(CamposElemento3DTest, RulersAndSubObjects) {
    // In a ruler text, fields three to six hold maximum, minimum, division and subdivision; the
    // second field is read but not kept.
    const TCamposElemento3D Escala = DivideNomeElemento3D("@escala|x|200|-5|20|4|");
    EXPECT_EQ(Escala.Forma, feEscala);
    EXPECT_EQ(Escala.Maximo, "200");
    EXPECT_EQ(Escala.Minimo, "-5");
    EXPECT_EQ(Escala.Divisao, "20");
    EXPECT_EQ(Escala.Subdivisao, "4");
    // Composing writes "v" as the second field whatever was read, so splitting and then composing
    // "x" does not give the same text back.
    EXPECT_EQ(ComponeNomeElemento3D(Escala), "@escala|v|200|-5|20|4|") << "the second field becomes v";
    // "@escala|" has only the prefix, so every numeric field stays empty and nothing fails.
    const TCamposElemento3D Curta = DivideNomeElemento3D("@escala|");
    EXPECT_EQ(Curta.Maximo, "");
    EXPECT_EQ(Curta.Subdivisao, "");

    // The split drops the ".lobj3d" extension from the file field, and composing writes the file
    // back bare.
    const TCamposElemento3D Sub = DivideNomeElemento3D("#valvula.lobj3d|0|TAGV|0|3|2|0|Valvula 1|1");
    EXPECT_EQ(Sub.Forma, feSubobjeto);
    EXPECT_EQ(Sub.Arquivo, "valvula");
    EXPECT_EQ(Sub.TagArquivo, "TAGV");
    EXPECT_EQ(Sub.Estados, "3");
    EXPECT_EQ(Sub.Atual, "2");
    EXPECT_EQ(Sub.Nome, "Valvula 1");
    EXPECT_EQ(ComponeNomeElemento3D(Sub), "#valvula|0|TAGV|0|3|2|0|Valvula 1|1");
    // "#motor|0" has only two fields, so the rest take defaults: states "0", current "1", and an
    // empty tag and name.
    const TCamposElemento3D Poucos = DivideNomeElemento3D("#motor|0");
    EXPECT_EQ(Poucos.Arquivo, "motor");
    EXPECT_EQ(Poucos.Estados, "0") << "missing fields take their defaults";
    EXPECT_EQ(Poucos.Atual, "1");
    EXPECT_EQ(Poucos.TagArquivo, "");
    EXPECT_EQ(Poucos.Nome, "");
}

TEST(CamposElemento3DTest, ComposingANormalElement) {
    const struct {
        const char* Texto;
        // nullptr keeps the tag the split read; any other value overwrites it before composing.
        const char* Tag; // replaces the tag read, when set
        const char* Expected;
        const char* Why;
    } Rows[] = {
        {"!bomba|cor=TAG1|0", nullptr, "!bomba|cor=TAG1|0", "comes back unchanged"},
        {"!bomba|TAG1", nullptr, "!bomba|texto=TAG1|", "the full form, property texto, no decimals"},
        {"!bomba|cor=TAG1|0", "  ", "bomba", "an emptied tag leaves the name alone"},
        {"bomba", nullptr, "bomba", "a plain name"},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Why);
        TCamposElemento3D C = DivideNomeElemento3D(Row.Texto);
        // A tag of only spaces counts as empty, and the third row shows that composing then drops
        // the "!" and the binding and returns the bare name.
        if (Row.Tag)
            C.Tag = Row.Tag;
        EXPECT_EQ(ComponeNomeElemento3D(C), Row.Expected);
    }
}

// Texts no editor wrote: each still splits into defined fields and composes again.
TEST(CamposElemento3DTest, CorruptTextsSplitWithoutHarm) {
    // std::string rows with the s suffix can hold NUL bytes and very long texts, which a const
    // char* row would cut at the first NUL.
    const struct {
        std::string Texto;
        TFormaElemento3D Forma;
        std::string Nome;
        const char* Why;
    } Rows[] = {
        {"", feNormal, "", "empty"},
        {"|", feNormal, "", "a lone bar"},
        {"!|", feNormal, "", "a binding with nothing in it"},
        {"!|=", feNormal, "", "an empty property and tag"},
        {"!a|=|", feNormal, "a", "an empty property, tag and decimals"},
        {"@escala", feNormal, "@escala", "the ruler's word without its bar"},
        {"@escala|", feEscala, "", "a ruler shorter than its prefix"},
        {"@ESCALA|v|1|2|3|4|", feNormal, "", "the ruler's word is case-sensitive"},
        {"#", feNormal, "#", "a bare sub-object mark"},
        {"#|", feSubobjeto, "", "a sub-object without a file"},
        {"#.|||||||x", feSubobjeto, "x", "a file that is only an extension"},
        {"!a\0b|c\0=d"s, feNormal, "a\0b"s, "NUL bytes are bytes"},
        {std::string(100000, '|'), feNormal, "", "a very long text of bars"},
        {"#" + std::string(5000, 'x') + "|0", feSubobjeto, "", "a very long file name"},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Why);
        const TCamposElemento3D C = DivideNomeElemento3D(Row.Texto);
        EXPECT_EQ(C.Forma, Row.Forma);
        EXPECT_EQ(C.Nome, Row.Nome);
        const AnsiString Again = ComponeNomeElemento3D(C);
        // A composed text that is empty or has no "|" must split as feNormal; any other composed
        // text must split to the form the first split found.
        EXPECT_EQ(DivideNomeElemento3D(Again).Forma, Again.empty() || Again.find('|') == AnsiString::npos ? feNormal : C.Forma);
    }
}

// Runs Action inside the dialog's modal loop once the dialog is up and its name edit has
// the focus; the dialog is the one the owner owns.
void QuandoAberto(TForm& Dono, std::function<void(TFE3DAtributos1&)> Action) {
    // The timer is created with Dono as its owner, so it is freed with that form; each call adds a
    // new timer for the next EditaElemento3D.
    auto* Tick = new TTimer(&Dono);
    Tick->SetInterval(5);
    // The handler polls every 5 ms until Dono owns a component named "FE3DAtributos1" that is
    // active and whose name edit has the focus. Only then does it disable the timer and run
    // Action.
    Tick->OnTimer = [&Dono, Tick, Action](TObject*) {
        auto* Dialogo = dynamic_cast<TFE3DAtributos1*>(Dono.FindComponent("FE3DAtributos1"));
        if (!Dialogo || !Dialogo->Active() || !Dialogo->ENome->Focused())
            return;
        // The timer is disabled before Action runs, so Action runs once per call even if the
        // clicks it sends let more ticks through.
        Tick->SetEnabled(false);
        Action(*Dialogo);
    };
}

class FE3DAtributos1Test : public testing::Test {
protected:
    // ASSERT_TRUE stops the test when the owner cannot be shown and activated, because
    // QuandoAberto needs a live owner to find the dialog.
    void SetUp() override {
        Dono = std::make_unique<TForm>(nullptr);
        Dono->SetBounds(20, 20, 200, 100);
        ASSERT_TRUE(ShowAndActivate(*Dono));
    }

    std::unique_ptr<TForm> Dono;
};

TEST_F(FE3DAtributos1Test, TheFormAsItOpens) {
    // The dialog is built on the stack with Dono as its owner, not through EditaElemento3D, so its
    // defaults are read without entering the modal loop.
    TFE3DAtributos1 F(Dono.get());
    EXPECT_EQ(F.Caption(), "Elemento 3D");
    EXPECT_EQ(F.ClientWidth(), 455);
    EXPECT_EQ(F.ClientHeight(), 350);
    EXPECT_EQ(F.BorderStyle(), bsDialog);
    EXPECT_EQ(F.Position(), poScreenCenter);
    EXPECT_TRUE(F.RNormal->Checked());
    EXPECT_TRUE(F.GroupBox1->Enabled());
    EXPECT_FALSE(F.GroupBox2->Enabled());
    EXPECT_FALSE(F.GroupBox3->Enabled());
    EXPECT_EQ(F.CPropriedade->Style(), csDropDownList);
    // ASSERT ends the test on a wrong item count, so reading index 18 below cannot go past the end
    // of the list.
    ASSERT_EQ(F.CPropriedade->Items().Count(), 19);
    EXPECT_EQ(F.CPropriedade->Items()[0], "");
    EXPECT_EQ(F.CPropriedade->Items()[18], "color");
    EXPECT_EQ(F.ETag1->Items().Count(), 0);
    EXPECT_EQ(F.EFormato->Items().Count(), 4);
    EXPECT_EQ(F.EMax->Text(), "100");
    EXPECT_EQ(F.EDiv2->Text(), "5");
    EXPECT_TRUE(F.Button2->Default());
    EXPECT_TRUE(F.Button1->Cancel);
    EXPECT_EQ(F.Button1->Caption(), "Cancelar");
    EXPECT_EQ(F.od1->Title, "Objeto 3D");
    EXPECT_EQ(F.od1->Filter, "Objetos 3D (*.lobj3d)|*.lobj3d");
    EXPECT_EQ(F.od1->DefaultExt, "LOBJ3D");
    EXPECT_TRUE(F.od1->Options.Contains(ofFileMustExist));
    EXPECT_FALSE(F.CDuploEstado->Visible());
    // The fields are filled from a binding before showing, so the saved screenshot shows a filled
    // dialog rather than an empty one.
    F.MostraCampos(DivideNomeElemento3D("!bomba|cor=TAG1|0"));
    ASSERT_TRUE(ShowAndActivate(F));
    Grab(F).SavePng(ArtifactPath("editor3d-element-dialog.png").string());
}

TEST_F(FE3DAtributos1Test, ABindingOpensWithItsFourValuesAndComesBackOnOk) {
    // Seen is filled inside the modal loop and checked only after EditaElemento3D returns, because
    // the dialog is freed by then.
    AnsiString Seen[4];
    QuandoAberto(*Dono, [&](TFE3DAtributos1& F) {
        Seen[0] = F.ENome->Text();
        Seen[1] = F.CPropriedade->Text();
        Seen[2] = F.ETag1->Text();
        Seen[3] = F.EFormato->Text();
        // Return presses the default button, Button2 in TheFormAsItOpens, which accepts the dialog
        // with the fields unchanged.
        KeyClick(VK_RETURN);
    });
    EXPECT_EQ(EditaElemento3D(Dono.get(), "!bomba|cor=TAG1|0"), "!bomba|cor=TAG1|0");
    EXPECT_EQ(Seen[0], "bomba");
    EXPECT_EQ(Seen[1], "cor");
    EXPECT_EQ(Seen[2], "TAG1");
    EXPECT_EQ(Seen[3], "0");
    EXPECT_EQ(Dono->FindComponent("FE3DAtributos1"), nullptr) << "the dialog is freed on return";
}

TEST_F(FE3DAtributos1Test, CancelarReturnsAnEmptyText) {
    // Button1 is the Cancel button; a click on it and an Escape key both end the dialog with an
    // empty result.
    QuandoAberto(*Dono, [](TFE3DAtributos1& F) { MouseClick(*F.Button1, 10, 10); });
    EXPECT_EQ(EditaElemento3D(Dono.get(), "!bomba|cor=TAG1|0"), "");
    QuandoAberto(*Dono, [](TFE3DAtributos1&) { KeyClick(VK_ESCAPE); });
    EXPECT_EQ(EditaElemento3D(Dono.get(), "bomba"), "");
}

TEST_F(FE3DAtributos1Test, ClearingTheTagReturnsOnlyTheName) {
    QuandoAberto(*Dono, [](TFE3DAtributos1& F) {
        F.ETag1->SetFocus();
        F.ETag1->SetText("");
        MouseClick(*F.Button2, 10, 10);
    });
    // With the tag cleared, the result is only the name, as in the third row of
    // ComposingANormalElement.
    EXPECT_EQ(EditaElemento3D(Dono.get(), "!bomba|cor=TAG1|0"), "bomba");
}

TEST_F(FE3DAtributos1Test, TheRadioButtonsSwitchTheGroupsAndTheFormOfTheText) {
    bool Switched = false;
    QuandoAberto(*Dono, [&](TFE3DAtributos1& F) {
        // Switched records the groups' state while the dialog is still open; after it closes they
        // can no longer be read.
        MouseClick(*F.REscala, 5, 8);
        Switched = F.REscala->Checked() && !F.RNormal->Checked() && F.GroupBox2->Enabled() &&
                   !F.GroupBox1->Enabled() && !F.GroupBox3->Enabled();
        F.EMax->SetFocus();
        F.EMax->SelectAll();
        // SelectAll lets the typed "250" replace the default 100; the other ruler fields keep
        // their defaults and give "|0|10|5|" after it.
        TypeText("250");
        KeyClick(VK_RETURN);
    });
    EXPECT_EQ(EditaElemento3D(Dono.get(), "tanque"), "@escala|v|250|0|10|5|");
    EXPECT_TRUE(Switched);
}

TEST_F(FE3DAtributos1Test, TheFileButtonKeepsTheBareNameOfTheChosenFile) {
    // The chosen file is created on disk because od1 has ofFileMustExist; the request's InitialDir
    // is checked below to contain Plan3D.
    const auto Pasta = TestHome() / "app" / "Plan3D";
    std::filesystem::create_directories(Pasta);
    std::ofstream(Pasta / "motor.lobj3d") << "x";
    // ScriptedDialogs answers the open dialog with motor.lobj3d and records the request, so its
    // title, file name and folder can be checked.
    ScriptedDialogs Dialogs;
    Dialogs.AnswerFile("motor.lobj3d");
    bool Focused = false;
    QuandoAberto(*Dono, [&](TFE3DAtributos1& F) {
        MouseClick(*F.Button3, 5, 5);
        Focused = F.EArquivo->Focused();
        KeyClick(VK_RETURN);
    });
    // Only the file field changes: "antigo.lobj3d" becomes "motor" without its extension, and the
    // tag, counts and name pass through unchanged.
    EXPECT_EQ(EditaElemento3D(Dono.get(), "#antigo.lobj3d|0|TAGM|0|2|1|0|Motor|1"), "#motor|0|TAGM|0|2|1|0|Motor|1");
    ASSERT_EQ(Dialogs.FileRequests().size(), 1U);
    const TFileDialogRequest& R = Dialogs.FileRequests()[0];
    EXPECT_EQ(R.Title, "Objeto 3D");
    // The file dialog opens on the current file's name with its extension already dropped.
    EXPECT_EQ(R.FileName, "antigo");
    EXPECT_NE(R.InitialDir.find("Plan3D"), AnsiString::npos);
    EXPECT_TRUE(Focused) << "the file's edit gets the focus";
}

} // namespace
