// aleph's dates: typed dates with the two-digit-year window, partial dates completed, and
// today's text, all on a frozen clock.
#include "foundation/aleph.h"

#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

namespace {

// SetClock installs the fixture's clock and returns the one it replaced. IniciaAleph runs after
// the swap so that its today state is taken from the frozen clock. TearDown puts the old clock
// back and initialises again.
class AlephDatasTest : public testing::Test {
protected:
    void SetUp() override {
        Previous = SetClock([this] { return Today; });
        IniciaAleph();
    }
    void TearDown() override {
        SetClock(Previous);
        IniciaAleph();
    }

    // The clock lambda reads Today on every call, so assigning Today later in a test moves the
    // clock.
    TDateTime Today = EncodeDate(2026, 12, 16) + EncodeTime(10, 0, 0, 0);
    TClock Previous;
};

TDateTime D(int Y, int M, int Dd) {
    return EncodeDate(Y, M, Dd);
}

TDateTime DT(int Y, int M, int Dd, int H, int N) {
    return EncodeDate(Y, M, Dd) + EncodeTime(H, N, 0, 0);
}

struct DateCase {
    const char* Text;
    TDateTime Expected;
    const char* Why;
};

// Expected rules: two-digit years below 50 become 20yy and 50..99 become 19yy, while a four-digit
// year stays as typed. Only the text before the first blank is read. Day and month alone take the
// frozen clock's year. Invalid or empty text gives 0.
TEST_F(AlephDatasTest, TextoParaData) {
    const DateCase Cases[] = {
        {"01/02/75", D(1975, 2, 1), "short year 50..99: 19yy"},
        {"01/02/30", D(2030, 2, 1), "short year below 50: 20yy"},
        {"01/02/1930", D(1930, 2, 1), "a full year stays"},
        {"01/02/49", D(2049, 2, 1), "49 is the window's last 20yy"},
        {"01/02/50", D(1950, 2, 1), "50 is its first 19yy"},
        {"01/02/00", D(2000, 2, 1), "00"},
        {"29/02/00", D(2000, 2, 29), "2000 is a leap year"},
        {"01/02/0015", D(15, 2, 1), "a four-digit year 15 is typed in full"},
        {"1/2/2024", D(2024, 2, 1), "one-digit day and month"},
        {"15/03/2024 lixo", D(2024, 3, 15), "the date before the first blank"},
        {"  15/03/2024", D(2024, 3, 15), "leading blanks"},
        {"00/00/0000", 0, "the empty date of the forms"},
        {"0", 0, "zero"},
        {"", 0, "empty"},
        {"   ", 0, "blanks"},
        {"32/01/2020", 0, "no such day"},
        {"29/02/2023", 0, "not a leap year"},
        {"abc", 0, "not a date"},
        {"15/03", D(2026, 3, 15), "day and month: this year"},
        {"1/1/20000", 0, "a year with five digits"},
        {"1/1/2020 10:30", D(2020, 1, 1), "a time after the date is left out"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        EXPECT_EQ(TextoParaData(C.Text), C.Expected) << C.Text;
    }
}

TEST_F(AlephDatasTest, TheWindowSwitch) {
    // JanelaDeSeculo is a global, so it is set back to true before the test ends and later tests
    // see the fixed 50 split again.
    JanelaDeSeculo = false;
    // The settings' own window counts 50 years back from today's year (1976..2075).
    EXPECT_EQ(TextoParaData("01/02/75"), D(2075, 2, 1));
    JanelaDeSeculo = true;
    EXPECT_EQ(TextoParaData("01/02/75"), D(1975, 2, 1));
}

TEST_F(AlephDatasTest, MalformedDatesGiveNoDate) {
    const char* const Texts[] = {
        "//", "1//2", "/1/2", "99/99/99", "1/2/3/4", "-1/2/2000", "1/-2/2000", "1.2.2000",
        "\xFF\xFE/\x80", "1/2/", "12:", ":30",
        "00/01/2000", "0000", "2000/01/02", "1/2/65536",
    };
    // Each malformed text must give 0 from both parsers.
    for (const char* Text : Texts) {
        EXPECT_EQ(TextoParaData(Text), 0) << Text;
        EXPECT_EQ(TextoParaDataHora(Text), 0) << Text;
    }
    // A bad time after a good date: the date alone reads, the date and time do not.
    EXPECT_EQ(TextoParaData("31/12/9999 25:61"), D(9999, 12, 31));
    EXPECT_EQ(TextoParaDataHora("31/12/9999 25:61"), 0);
    EXPECT_EQ(TextoParaDataHora("1/2/2000 10:30:99"), 0);
    // Input 100000 characters long must still parse only the leading date, and a run of digits or
    // slashes that long must give 0.
    const std::string Long = "1/2/2000" + std::string(100000, ' ') + "x";
    EXPECT_EQ(TextoParaData(Long), D(2000, 2, 1)) << "the date before the first blank";
    EXPECT_EQ(TextoParaData(std::string(100000, '1')), 0);
    EXPECT_EQ(CompletaData(std::string(100000, '/'), 1, 1), 0);
}

// TextoParaDataHora takes an optional time after the date. A time alone returns only the day
// fraction, while a zero time and the empty date give 0.
TEST_F(AlephDatasTest, TextoParaDataHora) {
    const DateCase Cases[] = {
        {"01/02/75 10:30", DT(1975, 2, 1, 10, 30), "the window keeps the time"},
        {"15/03/2024", D(2024, 3, 15), "a date alone"},
        {"15/03/2024 23:59:59", D(2024, 3, 15) + EncodeTime(23, 59, 59, 0), "seconds"},
        {"10:30", EncodeTime(10, 30, 0, 0), "a time alone stays a time, never 1999"},
        {"0:00", 0, "no time"},
        {"0:0", 0, "no time"},
        {"0", 0, "zero"},
        {"1;2", 0, "a semicolon"},
        {"00/00/0000 00:00", 0, "the empty date"},
        {"25:00", 0, "no such hour"},
        {"", 0, "empty"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        EXPECT_DOUBLE_EQ(TextoParaDataHora(C.Text), C.Expected) << C.Text;
    }
}

// CompletaData fills missing parts from the given day and month. A day that comes from the
// argument is cut to the month's length (31 for a 30-day month gives 30). A typed day is never
// changed, so an impossible typed date gives 0.
TEST_F(AlephDatasTest, CompletaData) {
    struct Case {
        const char* Text;
        int Day, Month;
        TDateTime Expected;
        const char* Why;
    };
    const Case Cases[] = {
        {"2024", 29, 2, D(2024, 2, 28), "29 February asked: the 28th, even in a leap year"},
        {"03/24", 15, 7, D(2024, 3, 15), "month and year: the day given"},
        {"1/2/99 10:30", 5, 5, DT(1999, 2, 1, 10, 30), "a full date with a time"},
        {"1/2/99", 5, 5, D(1999, 2, 1), "a full date"},
        {"75", 1, 6, D(1975, 6, 1), "a short year alone"},
        {"02/2023", 31, 7, D(2023, 2, 28), "a given day is kept within the month"},
        {"04/2024", 31, 12, D(2024, 4, 30), "the 31st of a 30-day month"},
        {"31/04/2024", 1, 1, 0, "a typed day is not changed: no such date"},
        {"13/2024", 1, 1, 0, "no such month"},
        {"", 1, 1, 0, "empty"},
        {"abc", 15, 7, D(2000, 7, 15), "a year that is not a number reads as 0, so 2000"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        EXPECT_DOUBLE_EQ(CompletaData(C.Text, static_cast<std::uint16_t>(C.Day),
                                      static_cast<std::uint16_t>(C.Month)),
                         C.Expected)
            << C.Text;
    }
}

// JanelaAno only moves years 0..99; 100 and later are returned unchanged. CorrigeSeculo moves a
// short-year date into the window and keeps its time of day: the value minus 0.25 stands for the
// same day at 06:00, and 06:00 survives the correction.
TEST_F(AlephDatasTest, YearWindow) {
    const std::pair<int, int> Years[] = {{0, 2000}, {49, 2049}, {50, 1950}, {99, 1999},
                                         {100, 100}, {1930, 1930}, {2024, 2024}};
    for (const auto& [Year, Expected] : Years)
        EXPECT_EQ(JanelaAno(static_cast<std::uint16_t>(Year)), Expected) << Year;
    EXPECT_DOUBLE_EQ(CorrigeSeculo(EncodeDate(75, 2, 1) - 0.25), DT(1975, 2, 1, 6, 0))
        << "keeps the time of day of a date before 1899";
    EXPECT_EQ(CorrigeSeculo(D(30, 1, 1)), D(2030, 1, 1));
    EXPECT_EQ(CorrigeSeculo(DT(2024, 5, 6, 7, 8)), DT(2024, 5, 6, 7, 8));
    // 0 is the day-zero date in 1899, whose year is not below 100, so it stays 0.
    EXPECT_EQ(CorrigeSeculo(0), 0) << "1899 is not a short year";
}

// IniciaAleph set AnoHoje, MesHoje and DiaHoje from the frozen clock. HojeTexto writes dd/mm/yy,
// or mm/dd/yy while MesPrimeiro is set. After Today changes, it follows the clock without another
// IniciaAleph.
TEST_F(AlephDatasTest, TodayState) {
    EXPECT_EQ(AnoHoje, 2026);
    EXPECT_EQ(MesHoje, 12);
    EXPECT_EQ(DiaHoje, 16);
    EXPECT_EQ(HojeTexto(), "16/12/26");
    MesPrimeiro = true;
    EXPECT_EQ(HojeTexto(), "12/16/26");
    MesPrimeiro = false;
    Today = EncodeDate(2031, 1, 5);
    EXPECT_EQ(HojeTexto(), "05/01/31") << "the clock, not the start-up's date";
}

} // namespace
