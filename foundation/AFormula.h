// AFormula: scanning routines that pick names (identifiers) out of formula and script texts,
// skipping what stands between double quotes, and search helpers over 1-based positions.
#pragma once

#include "platform/rtl/AnsiString.h"

#include <string_view>

// Where the name that PegaNome took last starts.
extern int InicioUltimoNome;

bool EhInicioDeNome(char C);   // A..Z, a..z, _
bool EhCaractereDeNome(char C); // also 0..9, ".", "§" and "°"

// The first position at or after Posicao that starts a name outside quotes; 0 when none.
int InicioDoNome(int Posicao, std::string_view Texto);
// The first position at or after Posicao, outside quotes, that cannot continue a name (an
// opening quote is one); 0 when the name runs to the end.
int FimDoNome(int Posicao, std::string_view Texto);
// The N-th name of the text (1-based), or "" when it has fewer. N = 0 gives the first
// character, as it always has.
void PegaNome(int N, std::string_view Texto, AnsiString& Resultado);

// Characters De..Ate, Ate cut to the text and De raised to 1.
AnsiString CopiaIntervalo(std::string_view Texto, int De, int Ate);
// The first Parte at or after De; 0 when none or De <= 0.
int PosAPartirDe(int De, std::string_view Parte, std::string_view Texto);
// Direcao >= 0: the first Parte at or after De. Direcao < 0: the last one that ends at or
// before De. 0 when none, or when Parte would run past the text at the first place tried.
int PosNaDirecao(int De, std::string_view Parte, std::string_view Texto, int Direcao);

// The trimmed text reads completely as a decimal number: a point, never a comma ("12,5" is
// not one), an optional sign and exponent; no "NAN", "INF" or hex.
bool EhNumero(std::string_view Texto);
