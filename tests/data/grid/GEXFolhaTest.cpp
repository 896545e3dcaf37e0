// The spreadsheet grid over one record: the sheet field (a 7,208-byte field holding up to 800
// cells) written from the grid and read into it, compared byte by byte with sheets written by
// hand from its layout, corrupt and oversized sheets, and array fields as columns and cells.
#include "tests/data/grid/GEXBancoFixture.h"

#include <climits>
#include <cstring>

namespace {

using namespace GEXTesting;

// c and r take bytes 0 to 7, and cell 800's value ends at byte 6407. Flags of cells 1 to 800 fill
// bytes 6408 to 7207, so the field ends exactly at the last flag.
constexpr int Folha = 7208;
// TITULO STRING[10] (11 bytes), FOLHA STRIG[7208], DEPOIS LONGINT, CURTA STRIG[100]; no header.
constexpr int OffFolha = 11, OffDepois = OffFolha + Folha, TamReg = OffDepois + 4 + 100;

// A sheet as its layout says: c and r, the value of cell k at 8k, its flags at 6407 + k.
struct TFolha {
    // Starts all zero, so any cell never set is empty with flags 0.
    std::string Bytes = std::string(Folha, '\0');
    TFolha(std::int32_t C, std::int32_t R) {
        // c and r are stored as raw 4-byte integers in host byte order.
        std::memcpy(Bytes.data(), &C, 4);
        std::memcpy(Bytes.data() + 4, &R, 4);
    }
    TFolha& Numero(int K, double V, std::uint8_t Flags) {
        // Cell K's value begins at 8K, so cell 1 sits at bytes 8 to 15, right after c and r; cell
        // 0 would overlap them, so K runs from 1.
        std::memcpy(Bytes.data() + 8 * K, &V, 8);
        Bytes[static_cast<std::size_t>(6407 + K)] = static_cast<char>(Flags);
        return *this;
    }
    TFolha& Texto(int K, const std::string& T, std::uint8_t Flags) {
        // Padded with spaces and cut to 8 bytes: "abc" gains five spaces, and longer texts lose
        // their tail.
        std::string Oito = (T + "        ").substr(0, 8);
        std::memcpy(Bytes.data() + 8 * K, Oito.data(), 8);
        Bytes[static_cast<std::size_t>(6407 + K)] = static_cast<char>(Flags);
        return *this;
    }
};

class GEXFolhaTest : public GEXBancoFixture {
protected:
    void SetUp() override {
        GEXBancoFixture::SetUp();
        Grid->Variavel = "FOLHA";
    }
    // The data file of one record holding the sheet, DEPOIS = 77 after it.
    TDararix& ComFolha(const TFolha& F) {
        // The record is 11 + 7208 + 4 + 100 = 7323 bytes, zero except for the sheet and DEPOIS.
        std::string Registro(TamReg, '\0');
        std::memcpy(Registro.data() + OffFolha, F.Bytes.data(), Folha);
        const std::int32_t Depois = 77;
        std::memcpy(Registro.data() + OffDepois, &Depois, 4);
        Write(Path("PLANILHA.DAT"), Registro);
        TDararix& B = Banco("PLANILHA.DAT", {"TITULO:STRING;[10]", "FOLHA:STRIG;[7208]Folha", "DEPOIS:LONGINT;",
                                             "CURTA:STRIG;[100]"});
        // The declared field sizes must add up to TamReg, or the sheet would not sit at OffFolha.
        EXPECT_EQ(B.TamReg, TamReg);
        // Reads record 0 into the buffer before the grid is pointed at it.
        B.Posicao = 0;
        B.Le();
        Grid->DArarix = &B;
        return B;
    }
    // Reads the file, so it shows only what Grava wrote, not the record buffer.
    std::string FolhaNoArquivo() const { return Bytes(Path("PLANILHA.DAT")).substr(OffFolha, Folha); }
    std::int32_t DepoisNoArquivo() const {
        std::int32_t V = 0;
        std::memcpy(&V, Bytes(Path("PLANILHA.DAT")).data() + OffDepois, 4);
        return V;
    }
    void Marca(const char* Texto) {
        // Fills every cell, titles too, so cells a load leaves alone stay recognisable.
        for (int R = 0; R < Grid->RowCount(); ++R)
            for (int C = 0; C < Grid->ColCount(); ++C)
                Grid->SetCells(C, R, Texto);
    }
};

// Three columns and two rows, one cell of each kind (and a seventh cell past the size).
TFolha FolhaDeCadaTipo() {
    TFolha F(3, 2);
    F.Numero(1, 1.0, 1 | 8)                     // "Þ" and S: yes
        .Texto(2, "abc", 1 | 16)                // a short text
        .Numero(3, 123456789.5, 1)              // a number
        .Numero(4, 1.5, 1 | 4)                  // an angle
        .Numero(5, 0, 1 | 2)                    // a protected long text
        .Texto(7, "zzz", 1 | 16);               // outside the stored size
    return F;                                   // cell 6 empty
}

TEST_F(GEXFolhaTest, AHandWrittenSheetLoadsCellByCell) {
    ComFolha(FolhaDeCadaTipo());
    Marca("antes");
    ASSERT_TRUE(Grid->plLe());
    const char* Esperado[2][3] = {{"\xDE" "1", "abc", "123456789.5"}, {"1\xB0 30'", "antes", ""}};
    for (int I = 0; I < 2; ++I)
        for (int J = 0; J < 3; ++J)
            EXPECT_EQ(Grid->Cells(1 + J, 1 + I), Esperado[I][J]) << J << "," << I;
    // Cell 7 would fall at column 1, row 3, beyond the two stored rows.
    EXPECT_EQ(Grid->Cells(1, 3), "antes") << "cell 7 is past the stored size";
    EXPECT_EQ(Grid->Cells(0, 1), "antes") << "the title cells are not the sheet's";
}

TEST_F(GEXFolhaTest, TheGridWritesTheHandWrittenBytes) {
    TDararix& B = ComFolha(TFolha(0, 0));
    // Four columns and three rows store as 3 by 2, since the title row and column are left out.
    Grid->SetColCount(4);
    Grid->SetRowCount(3);
    const char* Textos[2][3] = {{"\xDE" "S", "abc", "123456789.5"}, {"1\xB0 30' 00\"", "_protegido12", ""}};
    for (int I = 0; I < 2; ++I)
        for (int J = 0; J < 3; ++J)
            Grid->SetCells(1 + J, 1 + I, Textos[I][J]);
    ASSERT_TRUE(Grid->plGrava());
    // plGrava fills the record buffer, and Grava writes it to the file.
    B.Grava();
    ASSERT_EQ(B.Erro(), 0);
    TFolha F(3, 2);
    // Flags: 9 is 1|8 for yes/no, 17 is 1|16 for text, 1 is a number, 5 is 1|4 for an angle, and 3
    // is 1|2 for a protected cell whose value is 0.
    F.Numero(1, 1.0, 9).Texto(2, "abc", 17).Numero(3, 123456789.5, 1).Numero(4, 1.5, 5).Numero(5, 0, 3);
    EXPECT_EQ(FolhaNoArquivo(), F.Bytes);
    EXPECT_EQ(DepoisNoArquivo(), 77) << "the field after the sheet";

    // Read back into another grid: what the sheet can rebuild comes back.
    Grid->limpatudo();
    // After limpatudo empties the grid, (2, 2) is set so the protected cell's read can be seen.
    Grid->SetCells(2, 2, "fica");
    B.Le();
    ASSERT_TRUE(Grid->plLe());
    EXPECT_EQ(Grid->Cells(1, 1), "\xDE" "1");
    EXPECT_EQ(Grid->Cells(2, 1), "abc");
    EXPECT_EQ(Grid->Cells(3, 1), "123456789.5");
    // The seconds written by hand are not kept.
    EXPECT_EQ(Grid->Cells(1, 2), "1\xB0 30'");
    EXPECT_EQ(Grid->Cells(2, 2), "fica") << "a protected number keeps the cell's text";
    EXPECT_EQ(Grid->Cells(3, 2), "");
}

TEST_F(GEXFolhaTest, ShortTextsAndNumbers) {
    ComFolha(TFolha(0, 0));
    Grid->SetColCount(2);
    Grid->SetRowCount(2);
    struct Caso {
        const char* Texto;
        std::uint8_t Flags;
        const char* Volta;
    };
    const Caso Casos[] = {
        {"12345678", 17, "12345678"},   // 8 characters: a text, even of digits
        {"123456789", 1, "123456789"},  // 9: a number
        {" a  ", 17, "a"},              // trimmed on the way back
        {"_ab", 1 | 2 | 16, "_ab"},     // a short protected text comes back whole
        {"\xDE", 9, "\xDE"},            // yes/no without a value
        {"\xDE" "N", 9, "\xDE" "0"},
        {"   ", 0, ""},
    };
    for (const Caso& C : Casos) {
        SCOPED_TRACE(C.Texto);
        Grid->SetCells(1, 1, C.Texto);
        ASSERT_TRUE(Grid->plGrava());
        TDararix& B = *Grid->DArarix;
        // Byte 6408 holds the flags of cell 1, that is grid cell (1, 1), read from the record
        // buffer without any file write.
        EXPECT_EQ(static_cast<std::uint8_t>(B.Ponteiro("FOLHA")[6408]), C.Flags);
        Grid->SetCells(1, 1, "x");
        ASSERT_TRUE(Grid->plLe());
        EXPECT_EQ(Grid->Cells(1, 1), C.Volta);
    }
}

TEST_F(GEXFolhaTest, NumbersWithTheFixedFormat) {
    struct Caso {
        double Valor;
        const char* Geral;
        const char* Fixo;
    };
    const Caso Casos[] = {
        {1234.56789012, "1234.56789012", "1234.5679"},
        {0.00005, "5E-5", "0.00005"},
        {2.5, "2.5", "2.5"},
    };
    for (const Caso& C : Casos) {
        SCOPED_TRACE(C.Geral);
        TFolha F(1, 1);
        F.Numero(1, C.Valor, 1);
        ComFolha(F);
        // Each case reads the same sheet twice, changing only FormatarFixo.
        Grid->FormatarFixo = false;
        ASSERT_TRUE(Grid->plLe());
        EXPECT_EQ(Grid->Cells(1, 1), C.Geral);
        Grid->FormatarFixo = true;
        ASSERT_TRUE(Grid->plLe());
        EXPECT_EQ(Grid->Cells(1, 1), C.Fixo);
        // Dropping the databases and DArarix lets the next ComFolha open a fresh file.
        Bancos.clear();
        Grid->DArarix = nullptr;
    }
}

TEST_F(GEXFolhaTest, ThirtyByThirtyStoresItsFirst800Cells) {
    TDararix& B = ComFolha(TFolha(0, 0));
    // 30 by 30 is 900 data cells, 100 more than the field holds.
    Grid->SetColCount(31);
    Grid->SetRowCount(31);
    for (int R = 1; R <= 30; ++R)
        for (int C = 1; C <= 30; ++C)
            Grid->SetCells(C, R, std::to_string(R * 100 + C));
    ASSERT_TRUE(Grid->plGrava());
    B.Grava();
    const std::string S = FolhaNoArquivo();
    std::int32_t Cols = 0, Rows = 0;
    std::memcpy(&Cols, S.data(), 4);
    std::memcpy(&Rows, S.data() + 4, 4);
    EXPECT_EQ(Cols, 30);
    EXPECT_EQ(Rows, 30);
    // Cell k is (R - 1) * 30 + C, so cell 800 is 26 * 30 + 20, at row 27 and column 20.
    EXPECT_EQ(S.substr(8 * 800, 8), "2720    ") << "cell 800 is row 27, column 20";
    // Cell 800's flags sit at byte 7207, the field's last.
    EXPECT_EQ(S[6407 + 800], 17);
    EXPECT_EQ(DepoisNoArquivo(), 77);

    Marca("velho");
    B.Le();
    ASSERT_TRUE(Grid->plLe());
    int Lidas = 0;
    for (int R = 1; R <= 30; ++R)
        for (int C = 1; C <= 30; ++C) {
            // Same numbering: cells past 800 keep "velho".
            const bool Guardada = (R - 1) * 30 + C <= 800;
            EXPECT_EQ(Grid->Cells(C, R), Guardada ? std::to_string(R * 100 + C) : "velho") << C << "," << R;
            Lidas += Guardada;
        }
    EXPECT_EQ(Lidas, 800);
}

TEST_F(GEXFolhaTest, CorruptAndOversizedSheetsNeverReachOutsideTheField) {
    // Every cell a short text naming its number.
    auto Cheia = [](std::int32_t C, std::int32_t R) {
        TFolha F(C, R);
        for (int K = 1; K <= 800; ++K)
            F.Texto(K, "k" + std::to_string(K), 17);
        return F;
    };
    struct Caso {
        TFolha Folha;
        bool Aceita;
        std::vector<std::pair<std::pair<int, int>, const char*>> Celulas;
        const char* Why;
    };
    const Caso Casos[] = {
        {Cheia(-1, 2), false, {{{1, 1}, "antes"}}, "negative columns"},
        {Cheia(2, -5), false, {{{1, 1}, "antes"}}, "negative rows"},
        {Cheia(INT_MIN, INT_MIN), false, {{{1, 1}, "antes"}}, "the smallest sizes"},
        {Cheia(0, INT_MAX), true, {{{1, 1}, "antes"}}, "no columns, endless rows: nothing to read"},
        {Cheia(INT_MAX, INT_MAX), true,
         {{{1, 1}, "k1"}, {{3, 1}, "k3"}, {{4, 1}, "k800"}, {{1, 2}, "antes"}},
         "endless columns: 800 cells along row 1, the last column taking the rest"},
        {Cheia(1, INT_MAX), true,
         {{{1, 1}, "k1"}, {{1, 8}, "k8"}, {{1, 9}, "k800"}, {{2, 1}, "antes"}},
         "endless rows: 800 cells down column 1, the last row taking the rest"},
    };
    for (const Caso& C : Casos) {
        SCOPED_TRACE(C.Why);
        ComFolha(C.Folha);
        Marca("antes");
        // Negative sizes are refused and leave the grid untouched. Accepted sizes with no columns
        // read nothing, and endless ones read no more cells than the field holds, piling the
        // surplus onto the grid's last column or row.
        EXPECT_EQ(Grid->plLe(), C.Aceita);
        for (const auto& [Onde, Texto] : C.Celulas)
            EXPECT_EQ(Grid->Cells(Onde.first, Onde.second), Texto) << Onde.first << "," << Onde.second;
        Bancos.clear();
        Grid->DArarix = nullptr;
    }
}

TEST_F(GEXFolhaTest, AFieldTooShortOrMissingIsRefused) {
    TDararix& B = ComFolha(FolhaDeCadaTipo());
    // A copy of the whole record, to compare against after each refusal.
    const std::string Antes(reinterpret_cast<const char*>(B.RegPonteiro()), TamReg);
    // Refused names: a field too short for a sheet, a field that is not a sheet, a name with no
    // field, a blank name, and an element of the sheet field.
    for (const char* Nome : {"CURTA", "TITULO", "NADA", "", "FOLHA[1]"}) {
        SCOPED_TRACE(Nome);
        Grid->Variavel = Nome;
        Marca("antes");
        EXPECT_FALSE(Grid->plGrava());
        EXPECT_FALSE(Grid->plLe());
        EXPECT_EQ(Grid->Cells(1, 1), "antes");
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(B.RegPonteiro()), TamReg), Antes)
            << "nothing written into the record";
    }
    Grid->DArarix = nullptr;
    Grid->Variavel = "FOLHA";
    // With no database, both calls refuse.
    EXPECT_FALSE(Grid->plGrava()) << "no database";
    EXPECT_FALSE(Grid->plLe());
}

