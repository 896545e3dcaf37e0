// The spreadsheet grid bound to a record database in the query layout: titles from the field
// titles, a row per hit, cells edited with real keys and written back, the file read back as
// bytes; record numbers in column 0 that name no record, records changed or cut away by
// another program meanwhile, and cells a field cannot hold.
#include "tests/data/grid/GEXBancoFixture.h"

#include "platform/gfx/Canvas.h"
#include "tests/support/gui/GuiHarness.h"

#include <cstring>

namespace {

using namespace GEXTesting;

// NOME is a STRING[10] (a length byte and 10 characters), IDADE a LONGINT and SALDO a SINGLE:
// 19 bytes a record, after the LB7 header.
constexpr int TamReg = 19;
// NOME takes a length byte and 10 characters (bytes 0 to 10), IDADE the 4 bytes from 11 and SALDO
// the 4 bytes from 15, so 11 + 4 + 4 = 19.
constexpr int OffNome = 0, OffIdade = 11, OffSaldo = 15;

class GEXBancoTest : public GEXBancoFixture {
protected:
    void SetUp() override {
        GEXBancoFixture::SetUp();
        D = &Banco("CLIENTES.LBX", {"NOME:STRING;[10]Nome do cliente", "IDADE:LONGINT;Idade", "SALDO:SINGLE;Saldo"});
        // The byte checks below rest on this size; if the database laid the record out
        // differently, every offset from Onde would point at the wrong bytes.
        ASSERT_EQ(D->TamReg, TamReg);
        Acrescenta(*D, {{"NOME", "Ana"}, {"IDADE", "30"}, {"SALDO", "1.5"}});
        Acrescenta(*D, {{"NOME", "Bruno"}, {"IDADE", "41"}, {"SALDO", "2"}});
        Acrescenta(*D, {{"NOME", "Carla"}, {"IDADE", "25"}, {"SALDO", "0"}});
        Acrescenta(*D, {{"NOME", "Davi"}, {"IDADE", "52"}, {"SALDO", "10"}});
        ASSERT_EQ(D->Registros, 4);
        // The fixture's TearDown clears this pointer before the databases it owns are destroyed.
        Grid->DArarix = D;
    }
    // Every record on the hit list, loaded into the grid.
    void CarregaTudo(std::initializer_list<const char*> Entradas) {
        Campos(*Grid, Entradas);
        // The hit list must be set before lecomoquery, which makes one row per hit in hit order;
        // here that is all four records in file order, so row R holds record R - 1.
        Achados(*D, {0, 1, 2, 3});
        Grid->montacomoquery();
        Grid->lecomoquery();
    }
    // Byte offset of a field of a record in the file: for example, record 2's IDADE is at
    // HeaderSize + 2 * 19 + 11 = HeaderSize + 49.
    std::size_t Onde(int Registro, int Campo) const {
        return static_cast<std::size_t>(D->HeaderSize + Registro * TamReg + Campo);
    }
    // Copies the 4 bytes in host order, the form the test expects the database to write its
    // LONGINT and SINGLE fields in.
    static void PoeInt(std::string& Bytes, std::size_t At, std::int32_t V) { std::memcpy(Bytes.data() + At, &V, 4); }
    static void PoeFloat(std::string& Bytes, std::size_t At, float V) { std::memcpy(Bytes.data() + At, &V, 4); }
    // Sets the length byte and overwrites only that many characters; the bytes past the new length
    // stay, so "Zeca" over "Carla" leaves Carla's last byte in place.
    static void PoeNome(std::string& Bytes, std::size_t At, const std::string& Nome) {
        Bytes[At] = static_cast<char>(Nome.size());
        std::memcpy(Bytes.data() + At + 1, Nome.data(), Nome.size());
    }
    // Another program's view of the same file.
    TDararix& Outro() {
        // A fresh TDararix on the same file, kept alive in the fixture's list, so what it reads
        // comes from the file and not from D's buffer.
        TDararix& O = Banco("CLIENTES.LBX", {"NOME:STRING;[10]Nome do cliente", "IDADE:LONGINT;Idade", "SALDO:SINGLE;Saldo"});
        return O;
    }
    void Edita(int ACol, int ARow, const AnsiString& Texto) {
        Click(ACol, ARow);
        // If the first click has not made (ACol, ARow) the current cell, a second one is made so
        // the typed text lands in that cell.
        if (Grid->Col() != ACol || Grid->Row() != ARow)
            Click(ACol, ARow);
        Type(Texto);
    }

