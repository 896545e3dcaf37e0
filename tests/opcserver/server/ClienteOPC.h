// What the client scenarios need of their environment, and the client's callback sink.
// A scenario reaches the server only through interface pointers, as an OPC client does:
// it asks the environment for a new server object, for the server's update tick and for
// the item table's state (values and options the server's operator sets).
#pragma once

#include "opcserver/interfaces/OpcDa.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

class TAmbienteOPC {
public:
    virtual ~TAmbienteOPC() = default;
    // A new server object, as a client creates it by its class identifier.
    virtual HRESULT CriaServidor(IUnknown** Servidor) = 0;
    // One update tick of the server at the given time.
    virtual void Tic(TDateTime Agora) = 0;
    // The server's options.
    virtual void DefineAssincrono(bool Valor) = 0;
    virtual void DefineTempoUpdate(bool Valor) = 0;
    virtual void DefinePropriedadesDesligadas(bool Valor) = 0;
    // The value the acquisition gives row Linha, and what a device read of it answers.
    virtual void DefineValor(int Linha, const TOleVariant& Valor) = 0;
    virtual void DefineLeitura(int Linha, const TOleVariant& Valor) = 0;
    // Rows written by the server and the values, in order; whether writes succeed.
    virtual std::vector<std::pair<int, AnsiString>> Escritas() const = 0;
    virtual void DefineEscritaFalha(bool Valor) = 0;
    // The server's tick count from now on: Inicio, then each reading Passo more; SoltaTique
    // gives back the system's.
    virtual void FixaTique(std::uint32_t Inicio, std::uint32_t Passo) = 0;
    virtual void SoltaTique() = 0;
    // Blocks of task memory and objects live in the server (for leak checks).
    virtual long MemoriaEmUso() const = 0;
};

// The item table every environment holds for the scenarios (rows 1 to 7, N = 6):
//   1 "TEMP" "5 - Double" 21.5        2 "NIVEL" "2 - Integer" 7
//   3 "MSG" "8 - String" "alô"        4 "TEMP" "3 - Long" 99 (a repeated name)
//   5 "LIGA" "B - Boolean" "True"     6 "VAZIO" "" (no type)
//   7 "FORA" "5 - Double", after N
struct TLinhaTeste {
    const char* Nome;
    const char* Tipo;
    const char* Valor;
};
extern const TLinhaTeste LinhasTeste[7];
constexpr int NTeste = 6;

// One callback the sink received.
struct TChamada {
    std::string Metodo; // "OnDataChange", "OnReadComplete", "OnWriteComplete", "OnCancelComplete", "ShutdownRequest"
    DWORD Transacao = 0;
    OPCHANDLE Grupo = 0;
    HRESULT Qualidade = 0;
    HRESULT Erro = 0;
    std::vector<OPCHANDLE> Clientes;
    std::vector<TOleVariant> Valores;
    std::vector<WORD> Qualidades;
    std::vector<FILETIME> Horas;
    std::vector<HRESULT> Erros;
    AnsiString Texto;
};

class TSinkCliente : public TComClass<IOPCDataCallback, IOPCShutdown> {
public:
    HRESULT OnDataChange(DWORD dwTransid, OPCHANDLE hGroup, HRESULT hrMasterquality, HRESULT hrMastererror,
                         DWORD dwCount, const OPCHANDLE* phClientItems, const VARIANT* pvValues,
                         const WORD* pwQualities, const FILETIME* pftTimeStamps, const HRESULT* pErrors) override;
    HRESULT OnReadComplete(DWORD dwTransid, OPCHANDLE hGroup, HRESULT hrMasterquality, HRESULT hrMastererror,
                           DWORD dwCount, const OPCHANDLE* phClientItems, const VARIANT* pvValues,
                           const WORD* pwQualities, const FILETIME* pftTimeStamps, const HRESULT* pErrors) override;
    HRESULT OnWriteComplete(DWORD dwTransid, OPCHANDLE hGroup, HRESULT hrMastererr, DWORD dwCount,
                            const OPCHANDLE* pClienthandles, const HRESULT* pErrors) override;
    HRESULT OnCancelComplete(DWORD dwTransid, OPCHANDLE hGroup) override;
    HRESULT ShutdownRequest(LPCWSTR szReason) override;

    std::vector<TChamada> Chamadas;
    // Runs inside the next callback (once), as a client's code would.
    std::function<void()> NaChamada;
    bool Lanca = false; // the callback raises

private:
    void Registra(TChamada C);
};

struct TCenario {
    const char* Nome;
    std::function<void(TAmbienteOPC&)> Roda;
};
// The table of client scenarios.
const std::vector<TCenario>& CenariosCliente();

// What the calls with a count and no array are made on: a server object with a group of one
// item ("TEMP") and a data sink advised on the group.
struct TAlvosOPC {
    TComPtr<IUnknown> Servidor, Grupo;
    TComPtr<TSinkCliente> Sink;
    std::uint32_t Cookie = 0;
};
TAlvosOPC PreparaAlvos(TAmbienteOPC& A);
void SoltaAlvos(TAlvosOPC& Alvos);

// Every method of the server's and group's interfaces that takes a count and arrays of that
// many entries, called with count N and every array left out (its outputs set to something
// other than null first). Each must answer E_INVALIDARG at once, with every output null,
// and allocate nothing for the count.
struct TChamadaSemArray {
    const char* Nome;
    // The answer; SaidasNulas tells whether every output came back null.
    std::function<HRESULT(const TAlvosOPC& Alvos, DWORD N, bool& SaidasNulas)> Chama;
};
const std::vector<TChamadaSemArray>& ChamadasSemArray();
inline void PrintTo(const TChamadaSemArray& C, std::ostream* Os) { *Os << C.Nome; }
