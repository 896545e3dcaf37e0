// BackupSchedule: the ticks of the backup's timer as a state machine.
#include "maintenance/kopiva/BackupSchedule.h"

#include "maintenance/kopiva/BackupConfig.h"

// Both ends are inclusive. With Desde 79200 (22:00) and Ate 7200 (02:00), Now 3600 falls inside
// through the second test.
bool DentroDaJanela(int Desde, int Ate, int Now) {
    if (Desde <= Ate)
        return Desde <= Now && Now <= Ate;
    return Now >= Desde || Now <= Ate;
}

TBackupTick TBackupSchedule::Tick(bool Automatico, std::string_view Desde, std::string_view Ate,
                                  int SecondsOfDay) {
    TBackupTick Result;
    // Only the first tick hides the form and moves from FirstInterval to IdleInterval.
    if (FFirstTick) {
        FFirstTick = false;
        FInterval = IdleInterval;
        Result.HideForm = true;
    }
    if (Automatico) {
        const auto Inicio = HoraDoDia(Desde);
        const auto Fim = HoraDoDia(Ate);
        // When either text fails to parse, FDone and FInterval stay as they were.
        if (Inicio && Fim) {
            if (!DentroDaJanela(*Inicio, *Fim, SecondsOfDay)) {
                FDone = false;
            } else {
                // FDone allows one run per stay inside the window, and leaving the window clears
                // it. Once set, WindowInterval is never changed back here.
                Result.RunBackup = !FDone;
                FDone = true;
                FInterval = WindowInterval;
            }
        }
    }
    Result.Interval = FInterval;
    return Result;
}