TEST_F(GEXFolhaTest, OneCellOfASheetInMemory) {
    TFolha F(30, 30);
    for (int K = 1; K <= 800; ++K)
        F.Texto(K, "k" + std::to_string(K), 17);
    // Cell 2 is then overwritten as a protected number.
    F.Numero(2, 5, 1 | 2);
    const auto Dados = std::span(reinterpret_cast<const std::uint8_t*>(F.Bytes.data()), F.Bytes.size());
    struct Caso {
        int Col, Lin;
        const char* Texto;
    };
    const Caso Casos[] = {
        {0, 0, "k1"},    {19, 26, "k800"}, {20, 26, ""}, {29, 29, ""}, {-1, 0, ""},
        {0, -1, ""},     {30, 0, ""},      {0, 30, ""},  {1, 0, "prev"}, // a protected number: unchanged
    };
    for (const Caso& C : Casos) {
        AnsiString Texto = "prev";
        // plLes takes a 0-based column and row: (19, 26) is cell 26 * 30 + 19 + 1 = 800 and (20,
        // 26) is 801. Past 800, or outside 0 to 29, the text comes back empty, while the protected
        // cell keeps the caller's text.
        Grid->plLes(Dados, C.Col, C.Lin, Texto);
        EXPECT_EQ(Texto, C.Texto) << C.Col << "," << C.Lin;
    }
    AnsiString Texto = "prev";
    // A block one byte short of a sheet reads as empty.
    Grid->plLes(Dados.first(Folha - 1), 0, 0, Texto);
    EXPECT_EQ(Texto, "") << "a block shorter than a sheet";
}

