// The script callbacks: strings, numbers, comparisons, the parameter block, the globals
// stream, the debug step and the host's hooks. None lets an exception out: the caller is
// compiled script code.
#include "editor2d/exports/stscript.h"

#include "editor2d/exports/ScriptNumbers_p.h"
#include "foundation/IMem32.h"
#include "platform/rtl/FloatFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

// Bytes per slot of the parameter block: slot K starts at (K - 1) * 287, so slot 2 starts at byte
// 287.
constexpr std::size_t TamSlot = 287;
constexpr std::size_t CrescimentoStream = 2560;

// One state shared by every callback. Passo starts true, so the first ZENTDEBUG call reaches the
// debug hook. PosGrava and PosLe are the byte offsets of the next write and the next read.
struct UnitState {
    std::unique_ptr<TIMem32> Stream; // the globals stream, 1-byte elements; never shrinks
    std::size_t PosGrava = 0, PosLe = 0;
    bool Passo = true;
    AnsiString Script;
    std::set<std::pair<AnsiString, int>> Breakpoints;
    ScriptHost::TDebugHook Debug;
    ScriptHost::TWatchHook Watch;
    ScriptHost::TStringWatchHook StringWatch;
    ScriptHost::TGeneralHook General;
};

UnitState& State() {
    static UnitState S;
    return S;
}

char* Chars(TScriptString* S) {
    // The characters are stored right after the header, in the same block.
    return reinterpret_cast<char*>(S) + sizeof(TScriptString);
}

const char* Chars(const TScriptString* S) {
    return reinterpret_cast<const char*>(S) + sizeof(TScriptString);
}

AnsiString Text(const TScriptString* S) {
    return S ? AnsiString(Chars(S), S->Tamanho) : AnsiString();
}

// The characters up to the length or a zero, whichever comes first: the zero-terminated
// reading, never past the string's own bytes.
std::string_view ZeroTerminated(const TScriptString* S) {
    // find gives npos when there is no zero, and the min then keeps the whole string.
    const std::string_view All(Chars(S), S->Tamanho);
    return All.substr(0, std::min(All.find('\0'), All.size()));
}

// At most the destination's capacity; a zero follows when the capacity leaves room.
void PutText(TScriptString* Destino, std::string_view Texto) {
    // Traced: capacity 5 and text "123456" store "12345" with no zero after it; a shorter text
    // gets a zero.
    const std::size_t N = std::min<std::size_t>(Texto.size(), Destino->Capacidade);
    std::memcpy(Chars(Destino), Texto.data(), N);
    Destino->Tamanho = static_cast<std::uint16_t>(N);
    if (N < Destino->Capacidade)
        Chars(Destino)[N] = '\0';
}

bool Compare(double A, double B, double Operador) {
    // NaN is recognised by FloatToStr's text, and any comparison with it is false. The operator is
    // rounded first, so 2.6 becomes 3, meaning >=; codes outside 0..5 give false.
    if (FloatToStr(A) == "NAN" || FloatToStr(B) == "NAN")
        return false;
    switch (ScriptNumbers::RoundToInt32(Operador)) {
    case 0: return A == B;
    case 1: return A > B;
    case 2: return A < B;
    case 3: return A >= B;
    case 4: return A <= B;
    case 5: return A != B;
    default: return false;
    }
}

void CriaStream(UnitState& S) {
    // Does nothing when the stream exists, so its contents survive.
    if (S.Stream)
        return;
    S.Stream = std::make_unique<TIMem32>();
    // With 1-byte elements, Total counts bytes.
    S.Stream->TamElemento = 1;
    S.Stream->Crescimento = CrescimentoStream;
}

std::size_t StreamSize(const UnitState& S) {
    return S.Stream ? static_cast<std::size_t>(S.Stream->Total) : 0;
}

void Grava(const void* Area, std::size_t N) {
    if (!Area)
        return;
    UnitState& S = State();
    // A write rewinds the read cursor, and Le rewinds the write cursor, so switching direction
    // always starts from the beginning of the stream.
    S.PosLe = 0;
    CriaStream(S);
    // The stream grows to cover the write and never shrinks, so bytes past the last write remain
    // from earlier runs. Traced: GRAVAGLOBAL8, GRAVAGLOBAL8 and then GRAVAGLOBAL259 write at 0, 8
    // and 16, leaving at least 275 bytes.
    if (StreamSize(S) < S.PosGrava + N)
        S.Stream->DefineTotal(static_cast<int>(S.PosGrava + N));
    std::memcpy(S.Stream->Dados + S.PosGrava, Area, N);
    S.PosGrava += N;
}

