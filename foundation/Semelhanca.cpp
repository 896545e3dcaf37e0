// Semelhanca: the position, pair and shared-letter score of two texts.
#include "foundation/Semelhanca.h"

#include "foundation/Fonetica.h"
#include "foundation/aleph.h"
#include "platform/rtl/PascalStrings.h"

bool UsaFonetica = true;

namespace {

int TamanhoAparado(std::string_view S) {
    return Length(AparaVazio(S));
}

// Step by step as the query engine has always scored, so stored query thresholds keep their
// meaning. The lengths are those of the trimmed texts, even when the keys are shorter.
double Pontua(const AnsiString& A, const AnsiString& B, int TamA, int TamB) {
    int Conta = 0;
    AnsiString Resto = B;
    for (int I = 1; I <= Length(A); ++I) {
        const char C = A[static_cast<std::size_t>(I - 1)];
        const std::string_view Letra(&C, 1);
        const int P = Pos(Letra, B);
        if (P == I)
            ++Conta;
        else if (I < Length(A) && Pos(std::string_view(A).substr(static_cast<std::size_t>(I - 1), 2), B) > 0)
            ++Conta;
        if (P > 0) {
            const int NoResto = Pos(Letra, Resto);
            if (NoResto > 0) {
                ++Conta;
                Delete(Resto, NoResto, 1);
            }
        }
    }
    return static_cast<double>(Conta) / (TamA + TamB);
}

} // namespace

double Semelhanca(std::string_view A, std::string_view B) {
    const int TamA = TamanhoAparado(A);
    const int TamB = TamanhoAparado(B);
    if (TamA == 0 && TamB == 0)
        return 1.0;
    if (TamA == 0 || TamB == 0)
        return 0.0;
    AnsiString ChaveA = MaiusculoAparado(A);
    AnsiString ChaveB = MaiusculoAparado(B);
    if (UsaFonetica) {
        ChaveA = Fonetica(ChaveA);
        ChaveB = Fonetica(ChaveB);
    }
    double Nota = 0.0;
    if (ChaveA == ChaveB) {
        if (MaiusculoAparado(A) == MaiusculoAparado(B))
            return 1.0;
        Nota = 0.9;
    } else {
        Nota = Pontua(ChaveA, ChaveB, TamA, TamB);
    }
    if (TamA < TamB && Copy(ChaveB, 1, TamA) == ChaveA)
        Nota = Nota * 0.25 + 0.75;
    if (TamA < TamB && Pos(ChaveA, ChaveB) > 0)
        Nota = Nota * 0.05 + 0.95;
    return Nota;
}
