// FormatDateTime's specifiers and StrToDate's scanner against the class library's documented
// outputs, with month and day names in the suite's Portuguese. "reference" rows come from the
// class library reference pages, "rule" rows apply a documented rule, "choice" rows settle
// what the pages leave open (docs/rtl-numbers-dates.md).
#include "platform/rtl/DateFormat.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <limits>

namespace {

// Freezes "today" for the two-digit year window and for dates without a year.
class FrozenClock {
public:
    // Installs a clock that returns noon (the +0.5) of the given day and keeps the clock SetClock
    // hands back, so the destructor can put it back. FrozenClock(2008) reads as 15 June 2008 12:00
    // to anything that asks for today, which is what the two-digit year window and dates without a
    // year use.
    explicit FrozenClock(int Year, int Month = 6, int Day = 15)
        : FPrevious(SetClock([At = EncodeDate(Year, Month, Day) + 0.5] { return At; })) {}
    // Restores the earlier clock when the object leaves scope, so a frozen day never leaks into
    // later tests.
    ~FrozenClock() { SetClock(std::move(FPrevious)); }
    // Copying is deleted so that only one object holds FPrevious and restores it once.
    FrozenClock(const FrozenClock&) = delete;
    FrozenClock& operator=(const FrozenClock&) = delete;

private:
    TClock FPrevious;
};

// Adds the day serial and the time-of-day fraction. For example, At(2000, 6, 5, 1, 2, 3, 4) is
// EncodeDate(2000, 6, 5) plus the fraction for 01:02:03.004.
TDateTime At(int Y, int Mo, int D, int H = 0, int Mi = 0, int S = 0, int Ms = 0) {
    return EncodeDate(Y, Mo, D) + EncodeTime(H, Mi, S, Ms);
}

// Monday 5 June 2000 01:02:03.004 and Saturday 5 June 2049, the reference's two values.
const TDateTime D1 = At(2000, 6, 5, 1, 2, 3, 4);
// D2 is the same month, day and time as D1 but in 2049. It is used for the Saturday names and,
// when read back, for a two-digit year that the century window has to place.
const TDateTime D2 = At(2049, 6, 5, 1, 2, 3, 4);

// One row of the format table. Why is only a label that SCOPED_TRACE prints when the row fails.
struct FormatCase {
    const char* Format;
    TDateTime Value;
    AnsiString Expected;
    const char* Why;
};

TEST(DateFormatTest, FormatDateTimeSpecifiers) {
    const FormatCase Cases[] = {
        {"d/m/y", D1, "5/6/00", "reference: FormatDateTime page"},
        {"dd/mm/yy", D1, "05/06/00", "reference"},
        {"ddd d of mmm yyyy", D1, "seg 5 of jun 2000", "reference, Portuguese names"},
        {"dddd d of mmmm yyyy", D1, "segunda-feira 5 of junho 2000", "reference"},
        {"ddddd", D1, "05/06/2000", "reference: the short date"},
        {"dddddd", D1, "segunda-feira, 5 de junho de 2000", "reference: the Brazilian long date"},
        {"c", D1, "05/06/2000 01:02:03", "reference"},
        {"h:n:s.z", D1, "1:2:3.4", "reference"},
        {"hh:nn:ss.zzz", D1, "01:02:03.004", "reference"},
        {"t", D1, "01:02", "reference: short time"},
        {"tt", D1, "01:02:03", "reference: long time"},
        {"hhampm", D2, "01AM", "reference"},
        {"mmm", D2, "jun", "reference"},
        {"mmmm", D2, "junho", "reference"},
        {"ddd", D2, "sáb"_a, "reference: a Saturday"},
        {"dddd", D2, "sábado"_a, "reference"},
        {"dd/mm/yy hh:nn:ss", D2, "05/06/49 01:02:03", "reference"},
        {"yyyy", D1, "2000", "rule"},
        {"m", D1, "6", "rule"},
        {"mm", D1, "06", "rule"},
        {"h:mm", D1, "1:02", "rule: m right after h is minutes"},
        {"mm/dd hh", D1, "06/05 01", "rule: mm before any h is the month"},
        {"hh:mm dd/mm", D1, "01:02 05/06", "a d in between makes mm the month again"},
        {"h:nn am/pm", At(2000, 1, 1, 13, 5), "1:05 pm", "rule: 12-hour clock"},
        {"h:nn AM/PM", At(2000, 1, 1, 13, 5), "1:05 PM", "rule: the case is copied"},
        {"h:nn Am/pM", At(2000, 1, 1, 9, 5), "9:05 Am", "the case is copied letter by letter"},
        {"h:nn a/p", At(2000, 1, 1, 13, 5), "1:05 p", "rule"},
        {"hh:nn ampm", At(2000, 1, 1, 13, 5), "01:05 PM", "rule: TimePMString"},
        {"h:nn am/pm", At(2000, 1, 1, 0, 30), "12:30 am", "choice: half past midnight"},
        {"h:nn am/pm", At(2000, 1, 1, 12, 0), "12:00 pm", "choice: noon is pm"},
        {"\"dd\" d", D1, "dd 5", "rule: quoted text"},
        {"'at' hh", D1, "at 01", "single quotes too"},
        {"c", EncodeDate(2000, 6, 5), "05/06/2000", "rule: c leaves out midnight"},
        {"", D1, "05/06/2000 01:02:03", "an empty format is c"},
        {"DD/MM/YYYY HH:NN", D1, "05/06/2000 01:02", "suite: upper-cased display formats"},
        {"dd mm yy", At(2024, 3, 5), "05 03 24", "suite: the backup file's date"},
        {"hh:nn:ss", 0.75, "18:00:00", "suite: a time of day on day 0"},
        {"y", D1, "00", "one y is two digits"},
        {"yyy", D1, "2000", "three y are four digits"},
        {"yyyy", At(15, 6, 5), "0015", "early years are padded"},
        {"ddddddd", D1, "segunda-feira, 5 de junho de 2000", "more than six d is the long date"},
        {"zz", D1, "4", "two z are one"},
        {"dd/mm/yyyy hh:nn", At(1899, 12, 29) - 0.25, "29/12/1899 06:00", "before day 0"},
        {"dd/mm/yyyy", -693593, "01/01/0001", "first day"},
        {"dd/mm/yyyy hh:nn:ss.zzz", 2958465.99999999, "31/12/9999 23:59:59.999", "last moment"},
        {"\"unclosed d", D1, "unclosed d", "an unclosed quote runs to the end"},
        {"x%#q", D1, "x%#q", "other characters are text"},
        {"ampm", At(2000, 1, 1, 11, 59, 59, 999), "AM", "ampm alone"},
    };
    for (const auto& C : Cases) {
        // SCOPED_TRACE attaches the row's label and format to any failure inside this iteration,
        // so a failing row can be told apart among the others.
        SCOPED_TRACE(testing::Message() << C.Why << " [" << C.Format << "]");
        // The two-argument overload uses the suite's default settings. The expected texts depend
        // on them: a dd/mm/yyyy short date, ':' between time fields and Portuguese month and day
        // names.
        EXPECT_EQ(FormatDateTime(C.Format, C.Value), C.Expected);
    }
}

TEST(DateFormatTest, FormatDateTimeTakesTheSettings) {
    // S is declared by value, so the changes below stay on this copy and the global settings are
    // left as they were.
    TFormatSettings S = FormatSettings();
    S.DateSeparator = '-';
    S.TimeSeparator = '_';
    // reference: "/" and ":" stand for the separators
    EXPECT_EQ(FormatDateTime("dd/mm/yy hh:nn:ss", D2, S), "05-06-49 01_02_03");
    S.ShortDateFormat = "dd/mmm/yy";
    // The names array is zero-based, so index 5 holds June, the month of D2.
    S.ShortMonthNames[5] = "JUN";
    // ddddd expands ShortDateFormat "dd/mmm/yy" and puts DateSeparator where it has '/', which
    // turns 05/JUN/49 into 05-JUN-49.
    EXPECT_EQ(FormatDateTime("ddddd", D2, S), "05-JUN-49") << "reference";
    S.LongTimeFormat = "hh : nn : ss . zzz";
    // In LongTimeFormat only ':' becomes TimeSeparator. The blanks and the '.' are copied as they
    // stand.
    EXPECT_EQ(FormatDateTime("tt", D2, S), "01 _ 02 _ 03 . 004") << "reference";
    S.TimeAMString = "morning";
    // D2's hour is 01, before noon, so ampm writes TimeAMString in place of AM.
    EXPECT_EQ(FormatDateTime("hhampm", D2, S), "01morning") << "reference";
    // A short date that names itself cannot recurse for ever: two levels of nesting only.
    TFormatSettings Looping = FormatSettings();
    Looping.ShortDateFormat = "ddddd/d";
    // Every ddddd expands to "ddddd/d". The expected "/5/5" shows that the innermost ddddd writes
    // nothing and that each of the two levels above it adds "/" and the day 5.
    EXPECT_EQ(FormatDateTime("ddddd", D1, Looping), "/5/5");
}

TEST(DateFormatTest, ShortConversions) {
    EXPECT_EQ(DateToStr(D1), "05/06/2000");
    EXPECT_EQ(TimeToStr(D1), "01:02:03");
    EXPECT_EQ(DateTimeToStr(D1), "05/06/2000 01:02:03");
    // A value with no time part prints as the date alone, in the same way the c specifier leaves
    // out midnight.
    EXPECT_EQ(DateTimeToStr(EncodeDate(1975, 3, 15)), "15/03/1975");
    EXPECT_EQ(TimeToStr(0), "00:00:00");
}

// The calendar runs from -693593 (1 Jan 0001) to 2958465 (31 Dec 9999). The list holds one day
// beyond each end, a huge serial, NaN and infinity.
TEST(DateFormatTest, ValuesOutsideTheCalendarRaise) {
    const double Bad[] = {std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(), 1E10, -693594, 2958466};
    for (double Value : Bad) {
        SCOPED_TRACE(Value);
        // The (void) cast throws away the returned string. Only whether the call throws is
        // checked.
        EXPECT_THROW((void)FormatDateTime("dd/mm/yyyy", Value), EConvertError);
        EXPECT_THROW((void)DateTimeToStr(Value), EConvertError);
    }
}

// ThisYear freezes the clock and Window sets TwoDigitYearCenturyWindow. The time table further
// down leaves both at 0 and uses neither.
struct ParseCase {
    const char* Text;
    int ThisYear, Window;
    TDateTime Expected;
    const char* Why;
};

// A window W in year T sets the pivot at T - W. A two-digit year becomes the first year at or
// after the pivot that ends in those digits. For example, 2002 with W 50 gives pivot 1952, so 30
// becomes 2030. With W 80 the pivot is 1922 and 30 becomes 1930. W 0 keeps the current century
// instead: in 1998, 03 becomes 1903.
TEST(DateFormatTest, StrToDateAndTheCenturyWindow) {
    const ParseCase Cases[] = {
        {"15/03/75", 2008, 50, At(1975, 3, 15), "reference: StrToDate page"},
        {"01/01/2075", 2008, 50, At(2075, 1, 1), "reference: four digits stand"},
        {"09/05/30", 2002, 50, At(2030, 5, 9), "reference: window page"},
        {"09/05/30", 2002, 80, At(1930, 5, 9), "reference: a wider window"},
        {"01/01/03", 1998, 0, At(1903, 1, 1), "reference: window 0 keeps this century"},
        {"01/01/68", 1998, 50, At(1968, 1, 1), "reference: pivot 1948"},
        {"01/01/03", 1998, 50, At(2003, 1, 1), "reference: before the pivot, next century"},
        {"01/01/68", 2020, 50, At(2068, 1, 1), "reference"},
        {"01/01/50", 2020, 50, At(2050, 1, 1), "reference"},
        {"01/01/74", 2025, 50, At(2074, 1, 1), "rule: pivot 1975"},
        {"01/01/75", 2025, 50, At(1975, 1, 1), "rule: the pivot itself"},
        {"15/03", 2026, 50, At(2026, 3, 15), "reference: two numbers are this year"},
        {"05/06/0015", 2026, 50, At(15, 6, 5), "reference: a year with its century digits"},
        {"5/6/2000", 2026, 50, At(2000, 6, 5), "one-digit day and month"},
        {" 5 / 6 / 2000 ", 2026, 50, At(2000, 6, 5), "blanks around the numbers"},
        {"29/02/2000", 2026, 50, At(2000, 2, 29), "a leap day"},
        {"1/2/99", 2026, 50, At(1999, 2, 1), "suite: pivot 1976"},
        {"01/02/1930", 2026, 50, At(1930, 2, 1), "suite: four digits stay"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Why << " [" << C.Text << "]");
        // The clock is frozen per row, because each row has its own year, and it is restored at
        // the end of the iteration.
        FrozenClock Today(C.ThisYear);
        TFormatSettings S = FormatSettings();
        S.TwoDigitYearCenturyWindow = C.Window;
        EXPECT_EQ(StrToDate(C.Text, S), C.Expected);
        // The -1 start value makes a Try call that reports success without writing the result fail
        // the comparison below.
        TDateTime Value = -1;
        EXPECT_TRUE(TryStrToDateTime(C.Text, Value, S));
        EXPECT_EQ(Value, C.Expected) << "StrToDateTime takes a date alone";
    }
}

TEST(DateFormatTest, DateOrderFollowsTheShortDateFormat) {
    FrozenClock Today(2026);
    TFormatSettings S = FormatSettings();
    // With the month first in the short format, "06/05" reads as 5 June, both with a year and
    // without one.
    S.ShortDateFormat = "mm/dd/yyyy";
    EXPECT_EQ(StrToDate("06/05/2000", S), At(2000, 6, 5));
    EXPECT_EQ(StrToDate("06/05", S), At(2026, 6, 5));
    S.ShortDateFormat = "yyyy/mm/dd";
    EXPECT_EQ(StrToDate("2000/06/05", S), At(2000, 6, 5));
    EXPECT_EQ(StrToDate("06/05", S), At(2026, 6, 5)) << "month and day of this year";
    // A '-' separator is accepted only because DateSeparator says so. Under the defaults the same
    // text is rejected, as InvalidTextsNameThemselves expects.
    S.DateSeparator = '-';
    EXPECT_EQ(StrToDate("2010-12-1", S), At(2010, 12, 1));
}

TEST(DateFormatTest, StrToTimeAndStrToDateTime) {
    // 2008 matters only for the date-and-time rows. With the default window of 50 the pivot is
    // 1958, so "49" becomes 2049.
    FrozenClock Today(2008);
    const ParseCase Times[] = {
        {"3PM", 0, 0, At(1899, 12, 30, 15), "reference: StrToTime page"},
        {"15", 0, 0, At(1899, 12, 30, 15), "choice: the hour alone, as the page's output shows"},
        {"15:03", 0, 0, At(1899, 12, 30, 15, 3), "reference"},
        {"15:03:45", 0, 0, At(1899, 12, 30, 15, 3, 45), "reference"},
        {"7:45 PM", 0, 0, At(1899, 12, 30, 19, 45), "reference: 7:45 PM is 19:45"},
        {"12:00 AM", 0, 0, 0, "choice: 12 AM is midnight"},
        {"12:00 PM", 0, 0, 0.5, "12 PM is noon"},
        {"PM 3:00", 0, 0, At(1899, 12, 30, 15), "reference: AM/PM may come first"},
        {"3:00 pm", 0, 0, At(1899, 12, 30, 15), "AM/PM in any case"},
        {"01:02:03.004", 0, 0, EncodeTime(1, 2, 3, 4), "milliseconds"},
        {"12:00:00.5", 0, 0, EncodeTime(12, 0, 0, 500), "choice: a fraction of a second"},
        {" 23:59:59 ", 0, 0, EncodeTime(23, 59, 59, 0), "blanks"},
        {"0:00", 0, 0, 0, "midnight"},
    };
    for (const auto& C : Times) {
        SCOPED_TRACE(testing::Message() << C.Why << " [" << C.Text << "]");
        // A time alone has day part 0, which is 30 Dec 1899. That is why the rows build their
        // values with At(1899, 12, 30, ...).
        EXPECT_EQ(StrToTime(C.Text), C.Expected);
        EXPECT_EQ(StrToDateTime(C.Text), C.Expected) << "a time alone is a date and time";
    }
    const ParseCase DateTimes[] = {
        {"23/02/75   12", 0, 0, At(1975, 2, 23, 12), "reference: several blanks, the hour alone"},
        {"23/02/2075 12:34:56", 0, 0, At(2075, 2, 23, 12, 34, 56), "reference"},
        {"05/06/49 01:02:03.004", 0, 0, At(2049, 6, 5, 1, 2, 3, 4), "reference: pivot 1958"},
        {"29/12/1899 06:00", 0, 0, -1.25, "before day 0 the time still counts forward"},
        {"05/06/2000 7:45 PM", 0, 0, At(2000, 6, 5, 19, 45), "12-hour clock"},
    };
    for (const auto& C : DateTimes) {
        SCOPED_TRACE(testing::Message() << C.Why << " [" << C.Text << "]");
        EXPECT_EQ(StrToDateTime(C.Text), C.Expected);
    }
    TFormatSettings S = FormatSettings();
    S.TwoDigitYearCenturyWindow = 75;
    S.DateSeparator = '-';
    S.TimeSeparator = '_';
    // reference: the same text with a window of 75 in 2008 lands in 1949
    EXPECT_EQ(StrToDateTime("05-06-49 01_02_03.004", S), At(1949, 6, 5, 1, 2, 3, 4));
}

// Takes the throwing conversion as a function pointer. ADD_FAILURE is reached only when the call
// returns normally. An exception of another type escapes the catch and fails the test on its own.
void ExpectMessage(TDateTime (*Convert)(std::string_view, const TFormatSettings&),
                   const char* Text, const char* Message) {
    try {
        Convert(Text, FormatSettings());
        ADD_FAILURE() << "no exception for " << Text;
    } catch (const EConvertError& E) {
        EXPECT_EQ(E.Message(), Message);
    }
}

TEST(DateFormatTest, InvalidTextsNameThemselves) {
    ExpectMessage(StrToDate, "2010-12-1", "'2010-12-1' is not a valid date"); // reference Q&A
    ExpectMessage(StrToDate, "31/02/2000", "'31/02/2000' is not a valid date"); // reference
    ExpectMessage(StrToTime, "25:00", "'25:00' is not a valid time");           // reference
    // "0" would parse as a time of day, but a date reader must not accept it.
    ExpectMessage(StrToDate, "0", "'0' is not a valid date"); // though a valid time of day
    ExpectMessage(StrToDateTime, "31/02/2000 10:00",
                  "'31/02/2000 10:00' is not a valid date and time");
}

TEST(DateFormatTest, MalformedDatesAndTimesNeverGuess) {
    FrozenClock Today(2026);
    const char* const BadDates[] = {
        "", " ", "/", "//", "1/", "/1/2000", "1//2000", "32/01/2000", "00/01/2000", "01/13/2000",
        "01/00/2000", "29/02/1900", "31/04/2000", "01/01/0000", "01/01/10000", "1/1/2000/",
        "1.1.2000", "1-1-2000", "a/b/c", "15/03/2000x", "\xB9/03/2000", "+1/1/2000", "-1/1/2000",
        "1/1/-5", "99999/1/1", "1e1/1/2000", "15/03/2000 25:00", "15/03/2000 10:",
        "15/03/2000 10:60", "15/03/2000 10:00:00.1234", "15/03/2000 10:00 XM", "15/03/2000;",
        "15\t/03/2000", "1 5/03/2000", "00/00/0000", "15/03/2000 10:00 15/03/2000",
    };
    for (const char* Text : BadDates) {
        SCOPED_TRACE(Text);
        // 42 is a sentinel: a failed Try call must leave the caller's value unchanged.
        TDateTime Value = 42;
        EXPECT_FALSE(TryStrToDate(Text, Value));
        EXPECT_FALSE(TryStrToDateTime(Text, Value));
        EXPECT_EQ(Value, 42) << "a failed read leaves the value alone";
        EXPECT_THROW(StrToDate(Text), EConvertError);
    }
    const char* const BadTimes[] = {
        "", ":", "10:", ":30", "24:00", "23:60", "23:59:60", "10:00:00.", "10:00:00.1234",
        "0 AM", "0:30 AM", "13:00 PM", "AM", "PM PM 3", "3 PM PM", "10-00", "10::00", "1:2:3:4",
        "10:00 X", "10h", "12345", "-1:00", "1e1:00", "10 : 00 : 00 .5x",
    };
    for (const char* Text : BadTimes) {
        SCOPED_TRACE(Text);
        TDateTime Value = 42;
        EXPECT_FALSE(TryStrToTime(Text, Value));
        EXPECT_FALSE(TryStrToDateTime(Text, Value));
        EXPECT_EQ(Value, 42);
        EXPECT_THROW(StrToTime(Text), EConvertError);
    }
}

TEST(DateFormatTest, FormattedTextsReadBack) {
    FrozenClock Today(2026);
    const TDateTime Values[] = {D1, D2, At(1, 1, 1), At(9999, 12, 31, 23, 59, 59),
                                At(1950, 1, 1, 12)};
    for (TDateTime Value : Values) {
        SCOPED_TRACE(DateTimeToStr(Value));
        // zzz keeps the milliseconds, so the text reads back to the exact value, including at both
        // ends of the calendar.
        EXPECT_EQ(StrToDateTime(FormatDateTime("dd/mm/yyyy hh:nn:ss.zzz", Value)), Value);
        // DateToStr drops the time, so the date read back equals the value with its fraction cut
        // off. For the values here this is the whole day.
        EXPECT_EQ(StrToDate(DateToStr(Value)), std::trunc(Value));
    }
}

// Random texts from a fixed seed, so every run sees the same 20000 inputs. Each text must either
// be a real date and time or raise an error, and the throwing and Try forms must agree.
TEST(DateFormatTest, RandomTextsAreEitherDatesOrErrors) {
    FrozenClock Today(2026);
    // The alphabet mixes digits, both separators, '.', blanks, AM/PM letters, '-' and one byte
    // outside ASCII.
    static constexpr char Alphabet[] = "0123456789//::. APMapm-\xB9";
    std::uint64_t State = 4242;
    auto Next = [&State] {
        State = State * 6364136223846793005ULL + 1442695040888963407ULL;
        return State >> 33;
    };
    int Dates = 0, Times = 0;
    for (int I = 0; I < 20000; ++I) {
        std::string Text;
        const auto Length = Next() % 20;
        for (std::uint64_t K = 0; K < Length; ++K)
            Text += Alphabet[Next() % (sizeof Alphabet - 1)];
        SCOPED_TRACE(Text);
        TDateTime Value = 0;
        if (TryStrToDateTime(Text, Value)) {
            ++Dates;
            // Whatever reads as a date and time is one the calendar can write.
            EXPECT_NO_THROW((void)DateTimeToStr(Value));
            // The throwing form must return the very value the Try form found.
            EXPECT_EQ(StrToDateTime(Text), Value);
        } else {
            EXPECT_THROW(StrToDateTime(Text), EConvertError);
        }
        if (TryStrToTime(Text, Value)) {
            ++Times;
            // A time alone must fall inside one day, at 0 or above and below 1.
            EXPECT_GE(Value, 0.0);
            EXPECT_LT(Value, 1.0);
        }
    }
    // The lower bounds make sure enough texts parse, so the checks inside the loop are really
    // exercised and not skipped for almost every input.
    EXPECT_GT(Dates, 100);
    EXPECT_GT(Times, 50);
}

} // namespace
