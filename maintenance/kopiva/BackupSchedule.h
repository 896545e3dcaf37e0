// BackupSchedule: the timer's decisions, without the timer: on each tick, given the time of day
// and the window's texts, whether to run the day's backup and when to tick again.
#pragma once

#include "platform/rtl/AnsiString.h"

#include <cstdint>
#include <string_view>

// What one tick decides.
struct TBackupTick {
    bool RunBackup = false;   // run the backup now (and set the done flag, whatever happens)
    bool HideForm = false;    // the first tick hides the form
    std::uint32_t Interval;   // the timer's next interval, ms
};

class TBackupSchedule {
public:
    static constexpr std::uint32_t FirstInterval = 60000;  // from start to the first tick
    static constexpr std::uint32_t IdleInterval = 10000;   // from the first tick on
    static constexpr std::uint32_t WindowInterval = 1000;  // once a window has been met

    // One tick at SecondsOfDay (0 .. 86399). Without Automatico, or with a time text that is
    // not a time, nothing runs and nothing is reset. Inside the window (Desde <= now <= Ate)
    // the backup runs once; outside it the done flag is cleared for the next window.
    // A window whose end is before its start crosses midnight: it runs from Desde to the end
    // of the day and on from midnight to Ate, and it is still one window (one run).
    TBackupTick Tick(bool Automatico, std::string_view Desde, std::string_view Ate,
                     int SecondsOfDay);

    bool FirstTick() const { return FFirstTick; }
    bool Done() const { return FDone; }
    std::uint32_t Interval() const { return FInterval; }

private:
    bool FFirstTick = true;
    bool FDone = false;
    std::uint32_t FInterval = FirstInterval;
};

// Whether Now lies in the window [Desde, Ate]; a window with Ate < Desde crosses midnight.
bool DentroDaJanela(int Desde, int Ate, int Now);