// Array fields --------------------------------------------------------------------------------

class GEXMatrizTest : public GEXBancoFixture {
protected:
    void SetUp() override {
        GEXBancoFixture::SetUp();
        // VALOR has three elements, M is 2 by 3 and LISTA has five.
        D = &Banco("MATRIZ.DAT", {"VALOR:DOUBLE(3);Valor", "M:LONGINT(2,3);Matriz", "NOME:STRING;[10]Nome",
                                  "LISTA:LONGINT(5);Lista"});
        Acrescenta(*D, {{"VALOR[1]", "1.5"}, {"VALOR[2]", "2.5"}, {"VALOR[3]", "3.5"}, {"M[1,1]", "11"},
                        {"M[1,2]", "12"}, {"M[1,3]", "13"}, {"M[2,1]", "21"}, {"M[2,2]", "22"}, {"M[2,3]", "23"},
                        {"NOME", "Ana"}, {"LISTA[1]", "1"}, {"LISTA[2]", "2"}, {"LISTA[3]", "3"},
                        {"LISTA[4]", "4"}, {"LISTA[5]", "5"}});
        D->Posicao = 0;
        D->Le();
        Grid->DArarix = D;
        // Every cell starts as "-", so cells a call leaves untouched show.
        for (int R = 0; R < Grid->RowCount(); ++R)
            for (int C = 0; C < Grid->ColCount(); ++C)
                Grid->SetCells(C, R, "-");
    }
    TDararix* D = nullptr;
};

