// The suite's fixed settings: Brazilian Portuguese names, day-first dates, "." decimals.
#include "platform/rtl/FormatSettings.h"

#include "platform/rtl/DateFormat.h"

#include <gtest/gtest.h>

namespace {

TEST(FormatSettingsTest, FixedConventions) {
    // A reference to the shared settings, only read here; other tests copy it before changing a
    // field.
    const TFormatSettings& S = FormatSettings();
    EXPECT_EQ(S.DecimalSeparator, '.');
    EXPECT_EQ(S.ThousandSeparator, ',');
    EXPECT_EQ(S.DateSeparator, '/');
    EXPECT_EQ(S.TimeSeparator, ':');
    EXPECT_EQ(S.ShortDateFormat, "dd/mm/yyyy");
    EXPECT_EQ(S.LongTimeFormat, "hh:nn:ss");
    // Only the value of the two-digit-year window is checked here; how years are read through it
    // is not exercised.
    EXPECT_EQ(S.TwoDigitYearCenturyWindow, 50);
}

TEST(FormatSettingsTest, PortugueseMonthAndDayNames) {
    const AnsiString Long[] = {"janeiro", "fevereiro", "março"_a, "abril",   "maio",
                               "junho",   "julho",     "agosto",   "setembro", "outubro",
                               "novembro", "dezembro"};
    const AnsiString Short[] = {"jan", "fev", "mar", "abr", "mai", "jun",
                                "jul", "ago", "set", "out", "nov", "dez"};
    for (int Month = 1; Month <= 12; ++Month) {
        SCOPED_TRACE(Month);
        // The first day of each month, formatted once with the full and once with the short month
        // name; the arrays are 0-based, hence Month - 1.
        const TDateTime Day = EncodeDate(2024, Month, 1);
        EXPECT_EQ(FormatDateTime("mmmm", Day), Long[Month - 1]);
        EXPECT_EQ(FormatDateTime("mmm", Day), Short[Month - 1]);
    }
    // 3 March 2024 was a Sunday.
    const AnsiString Days[] = {"domingo",      "segunda-feira", "terça-feira"_a, "quarta-feira",
                               "quinta-feira", "sexta-feira",   "sábado"_a};
    const AnsiString ShortDays[] = {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"_a};
    for (int I = 0; I < 7; ++I) {
        SCOPED_TRACE(I);
        const TDateTime Day = EncodeDate(2024, 3, 3 + I);
        EXPECT_EQ(FormatDateTime("dddd", Day), Days[I]);
        EXPECT_EQ(FormatDateTime("ddd", Day), ShortDays[I]);
    }
    // The 5th is two days after that Sunday, so the long date must begin with terça-feira and then
    // spell the month in lower case.
    EXPECT_EQ(FormatDateTime("dddddd", EncodeDate(2024, 3, 5)),
              "terça-feira, 5 de março de 2024"_a);
}

TEST(FormatSettingsTest, AnEmptyClockRestoresTheSystemClock) {
    const TDateTime Frozen = EncodeDate(1990, 1, 1);
    // SetClock returns the clock it replaces. The first call returns an empty TClock, which stands
    // for the system clock.
    TClock Original = SetClock([Frozen] { return Frozen; });
    EXPECT_FALSE(Original) << "the system clock is the empty one";
    EXPECT_EQ(ReadClock(), Frozen);
    // Passing nullptr hands back the frozen clock and puts the system clock back. ReadClock then
    // returns a time far later than the frozen one.
    TClock Replaced = SetClock(nullptr);
    ASSERT_TRUE(Replaced);
    EXPECT_EQ(Replaced(), Frozen);
    EXPECT_GT(ReadClock(), EncodeDate(2020, 1, 1));
}

} // namespace
