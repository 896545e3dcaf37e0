// aleph: dates typed by users, the two-digit-year window and today's text.
#include "foundation/aleph.h"

#include "platform/rtl/DateFormat.h"
#include "platform/rtl/IntConvert.h"
#include "platform/rtl/PascalStrings.h"

#include <cmath>
#include <limits>

namespace {

// The texts that stand for "no date" in the suite's forms and files.
bool SemData(std::string_view Texto) {
    return Vazio(Texto) || Pos("00/", Texto) > 0 || Pos("0000", Texto) > 0;
}

double HoraDoDia(TDateTime Valor) {
    return std::fabs(Valor - std::trunc(Valor));
}

// A year the user typed short ("75" in 01/02/75, which the settings' window made 2075)
// goes through the suite's fixed window instead; a year typed in full stays.
TDateTime AplicaJanela(TDateTime Valor, std::string_view Texto) {
    int Ano = 0, Mes = 0, Dia = 0;
    DecodeDate(Valor, Ano, Mes, Dia);
    if (Pos(IntToStr(Ano), Texto) > 0)
        return Valor;
    const int Janela = JanelaAno(static_cast<std::uint16_t>(Ano % 100));
    TDateTime Data = 0;
    if (!TryEncodeDate(Janela, Mes, Dia, Data))
        return 0;
    return Data + HoraDoDia(Valor);
}

AnsiString DoisDigitos(int N) {
    return N < 10 ? "0" + IntToStr(N) : IntToStr(N);
}

} // namespace

TDateTime TextoParaData(std::string_view Texto) {
    if (SemData(Texto) || Texto == "0")
        return 0;
    TDateTime Data = 0;
    if (!TryStrToDate(Texto, Data)) {
        // "10/05/2024 qualquer coisa": the date before the first blank.
        const AnsiString T = Apara(Texto);
        const int Branco = Pos(" ", T);
        if (Branco < 2 || !TryStrToDate(Copy(T, 1, Branco - 1), Data))
            return 0;
    }
    return JanelaDeSeculo ? AplicaJanela(Data, Texto) : Data;
}

TDateTime TextoParaDataHora(std::string_view Texto) {
    if (SemData(Texto) || Texto == "0:00" || Texto == "0:0" || Texto == "0" || Pos(";", Texto) > 0)
        return 0;
    TDateTime Valor = 0;
    if (!TryStrToDateTime(Texto, Valor) && !TryStrToDate(Texto, Valor))
        return 0;
    // A time alone has no year to correct; the original took its day 0 (1899) for a short
    // year and made "10:30" the 30th of December 1999.
    if (!JanelaDeSeculo || std::trunc(Valor) == 0)
        return Valor;
    return AplicaJanela(Valor, Texto);
}

TDateTime CompletaData(std::string_view Texto, std::uint16_t Dia, std::uint16_t Mes) {
    if (Vazio(Texto))
        return 0;
    const AnsiString T = Apara(Texto);
    const int Branco = Pos(" ", T);
    const AnsiString ParteData = Branco ? Copy(T, 1, Branco - 1) : T;
    const AnsiString ParteHora = Branco ? AparaVazio(Copy(T, Branco + 1, Length(T))) : AnsiString();

    AnsiString DiaTexto, MesTexto, AnoTexto;
    bool DiaDado = false; // the day comes from the argument
    const int Barra1 = Pos("/", ParteData);
    const int Barra2 = Barra1 ? PosEx("/", ParteData, Barra1 + 1) : 0;
    if (Barra2) {
        DiaTexto = Copy(ParteData, 1, Barra1 - 1);
        MesTexto = Copy(ParteData, Barra1 + 1, Barra2 - Barra1 - 1);
        AnoTexto = Copy(ParteData, Barra2 + 1, Length(ParteData));
    } else if (Barra1) {
        DiaDado = true;
        MesTexto = Copy(ParteData, 1, Barra1 - 1);
        AnoTexto = Copy(ParteData, Barra1 + 1, Length(ParteData));
    } else {
        DiaDado = true;
        MesTexto = IntToStr(Mes);
        AnoTexto = ParteData;
    }
    std::int32_t AnoLido = 0;
    if (!TryStrToInt(AnoTexto, AnoLido) || AnoLido < 0 || AnoLido > 65535)
        AnoLido = 0;
    const int Ano = JanelaAno(static_cast<std::uint16_t>(AnoLido));
    if (DiaDado) {
        // The 29th of February asked for is always the 28th, leap year or not, as the hit
        // sort has always completed dates.
        int D = Dia == 29 && Mes == 2 ? 28 : Dia;
        // The original formed the 31st of a 30-day month (and the 30th of February) and
        // gave no date at all; a given day is kept within the month instead.
        std::int32_t M = 0;
        if (TryStrToInt(MesTexto, M) && M >= 1 && M <= 12 && Ano >= 1 && Ano <= 9999)
            D = std::min(D, DaysInMonth(Ano, M));
        DiaTexto = IntToStr(D);
    }
    AnsiString Formado = DiaTexto + "/" + MesTexto + "/" + IntToStr(Ano);
    if (!ParteHora.empty())
        return TextoParaDataHora(Formado + " " + ParteHora);
    return TextoParaData(Formado);
}

TDateTime CorrigeSeculo(TDateTime Data) {
    if (!std::isfinite(Data))
        return Data;
    int Ano = 0, Mes = 0, Dia = 0;
    DecodeDate(Data, Ano, Mes, Dia);
    if (Ano >= 100)
        return Data;
    TDateTime Corrigida = 0;
    if (!TryEncodeDate(JanelaAno(static_cast<std::uint16_t>(Ano)), Mes, Dia, Corrigida))
        return Data;
    return Corrigida + HoraDoDia(Data);
}

std::uint16_t JanelaAno(std::uint16_t Ano) {
    if (Ano >= 50 && Ano <= 99)
        Ano = static_cast<std::uint16_t>(Ano + 1900);
    if (Ano < 100)
        Ano = static_cast<std::uint16_t>(Ano + 2000);
    return Ano;
}

// Today from the clock, not the start-up's AnoHoje: a program that runs past midnight
// writes the new day.
AnsiString HojeTexto() {
    int Ano = 0, Mes = 0, Dia = 0;
    DecodeDate(Date(), Ano, Mes, Dia);
    const AnsiString D = DoisDigitos(Dia), M = DoisDigitos(Mes), A = DoisDigitos(Ano % 100);
    return MesPrimeiro ? M + "/" + D + "/" + A : D + "/" + M + "/" + A;
}