TEST_F(GEXMatrizTest, AnArrayAsAColumn) {
    // lecol puts the field name in row 0 and elements 1 to 3 in rows 1 to 3; row 4 keeps "-".
    Grid->lecol(1, "VALOR");
    const char* Coluna[] = {"VALOR", "1.5", "2.5", "3.5", "-"};
    for (int R = 0; R < 5; ++R)
        EXPECT_EQ(Grid->Cells(1, R), Coluna[R]) << R;
    // The name is trimmed before it goes on top.
    Grid->lecol(2, " NADA ");
    EXPECT_EQ(Grid->Cells(2, 0), "NADA") << "the name goes on top even when it is no field";
    EXPECT_EQ(Grid->Cells(2, 1), "-");
    // Column 9 lies past the grid's five columns.
    Grid->lecol(9, "VALOR");
    Grid->lecol(3, "  ");
    EXPECT_EQ(Grid->Cells(3, 0), "-") << "a blank name is skipped";

    Grid->SetCells(1, 2, "9");
    Grid->SetCells(1, 4, "99"); // past the array: never stored
    // poecol writes rows 1 to 3 back to the elements; row 4 has no element to take it.
    Grid->poecol(1, "VALOR");
    EXPECT_EQ(D->lecampo("VALOR[2]"), "9");
    EXPECT_EQ(D->lecampo("VALOR[3]"), "3.5");
    EXPECT_EQ(D->Erro(), 0) << "no element name raised an error";
}

