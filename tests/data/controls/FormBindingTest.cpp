// The record database's form binding with the four data-bound controls on a shown form:
// each kind filled from the current record and, edited by real mouse and key input, written
// back into the data file, which a database of its own reads again; the controls of other
// databases, the load flag, the events, a field that does not exist, a control whose value
// the record cannot take, and a record that another database changed underneath.
#include "tests/data/controls/BoundFixture.h"

#include "data/controls/LBChecx.h"
#include "data/controls/LBCombx.h"
#include "data/controls/LBEditx.h"
#include "data/controls/LBMemox.h"

#include <string>
#include <vector>

namespace {

using namespace BoundTesting;
using namespace ZentTest;

// Five controls bound to Banco: an edit, a memo, a check box, a free-text combo and a drop-down
// list combo.
class FormBindingTest : public BoundFixture {
protected:
    void SetUp() override {
        BoundFixture::SetUp();
        Nome = new TLBEditx(Form.get());
        Nome->SetParent(Form.get());
        Nome->SetBounds(10, 10, 200, 24);
        Nome->Variavel = "NOME";
        Nome->SetDArarix(Banco);
        Obs = new TLBMemox(Form.get());
        Obs->SetParent(Form.get());
        Obs->SetBounds(10, 40, 200, 80);
        Obs->Variavel = "obs"; // names are taken without regard to case
        Obs->SetDArarix(Banco);
        Ativo = new TLBChecx(Form.get());
        Ativo->SetParent(Form.get());
        Ativo->SetBounds(10, 130, 200, 20);
        Ativo->SetCaption("Ativo");
        Ativo->Variavel = "ATIVO";
        Ativo->SetDArarix(Banco);
        Cidade = new TLBCombx(Form.get());
        Cidade->SetParent(Form.get());
        Cidade->SetBounds(10, 160, 200, 24);
        Cidade->Variavel = "CIDADE";
        Cidade->SetDArarix(Banco);
        Uf = new TLBCombx(Form.get());
        Uf->SetParent(Form.get());
        Uf->SetBounds(10, 190, 200, 24);
        // Items are added in order BA, MG, PR, RJ, SP, so SP is item 4, MG item 1 and PR item 2.
        Uf->SetStyle(csDropDownList);
        for (const char* U : {"BA", "MG", "PR", "RJ", "SP"})
            Uf->Items().Add(U);
        Uf->Variavel = "UF";
        Uf->SetDArarix(Banco);
        ASSERT_TRUE(Mostra());
    }

    // Replaces an edit's whole text as a user does: a click, Home, Shift+End, the new text.
    void Substitui(TWinControl& C, const AnsiString& Texto) {
        // Clicking gives the edit focus; the wait makes sure the keys go to it.
        Click(C, 5, 5);
        ASSERT_TRUE(PumpUntil([&] { return C.Focused(); }));
        Key(VK_HOME);
        // Shift+End selects the whole line, so the typed text replaces it.
        Key(VK_END, TShiftState{ssShift});
        Type(Texto);
    }

