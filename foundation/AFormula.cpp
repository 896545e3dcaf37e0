// AFormula: name scanning and position searches.
#include "foundation/AFormula.h"

#include "foundation/aleph.h"
#include "platform/rtl/FloatParse.h"
#include "platform/rtl/PascalStrings.h"

#include <algorithm>

// Holds the start (1-based) of the name that PegaNome last returned; a call that finds no N-th
// name or gets an empty text leaves it unchanged.
int InicioUltimoNome = 0;

namespace {

constexpr char Aspas = '"';

// Whether Posicao lies inside a quoted stretch: an odd number of quotes stand before it.
bool DentroDeAspas(int Posicao, std::string_view Texto) {
    // Counts quotes in the Posicao - 1 characters before Posicao, so position 1 has an empty
    // prefix and reads as outside quotes.
    const auto Antes = Texto.substr(0, static_cast<std::size_t>(Posicao - 1));
    return std::count(Antes.begin(), Antes.end(), Aspas) % 2 == 1;
}

char Em(std::string_view Texto, int Posicao) {
    return Texto[static_cast<std::size_t>(Posicao - 1)];
}

bool ParteEm(std::string_view Texto, int Posicao, std::string_view Parte) {
    return Texto.substr(static_cast<std::size_t>(Posicao - 1), Parte.size()) == Parte;
}

} // namespace

bool EhInicioDeNome(char C) {
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_';
}

bool EhCaractereDeNome(char C) {
    const auto Byte = static_cast<unsigned char>(C);
    return EhInicioDeNome(C) || (C >= '0' && C <= '9') || C == '.' || Byte == 0xA7 ||
           Byte == 0xB0;
}

int InicioDoNome(int Posicao, std::string_view Texto) {
    Posicao = std::max(Posicao, 1);
    if (Posicao > Length(Texto))
        return 0;
    // The starting quote state comes from the prefix's parity; the loop then toggles it at each
    // quote it meets.
    bool Dentro = DentroDeAspas(Posicao, Texto);
    for (int P = Posicao; P <= Length(Texto); ++P) {
        const char C = Em(Texto, P);
        if (C == Aspas)
            Dentro = !Dentro;
        else if (!Dentro && EhInicioDeNome(C))
            return P;
    }
    return 0;
}

int FimDoNome(int Posicao, std::string_view Texto) {
    Posicao = std::max(Posicao, 1);
    if (Posicao > Length(Texto))
        return 0;
    bool Dentro = DentroDeAspas(Posicao, Texto);
    for (int P = Posicao; P <= Length(Texto); ++P) {
        const char C = Em(Texto, P);
        // A quote met outside quotes ends the name, as in ab"x" from 1, which gives 3; a quote met
        // inside only closes the quoted stretch, and the scan goes on.
        if (C == Aspas) {
            if (!Dentro)
                return P;
            Dentro = false;
        } else if (!Dentro && !EhCaractereDeNome(C)) {
            return P;
        }
    }
    return 0;
}

void PegaNome(int N, std::string_view Texto, AnsiString& Resultado) {
    Resultado.clear();
    if (Texto.empty())
        return;
    int Inicio = 1, Fim = 1, Posicao = 1;
    for (int Vez = 0; Vez < N; ++Vez) {
        Inicio = InicioDoNome(Posicao, Texto);
        if (Inicio == 0)
            return;
        const int Depois = FimDoNome(Inicio, Texto);
        // In "x1+y" with N = 2, the first pass gives Inicio 1 and stop 3, so Fim is 2. The second
        // pass gives Inicio 4 and stop 0, so Fim runs to the text's end (4) and the result is "y".
        Fim = Depois == 0 ? Length(Texto) : Depois - 1;
        Posicao = Fim + 1;
    }
    // With N <= 0 the loop is skipped, so Inicio and Fim stay 1 and the first character is
    // returned.
    InicioUltimoNome = Inicio;
    Resultado = CopiaIntervalo(Texto, Inicio, Fim);
}

AnsiString CopiaIntervalo(std::string_view Texto, int De, int Ate) {
    Ate = std::min(Ate, Length(Texto));
    De = std::max(De, 1);
    if (Texto.empty() || Ate < De)
        return {};
    return AnsiString(Texto.substr(static_cast<std::size_t>(De - 1), static_cast<std::size_t>(Ate - De + 1)));
}

int PosAPartirDe(int De, std::string_view Parte, std::string_view Texto) {
    if (De <= 0)
        return 0;
    return PosEx(Parte, Texto, De);
}

int PosNaDirecao(int De, std::string_view Parte, std::string_view Texto, int Direcao) {
    const int Tam = Length(Parte);
    if (Tam == 0)
        return 0;
    if (Direcao >= 0) {
        const int Primeira = std::max(De, 1);
        if (Primeira + Tam - 1 > Length(Texto))
            return 0;
        return PosEx(Parte, Texto, Primeira);
    }
    // Backward search starts where Parte would end exactly at De. With De 5 and a two-character
    // Parte it tries 4, then 3, 2, 1; a start below 1 tries nothing and returns 0.
    const int Primeira = De + 1 - Tam;
    if (Primeira + Tam - 1 > Length(Texto))
        return 0;
    for (int P = Primeira; P >= 1; --P)
        if (ParteEm(Texto, P, Parte))
            return P;
    return 0;
}

bool EhNumero(std::string_view Texto) {
    double Valor = 0;
    // The parsed value is discarded; only success counts.
    return TryStrToFloat(MaiusculoAparado(Texto), Valor);
}
