// beth: number texts.
#include "foundation/beth.h"

#include "foundation/aleph.h"
#include "platform/rtl/FloatFormat.h"
#include "platform/rtl/FloatParse.h"
#include "platform/rtl/PascalStrings.h"

#include <cmath>
#include <exception>
#include <limits>

bool UsaMascara = false;
ShortString<50> Mascara = {};
bool ConversaoValida = false;

namespace {

constexpr const char* MascaraInicial = "0.########";

// "-NAN" of the class library: a quiet NaN with its sign bit set.
double NaNComSinal() {
    return std::copysign(std::numeric_limits<double>::quiet_NaN(), -1.0);
}

double LeNumero(std::string_view Texto, bool& Valido);

// 10°30'15": each part is a number of its own, read seconds first as the original did. A
// part that is not a number makes the whole text invalid (0): the original reported only the
// degrees' validity, so "10°x'" passed as a valid 10. Text after the last mark is not read.
double LeAngulo(const AnsiString& T, int PG, int PM, int PS, bool& Valido) {
    const AnsiString Graus = PG ? AparaVazio(Copy(T, 1, PG - 1)) : AnsiString("0");
    const AnsiString Minutos = PM ? AparaVazio(Copy(T, PG + 1, PM - PG - 1)) : AnsiString("0");
    const int Ultima = std::max(PG, PM);
    const AnsiString Segundos = PS ? AparaVazio(Copy(T, Ultima + 1, PS - Ultima - 1)) : AnsiString("0");
    bool VS = false, VM = false, VG = false;
    const double S = LeNumero(Segundos, VS);
    const double M = LeNumero(Minutos, VM);
    const double G = LeNumero(Graus, VG);
    Valido = VS && VM && VG;
    return Valido ? G + (M + S / 60) / 60 : 0;
}

double LeNumero(std::string_view Texto, bool& Valido) {
    Valido = true;
    if (Texto == "NAN")
        return NaNComSinal();
    AnsiString T = AparaVazio(Texto);
    bool Negativo = false;
    if (!T.empty() && T[0] == '-') {
        Negativo = true;
        T = AparaVazio(std::string_view(T).substr(1));
    }
    int PG = Pos("°"_a, T); // the degree sign
    if (PG == 0)
        PG = Pos("o", T);
    const int PM = Pos("'", T);
    const int PS = Pos("\"", T);
    double Valor = 0;
    if (PG || PM || PS) {
        Valor = LeAngulo(T, PG, PM, PS, Valido);
    } else {
        for (char& C : T)
            if (C == ',')
                C = '.';
        if (!TryStrToFloat(T, Valor)) {
            Valido = false;
            return 0;
        }
    }
    // The sign taken off the front belongs to plain numbers as much as to angles.
    return Negativo ? -Valor : Valor;
}

// Trailing zeros of the mantissa go, down to one digit after the point: 1.50000E+0003 ->
// 1.5E+0003.
AnsiString SemZerosFinais(AnsiString S) {
    const auto Ponto = S.find('.');
    if (Ponto == AnsiString::npos)
        return S;
    const auto E = S.find_first_of("Ee", Ponto);
    const std::size_t Fim = E == AnsiString::npos ? S.size() : E;
    std::size_t Corte = Fim;
    while (Corte > Ponto + 2 && S[Corte - 1] == '0')
        --Corte;
    S.erase(Corte, Fim - Corte);
    return S;
}

} // namespace

void IniciaBeth() {
    UsaMascara = false;
    Mascara.Assign(MascaraInicial);
    ConversaoValida = false;
}

namespace {
const bool BethIniciado = (IniciaBeth(), true);
} // namespace

AnsiString NumeroParaTexto(double X) {
    try {
        const double A = std::fabs(X);
        if (UsaMascara || (A >= 1e-6 && A < 1e-4))
            return FormatFloat(Mascara.Str(), X);
        return FloatToStrF(X, ffGeneral, 8, 2);
    } catch (const std::exception&) {
        return {};
    }
}

AnsiString NumeroParaTextoCasas(int N, double X) {
    try {
        const double A = std::fabs(X);
        if (A >= 1 || X == 0 || !std::isfinite(X))
            return FloatToStrF(X, ffGeneral, N, 2);
        return FloatToStrF(X, ffFixed, 18, N);
    } catch (const std::exception&) {
        return {};
    }
}

AnsiString NumeroParaGMS(double X) {
    if (X == 0)
        return "0";
    // An angle has no NaN or infinite form of its own: the number's text stands.
    if (!std::isfinite(X))
        return NumeroParaTexto(X);
    const double A = std::fabs(X) + 1e-10;
    const double D = std::trunc(A);
    const double M = std::trunc((A - D) * 60);
    double S = ((A - D) * 60 - M) * 60;
    if (S < 1e-5)
        S = 0;
    AnsiString R = X < 0 ? "-" : "";
    if (D > 0)
        R += NumeroParaTexto(D) + "° "_a;
    if (M > 0)
        R += NumeroParaTextoCasas(6, M) + "' ";
    if (S > 0)
        R += NumeroParaTextoCasas(4, S) + "\"";
    return Apara(R);
}

// The run time's Str(x) writes 26 characters, "-1.12345678901234567E+1234", a blank in
// place of the sign when positive; between 0.1 and a million the fixed text with 10
// decimals is shown instead, and none for whole numbers.
AnsiString RealParaTexto(const TReal48& X) {
    const double V = Real48ToDouble(X);
    if (V == 0)
        return "0";
    const double A = std::fabs(V);
    try {
        AnsiString S;
        if (A >= 0.1 && A < 1'000'000)
            S = FloatToStrF(V, ffFixed, 18, std::trunc(V) == V ? 0 : 10);
        else
            S = (V < 0 ? "-" : " ") + FloatToStrF(A, ffExponent, 18, 4);
        return SemZerosFinais(S);
    } catch (const std::exception&) {
        return {};
    }
}

AnsiString RealParaTextoEsquerda(int N, const TReal48& X) {
    return AlinhaEsquerda(RealParaTexto(X), N);
}

double TextoParaNumero(std::string_view Texto) {
    bool Valido = false;
    const double R = LeNumero(Texto, Valido);
    // "NAN" is the text the suite writes for no value: a valid reading. The original left
    // the flag as the previous call had set it.
    ConversaoValida = Valido;
    return R;
}

TExtended80 TextoParaNumeroExt(std::string_view Texto) {
    if (Texto == "NAN") {
        ConversaoValida = false;
        return DoubleToExtended(0);
    }
    return DoubleToExtended(TextoParaNumero(Texto));
}
