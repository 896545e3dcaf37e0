// BackupConfig: the settings' texts.
#include "maintenance/kopiva/BackupConfig.h"

#include "platform/rtl/DateFormat.h"
#include "platform/rtl/PascalStrings.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StringList.h"

const AnsiString BackupSecao = "CONFIGURAÇÃO"_a;

namespace {

constexpr char Paragrafo = '\xA7'; // "§", the suite's list separator
constexpr const char* MascaraPadrao = "*.tvx";

// Two digits and nothing else.
std::optional<int> DoisDigitos(std::string_view Texto, int Maximo) {
    // Accepts exactly two ASCII digits whose value is at most Maximo. For example, "7" and "7a"
    // give nothing, and "24" with Maximo 23 gives nothing.
    if (Texto.size() != 2 || Texto[0] < '0' || Texto[0] > '9' || Texto[1] < '0' || Texto[1] > '9')
        return std::nullopt;
    const int Valor = (Texto[0] - '0') * 10 + (Texto[1] - '0');
    return Valor <= Maximo ? std::optional<int>(Valor) : std::nullopt;
}

} // namespace

// Every line, including an empty one, gets its own trailing separator, so the lines "*.tvx" and
// "sub\*.doc" become "*.tvx§sub\*.doc§".
AnsiString FiltroParaIni(const TStrings& Linhas) {
    AnsiString Valor;
    for (int I = 0; I < Linhas.Count(); ++I)
        Valor += Linhas[I] + Paragrafo;
    if (Linhas.Count() == 0)
        Valor = AnsiString(MascaraPadrao) + Paragrafo;
    return Valor;
}

void FiltroDoIni(std::string_view Valor, TStrings& Linhas) {
    AnsiString Texto(Valor);
    for (char& C : Texto)
        if (C == Paragrafo)
            C = '\n';
    if (Texto.empty())
        Texto = MascaraPadrao;
    // Texto cannot be empty here because of the step above, so back() is valid. The final break
    // means the last mask ends its line like every other.
    if (Texto.back() != '\n')
        Texto += '\n';
    Linhas.SetText(Texto);
}

AnsiString NomeArquivoZip(std::string_view Destino, TDateTime Dia) {
    // Only the folder part of Destino is kept, so a file name at its end is dropped. The format
    // puts spaces between day, month and two-digit year.
    return ExtractFilePath(Destino) + "BkUp " + FormatDateTime("dd mm yy", Dia) + ".zip";
}

AnsiString PastaComDelimitador(std::string_view Pasta) {
    // Empty text, and text that already ends with a delimiter, come back unchanged.
    if (Pasta.empty() || IsPathDelimiter(Pasta.back()))
        return AnsiString(Pasta);
    // A backslash anywhere or a colon at index 1 picks "\". For example, "C:" becomes "C:\" and
    // "/dados/bk" becomes "/dados/bk/".
    const bool Windows = Pasta.find('\\') != std::string_view::npos ||
                         (Pasta.size() >= 2 && Pasta[1] == ':');
    return AnsiString(Pasta) + (Windows ? '\\' : '/');
}

std::optional<int> HoraDoDia(std::string_view Texto) {
    const AnsiString Hora = Trim(Texto);
    const std::size_t Dois = Hora.find(':');
    // The colon must sit at index 1 or 2. "9:05" gives Dois 1 and H "09", while "123:00" and ":05"
    // give nothing.
    if (Dois == 0 || Dois == AnsiString::npos || Dois > 2)
        return std::nullopt;
    const AnsiString H = Dois == 1 ? "0" + Hora.substr(0, 1) : Hora.substr(0, 2);
    const std::string_view Resto = std::string_view(Hora).substr(Dois + 1);
    const auto Horas = DoisDigitos(H, 23);
    // Minutes are always the first two characters after the colon. Any other length than 2 must be
    // 5, with a colon and two second digits. "9:05:30" gives 9*3600+5*60+30 = 32730, and "9:5"
    // fails on the minutes.
    const auto Minutos = DoisDigitos(Resto.substr(0, 2), 59);
    std::optional<int> Segundos = 0;
    if (Resto.size() != 2)
        Segundos = Resto.size() == 5 && Resto[2] == ':' ? DoisDigitos(Resto.substr(3), 59)
                                                         : std::nullopt;
    if (!Horas || !Minutos || !Segundos)
        return std::nullopt;
    return *Horas * 3600 + *Minutos * 60 + *Segundos;
}