TEST_F(GEXMatrizTest, VarcolColumnsOnlyWithInitcols) {
    TStringList Nomes;
    for (const char* N : {"NOME", "VALOR", "", "M", "LISTA"})
        Nomes.Add(N);
    // Each name takes a column, the blank and M included, so initcols brings the count to five.
    Grid->Setvarcol(Nomes);
    Grid->SetColCount(3);
    Grid->lecols();
    EXPECT_EQ(Grid->ColCount(), 3) << "without initcols nothing changes";
    EXPECT_EQ(Grid->Cells(0, 1), "-");
    Grid->initcols = true;
    Grid->lecols();
    ASSERT_EQ(Grid->ColCount(), 5);
    EXPECT_EQ(Grid->Cells(0, 1), "Ana") << "a plain field in the first data row";
    EXPECT_EQ(Grid->Cells(0, 0), "-");
    EXPECT_EQ(Grid->Cells(1, 0), "VALOR");
    EXPECT_EQ(Grid->Cells(1, 3), "3.5");
    EXPECT_EQ(Grid->Cells(3, 1), "-") << "a two-dimensional array is no column";
    // LISTA in column 4 fills rows 1 to 5.
    EXPECT_EQ(Grid->Cells(4, 5), "5");

    Grid->SetCells(0, 1, "Bia");
    Grid->SetCells(4, 3, "30");
    Grid->poecols();
    EXPECT_EQ(D->lecampo("NOME"), "Bia");
    EXPECT_EQ(D->lecampo("LISTA[3]"), "30");
    // M was never a column, so poecols leaves its elements alone.
    EXPECT_EQ(D->lecampo("M[1,1]"), "11");
}

