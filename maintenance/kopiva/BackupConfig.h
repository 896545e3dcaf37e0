// BackupConfig: the texts of the backup's settings: the mask list as "Filtro" holds it, the
// day's archive name, a chosen folder as the edits hold it, and the times of the window.
#pragma once

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/DateTime.h"

#include <optional>
#include <string_view>

class TStrings;

// The settings file and its section.
inline constexpr const char* BackupIni = "%APP%BKHIST.INI";
extern const AnsiString BackupSecao; // "CONFIGURAÇÃO"
// The run log beside the program, which the tray icon's tip points to.
inline constexpr const char* BackupLog = "BKHIST.LOG";

// The mask lines joined by "§", with a "§" after the last; an empty list is "*.tvx§".
AnsiString FiltroParaIni(const TStrings& Linhas);
// Every "§" a line break; an empty value is the single line "*.tvx".
void FiltroDoIni(std::string_view Valor, TStrings& Linhas);

// The folder part of Destino + "BkUp " + the day as "dd mm yy" + ".zip".
AnsiString NomeArquivoZip(std::string_view Destino, TDateTime Dia);

// A folder the picker gave, as the edits hold it: with a delimiter at the end (the one the
// name already uses, "\" for a drive name); a root keeps the one it has.
AnsiString PastaComDelimitador(std::string_view Pasta);

// A time of day typed as "H:MM" or "HH:MM:SS" (blanks around allowed), in seconds since
// midnight; nothing for any other text. One format on every machine: the window must not
// depend on the locale's time separator.
std::optional<int> HoraDoDia(std::string_view Texto);