    TLBEditx* Nome = nullptr;
    TLBMemox* Obs = nullptr;
    TLBChecx* Ativo = nullptr;
    TLBCombx* Cidade = nullptr;
    TLBCombx* Uf = nullptr;
};

TEST_F(FormBindingTest, EveryControlKindShowsTheCurrentRecord) {
    struct Caso {
        int Registro;
        const char* Nome;
        const char* ObsLinhas[2];
        bool Ativo;
        const char* Cidade;
        int Uf; // the item of the record's state
    };
    // Each case gives a record and the values every control must show for it.
    for (const Caso C : {Caso{0, "Ana", {"linha 1", nullptr}, true, "Campinas", 4},
                         Caso{2, "Carla", {"primeira", "segunda"}, true, "Uberaba", 1},
                         Caso{3, "Davi", {"x", nullptr}, false, "Londrina", 2}}) {
        SCOPED_TRACE(C.Registro);
        Banco->Posicao = C.Registro;
        Banco->leform(Form.get());
        ASSERT_EQ(Banco->Erro(), 0);
        EXPECT_EQ(Nome->Text(), C.Nome);
        // "primeira\r\nsegunda" splits into two memo lines; a single-line note gives one.
        ASSERT_EQ(Obs->Lines().Count(), C.ObsLinhas[1] ? 2 : 1);
        EXPECT_EQ(Obs->Lines()[0], C.ObsLinhas[0]);
        EXPECT_EQ(Ativo->Checked(), C.Ativo);
        EXPECT_EQ(Cidade->Text(), C.Cidade);
        // The drop-down list selects the item whose text equals the record's state.
        EXPECT_EQ(Uf->ItemIndex(), C.Uf);
    }
    PumpEvents();
    const TPicture P = Grab(*Form);
    EXPECT_TRUE(P.SavePng(ArtifactPath("bound-form.png").string()));
}

TEST_F(FormBindingTest, EditedControlsAreWrittenBackIntoTheFile) {
    // Record 1 holds RJ, so Uf starts on item 3.
    Banco->Posicao = 1;
    Banco->leform(Form.get());
    ASSERT_EQ(Nome->Text(), "Bruno");
    // Record 0's bytes are kept to prove that only record 1 is rewritten.
    const std::string Antes0 = RegistroNoArquivo(0);

    Substitui(*Nome, "Bruna");
    Click(*Obs, 5, 5);
    Type("nova");
    // Return in the memo starts a new line, which reads back from the file as CRLF.
    Key(VK_RETURN);
    Type("linha");
    // Record 1 is inactive, so the click checks the box.
    Click(*Ativo, 5, 10);
    ASSERT_TRUE(Ativo->Checked());
    Substitui(*Cidade, "Petropolis");
    Uf->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return Uf->Focused(); }));
    // Down from RJ, item 3, selects SP, item 4.
    Key(VK_DOWN); // RJ, then SP
    ASSERT_EQ(Uf->Text(), "SP");

    Banco->gravaform(Form.get());
    ASSERT_EQ(Banco->Erro(), 0);
    Banco->Fecha();
    EXPECT_EQ(Relido(1, "NOME"), "Bruna");
    EXPECT_EQ(Relido(1, "OBS"), "nova\r\nlinha");
    // A true boolean field reads back as "S".
    EXPECT_EQ(Relido(1, "ATIVO"), "S");
    EXPECT_EQ(Relido(1, "CIDADE"), "Petropolis");
    EXPECT_EQ(Relido(1, "UF"), "SP");
    EXPECT_EQ(Relido(1, "COD"), "20") << "a field no control names keeps what the record held";
    EXPECT_EQ(RegistroNoArquivo(0), Antes0) << "no other record is touched";
}

TEST_F(FormBindingTest, LoadingAndSavingUntouchedControlsChangesNoByte) {
    // A load followed by a save of each of the five records must leave every byte of that record
    // as it was.
    for (int R = 0; R < static_cast<int>(Clientes().size()); ++R) {
        SCOPED_TRACE(R);
        const std::string Antes = RegistroNoArquivo(R);
        Banco->Posicao = R;
        Banco->leform(Form.get());
        Banco->gravaform(Form.get());
        ASSERT_EQ(Banco->Erro(), 0);
        EXPECT_EQ(RegistroNoArquivo(R), Antes);
    }
}

TEST_F(FormBindingTest, ADropDownListKeepsAValueItDoesNotList) {
    // SP is removed from the items while record 0 still holds SP.
    Uf->Items().Delete(Uf->Items().IndexOf("SP"));
    Banco->Posicao = 0; // SP
    Banco->leform(Form.get());
    EXPECT_EQ(Uf->ItemIndex(), -1) << "no item of that text: none selected";
    Banco->gravaform(Form.get());
    EXPECT_EQ(Relido(0, "UF"), "SP") << "a load and a save do not blank the field";
    Uf->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return Uf->Focused(); }));
    // Down from no selection picks an item the user can see.
    Key(VK_DOWN);
    ASSERT_GE(Uf->ItemIndex(), 0);
    const AnsiString Escolhido = Uf->Text();
    Banco->gravaform(Form.get());
    EXPECT_EQ(Relido(0, "UF"), Escolhido) << "an item the user chose is written";
}

TEST_F(FormBindingTest, ItemSearchIgnoresCaseAndSelectsTheExactText) {
    // The record's state is "SP". Only "sp" matches it, ignoring case; "S" is a prefix and "SPX"
    // is longer, so item 1 is selected.
    Uf->Items().Clear();
    for (const char* U : {"S", "sp", "SPX"})
        Uf->Items().Add(U);
    Banco->Posicao = 0;
    Banco->Le();
    // Reading the record and then filling the form is the two-step form of leform.
    Banco->banco2form(Form.get());
    EXPECT_EQ(Uf->ItemIndex(), 1);
}

