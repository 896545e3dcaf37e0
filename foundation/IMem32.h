// TIMem32: the suite's growable array of fixed-size elements in one block of memory, with a
// current index, gap opening and closing, a search for a 32-bit key and an in-place
// quicksort on a key inside each element.
#pragma once

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/BlockTable.h"
#include "platform/rtl/Object.h"

#include <cstdint>
#include <functional>
#include <string_view>

// The partition scan of OrdenaFaixa: advance I and retreat J around the pivot's copy.
using TIMemCompara = std::function<void(TObject* Sender, const void* Pivo, int& I, int& J)>;
using TIMemTroca = std::function<void(TObject* Sender, int I, int J)>;
using TIMemAntesDeLimpar = std::function<void(TObject* Sender)>;
// Elements Primeiro..Ultimo are about to be discarded.
using TIMemApaga = std::function<void(TObject* Sender, int Primeiro, int Ultimo)>;

// Sort kinds of Ordena: the key's type and direction.
enum : int {
    ordInteiroDecrescente = 0, // int32, largest first
    ordRealDecrescente = 1,    // double, largest first; NaN after every number
    ordTextoDecrescente = 2,   // short string, bytes unsigned, a proper prefix smaller
    ordInteiroCrescente = 77,  // int32, smallest first
};

class TIMem32 : public TObject {
public:
    TIMem32() = default;
    TIMem32(const TIMem32&) = delete;
    TIMem32& operator=(const TIMem32&) = delete;
    ~TIMem32() override;

    // Element I, 0 <= I < Total; any other index raises EListError, as a wild pointer into
    // the block would corrupt it.
    void* PonteiroDe(int I) const;
    void* PonteiroAtual() const { return PonteiroDe(Atual); }

    // Room for N elements (and Crescimento more), zeroed; with Zera false left as they come,
    // for a caller that writes every element at once (a file's records).
    void Aloca(int N, bool Zera = true);
    // How callers append: DefineTotal(Total + 1), then fill PonteiroDe(Total - 1).
    void DefineTotal(int N);
    // Opens a gap of N elements at I (the elements from I move up by N); with Ajusta false
    // the count stays and the last N elements fall off. The gap keeps its old bytes.
    void AbreEspaco(int I, int N, bool Ajusta);
    void ApagaFaixa(int I, int N, bool Ajusta);
    // Removes element Atual, or the last one when Atual stands past it; Atual is kept.
    void ApagaAtual();
    void Limpa();

    // The first element whose first four bytes hold V (elements shorter than four bytes
    // compare their own bytes, zero-extended); -1 when none.
    int AchaInteiro(std::int32_t V) const;

    // Sorts every element by the key at Deslocamento as Tipo says (ord* above). The order
    // of equal keys is the Hoare partition's, as it always was: the sort is not stable.
    // An unknown kind, or a key past the element's end, raises EListError.
    void Ordena(int Deslocamento, int Tipo);
    // The quicksort through OnCompara and OnTroca; Atual ends at the last pivot.
    void OrdenaFaixa(int Lo, int Hi);
    // What Ordena installs as OnCompara and OnTroca.
    void ComparaChave(TObject* Sender, const void* Pivo, int& I, int& J);
    void Troca(TObject* Sender, int I, int J);

    // This array becomes a copy of Origem's elements; both arrays' Atual become 0.
    void CopiaDe(TIMem32& Origem);
    // The two arrays trade their blocks (elements, size, room, growth and current index),
    // without a copy; their events stay with each.
    void TrocaElementos(TIMem32& Outro) noexcept;

    TIMemCompara OnCompara;
    TIMemTroca OnTroca;
    TIMemAntesDeLimpar OnAntesDeLimpar;
    TIMemApaga OnApaga;

    std::intptr_t HMem = 0; // global mode: the block's handle; -1 after a failed allocation
    std::uint8_t* Dados = nullptr;
    std::int32_t TamElemento = 4;
    std::int32_t Capacidade = 0;
    std::int32_t Total = 0;
    std::int32_t Atual = 0;
    std::int32_t Crescimento = 10;
    bool ZeraAoCrescer = false; // also zeroes slots that growth within the room brings in
    bool DonoDaMemoria = true;
    bool UsaHeap = true;
    bool PodeEncolher = true;

private:
    struct Ordenacao;
    void Substitui(int N);
    void Libera();
    void ExigeFaixa(int I, int N, int Limite) const;
    std::size_t Bytes(std::int64_t Elementos) const;

    std::int32_t FDeslocamento = 0;
    std::int32_t FTipo = 0;
    Ordenacao* FOrdenacao = nullptr; // while Ordena runs
};

// Counted texts that element records keep outside themselves (the 2D editor's shape names):
// the record holds a block-table handle where the original held a pointer, so a stale or
// doubly freed handle raises EInvalidPointer instead of reaching memory.
void LiberaPonteiro(TBlockHandle& P); // frees a non-nil handle and makes it nil
// Tamanho characters of the block; "" for nil or a count of 0 or less. A count beyond the
// block (a damaged record) reads only what the block holds.
AnsiString TextoDeBuffer(TBlockHandle Buffer, std::int32_t Tamanho);
// Frees the old block and makes one of exactly the text's length (no terminator); an empty
// text leaves nil and 0.
void BufferDeTexto(TBlockHandle& Buffer, std::int32_t& Tamanho, std::string_view Texto);
