// The thermocouple tables: every cell against the NIST transcription kept beside the tests,
// and the polynomials against NIST's printed reference values.
#include "foundation/Enxtemp.h"

#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The names are in the index order of TabelasTermopar: five direct tables, then five inverse ones.
// TableIndex maps CSV names through this order. Emf adds the type to ttDiretaJ, and the inverse
// tests subtract ttInversaJ, so the order must match those constants.
const char* const TableNames[NumeroDeTabelasTermopar] = {
    "J_direct", "K_direct", "R_direct", "S_direct", "T_direct",
    "J_inverse", "K_inverse", "R_inverse", "S_inverse", "T_inverse",
};

// The file is read from the source tree. The header line is dropped and each line is split on
// commas with no quoting, so a cell cannot hold a comma, and a trailing empty cell is lost. A
// missing file records a failure and yields no rows, so the loops over it check nothing.
std::vector<std::vector<std::string>> ReadCsv(const char* Name) {
    std::ifstream In(ZentTest::SourceDir() / "tests/foundation/data" / Name);
    EXPECT_TRUE(In) << Name;
    std::vector<std::vector<std::string>> Rows;
    std::string Line;
    std::getline(In, Line); // header
    while (std::getline(In, Line)) {
        std::vector<std::string> Cells;
        std::stringstream Fields(Line);
        for (std::string Cell; std::getline(Fields, Cell, ',');)
            Cells.push_back(Cell);
        Rows.push_back(Cells);
    }
    return Rows;
}

int TableIndex(const std::string& Name) {
    for (int I = 0; I < NumeroDeTabelasTermopar; ++I)
        if (Name == TableNames[I])
            return I;
    // Returning 0 after the failure lets a test carry on with the first table instead of indexing
    // out of the arrays.
    ADD_FAILURE() << "unknown table " << Name;
    return 0;
}

struct Range {
    double Lo, Hi;
};

// The published ranges of each table, in column order.
const std::map<int, std::vector<Range>>& Ranges() {
    // Filled once and then cached. The CSV repeats a column's range on each of its coefficient
    // rows, so only the first row of a new column adds a Range. This relies on each table's rows
    // being ordered by column.
    static std::map<int, std::vector<Range>> Out;
    if (!Out.empty())
        return Out;
    for (const auto& Row : ReadCsv("its90_coefficients.csv")) {
        auto& List = Out[TableIndex(Row[0])];
        const auto Column = static_cast<std::size_t>(std::stoi(Row[1]));
        if (List.size() <= Column)
            List.push_back({std::stod(Row[2]), std::stod(Row[3])});
    }
    return Out;
}

// Horner's rule down one column, with row index as the power. For Rows = 3 it gives (t2·X + t1)·X
// + t0.
double Polynomial(const TTabelaTermopar& Table, int Column, double X, int Rows) {
    double Sum = 0;
    for (int Power = Rows - 1; Power >= 0; --Power)
        Sum = Sum * X + Table[Power][Column];
    return Sum;
}

// What a caller of the tables computes: the range holding t, and type K's exponential term.
double Emf(int Type, double T) {
    const auto& Table = *TabelasTermopar[ttDiretaJ + Type];
    const auto& List = Ranges().at(ttDiretaJ + Type);
    // The range is the first column whose Hi is not below T, or the last one. A T equal to a
    // range's Hi stays in that range.
    int Column = 0;
    while (Column + 1 < static_cast<int>(List.size()) && T > List[Column].Hi)
        ++Column;
    // In type K's second range, rows 10 to 12 hold a0, a1 and a2. The polynomial then uses only
    // the first ten rows, and the term a0·exp(a1·(t−a2)²) is added.
    if (Type == 1 && Column == 1) {
        const double A0 = Table[10][1], A1 = Table[11][1], A2 = Table[12][1];
        return Polynomial(Table, 1, T, 10) + A0 * std::exp(A1 * (T - A2) * (T - A2));
    }
    return Polynomial(Table, Column, T, LinhasTermopar);
}

TEST(EnxtempTest, EveryCellMatchesTheTranscription) {
    // Zero-initialised, so every cell the CSV does not name is expected to be 0 in the compiled
    // tables.
    double Expected[NumeroDeTabelasTermopar][LinhasTermopar][ColunasTermopar] = {};
    for (const auto& Row : ReadCsv("its90_coefficients.csv")) {
        const int Table = TableIndex(Row[0]);
        const int Column = std::stoi(Row[1]);
        const std::string& Power = Row[4];
        // The power column holds a digit or "a0".."a2". The latter go to rows 10..12, so "a1" is
        // row 11; only one digit after the a is read.
        const int Line = Power[0] == 'a' ? 10 + (Power[1] - '0') : std::stoi(Power);
        Expected[Table][Line][Column] = std::stod(Row[5]);
    }
    for (int T = 0; T < NumeroDeTabelasTermopar; ++T)
        for (int L = 0; L < LinhasTermopar; ++L)
            for (int C = 0; C < ColunasTermopar; ++C)
                EXPECT_EQ((*TabelasTermopar[T])[L][C], Expected[T][L][C])
                    << TableNames[T] << " row " << L << " column " << C
                    << (Expected[T][L][C] == 0 ? " (unused cells are 0)" : "");
}

