// LerSempreTodos: the reader threads and the reading control of the OPC server. One
// TLerSempreTodos per distinct channel reads its channel's rows of the item table through
// the channel's driver copy, again and again, and hands the values to the main thread by
// synchronisation; TLeitura starts and stops them and writes a value to an item.
#pragma once

#include "opcserver/acquisition/Drivers.h"
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/SyncObjs.h"
#include "platform/rtl/Thread.h"

#include <array>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

// Rows the acquisition keeps values for (1 to 6000).
constexpr int LinhasLeitura = 6000;
// The least pause after a pass in which no driver answered (ms): none was called, or every
// read failed (a port that does not open, a driver that is not there fail at once and would
// make the thread go round at the interval). The servers' tick, at which they mark the rows
// they want read.
constexpr int PausaSemLeitura = 100;

// What the acquisition needs of the main form. Called on the main thread only.
class TItensLeitura {
public:
    // Columns of the item table.
    enum : int { Tipo = 1, Valor = 2, Parametro = 3, No = 4, Seletivo = 5, Param2 = 6, Driver = 7, Config = 8 };

    // The options of the form's edits and check boxes, with their defaults applied.
    struct TOpcoes {
        bool Seletivo = false;       // CSeletivo
        bool ManterUltimo = false;   // CManter1
        bool SetPointBuffer = false; // CSetPointBuffer
        int Intervalo = 0;           // EIntervalo
        int Tempo = 1000, TimeOut = 100, RI = 5, Reset = 0, Tentativas = 1;
    };

    virtual ~TItensLeitura() = default;
    // The last row whose "Driver" is not blank.
    virtual int N() = 0;
    virtual AnsiString Celula(int Coluna, int Linha) = 0;
    virtual void DefineCelula(int Coluna, int Linha, const AnsiString& Texto) = 0;
    virtual TOpcoes Opcoes() = 0;
    // The published values by row; the form shows them.
    virtual std::array<double, LinhasLeitura + 1>& ValoresLidos() = 0;
    // After each publication: the "Valor" cells of the rows in view (when not minimised) and
    // the status panel, dark red when Erro.
    virtual void MostraValores(bool Erro) = 0;
    virtual void Ampulheta(bool Ligada) = 0;
    // A reader thread stopped by a failure; its channel has been stopped.
    virtual void FalhaNaLeitura(const AnsiString& Canal, const AnsiString& Mensagem) = 0;
};

// A row is read from and written to a device unless its "Driver" is "VAR" or blank.
bool TemDispositivo(const AnsiString& Driver);

// Types 2 to 5 ("2 - Integer" .. "5 - Double") are numbers; any other row's value is its text.
bool TipoNumerico(const AnsiString& Tipo);

class TLeitura;

// The answer to a write, on the main thread: true when it was written (or had nothing to
// reach), false when it was refused or could not be made.
using TRespostaEscrita = std::function<void(bool Escrito)>;

class TLerSempreTodos : public TThread {
public:
    TLerSempreTodos(TLeitura& Leitura, AnsiString Canal);
    // Writes still waiting are answered false (queued), unwritten.
    ~TLerSempreTodos() override;

    const AnsiString& Canal() const { return FCanal; }
    // Set by the thread while it is inside a driver read.
    std::atomic<bool> Ocupado{false};

    // One value for the channel's device.
    struct TEscrita {
        int No = 2;
        AnsiString Parametro, Param2, Config, Driver;
        double Valor = 0;
        std::chrono::steady_clock::time_point Pedida;
        TRespostaEscrita Resposta;
    };
    // Main thread. The thread makes the driver's write call between two of its reads (so a
    // read and a write never meet in the channel's copy) and answers on the main thread; a
    // write that waited longer than the reading's EsperaEscrita for it is answered false,
    // unwritten.
    void Escreve(TEscrita Escrita);
    // The values of the last pass, rows 1 to 6003; a write may set one while the thread runs.
    void DefineValor(int Linha, double V);
    double ValorDe(int Linha) const;

protected:
    void Execute() override;

private:
    // True when a driver answered a read (or the pass failed).
    bool Passa();
    // True when the row was read from its driver and the driver answered.
    bool LeLinha(int R);
    // Makes the writes waiting (thread).
    void FazEscritas();
    // Waits Ms, making the writes that come meanwhile (thread).
    void Aguarda(int Ms);
    void PublicaValores();
    void FinalizaCanal();
    void TiraRetratos();

    TLeitura& FLeitura;
    AnsiString FCanal;
    int FLimite = 1;
    bool FSeletivo = false;
    bool FManter = false;
    int FIntervalo = 0;
    std::vector<std::atomic<double>> FValores;
    std::vector<std::uint8_t> FMarcados;
    // Copies of the columns "Parâmetro", "Nó", "Param 2", "Driver", "Config." and "Tipo".
    std::vector<AnsiString> FParametro, FNo, FParam2, FDriver, FConfig, FTipo;
    // The writes waiting: the main thread's, taken by the thread through Synchronize.
    std::deque<TEscrita> FEscritas;
    // Set while FEscritas holds a write, so the thread looks only then.
    std::atomic<bool> FHaEscritas{false};
    // Wakes the thread from its pause between passes for a write.
    TEvent FAcorda;
};

class TLeitura {
public:
    // DriverOrigem: the file the channel copies are made from.
    TLeitura(TItensLeitura& Itens, AnsiString DriverOrigem);
    ~TLeitura();

    void IniciaLeitura();
    void ParaLeitura();
    // Writes the value Texto to the item of table row Linha: its "Valor" cell takes the text
    // as sent for a text item (a type other than 2 to 5), the number in the suite's format
    // for a numeric one, and the row's driver gets the number unless the row has no device
    // (TemDispositivo), on its channel's thread; the caller is never held. Resposta (main
    // thread; at once, inside the call, when no device is written) gets false, with nothing
    // written, when Texto is not a number and the row is numeric or has a device, and false
    // when the channel's thread did not come to the write within EsperaEscrita.
    void EscreveItem(int Linha, const AnsiString& Texto, TRespostaEscrita Resposta);

    TItensLeitura& Itens() { return FItens; }
    TDrivers& Drivers() { return FDrivers; }
    int Threads() const { return static_cast<int>(FThreads.size()); }
    TLerSempreTodos& Thread(int I) { return *FThreads.at(static_cast<std::size_t>(I)); }

    // Set when the last driver read failed; cleared by every read.
    std::atomic<bool> ErroLeitura{false};
    // Every reader thread ends when it sees it.
    std::atomic<bool> Parar{false};
    // How long a write waits for its channel's thread to come to it (ms).
    int EsperaEscrita = 15000;

private:
    TItensLeitura& FItens;
    TDrivers FDrivers;
    std::vector<std::unique_ptr<TLerSempreTodos>> FThreads;
};
