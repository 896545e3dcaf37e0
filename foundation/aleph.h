// aleph: the suite's base text routines, its warning and question boxes, and the unit state
// (folders, today's date, filler texts, word taking) every program starts with.
#pragma once

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/DateTime.h"

#include <cstdint>
#include <string_view>

// Unit state. IniciaAleph sets it as the program's start-up does; tests call it again to
// start from a clean state.
extern AnsiString PastaPrograma;  // the program's folder, with a trailing separator
extern AnsiString PastaDoWindows; // the "Windows folder", with a trailing separator
extern bool JanelaDeSeculo;       // TextoParaData and TextoParaDataHora apply the year window
extern bool MesPrimeiro;          // HojeTexto writes the month first
extern std::uint16_t AnoHoje, MesHoje, DiaHoje; // today at start-up (four-digit year)

// Filler texts: 80 and 255 blanks, 80 horizontal box lines (OEM byte 196), 80 "_", 80 "-",
// 80 ".".
extern AnsiString Brancos80, Brancos255, Linhas80, Sublinhados80, Tracos80, Pontos80;

// What GetVersion gave, and its four bytes, lowest first (a fixed Windows XP value here:
// nothing of the suite branches on it).
extern std::uint32_t VersaoWindows;
extern std::uint8_t VersaoWindowsBytes[4];

// Word taking (PegaPalavra): the quote and the two separators, the last word taken, and
// whether the text ran out.
extern char AspasPalavra, SeparadorVirgula, SeparadorBranco;
extern AnsiString UltimaPalavra;
extern bool FimDoTexto;

// Before main the unit fills what it can without writing to disk; programs call IniciaAleph
// first thing in main, which also finds (and makes) the Windows folder.
void IniciaAleph();

// Folders, ending with a delimiter: the temporary folder and the "Windows folder".
AnsiString PastaTemporaria();
AnsiString PastaWindows();

// Dates typed by users, read with the suite's fixed settings (day first). 0 is "no date";
// none of these raises.
TDateTime TextoParaData(std::string_view Texto);
TDateTime TextoParaDataHora(std::string_view Texto);
// A partial date ("2024", "03/24", "1/2/99 10:30") completed with the given day and month.
TDateTime CompletaData(std::string_view Texto, std::uint16_t Dia, std::uint16_t Mes);
// Years 1..99 to 1950..2049, keeping the time of day.
TDateTime CorrigeSeculo(TDateTime Data);
std::uint16_t JanelaAno(std::uint16_t Ano); // 50..99 -> 19yy, 0..49 -> 20yy
AnsiString HojeTexto();                      // "16/12/26", month first with MesPrimeiro

// Boxes. Both go through the dialog service, so a program without windows (and a test) can
// answer them. The whole message is shown, however long.
void Aviso(const AnsiString& Mensagem);
bool Confirma(const AnsiString& Mensagem);
bool EhSim(char C);

// Texts. "Blank" is the space character only.
AnsiString Apara(std::string_view S);      // an empty or all-blank text gives " "
AnsiString AparaVazio(std::string_view S); // an empty or all-blank text gives ""
bool Vazio(std::string_view S);
bool NaoVazio(std::string_view S);
AnsiString MaiusculoAparado(std::string_view S);
AnsiString RepeteCaractere(char C, int N);
AnsiString AlinhaEsquerda(std::string_view S, int N);
AnsiString AlinhaDireita(std::string_view S, int N);
AnsiString Direita(std::string_view S, int N);
AnsiString CopiaFaixa(std::string_view S, int De, int Ate);
int PosicaoCR(std::string_view S);
void PegaPalavra(AnsiString& Texto, AnsiString& Palavra);
AnsiString TiraAcentos(std::string_view S);
AnsiString TiraAcentosEspacos(std::string_view S);

// The phonetic key and the fuzzy comparison belong to this unit too.
#include "foundation/Fonetica.h"
#include "foundation/Semelhanca.h"
