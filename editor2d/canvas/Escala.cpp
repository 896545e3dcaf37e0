// The scale shape (DesenhaEscala), the value format of text shapes (FormataValor) and the
// fields of a shape's text.
#include "editor2d/canvas/AObjPropy.h"
#include "editor2d/canvas/Campos_p.h"

#include "foundation/AFormula.h"
#include "platform/gfx/Canvas.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FloatFormat.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/PascalStrings.h"

#include <algorithm>
#include <charconv>
#include <cmath>

// N of 1 or less gives the first field, since the loop does not run. Traced on "T|5||x": N 3 is
// empty and gives Padrao, N 4 gives "x", and N 5 runs out of bars and gives Padrao.
AnsiString CampoDoTexto(std::string_view Texto, int N, std::string_view Padrao) {
    std::size_t Inicio = 0;
    for (int i = 1; i < N; ++i) {
        const auto Barra = Texto.find('|', Inicio);
        if (Barra == std::string_view::npos)
            return AnsiString(Padrao);
        Inicio = Barra + 1;
    }
    const auto Fim = Texto.find('|', Inicio);
    const std::string_view Campo = Texto.substr(Inicio, Fim == std::string_view::npos ? Fim : Fim - Inicio);
    return Campo.empty() ? AnsiString(Padrao) : AnsiString(Campo);
}

namespace {

// The text as a number, read with a point whatever the locale; false when it is not one.
bool LeNumero(std::string_view Texto, double& Valor) {
    // EhNumero screens the text first. A leading "+" is skipped because std::from_chars does not
    // accept one, and infinite or NaN results are refused.
    if (!EhNumero(Texto))
        return false;
    const AnsiString T = Trim(Texto);
    const char* Inicio = T.data() + (!T.empty() && T[0] == '+' ? 1 : 0);
    const auto R = std::from_chars(Inicio, T.data() + T.size(), Valor);
    return R.ec == std::errc() && std::isfinite(Valor);
}

// Only ASCII letters are changed, whatever the locale, so accented letters stay as they are.
AnsiString Maiusculas(std::string_view S) {
    AnsiString R(S);
    for (char& c : R)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return R;
}

} // namespace

// An empty or missing field reads as "" and so falls back on Padrao.
double NumeroDoCampo(std::string_view Texto, int N, double Padrao) {
    double v = 0;
    const AnsiString Campo = CampoDoTexto(Texto, N, "");
    return LeNumero(Campo, v) ? v : Padrao;
}

// Blank values give empty, and values that are not numbers come back unchanged. A "0..." marker is
// removed from the format and makes zero show as empty. A "/" or ":" makes it a date or time
// format, where a zero date gives empty but a zero time is formatted. Otherwise "%" is prefixed
// and a trailing digit gets "f": "0.2" becomes "%0.2f", and 3.14159 gives "3.14".
AnsiString FormataValor(std::string_view Valor, std::string_view FormatoDado) {
    AnsiString Formato = Maiusculas(FormatoDado);
    if (Trim(Valor).empty())
        return {};
    double Numero = 0;
    if (!LeNumero(Valor, Numero))
        return AnsiString(Valor);
    if (const auto At = Formato.find("0..."); At != AnsiString::npos) {
        Formato.erase(At, 4);
        if (Numero == 0)
            return {};
    }
    if (Formato.find_first_of("/:") != AnsiString::npos) {
        if (Trim(Valor) == ".")
            return {};
        if (Numero != 0 || Formato.find('/') == AnsiString::npos) {
            try {
                return FormatDateTime(Formato, Numero);
            } catch (const Exception&) {
                return AnsiString(Valor);
            }
        }
        return {};
    }
    if (Formato.empty() || Formato[0] != '%')
        Formato.insert(0, "%");
    if (std::isdigit(static_cast<unsigned char>(Formato.back())))
        Formato += 'f';
    // A "%%" in the format marks a percentage: 0.256 with "%.1F%%" gives 25.6%.
    if (Formato.find("%%") != AnsiString::npos)
        Numero *= 100;
    // The format is typed by the user: it goes through the class library's Format, which
    // rejects what does not fit the one argument, never through printf.
    try {
        return Format(Formato, {Numero});
    } catch (const Exception&) {
    }
    try {
        // The second try serves integer formats such as "%D": an integral value within the 32-bit
        // range is passed as an int, and any other value as 0.
        const double Inteiro = std::trunc(Numero) == Numero && std::fabs(Numero) < 2147483648.0 ? Numero : 0;
        return Format(Formato, {static_cast<int>(Inteiro)});
    } catch (const Exception&) {
    }
    return {};
}

namespace {

enum class Lado { Esquerda, Direita, Baixo, Topo };

// The position is compared exactly, case included; any other text, empty included, draws on the
// left.
Lado LadoDaEscala(std::string_view Posicao) {
    if (Posicao == "Direita") return Lado::Direita;
    if (Posicao == "Baixo") return Lado::Baixo;
    if (Posicao == "Topo") return Lado::Topo;
    return Lado::Esquerda;
}

// Truncates toward zero to one decimal: 12.37 gives "12.3" and -12.37 gives "-12.3".
AnsiString Rotulo(double v) { return FloatToStr(std::trunc(v * 10) / 10); }

} // namespace