TEST_F(GEXMatrizTest, AMatrixAsTheSheet) {
    // M is 2 x 3: the column picks the first index, the row the second.
    Grid->Variavel = "M";
    // plsLe fills data cells only, cell (c, r) taking M[c + 1, r + 1].
    Grid->plsLe();
    EXPECT_EQ(Grid->Cells(1, 1), "22") << "the first data cell is element [2,2]";
    EXPECT_EQ(Grid->Cells(1, 2), "23");
    EXPECT_EQ(Grid->Cells(2, 1), "-") << "no element [3,2]";
    EXPECT_EQ(Grid->Cells(1, 3), "-") << "no element [2,4]";
    EXPECT_EQ(Grid->Cells(0, 0), "-") << "title cells are left out";
    // plsLetudo starts at (0, 0) = M[1, 1] and empties every cell that has no element.
    Grid->plsLetudo();
    EXPECT_EQ(Grid->Cells(0, 0), "11");
    EXPECT_EQ(Grid->Cells(1, 0), "21");
    EXPECT_EQ(Grid->Cells(0, 2), "13");
    EXPECT_EQ(Grid->Cells(2, 0), "") << "every cell, emptied where no element is";
    EXPECT_EQ(Grid->Cells(3, 3), "");

    Grid->SetCells(0, 0, "5");
    Grid->SetCells(1, 1, "6");
    // The range (0, 0) to (0, 0) writes just one cell.
    Grid->plsGravaxy(0, 0, 0, 0);
    EXPECT_EQ(D->lecampo("M[1,1]"), "5");
    EXPECT_EQ(D->lecampo("M[2,2]"), "22") << "outside the range";
    // plsGrava writes the data cells, so (1, 1) goes to M[2, 2].
    Grid->plsGrava();
    EXPECT_EQ(D->lecampo("M[2,2]"), "6");
    Grid->SetCells(0, 1, "7");
    // plsGravatudo takes title cells as well, so (0, 1) goes to M[1, 2].
    Grid->plsGravatudo();
    EXPECT_EQ(D->lecampo("M[1,2]"), "7");
    EXPECT_EQ(D->Erro(), 0) << "no element name raised an error";
}

TEST_F(GEXMatrizTest, ArraysNamedByCampos) {
    // Column 0 has a blank name and reads nothing; column 1 is LISTA and column 2 is VALOR.
    Campos(*Grid, {"", "LISTA", "VALOR"});
    Grid->plsLeCampos();
    EXPECT_EQ(Grid->Cells(1, 1), "2") << "cell (col, row) is campos[col][row + 1]";
    EXPECT_EQ(Grid->Cells(1, 4), "5");
    EXPECT_EQ(Grid->Cells(1, 5), "-");
    EXPECT_EQ(Grid->Cells(2, 2), "3.5");
    EXPECT_EQ(Grid->Cells(2, 3), "-");
    Grid->SetCells(1, 2, "33");
    // Row 2 goes to LISTA[3]; row 0 would be LISTA[1] but is skipped.
    Grid->plsGravaCampos();
    EXPECT_EQ(D->lecampo("LISTA[3]"), "33");
    EXPECT_EQ(D->lecampo("LISTA[1]"), "1") << "row 0 is a title row";
}

} // namespace