// Bytes past what was written read as zeros: the area is always filled, never from outside
// the stream.
void Le(void* Area, std::size_t N) {
    if (!Area)
        return;
    UnitState& S = State();
    S.PosGrava = 0;
    const std::size_t Size = StreamSize(S);
    // Traced: with 10 bytes in the stream, PosLe 8 and N 8, 2 bytes are copied, 6 are zeroed, and
    // PosLe moves to 16; the cursor always advances by N.
    const std::size_t Copied = std::min(S.PosLe < Size ? Size - S.PosLe : 0, N);
    if (Copied)
        std::memcpy(Area, S.Stream->Dados + S.PosLe, Copied);
    std::memset(static_cast<std::uint8_t*>(Area) + Copied, 0, N - Copied);
    S.PosLe += N;
}

} // namespace

extern "C" {

void zentscriptprocLEGLOBAL259(void* Area) {
    Le(Area, 259);
}

void zentscriptprocLEGLOBAL8(void* Area) {
    Le(Area, 8);
}

void zentscriptprocGRAVAGLOBAL259(const void* Area) {
    Grava(Area, 259);
}

void zentscriptprocGRAVAGLOBAL8(const void* Area) {
    Grava(Area, 8);
}

void zentscriptprocINICIAGRAVAGLOBAL() {
    UnitState& S = State();
    CriaStream(S);
    // Both cursors rewind without clearing the data.
    S.PosGrava = S.PosLe = 0;
}

double zentscriptZENTDEBUG(double Linha) {
    UnitState& S = State();
    const int Line = ScriptNumbers::RoundToInt32(Linha);
    // Breakpoints match the name set by SetRunningScript and the rounded line; a hit turns
    // stepping on.
    if (S.Breakpoints.count({S.Script, Line}))
        S.Passo = true;
    bool Continua = true, Segundo = false;
    if (S.Passo && S.Debug) {
        try {
            S.Debug(S.Script, AnsiString(), Line, Continua, Segundo);
        } catch (...) {
        }
    }
    // A hook that clears Continua turns stepping off and gets 0 returned. Without a hook, or when
    // not stepping, the answer is 1. An exception from the hook is swallowed.
    if (Continua)
        return 1;
    S.Passo = false;
    return 0;
}

double zentIntDbl(std::int32_t Valor) {
    return Valor;
}

std::int32_t zentDblInt(double Valor) {
    return ScriptNumbers::RoundToInt32(Valor);
}

void zentscriptprocZENTWATCHESTRINGOK(const TScriptString* Nome, const TScriptString* Valor) {
    UnitState& S = State();
    if (!S.StringWatch)
        return;
    try {
        S.StringWatch(Text(Nome), Text(Valor));
    } catch (...) {
    }
}

void zentscriptprocZENTWATCHESOK(const TScriptString* Nome, std::int32_t A, std::int32_t B) {
    UnitState& S = State();
    if (!S.Watch)
        return;
    try {
        S.Watch(Text(Nome), A, B);
    } catch (...) {
    }
}

double zentscriptDBLCOMP3(const TScriptString* A, const TScriptString* B, double Operador) {
    switch (ScriptNumbers::RoundToInt32(Operador)) {
    case 0:
        // Equality needs the same length and the same bytes, zeros included. Codes 1 and 2 compare
        // only up to the first zero, so any bytes after it are ignored.
        return A->Tamanho == B->Tamanho &&
                       std::memcmp(Chars(A), Chars(B), B->Tamanho) == 0
                   ? 1
                   : 0;
    case 1:
        return ZeroTerminated(A).compare(ZeroTerminated(B)) > 0 ? 1 : 0;
    case 2:
        return ZeroTerminated(A).compare(ZeroTerminated(B)) < 0 ? 1 : 0;
    default:
        return 0;
    }
}

double zentscriptDBLCOMP2(double A, double B, double Operador) {
    return Compare(A, B, Operador) ? 1 : 0;
}

std::uint8_t zentscriptprocDBLCOMP(double A, double B, double Operador) {
    return Compare(A, B, Operador) ? 1 : 0;
}

void zentPoeString(TScriptString* Destino, const TScriptString* Origem) {
    // memmove lets Destino and Origem be the same string or overlap; no zero is written after the
    // text.
    const std::size_t N = std::min(Origem->Tamanho, Destino->Capacidade);
    std::memmove(Chars(Destino), Chars(Origem), N);
    Destino->Tamanho = static_cast<std::uint16_t>(N);
}

std::int32_t zentAcrescentaString(TScriptString* Destino, const TScriptString* Origem) {
    // Traced: with capacity 10, length 7 and five characters to add, 3 are appended and the new
    // length 10 is returned.
    const std::size_t Used = std::min(Destino->Tamanho, Destino->Capacidade);
    const std::size_t N = std::min<std::size_t>(Origem->Tamanho, Destino->Capacidade - Used);
    std::memmove(Chars(Destino) + Used, Chars(Origem), N);
    Destino->Tamanho = static_cast<std::uint16_t>(Used + N);
    return Destino->Tamanho;
}

void zentFtStrNormal(std::uint8_t* Destino, double Valor) {
    // Destino gets a length byte, then the characters, then a zero.
    const AnsiString Texto = FloatToStr(Valor); // at most 22 characters
    Destino[0] = static_cast<std::uint8_t>(Texto.size());
    std::memcpy(Destino + 1, Texto.data(), Texto.size());
    Destino[1 + Texto.size()] = 0;
}

std::uint8_t zentPoeParametro(std::int32_t Slot, std::uint8_t* Bloco, const char* Texto) {
    if (Slot < 1 || !Bloco || !Texto)
        return 0; // slot 0 or below would write before the block
    std::uint16_t Tamanho;
    // The length is read from the two bytes before the characters, and only its low byte is used.
    std::memcpy(&Tamanho, Texto - 2, 2);
    // The slot takes the length byte: up to 255 characters, which fit its 287 bytes.
    const auto Count = static_cast<std::uint8_t>(Tamanho & 0xFF);
    // Traced: slot 2 writes its length byte at Bloco + 287 and the characters right after it.
    std::uint8_t* At = Bloco + static_cast<std::size_t>(Slot - 1) * TamSlot;
    At[0] = Count;
    std::memcpy(At + 1, Texto, Count);
    return Count;
}

double zentStrFt(const TScriptString* Texto) {
    return ScriptNumbers::TextoParaNumero(Text(Texto));
}

void zentFtStr(TScriptString* Destino, double Valor) {
    PutText(Destino, FloatToStr(Valor));
}

void zentscriptGeral(const TScriptString* Comando, double* P, double* Q, double* R,
                     TScriptString* Texto, const void* Valor8, std::int32_t N,
                     void* Resultado) {
    UnitState& S = State();
    if (!S.General || !P || !Q || !R)
        return;
    // P and Q are passed to the hook by reference and written back as doubles; R only goes in.
    // Marca and Flag start at 0 and false and are not passed back to the script.
    std::int32_t PInt = ScriptNumbers::RoundToInt32(*P);
    std::int32_t QInt = ScriptNumbers::RoundToInt32(*Q);
    const std::int32_t RInt = ScriptNumbers::RoundToInt32(*R);
    std::uint8_t Marca = 0;
    bool Flag = false;
    AnsiString Argumento = Text(Texto);
    try {
        S.General(Text(Comando), PInt, Marca, Flag, N, Valor8, Argumento, RInt, QInt);
    } catch (...) {
    }
    *P = PInt;
    *Q = QInt;
    // P coming back as 1 marks a result. Q 0 asks for the eight bytes of Valor8 to be copied into
    // Resultado; any other Q writes Argumento into Resultado as a script string, cut to its
    // capacity.
    if (PInt != 1 || !Resultado)
        return;
    if (QInt == 0) {
        if (Valor8)
            std::memcpy(Resultado, Valor8, 8);
        return;
    }
    PutText(static_cast<TScriptString*>(Resultado), Argumento);
}

} // extern "C"

namespace ScriptHost {

void SetDebugHook(TDebugHook Hook) {
    State().Debug = std::move(Hook);
}

void SetWatchHook(TWatchHook Hook) {
    State().Watch = std::move(Hook);
}

void SetStringWatchHook(TStringWatchHook Hook) {
    State().StringWatch = std::move(Hook);
}

void SetGeneralHook(TGeneralHook Hook) {
    State().General = std::move(Hook);
}

void SetRunningScript(const AnsiString& Name) {
    State().Script = Name;
}

void AddBreakpoint(const AnsiString& Script, int Linha) {
    // The set ignores a breakpoint added twice.
    State().Breakpoints.insert({Script, Linha});
}

bool StepFlag() {
    return State().Passo;
}

// The stream is released, then every field goes back to its default: hooks cleared, stepping on,
// cursors at 0 and breakpoints emptied.
void Reset() {
    UnitState& S = State();
    S.Stream.reset();
    S = UnitState();
}

} // namespace ScriptHost