TEST_F(FormBindingTest, TheCheckBoxStoresTrueInABooleanFieldAndOneInAText) {
    // form2banco fills only the record buffer; nothing reaches the file.
    Ativo->SetChecked(true);
    Banco->Posicao = 1;
    Banco->Le();
    Banco->form2banco(Form.get());
    const std::uint8_t* Reg = Banco->RegPonteiro();
    // A true boolean field is stored as the byte 0xFF.
    EXPECT_EQ(Reg[Banco->CampoPos("ATIVO")], 0xFF);
    Ativo->Variavel = "FLAG";
    Banco->form2banco(Form.get());
    Reg = Banco->RegPonteiro();
    const int P = Banco->CampoPos("FLAG");
    // The text field holds a length byte of 1 followed by the character 1.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Reg + P), 2), std::string("\x01" "1", 2));
    // A grayed box counts as unchecked.
    Ativo->SetAllowGrayed(true);
    Ativo->SetState(cbGrayed);
    Banco->form2banco(Form.get());
    EXPECT_EQ(Banco->lecampo("FLAG"), "0") << "a grayed box writes false";
}

TEST_F(FormBindingTest, OnlyTheControlsOfThisDatabaseMove) {
    // A second database on its own file, which Nome is moved to.
    auto* Outro = new TDararix(Form.get());
    Declara(*Outro, (Dir / "OUTRO.LBX").string());
    Nome->SetDArarix(Outro);
    Nome->SetText("fica");
    // Solto has no parent and no database; only its variable names a field.
    auto* Solto = new TLBEditx(Form.get());
    Solto->SetText("solto");
    Solto->Variavel = "NOME";
    Banco->Posicao = 2;
    Banco->leform(Form.get());
    EXPECT_EQ(Nome->Text(), "fica") << "an edit of another database";
    EXPECT_EQ(Solto->Text(), "solto") << "an edit of no database";
    EXPECT_EQ(Cidade->Text(), "Uberaba");

    // AssociaForm binds every control without a database to Banco and leaves controls already
    // bound to another database alone.
    Banco->AssociaForm(Form.get());
    EXPECT_EQ(Nome->DArarix(), Outro) << "an edit that names a database keeps it";
    EXPECT_EQ(Solto->DArarix(), Banco);
    Banco->leform(Form.get());
    EXPECT_EQ(Solto->Text(), "Carla");
    EXPECT_EQ(Nome->Text(), "fica");
}

TEST_F(FormBindingTest, TheLoadFlagAndTheEventsOrder) {
    std::vector<std::string> Visto;
    // Modificando tells a change made by a load from a change made by the user.
    Nome->OnChange = [&](TObject*) { Visto.push_back(Nome->Modificando ? "change em carga" : "change"); };
    Ativo->OnClick = [&](TObject*) { Visto.push_back(Ativo->Modificando ? "click em carga" : "click"); };
    Banco->OnBanco2Form = [&](TObject*) { Visto.push_back("banco2form"); };
    Banco->OnForm2Banco = [&](TObject*) { Visto.push_back("form2banco"); };
    Banco->Posicao = 0;
    Banco->leform(Form.get());
    // The controls' events fire during the load with the flag set, and OnBanco2Form comes after
    // them.
    EXPECT_EQ(Visto, (std::vector<std::string>{"change em carga", "click em carga", "banco2form"}));
    EXPECT_FALSE(Nome->Modificando);
    EXPECT_FALSE(Ativo->Modificando);
    Visto.clear();
    Click(*Ativo, 5, 10);
    Substitui(*Nome, "Z");
    EXPECT_EQ(Visto.front(), "click");
    EXPECT_EQ(Visto.back(), "change") << "a user's edit is no load";
    Visto.clear();
    // With a null form, only the event runs.
    Banco->form2banco(nullptr);
    EXPECT_EQ(Visto, std::vector<std::string>{"form2banco"}) << "without a form only the event";
    Visto.clear();
    Banco->banco2form(nullptr);
    EXPECT_EQ(Visto, std::vector<std::string>{"banco2form"});
}