// Fonte is "name,size,..." with the rest ignored: "Tahoma,10,Bold" gives Tahoma at size 10. No
// name gives Arial, and a size that is not a number or lies outside 1..500 gives 8.
void DesenhaEscala(TCanvas& C, TColor Cor, int x1, int y1, int x2, int y2, int Tamanho,
                   std::string_view Posicao, std::string_view Direcao, std::string_view Fonte,
                   double Maximo, double Minimo, int m, int n) {
    const Lado L = LadoDaEscala(Posicao);
    const bool Horizontal = L == Lado::Baixo || L == Lado::Topo;
    const auto Virgula = Fonte.find(',');
    const AnsiString Nome = AnsiString(Fonte.substr(0, Virgula));
    C.Font().SetName(Nome.empty() ? "Arial" : Nome);
    double Tam = 8;
    if (Virgula != std::string_view::npos) {
        const std::string_view Resto = Fonte.substr(Virgula + 1);
        if (!LeNumero(Resto.substr(0, Resto.find(',')), Tam) || Tam < 1 || Tam > 500)
            Tam = 8;
    }
    C.Font().SetSize(static_cast<int>(Tam));
    C.Font().SetStyle({});
    C.Font().SetColor(Cor);
    C.Pen().SetColor(Cor);
    C.Brush().SetStyle(bsClear);
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    const bool Padrao = Direcao == "Baixo-Cima/Esquerda-Direita";
    // With the default direction, a vertical scale swaps its ends, so the first tick, at the top
    // y1, carries Maximo, since screen y grows downward.
    if (Horizontal != Padrao)
        std::swap(Minimo, Maximo);
    // With one major tick there is no step between ticks: it stands at the start alone.
    const double Passos = n > 1 ? n - 1 : 1;
    const double Inicio = Horizontal ? x1 : y1, Fim = Horizontal ? x2 : y2;
    // Tick i (1-based) sits i-1 steps from Inicio: with n 5 between 0 and 100, the ticks fall at
    // 0, 25, 50, 75 and 100.
    const auto Pos = [&](int i) { return Inicio + (i - 1) * (Fim - Inicio) / Passos; };
    const double hj = C.TextHeight("hj");
    // Labels are offset from the box edge by the width of four spaces on the sides, by half a line
    // below the top edge, or by 1.5 lines above the bottom edge.
    double Desvio = L == Lado::Esquerda || L == Lado::Direita ? C.TextWidth("    ")
                  : L == Lado::Topo ? hj / 2 : -1.5 * hj;
    int Base = L == Lado::Esquerda ? x1 : L == Lado::Direita ? x2 : L == Lado::Topo ? y1 : y2;
    double T = Tamanho;
    // Right and bottom scales negate the tick length, so on every side the ticks point into the
    // box. The right side also mirrors the offset and right-aligns its labels.
    if (L == Lado::Direita) {
        T = -T;
        Desvio = -Desvio;
        C.SetTextAlign(TA_RIGHT | TA_TOP);
    }
    if (L == Lado::Baixo)
        T = -T;
    const auto Traco = [&](double p, double Comprimento) {
        const int q = static_cast<int>(p);
        if (Horizontal) {
            C.MoveTo(q, Base);
            C.LineTo(q, Base + static_cast<int>(Comprimento));
        } else {
            C.MoveTo(Base, q);
            C.LineTo(Base + static_cast<int>(Comprimento), q);
        }
    };
    for (int i = 1; i <= std::max(n, 1); ++i) {
        const double v = Minimo + (i - 1) * (Maximo - Minimo) / Passos;
        const AnsiString Texto = Rotulo(v);
        const double p = Pos(i);
        // Worked: a left scale at x1 100 with Tamanho 10 and a four-space width of 12 puts its
        // labels at x 100 + 6 + 12 = 118.
        const int Onde = static_cast<int>(Base + 0.6 * T + Desvio);
        if (Horizontal) {
            const double w = C.TextWidth(Texto);
            double x = p - w / 2;
            // A label that would start before the scale is pulled back to a quarter of its width
            // before the start. One whose tick plus width passes the end is moved left, to start
            // three quarters of its width before the tick.
            if (x < x1) x = x1 - w / 4;
            else if (p + w > x2) x = p - 0.75 * w;
            C.TextOut(static_cast<int>(x), Onde, Texto);
        } else {
            double y = p - hj / 2;
            if (y < y1) y = y1 - hj / 4;
            else if (p + hj > y2) y = p - 0.75 * hj;
            C.TextOut(Onde, static_cast<int>(y), Texto);
        }
        Traco(p, T);
        // Minor ticks are drawn only after majors that have a next one. The one at j == (m + 1) /
        // 2 is longer, 0.6 of the tick size instead of 0.4; with m 5, that is j 3.
        if (i < n && m > 1)
            for (int j = 2; j <= m; ++j)
                Traco(InterpolaLinear(1, p, m, Pos(i + 1), j), j == (m + 1) / 2 ? 0.6 * T : 0.4 * T);
    }
    // Restores the alignment that the right side changed, since the canvas keeps it for later
    // drawing.
    C.SetTextAlign(TA_LEFT | TA_TOP);
}