    TDararix* D = nullptr;
};

TEST_F(GEXBancoTest, TitlesAndRowsComeFromTheHitList) {
    // "..." is the record-number column, NOME and IDADE! are looked up as fields, and "!nota" and
    // ".obs" name no field, so their cells stay empty.
    Campos(*Grid, {"...", "NOME", "IDADE!", "!nota", ".obs"});
    // Hits in the order 3, 1: the rows show Davi, then Bruno, with each record's number in column
    // 0.
    Achados(*D, {3, 1});
    Grid->montacomoquery();
    Grid->lecomoquery();
    ASSERT_EQ(Grid->ColCount(), 5);
    ASSERT_EQ(Grid->RowCount(), 3) << "one title row and a row per hit";
    const char* Esperado[3][5] = {
        {"#", "Nome do cliente", "IDADE!", "!nota", ".obs"},
        {"3", "Davi", "52", "", ""},
        {"1", "Bruno", "41", "", ""},
    };
    for (int R = 0; R < 3; ++R)
        for (int C = 0; C < 5; ++C)
            EXPECT_EQ(Grid->Cells(C, R), Esperado[R][C]) << C << "," << R;
    TCanvas& Cnv = Grid->Canvas();
    // The canvas takes the grid's font so that the W widths measured here match the ones the grid
    // used.
    Cnv.Font().Assign(Grid->Font());
    const int W = Cnv.TextWidth("W");
    // Widths from the entry's length: "..." is 3 W, "!nota" 5 W and ".obs" 4 W.
    EXPECT_EQ(Grid->ColWidths(0), 3 * W) << "an entry beginning with . is its length in W widths";
    EXPECT_EQ(Grid->ColWidths(3), 5 * W);
    EXPECT_EQ(Grid->ColWidths(4), 4 * W);
    EXPECT_EQ(Grid->ColWidths(1), D->larguracampo(Cnv, "NOME"));
    EXPECT_EQ(Grid->ColWidths(2), D->larguracampo(Cnv, "IDADE"));
    EXPECT_TRUE(ZentTest::Grab(*Grid).SavePng(ZentTest::ArtifactPath("gridrec-query.png").string()));

    // Owner titles win over the field titles, and are measured with a W more.
    TStringList Titulos;
    Titulos.Add("Registro");
    Titulos.Add("Um nome de cliente bem comprido");
    // Two owner titles for five columns, and montacomoquery is run again so that they take effect;
    // the columns past the second get no title.
    Grid->Setcampostitulo(Titulos);
    Grid->montacomoquery();
    EXPECT_EQ(Grid->Cells(0, 0), "Registro");
    EXPECT_EQ(Grid->Cells(1, 0), "Um nome de cliente bem comprido");
    EXPECT_EQ(Grid->Cells(2, 0), "") << "no owner title for the column";
    EXPECT_EQ(Grid->ColWidths(1), Cnv.TextWidth("Um nome de cliente bem compridoW"));

}

TEST_F(GEXBancoTest, ColumnTitlesFromEntries) {
    // VALOR is an array field of 3 DOUBLEs and NOME has a blank title, which covers both the
    // indexed title and the blank-title case.
    TDararix& M = Banco("MATRIZ.DAT", {"VALOR:DOUBLE(3);Valor", "NOME:STRING;[10]"});
    Grid->DArarix = &M;
    const std::pair<const char*, const char*> Casos[] = {
        {"...", "#"},
        {"....x", "#"},
        {"VALOR[2]", "Valor2"},
        {"NOME", "NOME"},      // a blank title is the name
        {"XYZ", "XYZ"},        // not a field: the entry
        {"XYZ[3]", "XYZ[3]3"}, // the entry, then the index
        {"", ""},
    };
    for (const auto& [Entrada, Titulo] : Casos)
        EXPECT_EQ(Grid->TituloDoCampo(Entrada), Titulo) << Entrada;
    Grid->DArarix = nullptr;
    // With no database every entry is handled like an unknown one: the entry text followed by its
    // index.
    EXPECT_EQ(Grid->TituloDoCampo("VALOR[2]"), "VALOR[2]2") << "without a database";
}

TEST_F(GEXBancoTest, NoHitsLeaveOneEmptyDataRow) {
    Campos(*Grid, {"...", "NOME", "IDADE"});
    // An empty hit list, read without montacomoquery, still leaves the title row and one blank
    // data row.
    Achados(*D, {});
    Grid->lecomoquery();
    EXPECT_EQ(Grid->RowCount(), 2);
    for (int C = 0; C < 3; ++C)
        EXPECT_EQ(Grid->Cells(C, 1), "");
}

TEST_F(GEXBancoTest, HitsStartBelowHoweverManyTitleRows) {
    for (const int Fixas : {0, 1, 2}) {
        SCOPED_TRACE(Fixas);
        // Each pass starts from 5 rows, since lecomoquery resizes the grid to the fixed rows plus
        // the hits.
        Grid->SetRowCount(5);
        Grid->SetFixedCols(0);
        Grid->SetFixedRows(Fixas);
        Grid->SetCells(1, 0, "titulo");
        Campos(*Grid, {"...", "NOME"});
        Achados(*D, {2, 0});
        Grid->lecomoquery();
        ASSERT_EQ(Grid->RowCount(), Fixas + 2);
        // With no fixed rows, row 0 is a hit, so "titulo" is overwritten by record 2's data.
        EXPECT_EQ(Grid->Cells(0, Fixas), "2");
        EXPECT_EQ(Grid->Cells(1, Fixas), "Carla");
        EXPECT_EQ(Grid->Cells(1, Fixas + 1), "Ana");
        if (Fixas > 0) {
            EXPECT_EQ(Grid->Cells(1, 0), "titulo") << "a title row is not a hit";
        }
    }
}

TEST_F(GEXBancoTest, AHitWhoseRecordIsGoneShowsAnEmptyRow) {
    Campos(*Grid, {"...", "NOME"});
    // Record 9 is past the 4 records, and its row must be cleared rather than keep what was read
    // for record 1.
    Achados(*D, {1, 9, 2});
    Grid->lecomoquery();
    ASSERT_EQ(Grid->RowCount(), 4);
    EXPECT_EQ(Grid->Cells(1, 1), "Bruno");
    EXPECT_EQ(Grid->Cells(0, 2), "") << "not another record's number";
    EXPECT_EQ(Grid->Cells(1, 2), "") << "not the previous record's name";
    EXPECT_EQ(Grid->Cells(1, 3), "Carla");
}

TEST_F(GEXBancoTest, EditedCellByCellSavedAndReadBack) {
    CarregaTudo({"...", "NOME", "IDADE", "SALDO"});
    // The file as loaded; the expected bytes are built by patching this copy.
    std::string Esperado = Bytes(D->Nome());
    // Row R shows record R - 1 and the columns are NOME, IDADE and SALDO, so these edits reach
    // record 2's name, record 0's age and record 3's balance.
    Edita(1, 3, "Zeca");
    Edita(2, 1, "31");
    Edita(3, 4, "12.5");
    Click(1, 2); // the last text is stored when the cell moves
    EXPECT_EQ(Grid->Cells(1, 3), "Zeca");
    EXPECT_EQ(Grid->Cells(3, 4), "12.5");
    // gravacomoquery returns the number of rows it refused; 0 means every row was written.
    EXPECT_EQ(Grid->gravacomoquery(), 0);

    // Only the edited fields' bytes change: a STRING keeps the characters past its length.
    PoeNome(Esperado, Onde(2, OffNome), "Zeca");
    // 31 over 30 in record 0 and 12.5 in record 3: only these 4-byte spans and record 2's name
    // bytes may differ.
    PoeInt(Esperado, Onde(0, OffIdade), 31);
    PoeFloat(Esperado, Onde(3, OffSaldo), 12.5f);
    EXPECT_EQ(Bytes(D->Nome()), Esperado);

    TDararix& Lido = Outro();
    EXPECT_EQ(Lido.Registros, 4);
    Lido.Posicao = 2;
    Lido.Le();
    EXPECT_EQ(Lido.lecampo("NOME"), "Zeca");
    // Record 2's age is still 25: writing the row changed only the columns the grid shows.
    EXPECT_EQ(Lido.lecampo("IDADE"), "25");

    // A row marked -10 is a new record; its number replaces the mark, so a second save
    // writes that record again instead of appending a copy.
    Grid->SetRowCount(6);
    // Column 0 here is not a record number but the new-record mark.
    Grid->SetCells(0, 5, "-10");
    Edita(1, 5, "Eva");
    Edita(2, 5, "19");
    Click(1, 1);
    EXPECT_EQ(Grid->gravacomoquery(), 0);
    // The file had records 0 to 3, so the appended one is number 4.
    EXPECT_EQ(Grid->Cells(0, 5), "4");
    EXPECT_EQ(Grid->gravacomoquery(), 0);
    const std::string Depois = Bytes(D->Nome());
    ASSERT_EQ(Depois.size(), Esperado.size() + TamReg) << "one record appended, once";
    // All-zero bytes with Eva and 19 put in: the balance column was never typed, so its 4 bytes
    // stay zero.
    std::string Novo(TamReg, '\0');
    PoeNome(Novo, OffNome, "Eva");
    PoeInt(Novo, OffIdade, 19);
    EXPECT_EQ(Depois.substr(Esperado.size()), Novo)
        << "the new record holds the row's texts and nothing of the record read before it";
    EXPECT_EQ(Depois.substr(0, Esperado.size()), Esperado);
}

TEST_F(GEXBancoTest, RecordNumbersInColumnZeroAreRangeChecked) {
    struct Caso {
        const char* Numero;
        int Recusadas;
        bool Escreve;
        const char* Why;
    };
    // Numbers from 4 up lie past the last record and count as refused rows; anything that is not a
    // non-negative 32-bit number is skipped without counting, and no case may append.
    const Caso Casos[] = {
        {"4", 1, false, "the record count: one past the last record"},
        {"7", 1, false, "past the file"},
        {"2147483647", 1, false, "the largest number"},
        {"99999999999", 0, false, "not a 32-bit number: skipped as a non-number"},
        {"-3", 0, false, "negative numbers are skipped"},
        {"abc", 0, false, "not a number"},
        {"", 0, false, "empty"},
        {" 2 ", 0, true, "a record of the file, blanks around it"},
    };
    Campos(*Grid, {"...", "NOME"});
    for (const Caso& C : Casos) {
        SCOPED_TRACE(C.Why);
        // Taken again on every pass, so each case is compared with the file as the previous case
        // left it.
        const std::string Antes = Bytes(D->Nome());
        // One title row and the single row under test.
        Grid->SetRowCount(2);
        Grid->SetCells(0, 1, C.Numero);
        Grid->SetCells(1, 1, "X");
        EXPECT_EQ(Grid->gravacomoquery(), C.Recusadas);
        if (C.Recusadas > 0) {
            EXPECT_EQ(D->Erro(), ErroGravar) << "a refused row is not passed off as written";
        }
        std::string Esperado = Antes;
        if (C.Escreve)
            PoeNome(Esperado, Onde(2, OffNome), "X");
        EXPECT_EQ(Bytes(D->Nome()), Esperado);
        // Counting the records again from the file proves no case added one: the count is still 4.
        D->Reconta();
        EXPECT_EQ(D->Registros, 4);
    }
}

TEST_F(GEXBancoTest, ARecordChangedOrCutAwayUnderneathIsNeverWrittenHalf) {
    D->CacheDeLeitura = true; // the grid's reads fill the cache, which must not be believed
    CarregaTudo({"...", "NOME"});
    // Another program changes a field the grid does not show, then cuts the last record off.
    TDararix& O = Outro();
    O.Posicao = 2;
    O.Le();
    O.gravacampo("IDADE", "99");
    O.Grava();
    O.Fecha();
    // Cuts the file to the header and 3 records, so record 3, still shown in row 4, no longer
    // exists.
    std::filesystem::resize_file(D->Nome(), static_cast<std::uintmax_t>(D->HeaderSize + 3 * TamReg));
    // The file after the other program's change; only record 2's name may differ from this after
    // the save.
    std::string Esperado = Bytes(D->Nome());

    Edita(1, 3, "Zeca"); // record 2
    Edita(1, 4, "Yuri"); // record 3, gone
    Click(1, 1);
    EXPECT_EQ(Grid->gravacomoquery(), 1) << "the row of the record that is gone";
    PoeNome(Esperado, Onde(2, OffNome), "Zeca");
    EXPECT_EQ(Bytes(D->Nome()), Esperado) << "no stray record appended from the buffer";
    TDararix& Lido = Outro();
    Lido.Posicao = 2;
    Lido.Le();
    EXPECT_EQ(Lido.lecampo("NOME"), "Zeca");
    // Had the save taken record 2 from the cache filled by the grid's load, the age would be back
    // at 25.
    EXPECT_EQ(Lido.lecampo("IDADE"), "99") << "the other program's change is kept";
}

TEST_F(GEXBancoTest, ACellTheFieldCannotHoldLeavesTheRecordWhole) {
    CarregaTudo({"...", "NOME", "SALDO"});
    const std::string Antes = Bytes(D->Nome());
    Grid->SetCells(1, 2, "Beto");
    // 1E300 is far beyond the largest SINGLE, so converting this cell fails.
    Grid->SetCells(2, 2, "1E300"); // beyond a SINGLE
    EXPECT_EQ(Grid->gravacomoquery(), 1);
    EXPECT_EQ(D->Erro(), ErroConversao) << "the database's error reaches the caller";
    // The name in the same row was valid, yet the record is left unwritten, name and balance
    // alike.
    EXPECT_EQ(Bytes(D->Nome()), Antes) << "neither the name nor the balance of that record";
}

TEST_F(GEXBancoTest, ComputedFieldsAreWrittenThroughTheirEvent) {
    std::vector<std::string> Escritos;
    // Only VIRT is taken as a computed field; it is logged as value@position so the test can check
    // both the text and the record it was written for.
    D->OnEscreveCampoVirtual = [&](TObject*, const AnsiString& Campo, const AnsiString& Valor, bool& Valido,
                                   int Posicao) {
        if (Campo == "VIRT") {
            Valido = true;
            Escritos.push_back(Valor + "@" + std::to_string(Posicao));
        }
    };
    // VIRT goes through the event, while XYZ is neither a field nor accepted by the event.
    Campos(*Grid, {"...", "NOME", "VIRT", "XYZ"});
    Grid->SetRowCount(2);
    Grid->SetCells(0, 1, "1");
    Grid->SetCells(1, 1, "Bia");
    Grid->SetCells(2, 1, "v1");
    Grid->SetCells(3, 1, "x");
    EXPECT_EQ(Grid->gravacomoquery(), 0) << "a column that is no field does not stop the record";
    EXPECT_EQ(D->Erro(), 0);
    // One call, for the one row, with record 1's position.
    EXPECT_EQ(Escritos, std::vector<std::string>{"v1@1"});
    TDararix& Lido = Outro();
    Lido.Posicao = 1;
    Lido.Le();
    EXPECT_EQ(Lido.lecampo("NOME"), "Bia");
}

TEST_F(GEXBancoTest, SettingCamposSizesTheGrid) {
    Grid->SetColCount(3);
    Campos(*Grid, {"A", "B", "C"});
    // The first call with three entries leaves 2 columns and the repeat leaves 3, so the test
    // keeps both steps.
    EXPECT_EQ(Grid->ColCount(), 2) << "the entry count when it already was, 2";
    Campos(*Grid, {"A", "B", "C"});
    EXPECT_EQ(Grid->ColCount(), 3);
    Campos(*Grid, {"A"});
    EXPECT_EQ(Grid->ColCount(), 3) << "a single entry sizes nothing";
    // From here on the entries size the rows, and ColCount keeps the 3 it had.
    Grid->CamposVerticais = true;
    Grid->SetRowCount(4);
    Campos(*Grid, {"A", "B", "C", "D"});
    EXPECT_EQ(Grid->RowCount(), 2);
    Campos(*Grid, {"A", "B", "C", "D"});
    EXPECT_EQ(Grid->RowCount(), 4);
    EXPECT_EQ(Grid->ColCount(), 3) << "the vertical layout sizes its rows only";
}

} // namespace