TEST_F(FormBindingTest, IniDefaultMovesInsteadOfTheText) {
    // With ValorEmIniDefault set, the field's value goes in and out through IniDefault while Text
    // is ignored.
    Nome->ValorEmIniDefault = true;
    Banco->Posicao = 3;
    Banco->leform(Form.get());
    EXPECT_EQ(Nome->IniDefault, "Davi");
    Nome->IniDefault = "Davi Jr";
    Nome->SetText("ignorado");
    Banco->gravaform(Form.get());
    EXPECT_EQ(Relido(3, "NOME"), "Davi Jr");
}

TEST_F(FormBindingTest, LeAndGravaBindTheOwnersFormWithFazForm) {
    // With FazForm set, Le also fills the owner's form and Grava also takes the form's values.
    Banco->FazForm = true;
    Banco->Posicao = 4;
    Banco->Le();
    ASSERT_EQ(Banco->Erro(), 0);
    EXPECT_EQ(Nome->Text(), "Elisa");
    Substitui(*Nome, "Elis");
    Banco->Grava();
    ASSERT_EQ(Banco->Erro(), 0);
    EXPECT_EQ(Relido(4, "NOME"), "Elis");
    // The in-memory copy takes the form the same way.
    Banco->letudoparamemoria();
    Banco->emmemoria = true;
    Banco->Posicao = 0;
    Banco->Le();
    EXPECT_EQ(Nome->Text(), "Ana");
    Nome->SetText("Anita");
    Banco->Grava();
    ASSERT_EQ(Banco->Erro(), 0);
    Banco->Le();
    EXPECT_EQ(Banco->lecampo("NOME"), "Anita");
}

TEST_F(FormBindingTest, AFieldThatDoesNotExistIsReportedOnceAndStaysEmpty) {
    // One edit names a field the database does not have, and another names no field at all.
    auto* Errado = new TLBEditx(Form.get());
    Errado->SetParent(Form.get());
    Errado->SetBounds(250, 10, 200, 24);
    Errado->Variavel = "NADA";
    Errado->SetDArarix(Banco);
    Errado->SetText("de antes");
    auto* SemCampo = new TLBEditx(Form.get());
    SemCampo->SetDArarix(Banco);
    SemCampo->SetText("x");
    const std::string Antes = RegistroNoArquivo(1);
    // Three rounds of load and save check that the report does not repeat.
    for (int Vez = 0; Vez < 3; ++Vez) {
        SCOPED_TRACE(Vez);
        Banco->Posicao = 1;
        Banco->leform(Form.get());
        EXPECT_EQ(Errado->Text(), "");
        EXPECT_EQ(SemCampo->Text(), "") << "a control that names no field shows nothing";
        Errado->SetText("digitado");
        Banco->gravaform(Form.get());
        // The other controls' values are still written; the misnamed field alone is left out.
        EXPECT_NE(Banco->Erro(), ErroGravar) << "the record is written without the field";
    }
    // Over all three rounds OnErro saw one error, for the misnamed field only.
    EXPECT_EQ(Erros, std::vector<int>{ErroCampoInexistente}) << "reported once, for the one misnamed field";
    EXPECT_EQ(RegistroNoArquivo(1), Antes);
    // Named right, it takes part again; misnamed again, it is reported again.
    Errado->Variavel = "UF";
    // With a real field name, the edit takes part again and shows record 1's state.
    Banco->leform(Form.get());
    EXPECT_EQ(Errado->Text(), "RJ");
    Errado->Variavel = "NADA2";
    // A new wrong name is reported once more, so Erros grows to two.
    Banco->leform(Form.get());
    EXPECT_EQ(Erros, (std::vector<int>{ErroCampoInexistente, ErroCampoInexistente}));
}

TEST_F(FormBindingTest, AValueTheRecordCannotTakeWritesNothing) {
    // An unparented edit bound to the PESO field, a SINGLE.
    auto* Peso = new TLBEditx(Form.get());
    Peso->Variavel = "PESO";
    Peso->SetDArarix(Banco);
    Banco->Posicao = 2;
    Banco->leform(Form.get());
    const std::string Antes = RegistroNoArquivo(2);
    Nome->SetText("Carlota");
    Peso->SetText("1e300"); // beyond a SINGLE
    Banco->gravaform(Form.get());
    // The value that does not fit fails the whole save, so the record's bytes stay as they were,
    // including the new name.
    EXPECT_EQ(Banco->Erro(), ErroGravar);
    EXPECT_EQ(RegistroNoArquivo(2), Antes) << "a record the form is only half in is not written";
    // Grava with FazForm fails the same way and also writes nothing.
    Banco->FazForm = true;
    Banco->Grava();
    EXPECT_EQ(Banco->Erro(), ErroGravar);
    EXPECT_EQ(RegistroNoArquivo(2), Antes);
    Peso->SetText("72.5");
    Banco->SetErro(0); // Grava leaves the last error as it was
    // Once the value fits, the save writes both the new name and the weight.
    Banco->gravaform(Form.get());
    EXPECT_EQ(Banco->Erro(), 0);
    EXPECT_EQ(Relido(2, "NOME"), "Carlota");
    EXPECT_EQ(Relido(2, "PESO"), "72.5");
}

