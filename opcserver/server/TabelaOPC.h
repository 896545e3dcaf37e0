// TTabelaOPC: what the server objects read of the program's item table (the main form's
// grid, rows 1 to N, row 0 the titles), its options, and the counters they ask it to
// update. The program sets the one table in use with DefineTabelaOPC.
#pragma once

#include "platform/com/Variant.h"
#include "platform/rtl/AnsiString.h"

#include <functional>

class TTabelaOPC {
public:
    virtual ~TTabelaOPC() = default;

    // The last row whose "Driver" is not blank.
    virtual int N() const = 0;
    virtual AnsiString Nome(int Linha) const = 0;
    virtual AnsiString Tipo(int Linha) const = 0;
    // The value of row Indice + 1 (never raises).
    virtual TOleVariant ValorDoItem(int Indice) = 0;
    // Sends the value to row Indice + 1's device without holding the caller: Resposta runs
    // on the main thread once, false when the value could not be written (a table held in
    // memory, or a row of no device, may answer at once, inside the call).
    using TRespostaEscrita = std::function<void(bool Escrito)>;
    virtual void EscreveItem(int Indice, const TOleVariant& Valor, TRespostaEscrita Resposta) = 0;
    // Reads row Indice + 1 from its device without holding the caller: Resposta runs on the
    // main thread with the value once it is read (a table held in memory may answer at once;
    // a read that cannot be made may never answer).
    using TRespostaLeitura = std::function<void(const TOleVariant& Valor)>;
    virtual void LeituraSincrona(int Indice, TRespostaLeitura Resposta) = 0;

    // The options of the main form.
    virtual bool Assincrono() const = 0;
    virtual bool TempoUpdate() const = 0;
    virtual bool PropriedadesDesligadas() const = 0;

    // Servers or groups came or went.
    virtual void AtualizaContadores(int Clientes, int Grupos) = 0;
};

void DefineTabelaOPC(TTabelaOPC* Tabela);
TTabelaOPC* TabelaOPC();

// An item name's reference: row + 99 for the first row 1..N whose "Nome" is exactly the
// name, 0 when none.
int BuscaItem(const AnsiString& Nome);
// The VARTYPE a row's "Tipo" gives.
VARTYPE TipoCanonico(int Linha);
// Every item of the table can be written.
constexpr bool ItemGravavel = true;
constexpr std::uint32_t DireitosDeAcesso(bool Gravavel) { return Gravavel ? 3 : 1; }
