// TDararix: dBase files. The header becomes declarations of blank-padded text fields, a new
// file's header is built from the declarations, and every write updates the count and date.
#include "data/db/Dararix.h"

#include "data/db/DararixNomes.h"
#include "foundation/aleph.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/IntConvert.h"
#include "platform/rtl/PascalStrings.h"
#include "platform/rtl/SafeSave.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TextCompare.h"

#include <cstring>

namespace {

constexpr int Unidade = 32;
constexpr int MaximoUnidades = 1090; // header sizes 33 .. 34912

std::uint16_t Le16(const std::uint8_t* P) { return static_cast<std::uint16_t>(P[0] | (P[1] << 8)); }

void Poe16(std::uint8_t* P, std::uint32_t V) {
    P[0] = static_cast<std::uint8_t>(V);
    P[1] = static_cast<std::uint8_t>(V >> 8);
}

void Poe32(std::uint8_t* P, std::uint32_t V) {
    for (int I = 0; I < 4; ++I)
        P[I] = static_cast<std::uint8_t>(V >> (8 * I));
}

// A name that the declaration language would read as more than a name is damage (or worse).
bool NomeValido(const AnsiString& Nome) {
    if (Trim(Nome).empty())
        return false;
    for (const char C : Nome)
        if (static_cast<unsigned char>(C) < 32 || AnsiString(":;[](){}'").find(C) != AnsiString::npos)
            return false;
    return true;
}

struct TDescritor {
    AnsiString Nome, Tipo, Linha;
    int Comprimento = 0;
};

AnsiString LinhaDeclarada(const AnsiString& Nome, char Tipo, int Comprimento) {
    if (Tipo == 'D' && Comprimento == 8)
        return Nome + ":datadbf;";
    // B C F L M N, and every other letter: a text of the field's width, so that the fields
    // after it stay where the file has them.
    return Nome + ":strig;[" + std::to_string(Comprimento) + "]";
}

} // namespace

void TDararix::ledbf() {
    if (!dbf)
        return;
    if (!FileExists(FNome)) {
        criadbf();
        if (!FileExists(FNome))
            return;
    }
    const int H = Aberto() ? -1 : FileOpen(FNome, fmOpenRead | fmShareDenyNone);
    const int Usado = H >= 0 ? H : FArquivo;
    if (Usado < 0) {
        Falha(ErroCabecalhoDBF);
        return;
    }
    THandleStream S(Usado);
    const std::int64_t TamanhoArquivo = S.Size();
    std::uint8_t C[Unidade] = {};
    bool Ok = S.Seek(0, soBeginning) == 0 && S.Read(C, Unidade) == Unidade;
    const int Cabecalho = Le16(C + 8);
    const int Q = (Cabecalho - 1) / Unidade;
    Ok = Ok && Cabecalho >= 1 && Q >= 1 && Q <= MaximoUnidades && Cabecalho <= TamanhoArquivo;
    TStringList Linhas;
    Linhas.Add("A000x:byte;");
    int SomaComprimentos = 1;
    for (int I = 1; Ok && I < Q; ++I) {
        std::uint8_t D[Unidade];
        if (S.Read(D, Unidade) != Unidade) {
            Ok = false;
            break;
        }
        if (D[0] == 0x0D) // the terminator: header space after it holds no fields
            break;
        int L = 0;
        while (L < 11 && D[L] != 0)
            ++L;
        const AnsiString Nome(reinterpret_cast<const char*>(D), static_cast<std::size_t>(L));
        if (!NomeValido(Nome)) {
            Ok = false;
            break;
        }
        Linhas.Add(LinhaDeclarada(Nome, static_cast<char>(D[11]), D[16]));
        SomaComprimentos += D[16];
    }
    // The record size the header states must be the one the descriptors add up to.
    Ok = Ok && Le16(C + 10) == SomaComprimentos;
    if (H >= 0)
        FileClose(H);
    if (!Ok) {
        Falha(ErroCabecalhoDBF);
        return;
    }
    HeaderSize = Cabecalho;
    FVariaveis.Assign(Linhas);
}