TEST_F(FormBindingTest, ARecordThatCannotBeReadIsNotShown) {
    // After a good load, position 99 (the file has five records) and position -1 both fail with
    // ErroLer and leave the controls on Bruno.
    Banco->Posicao = 1;
    Banco->leform(Form.get());
    ASSERT_EQ(Nome->Text(), "Bruno");
    Banco->Posicao = 99;
    Banco->leform(Form.get());
    EXPECT_EQ(Banco->Erro(), ErroLer);
    EXPECT_EQ(Nome->Text(), "Bruno") << "the form does not take the buffer's other record for this one";
    Banco->Posicao = -1;
    Banco->leform(Form.get());
    EXPECT_EQ(Nome->Text(), "Bruno");
}

// Another program cuts the file: the record the form was to show, or had shown, is gone. The
// save writes nothing rather than the buffer's other record there, or a record beyond the
// file's end with records of zero bytes before it.
TEST_F(FormBindingTest, ARecordCutOffByAnotherProgramIsNotWritten) {
    // Three cases: position 4 not loaded before the cut, position 4 loaded before the cut, and
    // position 2 loaded before the cut, which becomes the first place after the new end.
    struct Caso {
        const char* Nome;
        bool LidoAntes; // the form showed the record before the file was cut
        int Posicao;
        bool Gravado;
    };
    for (const Caso C : {Caso{"not read", false, 4, false}, Caso{"read, then cut off", true, 4, false},
                         Caso{"read, now right after the end", true, 2, true}}) {
        SCOPED_TRACE(C.Nome);
        // Each case rebuilds the five-record file, closes Banco, clears its error and loads record
        // 1 (Bruno) into the form.
        Escreve(Arquivo, Clientes());
        Banco->Fecha();
        Banco->SetErro(0);
        Banco->Posicao = 1;
        Banco->leform(Form.get());
        Banco->Posicao = C.Posicao;
        if (C.LidoAntes)
            Banco->leform(Form.get());
        ASSERT_EQ(Banco->Registros, 5);
        {
            // Deleting at position 2 three times leaves two records, so positions 2 to 4 no longer
            // exist.
            TDararix Outro(nullptr);
            Declara(Outro, Arquivo);
            Outro.Abre();
            Outro.Posicao = 2;
            Outro.Apaga();
            Outro.Posicao = 2;
            Outro.Apaga();
            Outro.Posicao = 2;
            Outro.Apaga();
            ASSERT_EQ(Outro.Registros, 2);
            Outro.Fecha();
        }
        // The file's bytes after the cut are the reference for a save that must write nothing.
        const std::string Antes = Bytes(Arquivo);
        if (!C.LidoAntes) {
            Banco->leform(Form.get());
            EXPECT_EQ(Banco->Erro(), ErroLer);
            EXPECT_EQ(Nome->Text(), "Bruno");
        }
        Nome->SetText("Novo");
        Banco->gravaform(Form.get());
        // Position 4 fails in both cases with the file unchanged. Position 2 is saved as one
        // appended record, so the file grows by exactly one TamReg.
        if (!C.Gravado) {
            EXPECT_EQ(Banco->Erro(), ErroGravar);
            EXPECT_EQ(Bytes(Arquivo), Antes);
        } else {
            EXPECT_EQ(Bytes(Arquivo).size(), Antes.size() + static_cast<std::size_t>(Banco->TamReg));
            EXPECT_EQ(Relido(2, "NOME"), "Novo");
        }
    }
    // A new record is the caller's: a failed read at the end does not stop its save.
    Banco->Reconta();
    // After the recount, a position equal to the record count is one past the end. The load fails
    // there, and the cleared fields are put on the form.
    Banco->Posicao = Banco->Registros;
    Banco->leform(Form.get());
    Banco->limpacampos();
    Banco->banco2form(Form.get());
    Nome->SetText("Nova");
    Banco->SetErro(0);
    Banco->gravaform(Form.get());
    // A new record at the end is saved despite the failed read before it.
    EXPECT_EQ(Banco->Erro(), 0);
    EXPECT_EQ(Relido(Banco->Registros - 1, "NOME"), "Nova");
}

