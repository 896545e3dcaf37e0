// Drivers: the driver host. Each acquisition channel gets its own copy of the driver
// ("quarvel.dll", a shared object whose one entry point is dllExecutarEsteDriver), loaded on
// its own so that the copies keep separate state; the routines make the driver's configure,
// read, write and stop calls through a channel's copy.
#pragma once

#include "platform/rtl/AnsiString.h"

#include <cstdint>
#include <memory>
#include <vector>

// The entry point's contract: 13 arguments in this order (see Drivers.cpp for what each
// operation passes).
extern "C" {
using TDllExecutarEsteDriver = std::int32_t (*)(const char* Driver, const char* Numero, const char* Canal,
                                                std::int32_t P4, std::int32_t Operacao, std::int32_t Node,
                                                std::int32_t P7, const char* Valor, const char* Parametro,
                                                const char* Param2, double* Resultado, std::int32_t* Status,
                                                char* Resposta);
}

enum : std::int32_t { opConfigura = 0, opLe = 1, opEscreve = 2, opFinaliza = 1000 };

// The driver settings block, passed by address to configure, write and stop calls.
#pragma pack(push, 1)
struct TConfigDriver {
    std::int32_t Status = 0;
    std::int32_t Tempo = 1000;
    std::int32_t TimeOut = 100;
    std::int32_t RI = 5;
    std::int32_t Reset = 60000;
    std::int32_t Tentativas = 1;
    std::int32_t Reservado1 = 0;
    std::uint8_t NumeroDeBytes = 0;
    std::uint8_t Purge = 0;
    std::uint8_t Eco = 0;
    std::uint8_t Reservado2 = 0;
    std::int32_t Batelada = 0;
};
#pragma pack(pop)
static_assert(sizeof(TConfigDriver) == 36);
static_assert(offsetof(TConfigDriver, NumeroDeBytes) == 28 && offsetof(TConfigDriver, Batelada) == 32);

// A read that the driver did not answer.
constexpr std::int32_t StatusSemResposta = 5;

class PrivateFolder;
class SharedLibrary;

class TDrivers {
public:
    // Driver: the file the copies are made from (the program folder's "quarvel.dll").
    explicit TDrivers(AnsiString Driver);
    ~TDrivers();
    TDrivers(const TDrivers&) = delete;
    TDrivers& operator=(const TDrivers&) = delete;

    // The first entry whose name is Canal exactly; with Cria and none, a new entry (name: the
    // text cut to 31 characters) with its own loaded copy, also when loading failed. -1 when
    // none and not Cria.
    int CanalDoDriver(bool Cria, const AnsiString& Canal);
    // Configure and stop: when Canal holds ":", Driver is not empty and Canal has an entry.
    void ConfiguraDriver(const AnsiString& Driver, const AnsiString& Canal);
    void FinalizaDriver(const AnsiString& Driver, const AnsiString& Canal);
    // Status 5 and MarcadorSemValor unless a copy answered; safe on the reader threads, each
    // on its own channel, while the table does not change.
    double LeDriver(int Node, const AnsiString& Parametro, const AnsiString& Param2, const AnsiString& Driver,
                    const AnsiString& Canal, std::int32_t& Status);
    // When Driver is not empty and Canal has an entry.
    void EscreveDriver(int Node, const AnsiString& Parametro, const AnsiString& Param2, double Valor,
                       const AnsiString& Canal, const AnsiString& Driver);
    // Unloads every copy and empties the table; the copies' files go with the folder.
    void LiberaDrivers();

    int Total() const { return static_cast<int>(FCanais.size()); }
    const AnsiString& Nome(int I) const;
    bool Carregado(int I) const;
    // Where channel I's copy is (for the tests that look into a copy).
    AnsiString ArquivoDaCopia(int I) const;

    // The settings block; written on the main thread only.
    TConfigDriver Config;

private:
    struct TCanalDriver;
    TDllExecutarEsteDriver Entrada(const AnsiString& Driver, const AnsiString& Canal, bool PedeDoisPontos) const;

    AnsiString FDriver;
    std::unique_ptr<PrivateFolder> FPasta;
    std::vector<std::unique_ptr<TCanalDriver>> FCanais;
};

// n of a channel text: the integer before its first ":", 1 when that is not a number.
int NumeroDoCanal(const AnsiString& Canal);