TEST(EnxtempTest, SampleCoefficients) {
    EXPECT_EQ((*TabelasTermopar[ttDiretaJ])[1][0], 5.0381187815E-02) << "J direct c1";
    EXPECT_EQ((*TabelasTermopar[ttInversaK])[1][1], 2.508355E+01) << "K inverse d1, 2nd range";
    // Pins the size of one table, so a change to its row or column count fails here.
    EXPECT_EQ(sizeof(*TabelasTermopar[0]), 480u);
}

struct ReferenceCase {
    int Type; // 0 J, 1 K, 2 R, 3 S, 4 T
    double Celsius;
    double Millivolts;
    const char* Source;
};

// NIST Monograph 175 tables, rounded to 0.001 mV.
const ReferenceCase ReferenceCases[] = {
    {1, 100, 4.096, "type K at 100 °C"},
    {0, 100, 5.269, "type J at 100 °C"},
    {4, 100, 4.279, "type T at 100 °C"},
    {2, 1000, 10.506, "type R at 1000 °C"},
    {3, 1000, 9.587, "type S at 1000 °C"},
    {1, 0, 0.0, "type K at the reference junction"},
    {1, 1000, 41.276, "type K at 1000 °C, exponential term included"},
};

TEST(EnxtempTest, DirectFunctionsGiveNistValues) {
    for (const auto& Case : ReferenceCases) {
        SCOPED_TRACE(Case.Source);
        // 0.0005 mV is half the 0.001 mV the printed values are rounded to.
        EXPECT_NEAR(Emf(Case.Type, Case.Celsius), Case.Millivolts, 0.0005);
    }
}

TEST(EnxtempTest, DirectFunctionsMeetTheInverseRangeLimits) {
    // Each inverse range is published with the voltages at its ends, to 0.001 mV; NIST cut
    // some of them (type S at -50 °C is -0.2356 mV, printed -0.235) rather than rounding.
    for (const auto& Row : ReadCsv("its90_inverse_ranges.csv")) {
        SCOPED_TRACE(Row[0] + " range " + Row[1]);
        // Columns: 0 table, 1 range, 2 and 3 the temperatures at the ends, 4 and 5 their voltages,
        // 6 and 7 the error band. The type comes from the inverse index minus ttInversaJ.
        const int Type = TableIndex(Row[0]) - ttInversaJ;
        EXPECT_NEAR(Emf(Type, std::stod(Row[2])), std::stod(Row[4]), 0.001);
        EXPECT_NEAR(Emf(Type, std::stod(Row[3])), std::stod(Row[5]), 0.001);
    }
}

// Half a unit of the last digit printed in a band such as "-0.0005".
double HalfUnit(const std::string& Printed) {
    // The number of digits after the dot sets the unit. "-0.0005" has four, giving 0.00005; text
    // without a dot gives 0.5.
    const auto Dot = Printed.find('.');
    const auto Decimals = Dot == std::string::npos ? 0 : Printed.size() - Dot - 1;
    return 0.5 * std::pow(10.0, -static_cast<double>(Decimals));
}

TEST(EnxtempTest, InverseFunctionsRoundTripWithinThePublishedError) {
    for (const auto& Row : ReadCsv("its90_inverse_ranges.csv")) {
        SCOPED_TRACE(Row[0] + " range " + Row[1]);
        const int Table = TableIndex(Row[0]);
        const int Column = std::stoi(Row[1]);
        const double Lo = std::stod(Row[2]), Hi = std::stod(Row[3]);
        // The printed band is itself rounded, so it is widened by half a unit of its last digit on
        // each side.
        const double ErrLo = std::stod(Row[6]) - HalfUnit(Row[6]);
        const double ErrHi = std::stod(Row[7]) + HalfUnit(Row[7]);
        // 201 evenly spaced temperatures, both range ends included.
        for (int Step = 0; Step <= 200; ++Step) {
            const double T = Lo + (Hi - Lo) * Step / 200;
            // Round trip: the direct polynomial turns T into mV, and the inverse table's column
            // turns that back into °C. Back − T must fall inside the band.
            const double Back =
                Polynomial(*TabelasTermopar[Table], Column, Emf(Table - ttInversaJ, T), LinhasTermopar);
            // ASSERT ends the test at the first failing point rather than reporting up to 201
            // failures per range.
            ASSERT_GE(Back - T, ErrLo) << "at " << T << " °C";
            ASSERT_LE(Back - T, ErrHi) << "at " << T << " °C";
        }
    }
}

} // namespace
