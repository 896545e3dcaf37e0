/*
 * Turns a result code into English text by searching two fixed tables in turn, the OPC codes first
 * and then the system codes. An OPC text is returned as stored. A system text has its trailing
 * blanks, control characters and periods cut. A code found in neither table gives an empty string.
 */
#include "opcserver/server/ErroTexto.h"

#include <cstdint>

namespace {

// One code with its English text; the tables below are searched by exact code match.
struct TTexto {
    std::uint32_t Codigo;
    const char* Texto;
};

// Searched first, and a match is returned untrimmed, so these texts keep their final periods.
constexpr TTexto TextosOPC[] = {
    {0x0004000D, "The server does not support the requested data rate but will use the closest available rate."},
    {0x0004000E, "A value passed to WRITE was accepted but the output was clamped."},
    {0x0004000F, "The operation cannot be completed because the object still has references that exist."},
    {0x00040200, "The condition has already been acknowleged."},
    {0x00040201, "The buffer time parameter was invalid."},
    {0x00040202, "The max size parameter was invalid."},
    {0xC0040001, "The value of the handle is invalid."},
    {0xC0040004, "The server cannot convert the data between the requested data type and the canonical data type."},
    {0xC0040005, "The requested operation cannot be done on a public group."},
    {0xC0040006, "The Items AccessRights do not allow the operation."},
    {0xC0040007, "The item is no longer available in the server address space."},
    {0xC0040008, "The item definition does not conform to the server's syntax."},
    {0xC0040009, "The filter string was not valid."},
    {0xC004000A, "The item's access path is not known to the server."},
    {0xC004000B, "The value was out of range."},
    {0xC004000C, "Duplicate name not allowed."},
    {0xC0040010, "The server's configuration file is an invalid format."},
    {0xC0040011, "The server could not locate the requested object."},
    {0xC0040203, "The server does not recognise the passed property ID."},
    {0xC0040204, "The time does not match the latest active time."},
    {0xC0040205, "A refresh is currently in progress."},
    {0xC0040206, "Information is not available."},
};

// The system's own message texts of the codes this server and its clients meet.
constexpr TTexto TextosDoSistema[] = {
    {0x00000000, "The operation completed successfully."},
    {0x00000001, "Incorrect function."},
    {0x8000FFFF, "Catastrophic failure"},
    {0x80004001, "Not implemented"},
    {0x80004002, "No such interface supported"},
    {0x80004003, "Invalid pointer"},
    {0x80004004, "Operation aborted"},
    {0x80004005, "Unspecified error"},
    {0x80070005, "Access is denied."},
    {0x8007000E, "Not enough memory resources are available to complete this operation."},
    {0x80070057, "The parameter is incorrect."},
    {0x80040110, "Class does not support aggregation (or class object is remote)"},
    {0x80040154, "Class not registered"},
    {0x80040200, "The connection point has no connection."},
    {0x80040201, "The connection point has reached its limit of connections."},
    {0x80040202, "The connection point cannot connect."},
    {0x80020005, "Type mismatch."},
    {0x8002000A, "Out of present range."},
};

// Scans [Inicio, Fim) in order; the first entry whose code equals Codigo wins, and null means no
// entry matched.
const char* Procura(const TTexto* Inicio, const TTexto* Fim, std::uint32_t Codigo) {
    for (const TTexto* T = Inicio; T != Fim; ++T)
        if (T->Codigo == Codigo)
            return T->Texto;
    return nullptr;
}

} // namespace

AnsiString TextoDoErro(HRESULT Codigo) {
    // Taken as unsigned so that failure codes, which are negative as HRESULT, compare equal to the
    // unsigned literals in the tables.
    const auto C = static_cast<std::uint32_t>(Codigo);
    if (const char* T = Procura(std::begin(TextosOPC), std::end(TextosOPC), C))
        return T;
    const char* T = Procura(std::begin(TextosDoSistema), std::end(TextosDoSistema), C);
    // An unknown code leaves an empty text, never a null pointer, so the trim loop below and the
    // caller always have a string.
    AnsiString Texto = T ? T : "";
    // A system text loses its trailing blanks, control characters and periods.
    while (!Texto.empty() &&
           (static_cast<unsigned char>(Texto.back()) <= ' ' || Texto.back() == '.'))
        Texto.pop_back();
    // Example: 0x80070005 comes back as "Access is denied" without its period, while 0x8000FFFF is
    // unchanged because its text ends in a letter.
    return Texto;
}
