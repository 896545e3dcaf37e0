// The scheduler's ticks as a table: the window, the flags, the intervals.
#include "maintenance/kopiva/BackupSchedule.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Seconds since midnight: At(23, 59, 1) = 23*3600 + 59*60 + 1 = 86341, the time of day each tick
// is given.
constexpr int At(int H, int M, int S = 0) {
    return H * 3600 + M * 60 + S;
}

// One tick: the time passed to Tick, whether that tick must start a backup, and the Interval it
// must return.
struct TStep {
    int Now;
    bool Runs;
    std::uint32_t Interval;
};

// Every tick of a case gets the same Automatico flag and window. Desde and Ate are passed as text,
// so strings like "23h00" or "" exercise the parse.
struct TCase {
    const char* Name;
    bool Automatico;
    const char* Desde;
    const char* Ate;
    std::vector<TStep> Steps;
};

TEST(BackupSchedule, TicksAsTheTableSays) {
    const TCase Cases[] = {
        {"started 23:30 in 23:00-23:59: runs at the first tick, then once only",
         true, "23:00", "23:59",
         {{At(23, 31), true, 1000}, {At(23, 31, 1), false, 1000}, {At(23, 59), false, 1000}}},
        {"leaving the window clears the flag: the next day's window runs again",
         true, "23:00", "23:59",
         {{At(23, 30), true, 1000}, {At(23, 59, 1), false, 1000}, {At(12, 0), false, 1000},
          {At(23, 0), true, 1000}}},
        {"before the window: idle ticks every 10 s", true, "23:00", "23:59",
         {{At(8, 0), false, 10000}, {At(22, 59, 59), false, 10000}, {At(23, 0), true, 1000}}},
        {"the window's ends are inside it", true, "10:00", "10:00",
         {{At(10, 0), true, 1000}, {At(10, 0, 1), false, 1000}}},
        {"Automático off: never runs", false, "00:00", "23:59",
         {{At(12, 0), false, 10000}, {At(12, 0, 10), false, 10000}}},
        {"a start that is no time: no run, no message", true, "23h00", "23:59",
         {{At(23, 30), false, 10000}, {At(23, 31), false, 10000}}},
        {"an end that is no time", true, "23:00", "", {{At(23, 30), false, 10000}}},
        {"across midnight 23:00-01:00: one run for the night", true, "23:00", "01:00",
         {{At(22, 0), false, 10000}, {At(23, 10), true, 1000}, {At(0, 30), false, 1000},
          {At(1, 0, 1), false, 1000}, {At(23, 0), true, 1000}}},
        {"across midnight, started after midnight: runs then", true, "23:00", "01:00",
         {{At(0, 20), true, 1000}, {At(0, 59), false, 1000}}},
        {"seconds count", true, "12:00:30", "12:00:40",
         {{At(12, 0, 29), false, 10000}, {At(12, 0, 30), true, 1000}}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // A new schedule for each case keeps the run-once flag from carrying over between cases.
        // Before any tick it reports FirstInterval.
        TBackupSchedule Schedule;
        EXPECT_EQ(Schedule.Interval(), TBackupSchedule::FirstInterval);
        bool First = true;
        // Steps run in order on one Schedule, because a tick's result depends on earlier ones:
        // 23:31:01 does not run again after 23:31.
        for (const TStep& Step : Case.Steps) {
            const TBackupTick Tick = Schedule.Tick(Case.Automatico, Case.Desde, Case.Ate, Step.Now);
            EXPECT_EQ(Tick.RunBackup, Step.Runs) << "at " << Step.Now;
            EXPECT_EQ(Tick.Interval, Step.Interval) << "at " << Step.Now;
            // After any tick, FirstTick is false, so only the first step expects HideForm.
            EXPECT_EQ(Tick.HideForm, First) << "only the first tick hides the form";
            EXPECT_FALSE(Schedule.FirstTick());
            First = false;
        }
    }
}

// The window's ends are inclusive. When the start is past the end, the window wraps midnight:
// 23:00-01:00 holds 00:00 and 23:59:59 but not 12:00.
TEST(BackupSchedule, TheWindowTest) {
    EXPECT_TRUE(DentroDaJanela(At(23, 0), At(23, 59), At(23, 0)));
    EXPECT_FALSE(DentroDaJanela(At(23, 0), At(23, 59), At(23, 59, 1)));
    EXPECT_TRUE(DentroDaJanela(At(23, 0), At(1, 0), At(0, 0)));
    EXPECT_TRUE(DentroDaJanela(At(23, 0), At(1, 0), At(23, 59, 59)));
    EXPECT_FALSE(DentroDaJanela(At(23, 0), At(1, 0), At(12, 0)));
    EXPECT_TRUE(DentroDaJanela(0, At(23, 59, 59), At(23, 59, 59)));
}

} // namespace
