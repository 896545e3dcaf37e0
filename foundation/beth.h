// beth: numbers to text and back the suite's way: the general and masked forms, degrees,
// minutes and seconds, 6-byte reals, decimal commas and "NAN".
#pragma once

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/RealCodec.h"
#include "platform/rtl/ShortString.h"

#include <string_view>

// Unit state. IniciaBeth sets it as the program's start-up does.
extern bool UsaMascara;            // NumeroParaTexto always formats with Mascara
extern ShortString<50> Mascara;    // "0.########"
extern bool ConversaoValida;       // whether TextoParaNumero's last text was a number

void IniciaBeth();

// The general form with 8 significant digits ("12.5", "1E-07"); numbers from 1e-6 to 1e-4
// (and every number while UsaMascara is on) go through Mascara instead.
AnsiString NumeroParaTexto(double X);
// |x| >= 1 or 0: the general form with N digits; 0 < |x| < 1: N decimals.
AnsiString NumeroParaTextoCasas(int N, double X);
// Degrees, minutes and seconds: 12.5 -> 12° 30'.
AnsiString NumeroParaGMS(double X);
AnsiString RealParaTexto(const TReal48& X);
AnsiString RealParaTextoEsquerda(int N, const TReal48& X);

// A decimal point or comma, a leading "-", an angle (10°30'15"), or exactly "NAN". A text
// that is none of these gives 0 with ConversaoValida false. Never raises.
double TextoParaNumero(std::string_view Texto);
// As TextoParaNumero, into the 10-byte Extended of the records, and without "NAN".
TExtended80 TextoParaNumeroExt(std::string_view Texto);