// Another program (here a second database on the same file) changes the record between the
// form's load and its save. The file has no record locks: the save writes the record as the
// form's database read it with the form's values in it, so the other program's change is
// overwritten (its fields back to what was read); with field-level access only the fields
// the form moved are written, and the other program's change to the rest stays.
TEST_F(FormBindingTest, ARecordChangedUnderneathByAnotherDatabase) {
    // The first pass writes whole records; the second writes only the fields the form moved.
    for (const bool PorCampo : {false, true}) {
        SCOPED_TRACE(PorCampo);
        Escreve(Arquivo, Clientes());
        Banco->Fecha();
        // CamposParciais selects field-level writes for this pass.
        Banco->CamposParciais = PorCampo;
        Banco->Posicao = 3;
        Banco->leform(Form.get());
        ASSERT_EQ(Nome->Text(), "Davi");

        TDararix Outro(nullptr);
        Declara(Outro, Arquivo);
        Outro.Posicao = 3;
        Outro.Le();
        // The other database changes COD from 40 to 41 and also changes the name, then saves
        // before the form does.
        Outro.gravacampo("COD", "41");
        Outro.gravacampo("NOME", "Davi Outro");
        Outro.Grava();
        ASSERT_EQ(Outro.Erro(), 0);
        Outro.Fecha();

        Nome->SetText("Davi Form");
        Banco->gravaform(Form.get());
        ASSERT_EQ(Banco->Erro(), 0);
        EXPECT_EQ(Relido(3, "NOME"), "Davi Form");
        // A whole-record save puts COD back to 40 as it was read; a field-level save leaves the
        // other program's 41.
        EXPECT_EQ(Relido(3, "COD"), PorCampo ? "41" : "40");
        EXPECT_EQ(Relido(3, "CIDADE"), "Londrina");
        EXPECT_EQ(Relido(4, "NOME"), "Elisa");
        // Either way the file still holds exactly five whole records after its header.
        EXPECT_EQ(Bytes(Arquivo).size(), static_cast<std::size_t>(Banco->HeaderSize + 5 * Banco->TamReg))
            << "whole records only";
    }
}

TEST_F(FormBindingTest, AFreedDatabaseIsLetGo) {
    // A database used as one control's list and as another's bound database.
    auto* Lista = new TDararix(Form.get());
    Declara(*Lista, Arquivo);
    Cidade->SetDArariLista(Lista);
    Nome->SetDArarix(Lista);
    // Freeing the database clears both controls' pointers to it.
    Lista->Free();
    EXPECT_EQ(Cidade->DArariLista(), nullptr);
    EXPECT_EQ(Nome->DArarix(), nullptr);
}

} // namespace

namespace {

// Each of the four control kinds starts at 200 by 150, takes its parent's font, has no database or
// variable and is not loading.
TEST(BoundControlsTest, NewControlsAreBoundToNothing) {
    TForm F(nullptr);
    TLBEditx E(&F);
    TLBMemox M(&F);
    TLBChecx C(&F);
    TLBCombx B(&F);
    for (TControl* Each : std::vector<TControl*>{&E, &M, &C, &B}) {
        EXPECT_EQ(Each->Width(), 200);
        EXPECT_EQ(Each->Height(), 150);
        EXPECT_TRUE(Each->ParentFont());
    }
    for (TLBLigacao* Each : std::vector<TLBLigacao*>{&E, &M, &C, &B}) {
        EXPECT_EQ(Each->DArarix(), nullptr);
        EXPECT_EQ(Each->Variavel, "");
        EXPECT_FALSE(Each->Modificando);
    }
    EXPECT_FALSE(E.ValorEmIniDefault);
    // The combo starts not in list mode, with no list database, 8 drop-down lines and an empty
    // chosen value.
    EXPECT_FALSE(B.Lista);
    EXPECT_EQ(B.DArariLista(), nullptr);
    EXPECT_EQ(B.DropDownCount(), 8);
    EXPECT_EQ(B.AuxEscolhido(), "");
}

} // namespace
