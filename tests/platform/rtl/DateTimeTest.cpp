// Calendar arithmetic of TDateTime against known serial numbers.
#include "platform/rtl/DateTime.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Serial 0 is 30 Dec 1899 and each day adds one. For example, 1 Jan 1900 is two days later, so it
// is 2.
TEST(DateTimeTest, EncodesAndDecodesKnownDays) {
    struct Case {
        int Year, Month, Day;
        double Serial;
        const char* Why;
    };
    constexpr Case Cases[] = {
        {1899, 12, 30, 0, "the epoch"},
        {1900, 1, 1, 2, "two days later"},
        {1899, 12, 29, -1, "before the epoch"},
        {2000, 2, 29, 36585, "leap day of a year divisible by 400"},
        {2026, 12, 16, 46372, "a recent day"},
        {1, 1, 1, -693593, "first day of the calendar"},
        {9999, 12, 31, 2958465, "last day of the calendar"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        EXPECT_EQ(EncodeDate(C.Year, C.Month, C.Day), C.Serial);
        int Y = 0, M = 0, D = 0;
        // A time of day goes away from zero: -1.75 is 1899-12-29 18:00.
        DecodeDate(C.Serial < 0 ? C.Serial - 0.75 : C.Serial + 0.75, Y, M, D);
        EXPECT_EQ(Y, C.Year);
        EXPECT_EQ(M, C.Month);
        EXPECT_EQ(D, C.Day);
    }
}

TEST(DateTimeTest, RejectsImpossibleDatesAndTimes) {
    TDateTime Ignored = 0;
    // 1900 is divisible by 100 but not by 400, so it has no 29 February.
    EXPECT_FALSE(TryEncodeDate(1900, 2, 29, Ignored)) << "1900 is no leap year";
    EXPECT_FALSE(TryEncodeDate(2023, 13, 1, Ignored));
    EXPECT_FALSE(TryEncodeDate(0, 1, 1, Ignored));
    EXPECT_FALSE(TryEncodeDate(2023, 4, 31, Ignored));
    EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, Ignored));
    EXPECT_FALSE(TryEncodeTime(0, 0, 60, 0, Ignored));
    EXPECT_THROW(EncodeDate(2023, 0, 1), EConvertError);
    EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EConvertError);
}

TEST(DateTimeTest, TimeOfDayRoundsToWholeMilliseconds) {
    int H = 0, M = 0, S = 0, Ms = 0;
    DecodeTime(EncodeTime(13, 45, 30, 500), H, M, S, Ms);
    EXPECT_EQ(H, 13);
    EXPECT_EQ(M, 45);
    EXPECT_EQ(S, 30);
    EXPECT_EQ(Ms, 500);
    // -1.25 is a quarter day after the midnight that starts day -1, so the hour comes out as 6,
    // not 18.
    DecodeTime(-1.25, H, M, S, Ms); // the fraction of a day before the epoch counts forward
    EXPECT_EQ(H, 6);
    // This value is less than a millisecond short of a whole day. Decoding must give 23:59:59.999
    // and not roll over into 24:00.
    DecodeTime(0.99999999999, H, M, S, Ms);
    EXPECT_EQ(H, 23);
    EXPECT_EQ(Ms, 999) << "never rounds up into the next day";
}

TEST(DateTimeTest, NowDateAndTimeReadTheReplaceableClock) {
    const TDateTime Moment = EncodeDate(2024, 3, 5) + EncodeTime(13, 45, 30, 250);
    TClock Previous = SetClock([Moment] { return Moment; });
    EXPECT_EQ(Now(), Moment);
    EXPECT_EQ(Date(), EncodeDate(2024, 3, 5));
    EXPECT_EQ(Time(), Moment - EncodeDate(2024, 3, 5));
    // EXPECT_TRUE checks that the clock SetClock handed back is not empty.
    EXPECT_TRUE(SetClock(std::move(Previous))) << "SetClock hands back the clock it replaced";

    // The system clock: a local date and time of this century, a whole day in Date.
    const TDateTime Before = Now();
    int Year = 0, Month = 0, Day = 0;
    DecodeDate(Before, Year, Month, Day);
    EXPECT_GE(Year, 2024);
    EXPECT_LE(Year, 2100);
    // Date() must be a whole day with no time fraction left in it.
    EXPECT_EQ(Date(), std::trunc(Date()));
    EXPECT_GE(Time(), 0.0);
    EXPECT_LT(Time(), 1.0);
    EXPECT_GE(Now(), Before);
}

} // namespace
