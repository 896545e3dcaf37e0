// TDararix: the whole-file copy in memory that Le and Grava use in memory mode, and the two
// memo copies of the record buffer.
#include "data/db/Dararix.h"

#include "data/db/DararixAberto.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Streams.h"

#include <cstring>
#include <limits>
#include <optional>

// The records after the header, as the file holds them now. A file too large for one block,
// or one that cannot be read whole, leaves an empty copy (error 3) that no write-back takes.
void TDararix::letudoparamemoria() {
    FMemoria.Libera();
    FMemoria.TamRegistro = 0;
    if (TamReg <= 0 || FBuffer == nullptr)
        return;
    const TDararixAberto Abertura(*this);
    if (FArquivo < 0)
        return;
    bool Ok = false;
    try {
        const std::int64_t Dados = TamanhoDoArquivo() - HeaderSize;
        const std::int64_t N = Dados > 0 ? Dados / TamReg : 0;
        if (N * TamReg <= std::numeric_limits<std::int32_t>::max()) {
            FMemoria.TamRegistro = TamReg;
            FMemoria.NomeArquivo = FNome;
            FMemoria.Registro = FBuffer;
            FMemoria.Aloca(static_cast<int>(N));
            const auto Bytes = static_cast<std::int32_t>(N * TamReg);
            THandleStream S(FArquivo);
            Ok = S.Seek(HeaderSize, soBeginning) == HeaderSize && (Bytes == 0 || S.Read(FMemoria.Memoria(), Bytes) == Bytes);
        }
    } catch (const Exception&) {
        Ok = false;
    }
    if (!Ok) {
        FMemoria.Libera();
        FMemoria.TamRegistro = 0;
        Falha(ErroLer);
    }
}

// In place over the records, then the file cut after the copy's last record: the header
// stays, and a crash on the way leaves whole records, each the old or the new one.
void TDararix::gravatudodamemoria() {
    if (TamReg <= 0 || FBuffer == nullptr || FMemoria.TamRegistro != TamReg || FMemoria.NomeArquivo != FNome ||
        FMemoria.Registro != FBuffer)
        return;
    const TDararixAberto Abertura(*this);
    std::optional<TVezDeEscrever> Vez;
    bool Ok = FArquivo >= 0 && Vez.emplace(*this);
    if (Ok) {
        const auto Bytes = static_cast<std::int32_t>(static_cast<std::int64_t>(FMemoria.Total) * TamReg);
        THandleStream S(FArquivo);
        Ok = S.Seek(HeaderSize, soBeginning) == HeaderSize && (Bytes == 0 || S.Write(FMemoria.Memoria(), Bytes) == Bytes);
        try {
            if (Ok)
                S.SetSize(HeaderSize + static_cast<std::int64_t>(Bytes));
        } catch (const Exception&) {
            Ok = false;
        }
    }
    if (Ok) {
        Reconta();
        DataLongint = FileAge(FNome);
    } else {
        Falha(ErroGravar);
    }
    Vez.reset();
}

void TDararix::LeDaMemoria() {
    if (FMemoria.Total <= 0) {
        Falha(ErroConversao);
        return;
    }
    // A record the copy does not hold, or a copy of another record size, is a failed read.
    if (Posicao < 0 || Posicao >= FMemoria.Total || FBuffer == nullptr || FMemoria.TamRegistro != TamReg) {
        ultimoregistrolido = -1;
        if (OnDepoisLe)
            OnDepoisLe(this, Posicao);
        Falha(ErroLer);
        return;
    }
    std::memcpy(FBuffer, FMemoria.PonteiroDe(Posicao), static_cast<std::size_t>(TamReg));
    FLeuRegistro = true;
    if (FazForm)
        banco2form(Owner());
    ultimoregistrolido = Posicao;
    if (OnDepoisLe)
        OnDepoisLe(this, Posicao);
}

// True when the copy took the write (or refused it); false when the copy is empty and the
// write goes to the file. The copy does not grow: an append is refused with error 2 instead
// of being dropped without a word.
bool TDararix::GravaNaMemoria() {
    if (FMemoria.Total <= 0)
        return false;
    const bool FormInteiro = !FazForm || FormParaRegistro(Owner());
    const bool Cabe = FormInteiro && Posicao >= 0 && Posicao < FMemoria.Total && FBuffer != nullptr && FMemoria.TamRegistro == TamReg;
    if (Cabe)
        std::memcpy(FMemoria.PonteiroDe(Posicao), FBuffer, static_cast<std::size_t>(TamReg));
    if (OnDepoisGrava)
        OnDepoisGrava(this, Posicao);
    if (!Cabe)
        Falha(ErroGravar);
    return true;
}

void TDararix::memostore() {
    if (FBuffer != nullptr && TamReg > 0)
        FMemo1.assign(FBuffer, FBuffer + TamReg);
}

void TDararix::memorecall() {
    if (FBuffer != nullptr && FMemo1.size() == static_cast<std::size_t>(TamReg))
        std::memcpy(FBuffer, FMemo1.data(), FMemo1.size());
}

void TDararix::memoclear() { FMemo1.clear(); }

void TDararix::memostore1() {
    if (FBuffer != nullptr && TamReg > 0)
        FMemo2.assign(FBuffer, FBuffer + TamReg);
}

void TDararix::memorecall1() {
    if (FBuffer != nullptr && FMemo2.size() == static_cast<std::size_t>(TamReg))
        std::memcpy(FBuffer, FMemo2.data(), FMemo2.size());
}

void TDararix::memoclear1() { FMemo2.clear(); }

bool TDararix::memoigual() {
    return FBuffer != nullptr && TamReg > 0 && FMemo1.size() == static_cast<std::size_t>(TamReg) &&
           std::memcmp(FBuffer, FMemo1.data(), FMemo1.size()) == 0;
}
