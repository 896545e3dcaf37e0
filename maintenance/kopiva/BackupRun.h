// BackupRun: one backup run: every file that a mask line finds and that was last written on
// the run's day is copied to the destination folder, or packed into the day's archive there.
#pragma once

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/DateTime.h"

#include <functional>
#include <vector>

struct TBackupSettings {
    AnsiString Origem;                 // the source folder (its folder part counts)
    AnsiString Destino;                // the destination folder (its folder part counts)
    std::vector<AnsiString> Mascaras;  // one mask per line, with or without a sub-folder
    bool Compactar = true;             // pack into the day's archive instead of copying
    // Told each file before it is taken; for tests that look at the disk in the middle of a run.
    std::function<void(const AnsiString& Arquivo)> AntesDoArquivo;
};

struct TBackupResult {
    TDateTime Inicio = 0;
    AnsiString Arquivo;               // the day's archive, empty in copy mode
    int Feitos = 0;                   // files copied or packed
    std::vector<AnsiString> Falhas;   // one text per file that was not backed up
    // Files of the day this run could not read, kept in the new archive as the day's earlier
    // one held them (each is among Falhas too).
    std::vector<AnsiString> Anteriores;
    // Files of the day this run could not read whose earlier entry could not be kept either
    // (damaged, or a name the writer would not give): each file and why; each is among Falhas too.
    std::vector<AnsiString> Perdidos;
    AnsiString Erro;                  // what stopped the run, empty when it went to its end
    bool Mantido = false;             // the day's archive was kept as it was

    bool Ok() const { return Falhas.empty() && Erro.empty(); }
};

// The files of the run, each once, in mask order and within a mask in the order the folder
// lists them: entries that are not folders, last written on Dia's date.
std::vector<AnsiString> ArquivosDoDia(const TBackupSettings& Config, TDateTime Dia);

// Runs the backup at Agora (its date is the day of the files and of the archive name).
// The archive is written beside its final name and renamed onto it once whole, so the day's
// earlier archive stays whole until then, also when the run is killed; a run that fails
// leaves no partial archive; a run that packs no file keeps an archive the day already has. A
// source folder that is missing or cannot be listed is an error of the run, found before the
// destination changes. A file that cannot be taken is recorded in Falhas and the run
// goes on; one that cannot be read keeps the entry the day's earlier archive has for it (in
// Anteriores) when that entry is whole (else it is in Perdidos), and a source folder gone by
// the end of the run keeps the earlier entry of each file of the run's list the new one lacks;
// no other entry of the earlier archive is taken. An archive that cannot be written whole ends
// the run (Erro) and replaces nothing. What is not a regular file is never read, as the day's
// archive nor as a file of the day.
TBackupResult ExecutaBackup(const TBackupSettings& Config, TDateTime Agora);

// The name the archive is written under until it is whole.
AnsiString ArquivoParcial(const AnsiString& Arquivo);
