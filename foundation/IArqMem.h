// TIArqMem: a file of fixed-size records held whole in one block of memory: loaded at once,
// read and changed through a current index and a record buffer, written back whole or one
// record in place, and able to tell whether another program changed the file since.
// Also the unit's routines over raw blocks: pointer steps, byte moves and two-dimensional
// tables of 16-bit, 32-bit and short-string cells.
#pragma once

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FileIdentity.h"
#include "platform/rtl/Object.h"

#include <cstdint>
#include <optional>
#include <string_view>

// The record file: no header, record i at byte i * TamRegistro, as many records as whole
// TamRegistro pieces fit in the file (a partial record at the end is ignored).
class TIArqMem : public TObject {
public:
    TIArqMem() = default;
    TIArqMem(const TIArqMem&) = delete;
    TIArqMem& operator=(const TIArqMem&) = delete;
    ~TIArqMem() override;

    // A zeroed block for N + Sobra records; Total = N.
    void Aloca(int N);
    // Keeps the records that fit. N = 0 only empties the count: the block and its room stay.
    void Redimensiona(int N);
    void DefineUltimo(int I);
    void DefineTotal(int N) { DefineUltimo(N - 1); }
    // False when I < Total; otherwise makes I the last index and returns true.
    bool GaranteIndice(int I);
    // A gap of N records at I; without Ajusta the records move into the spare room, which
    // must hold them (EListError otherwise).
    void AbreEspaco(int I, int N, bool Ajusta);
    // Removes record Atual (the last one when Atual stands past it); the block keeps its size.
    void ApagaAtual();
    // N records from index Origem to Destino inside the room (the ranges may overlap).
    void CopiaRegistros(int Destino, int Origem, int N);

    // The buffer in use (Registro as it stood at the last allocation or load) to and from
    // record Atual; false, and nothing copied, when there is no buffer or Atual is not a
    // record.
    bool PoeRegistro();
    bool PegaRegistro();

    void* Memoria() const { return Dados; }
    // Record I of the room, 0 <= I < Capacidade; other indexes raise EListError.
    void* PonteiroDe(int I) const;
    void* PonteiroAtual() const { return PonteiroDe(Atual); }

    // The file operations report failure with false (and the reason in Erro when given);
    // none raises. A failed Carrega keeps the records and count held before; a failed Salva
    // leaves the old file as it was; a failed GravaRegistro changed at most that record, and
    // it writes no record beyond the one that follows the file's end.
    bool Carrega(AnsiString* Erro = nullptr);
    bool Salva(AnsiString* Erro = nullptr);
    bool GravaRegistro(AnsiString* Erro = nullptr);

    void MarcaIdade();
    // MarcaIdade for records read from the file after Antes was taken of it: a write during
    // the read makes the next comparison fail rather than being taken for read.
    void MarcaIdade(const std::optional<TFileStamp>& Antes);
    // The file is as this object last loaded or wrote it: the same file (device and inode),
    // size and modification time to the nanosecond; one status call. False before the first
    // load or write.
    bool ArquivoInalterado() const;
    // The file's stamp as this object last loaded, saved or wrote it (for a load, as it was
    // before the read began); nullopt before, or when the file could not be reached then.
    const std::optional<TFileStamp>& Selo() const { return FSelo; }

    // Grows with every change this object makes to its records or their count, and with
    // Mudou, which a caller that wrote records through PonteiroDe or Memoria calls: a copy made
    // of the records (a sorted one) holds while the version and the stamp stay. No two objects
    // share a version.
    std::uint64_t Versao() const { return FVersao; }
    void Mudou();
    int RegistrosNoDisco() const;

    // The source's records, size, room and Idade (not its file name); both Atual become 0.
    void CopiaDe(TIArqMem& Origem);
    void Libera();

    AnsiString NomeArquivo;
    void* Registro = nullptr; // the caller's record buffer, TamRegistro bytes
    std::int32_t TamRegistro = 0;
    std::int32_t Atual = 0;
    std::int32_t Total = 0;
    std::int32_t Capacidade = 0;
    std::uint8_t* Dados = nullptr;
    std::int32_t Sobra = 0;
    bool Ampulheta = false; // stored: the hourglass belongs to the GUI layer
    TDateTime Idade = 0;

private:
    void NovoBloco(int Registros); // raises EOutOfMemory, changing nothing
    void Adota(std::uint8_t* Bloco, int Registros, int NovoTotal);
    void Marca();
    static std::uint64_t NovaVersao();

    void* FBufferEmUso = nullptr;
    std::int32_t FBytesAlocados = 0;
    bool FAlocado = false;
    std::optional<TFileStamp> FSelo;
    mutable TFileStampWatch FVigia;
    std::uint64_t FVersao = NovaVersao();
};

void* SomaPonteiro(void* P, std::intptr_t N);
bool MemoriaIgual(const void* A, const void* B, std::size_t N);
void MoveBytes(void* Bloco, std::size_t Destino, std::size_t Origem, std::size_t N);

// Cell Linha * TamLinha + Coluna of a table of cells; the table is the caller's.
std::int16_t LeInt16XY(const void* Tabela, int Linha, int Coluna, int TamLinha);
void PoeInt16XY(void* Tabela, int Linha, int Coluna, int TamLinha, std::int16_t Valor);
std::int32_t LeInt32XY(const void* Tabela, int Linha, int Coluna, int TamLinha);
void PoeInt32XY(void* Tabela, int Linha, int Coluna, int TamLinha, std::int32_t Valor);
// Short-string cells of L + 1 bytes (a length byte, then at most L characters), 1 <= L <= 255.
// A length byte above L (a damaged table) reads as L.
AnsiString LeStringXY(const void* Tabela, int L, int Linha, int Coluna, int TamLinha);
void PoeStringXY(void* Tabela, int L, int Linha, int Coluna, int TamLinha, std::string_view Texto);

// Appends N zero bytes at the end of an open file (a FileOpen handle); false on a failed
// write.
bool AcrescentaZeros(int Arquivo, std::int64_t N);