void TDararix::criadbf() {
    std::vector<std::uint8_t> Cabecalho(Unidade, 0);
    int Y = 0, M = 0, D = 0;
    DecodeDate(Date(), Y, M, D);
    Cabecalho[0] = 3;
    Cabecalho[1] = static_cast<std::uint8_t>(Y - 1900);
    Cabecalho[2] = static_cast<std::uint8_t>(M);
    Cabecalho[3] = static_cast<std::uint8_t>(D);
    std::uint32_t TamanhoCabecalho = Unidade, TamanhoRegistro = 0;
    for (int I = 0; I < FVariaveis.Count(); ++I) {
        const AnsiString Linha = UpperCase(Trim(FVariaveis[I]));
        const std::size_t P = Linha.find(':');
        const AnsiString Nome = Trim(Linha.substr(0, P == AnsiString::npos ? 0 : P));
        const std::size_t PV = P == AnsiString::npos ? AnsiString::npos : Linha.find(';', P + 1);
        const AnsiString Palavra = P == AnsiString::npos ? AnsiString()
                                       : Trim(Linha.substr(P + 1, PV == AnsiString::npos ? AnsiString::npos : PV - P - 1));
        int Declarado = 0;
        if (const std::size_t A = Linha.find('[', P == AnsiString::npos ? 0 : P); A != AnsiString::npos) {
            const std::size_t F = Linha.find(']', A);
            Declarado = StrToIntDef(Trim(Linha.substr(A + 1, F == AnsiString::npos ? AnsiString::npos : F - A - 1)), 0);
        }
        char Tipo = 'N';
        int Comprimento = 32, Decimais = 15;
        if (Palavra == "INTEGER" || Palavra == "LONGINT" || Palavra == "WORD" || Palavra == "BYTE")
            Decimais = 0;
        else if (Palavra == "STRING" || Palavra == "STRIG") {
            Tipo = 'C';
            Comprimento = Declarado;
            Decimais = 0;
        }
        // The descriptor keeps the length in one byte; a longer text field cannot be written.
        if (Comprimento < 0 || Comprimento > 255 || TamanhoCabecalho + Unidade + 1 > 34912u) {
            Falha(ErroCabecalhoDBF);
            return;
        }
        std::uint8_t Descritor[Unidade] = {};
        std::memcpy(Descritor, Nome.data(), std::min<std::size_t>(Nome.size(), 11));
        Descritor[11] = static_cast<std::uint8_t>(Tipo);
        Descritor[16] = static_cast<std::uint8_t>(Comprimento);
        Descritor[17] = static_cast<std::uint8_t>(Decimais);
        Cabecalho.insert(Cabecalho.end(), Descritor, Descritor + Unidade);
        TamanhoCabecalho += Unidade;
        TamanhoRegistro += static_cast<std::uint32_t>(Comprimento);
    }
    Cabecalho.push_back(0x0D);
    ++TamanhoCabecalho;
    ++TamanhoRegistro;
    if (TamanhoRegistro > 65535) {
        Falha(ErroCabecalhoDBF);
        return;
    }
    Poe16(&Cabecalho[8], TamanhoCabecalho);
    Poe16(&Cabecalho[10], TamanhoRegistro);
    // The whole header goes in one save: no half-made file is left behind. Where no file was,
    // it is linked in without replacing one: of programs making it at once (another program
    // deleted it), one makes it and the others keep the file it made.
    const std::string_view Bytes(reinterpret_cast<const char*>(Cabecalho.data()), Cabecalho.size());
    const bool Feito = FileExists(FNome) ? TrySaveFileSafely(FNome, Bytes) : TryCreateFileSafely(FNome, Bytes) || FileExists(FNome);
    if (!Feito)
        Falha(ErroCabecalhoDBF);
}

void TDararix::AtualizaCabecalhoDBF() {
    if (!dbf)
        return;
    const int H = Aberto() ? -1 : FileOpen(FNome, fmOpenReadWrite | fmShareDenyNone);
    const int Usado = H >= 0 ? H : FArquivo;
    bool Ok = Usado >= 0;
    if (Ok) {
        THandleStream S(Usado);
        std::uint8_t C[Unidade];
        Ok = S.Seek(0, soBeginning) == 0 && S.Read(C, Unidade) == Unidade;
        const int Cabecalho = Le16(C + 8);
        const int Q = (Cabecalho - 1) / Unidade;
        Ok = Ok && Q >= 1 && Q <= MaximoUnidades;
        if (Ok) {
            HeaderSize = Cabecalho;
            Poe32(C + 4, static_cast<std::uint32_t>(Registros));
            C[1] = static_cast<std::uint8_t>(AnoHoje - 1900);
            C[2] = static_cast<std::uint8_t>(MesHoje);
            C[3] = static_cast<std::uint8_t>(DiaHoje);
            // One 32-byte write in place: the unit is written whole or not at all.
            Ok = S.Seek(0, soBeginning) == 0 && S.Write(C, Unidade) == Unidade;
        }
    }
    if (H >= 0)
        FileClose(H);
    if (!Ok)
        Falha(ErroCabecalhoDBF);
}
