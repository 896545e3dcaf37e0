// Enxtemp: the polynomial coefficients of the ITS-90 thermocouple reference functions (NIST)
// for types J, K, R, S and T, from temperature to voltage and back.
#pragma once

// A table: row i holds the coefficient of power i, column c the c-th range of the function
// in the order the standard lists them; cells no range uses are 0. Type K's direct range
// above 0 °C keeps its exponential term a0 * exp(a1 * (t - a2)^2) in rows 10, 11 and 12.
inline constexpr int LinhasTermopar = 15;
inline constexpr int ColunasTermopar = 4;
using TTabelaTermopar = double[LinhasTermopar][ColunasTermopar];

// Positions in TabelasTermopar. Direct tables give E in mV from t in °C; inverse tables
// give t in °C from E in mV.
enum TTabelaTermoparIndice : int {
    ttDiretaJ, ttDiretaK, ttDiretaR, ttDiretaS, ttDiretaT,
    ttInversaJ, ttInversaK, ttInversaR, ttInversaS, ttInversaT,
};
inline constexpr int NumeroDeTabelasTermopar = 10;

// Fixed data, ready before any code runs: the original filled these blocks at start-up,
// which gives the same values with nothing to fill or free.
extern const TTabelaTermopar* const TabelasTermopar[NumeroDeTabelasTermopar];
