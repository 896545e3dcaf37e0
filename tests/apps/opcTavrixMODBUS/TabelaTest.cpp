// The item table: the new table, saving and loading byte for byte (rows after a row without a
// driver included, the cells' own texts rather than the ones shown), the list export, a table
// longer than the new one, and a damaged table file at start-up.
#include "tests/apps/opcTavrixMODBUS/FormFixture.h"

#include "platform/gui/Menus.h"
#include "platform/rtl/DialogHook.h"

#include <algorithm>

namespace {

using namespace OpcTesting;
using ZentTest::ScriptedDialogs;

using TabelaTest = FormFixture;

const std::string Cfg = "1:9600,N,8,1";

TEST_F(TabelaTest, TheNewTableHas5000DefaultRows) {
    Cria();
    EXPECT_EQ(Grade().RowCount(), 5001);
    EXPECT_EQ(Grade().ColCount(), 9);
    EXPECT_EQ(Form->Caption(), "OPC Tavrix Servidor");
    const char* Titulos[] = {"Nome", "Tipo", "Valor", "Par\xE2metro", "N\xF3", "#", "Param 2", "Driver", "Config."};
    for (int C = 0; C < 9; ++C)
        EXPECT_EQ(Cel(C, 0), Titulos[C]);
    for (const int R : {1, 2, 4999, 5000}) {
        EXPECT_EQ(Cel(colNome, R), "Valor" + std::to_string(R));
        EXPECT_EQ(Cel(colTipo, R), "5 - Double");
        EXPECT_EQ(Cel(colValor, R), "0");
        EXPECT_EQ(Cel(colDriver, R), "");
        EXPECT_EQ(Cel(colConfig, R), Cfg);
    }
    const int Larguras[] = {63, 60, 55, 59, 30, 26, 52, 62, 79};
    for (int C = 1; C < 9; ++C)
        EXPECT_EQ(Grade().ColWidths(C), Larguras[C]);
}

TEST_F(TabelaTest, SavingKeepsEveryItemAndTheCellsOwnTexts) {
    Cria();
    Linha(1, "TEMP", "SENOIDAL", "12");
    Linha(2, "PASTA", "");          // the driver chooser's "<nenhum>"
    Linha(3, "NIVEL", "MODBUS");
    Grade().SetCells(colTipo, 3, "8 - String");
    Grade().SetCells(colValor, 3, "alto");
    Grade().SetCells(colParametro, 3, "40001");
    Grade().SetCells(colNo, 3, "2");
    // What the grid shows differs from the cells: published values and indented names.
    Form->ValoresLidos[1] = 99.5;
    Grade().poenivellinha(3, 1);
    ASSERT_NE(Grade().textoexibido(colValor, 1), "12");
    ASSERT_EQ(Grade().textoexibido(colNome, 3), "   NIVEL");
    const AnsiString Arquivo = ProgramFolder() + "itens.ols";
    Form->SalvaTabela(Arquivo);
    EXPECT_EQ(Form->N(), 3);
    EXPECT_EQ(Form->Caption(), "OPC Tavrix Servidor - itens.ols");
    EXPECT_EQ(ZentTest::ReadFileBytes(Pasta() / "itens.ols"),
              "TEMP\t5 - Double\t12\t\t\t\t\tSENOIDAL\t" + Cfg + "\t\r\n"
              "PASTA\t5 - Double\t0\t\t\t\t\t\t" + Cfg + "\t\r\n"
              "NIVEL\t8 - String\talto\t40001\t2\t\t\tMODBUS\t" + Cfg + "\t\r\n");

    // Read back into a new form: the same rows, N again 3.
    Form.reset();
    Cria();
    Form->NovaTabela();
    Form->CarregaTabela(Arquivo);
    EXPECT_EQ(Form->N(), 3);
    EXPECT_EQ(Form->NomeArquivo(), Arquivo);
    EXPECT_EQ(Cel(colNome, 2), "PASTA");
    EXPECT_EQ(Cel(colNome, 3), "NIVEL");
    EXPECT_EQ(Cel(colValor, 3), "alto");
    EXPECT_EQ(Cel(colDriver, 3), "MODBUS");
    EXPECT_EQ(Cel(colNome, 4), "Valor4") << "rows after the file keep the new table's";
    Form->SalvaTabela(ProgramFolder() + "de-novo.ols");
    EXPECT_EQ(ZentTest::ReadFileBytes(Pasta() / "de-novo.ols"), ZentTest::ReadFileBytes(Pasta() / "itens.ols"));
}

TEST_F(TabelaTest, ATableWithoutDriversSavesNoRow) {
    Cria();
    Form->SalvaTabela(ProgramFolder() + "vazia.ols");
    EXPECT_TRUE(std::filesystem::exists(Pasta() / "vazia.ols"));
    EXPECT_EQ(ZentTest::ReadFileBytes(Pasta() / "vazia.ols"), "");
}

TEST_F(TabelaTest, ALongerTableComesBackWhole) {
    std::string Bytes;
    for (int R = 1; R <= 5003; ++R)
        Bytes += "N" + std::to_string(R) + "\t5 - Double\t0\t\t\t\t\tVAR\t" + Cfg + "\t\r\n";
    ZentTest::WriteFileBytes(Pasta() / "longa.ols", Bytes);
    Cria();
    Form->CarregaTabela(ProgramFolder() + "longa.ols");
    EXPECT_EQ(Grade().RowCount(), 5004);
    EXPECT_EQ(Form->N(), 5003);
    Form->SalvaTabela(ProgramFolder() + "longa2.ols");
    EXPECT_EQ(ZentTest::ReadFileBytes(Pasta() / "longa2.ols"), Bytes);
    // A new table forgets those rows: loading a short table after it does not bring them.
    Form->NovaTabela();
    ZentTest::WriteFileBytes(Pasta() / "curta.ols", "A\t5 - Double\t0\t\t\t\t\tVAR\t" + Cfg + "\t\r\n");
    Form->CarregaTabela(ProgramFolder() + "curta.ols");
    EXPECT_EQ(Grade().RowCount(), 5001);
    EXPECT_EQ(Form->N(), 1);
}

TEST_F(TabelaTest, TheExportListsEveryName) {
    Cria();
    Linha(2, "Ação"_a, "VAR");
    Form->ExportaLista(ProgramFolder() + "opc.txt");
    const std::string Bytes = ZentTest::ReadFileBytes(Pasta() / "opc.txt");
    EXPECT_EQ(Bytes.substr(0, 22), "Valor1\r\nA\xE7\xE3o\r\nValor3\r\n");
    EXPECT_EQ(Bytes.substr(Bytes.size() - 24), "\r\nValor4999\r\nValor5000\r\n");
    EXPECT_EQ(std::count(Bytes.begin(), Bytes.end(), '\n'), 5000);
}

TEST_F(TabelaTest, TheMenusSaveLoadAndExportThroughTheirDialogs) {
    ScriptedDialogs Dialogos;
    Cria();
    Linha(1, "A", "VAR");
    Dialogos.AnswerFile("menu.ols");
    Form->Salvarcomo1->Click();
    EXPECT_EQ(ZentTest::ReadFileBytes(Pasta() / "menu.ols"), "A\t5 - Double\t0\t\t\t\t\tVAR\t" + Cfg + "\t\r\n");
    Linha(1, "B", "VAR");
    Form->Salvar1->Click();
    EXPECT_EQ(ZentTest::ReadFileBytes(Pasta() / "menu.ols"), "B\t5 - Double\t0\t\t\t\t\tVAR\t" + Cfg + "\t\r\n");
    Dialogos.Answer(IDYES);
    Form->Novo1->Click();
    EXPECT_EQ(Cel(colNome, 1), "Valor1");
    Dialogos.AnswerFile("menu.ols");
    Form->Abrir1->Click();
    EXPECT_EQ(Cel(colNome, 1), "B");
    Dialogos.AnswerFile("lista");
    Form->Exportar1->Click();
    EXPECT_TRUE(std::filesystem::exists(Pasta() / "lista.TXT")) << "the default extension";
}

// A new table has no name, as its caption says: "Salvar" on it asks for one, and the table
// that was open stays on the disk as it was.
TEST_F(TabelaTest, SavingANewTableAsksForANameAndLeavesTheOneThatWasOpen) {
    ScriptedDialogs Dialogos;
    Cria();
    Linha(1, "A", "VAR");
    Dialogos.AnswerFile("aberta.ols");
    Form->Salvarcomo1->Click();
    const std::string Aberta = ZentTest::ReadFileBytes(Pasta() / "aberta.ols");
    ASSERT_EQ(Aberta, "A\t5 - Double\t0\t\t\t\t\tVAR\t" + Cfg + "\t\r\n");
    Dialogos.Answer(IDYES);
    Form->Novo1->Click();
    EXPECT_EQ(Form->Caption(), "OPC Tavrix Servidor");
    EXPECT_EQ(Form->NomeArquivo(), "");

    const std::size_t Pedidos = Dialogos.FileRequests().size();
    Dialogos.CancelFile();
    Form->Salvar1->Click();
    ASSERT_EQ(Dialogos.FileRequests().size(), Pedidos + 1) << "no name was asked for";
    EXPECT_EQ(Dialogos.FileRequests().back().Title, "Salvar planilha");
    EXPECT_EQ(ZentTest::ReadFileBytes(Pasta() / "aberta.ols"), Aberta) << "the new table went over the open one";
    EXPECT_EQ(Form->Caption(), "OPC Tavrix Servidor");

    Dialogos.AnswerFile("nova.ols");
    Form->Salvar1->Click();
    EXPECT_EQ(ZentTest::ReadFileBytes(Pasta() / "aberta.ols"), Aberta);
    EXPECT_TRUE(std::filesystem::exists(Pasta() / "nova.ols"));
    EXPECT_EQ(Form->Caption(), "OPC Tavrix Servidor - nova.ols");
}

// A name is the table's only once the table is written there: after a failed "Salvar como..."
// the caption, "Salvar" and the settings still name the table that was saved.
TEST_F(TabelaTest, AFailedSaveAsKeepsTheNameTheCaptionAndTheSettings) {
    ScriptedDialogs Dialogos;
    Cria();
    Linha(1, "A", "VAR");
    Dialogos.AnswerFile("boa.ols");
    Form->Salvarcomo1->Click();
    const AnsiString Boa = Form->NomeArquivo();
    ASSERT_NE(Boa.find("boa.ols"), AnsiString::npos);

    std::filesystem::create_directories(Pasta() / "pasta.ols" / "dentro");
    Dialogos.AnswerFile("pasta.ols");
    EXPECT_THROW(Form->Salvarcomo1->Click(), EInOutError);
    EXPECT_EQ(Form->NomeArquivo(), Boa);
    EXPECT_EQ(Form->Caption(), "OPC Tavrix Servidor - boa.ols");
    Form->GravaConfiguracao();
    const std::string Ini = ZentTest::ReadFileBytes(Pasta() / "TavrixServidorOPC.ini");
    EXPECT_NE(Ini.find("Arquivo=" + Boa + "\r\n"), std::string::npos) << Ini;

    Linha(1, "B", "VAR");
    Form->Salvar1->Click();
    EXPECT_EQ(ZentTest::ReadFileBytes(Pasta() / "boa.ols"), "B\t5 - Double\t0\t\t\t\t\tVAR\t" + Cfg + "\t\r\n");
}

TEST_F(TabelaTest, ADamagedTableAtStartUpLeavesTheNewTableAndAWarning) {
    ZentTest::WriteFileBytes(Pasta() / "ruim.ols", std::string("A\t5 - Double\0\t\r\n", 16));
    ZentTest::WriteFileBytes(Pasta() / "TavrixServidorOPC.ini", "[OPC Servidor]\r\nArquivo=ruim.ols\r\n");
    ScriptedDialogs Dialogos;
    Cria();
    ASSERT_EQ(Dialogos.Requests().size(), 1u);
    EXPECT_EQ(Dialogos.Requests()[0].Request.Caption, "AVISO");
    EXPECT_EQ(Cel(colNome, 1), "Valor1");
    EXPECT_EQ(Form->NomeArquivo(), "") << "a later Salvar cannot overwrite the damaged file";
    EXPECT_EQ(ZentTest::ReadFileBytes(Pasta() / "ruim.ols").size(), 16u);
    // In Portuguese, naming the table and what is wrong with it.
    EXPECT_EQ(Dialogos.Requests()[0].Request.Text,
              "A planilha " + (Pasta() / "ruim.ols").string() + " est\xE1 danificada: cont\xE9m um byte nulo.");

    // The settings keep the table's name: the next start tries it again and says so again.
    Form->GravaConfiguracao();
    EXPECT_NE(ZentTest::ReadFileBytes(Pasta() / "TavrixServidorOPC.ini").find("Arquivo=ruim.ols\r\n"), std::string::npos)
        << ZentTest::ReadFileBytes(Pasta() / "TavrixServidorOPC.ini");
    Form.reset();
    Cria();
    ASSERT_EQ(Dialogos.Requests().size(), 2u);
    EXPECT_NE(Dialogos.Requests()[1].Request.Text.find("ruim.ols"), std::string::npos);

    // Once another table is saved, that one is the settings' table.
    Form->SalvaTabela(ProgramFolder() + "boa.ols");
    Form->GravaConfiguracao();
    EXPECT_NE(ZentTest::ReadFileBytes(Pasta() / "TavrixServidorOPC.ini").find("boa.ols"), std::string::npos);
}

// A table or a list that cannot be written is said in Portuguese with its cause.
TEST_F(TabelaTest, FailedSavesSayTheirCauseInPortuguese) {
    Cria();
    const AnsiString Tabela = ProgramFolder() + "pasta.ols", Lista = ProgramFolder() + "pasta.txt";
    for (const AnsiString& Arquivo : {Tabela, Lista}) {
        SCOPED_TRACE(Arquivo);
        std::filesystem::create_directories(std::string(Arquivo) + "/dentro");
        try {
            if (Arquivo == Tabela)
                Form->SalvaTabela(Arquivo);
            else
                Form->ExportaLista(Arquivo);
            ADD_FAILURE() << "no error";
        } catch (const Exception& E) {
            EXPECT_EQ(E.Message(), "N\xE3o foi poss\xEDvel gravar " + Arquivo + ": h\xE1 uma pasta com esse nome.");
        }
    }
}

TEST_F(TabelaTest, TheSettingsNameTheTableLoadedAtStartUp) {
    ZentTest::WriteFileBytes(Pasta() / "amostra.ols", "T1\t5 - Double\t0\t\t\t\t\tVAR\t" + Cfg + "\t\r\n");
    ZentTest::WriteFileBytes(Pasta() / "TavrixServidorOPC.ini", "[OPC Servidor]\r\nArquivo=amostra.ols\r\n");
    Cria();
    EXPECT_EQ(Cel(colNome, 1), "T1");
    EXPECT_EQ(Form->N(), 1);
    EXPECT_EQ(Form->Caption(), "OPC Tavrix Servidor - amostra.ols");
}

} // namespace
