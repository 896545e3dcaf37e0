// stscript: the 23 functions that the supervision runtime's compiled script extensions call
// back into, exported from panorel and panorel3D with C names and the platform's C calling
// convention, and the host's side of them (hooks, running script, breakpoints).
#pragma once

#include "platform/rtl/AnsiString.h"

#include <cstdint>
#include <functional>

// A script string: capacity and length (both unsigned 16-bit), then Capacidade bytes of
// characters. Only the header is declared; the characters follow it.
struct TScriptString {
    std::uint16_t Capacidade;
    std::uint16_t Tamanho;
};
static_assert(sizeof(TScriptString) == 4);

#define ZENT_EXPORT extern "C" __attribute__((visibility("default")))

ZENT_EXPORT std::int32_t zentFREELIBRARY(void* Module);                       // 1
ZENT_EXPORT void* zentGETPROCADDRESS(void* Module, const char* Name);         // 2
ZENT_EXPORT void* zentLOADLIBRARY(const char* Name);                          // 3
ZENT_EXPORT void zentscriptprocLEGLOBAL259(void* Area);                       // 4
ZENT_EXPORT void zentscriptprocLEGLOBAL8(void* Area);                         // 5
ZENT_EXPORT double zentscriptZENTDEBUG(double Linha);                         // 6
ZENT_EXPORT double zentIntDbl(std::int32_t Valor);                            // 7
ZENT_EXPORT std::int32_t zentDblInt(double Valor);                            // 8
ZENT_EXPORT void zentscriptprocGRAVAGLOBAL259(const void* Area);              // 9
ZENT_EXPORT void zentscriptprocGRAVAGLOBAL8(const void* Area);                // 10
ZENT_EXPORT void zentscriptprocZENTWATCHESTRINGOK(const TScriptString* Nome,
                                                  const TScriptString* Valor); // 11
ZENT_EXPORT void zentscriptprocZENTWATCHESOK(const TScriptString* Nome, std::int32_t A,
                                             std::int32_t B);                 // 12
ZENT_EXPORT void zentscriptprocINICIAGRAVAGLOBAL();                           // 13
ZENT_EXPORT double zentscriptDBLCOMP3(const TScriptString* A, const TScriptString* B,
                                      double Operador);                       // 14
ZENT_EXPORT double zentscriptDBLCOMP2(double A, double B, double Operador);   // 15
ZENT_EXPORT void zentPoeString(TScriptString* Destino, const TScriptString* Origem); // 16
ZENT_EXPORT std::int32_t zentAcrescentaString(TScriptString* Destino,
                                              const TScriptString* Origem);   // 17
ZENT_EXPORT void zentFtStrNormal(std::uint8_t* Destino, double Valor);        // 18
ZENT_EXPORT std::uint8_t zentPoeParametro(std::int32_t Slot, std::uint8_t* Bloco,
                                          const char* Texto);                 // 19
ZENT_EXPORT std::uint8_t zentscriptprocDBLCOMP(double A, double B, double Operador); // 20
ZENT_EXPORT double zentStrFt(const TScriptString* Texto);                     // 21
ZENT_EXPORT void zentFtStr(TScriptString* Destino, double Valor);             // 22
ZENT_EXPORT void zentscriptGeral(const TScriptString* Comando, double* P, double* Q, double* R,
                                 TScriptString* Texto, const void* Valor8, std::int32_t N,
                                 void* Resultado);                            // 23

// The host's side. Nothing in the suite installs the hooks; a host that runs scripts does.
namespace ScriptHost {

using TDebugHook = std::function<void(const AnsiString& Script, const AnsiString& Vazio,
                                      int Linha, bool& Continua, bool& Segundo)>;
using TWatchHook = std::function<void(const AnsiString& Nome, std::int32_t A, std::int32_t B)>;
using TStringWatchHook = std::function<void(const AnsiString& Nome, const AnsiString& Valor)>;
using TGeneralHook =
    std::function<void(const AnsiString& Comando, std::int32_t& P, std::uint8_t& Marca,
                       bool& Flag, std::int32_t N, const void* Valor8, AnsiString& Texto,
                       std::int32_t R, std::int32_t& Q)>;

void SetDebugHook(TDebugHook Hook);
void SetWatchHook(TWatchHook Hook);
void SetStringWatchHook(TStringWatchHook Hook);
void SetGeneralHook(TGeneralHook Hook);
void SetRunningScript(const AnsiString& Name);
void AddBreakpoint(const AnsiString& Script, int Linha);
bool StepFlag();
// The unit's end: stream, lists and hooks gone, the step flag on again.
void Reset();

} // namespace ScriptHost
