// TDararix: temporary code fields, extra columns of the code index filled from the records,
// from the hits, from another database (join) or from groups of hits.
#include "data/db/Dararix.h"

#include "data/db/DararixAberto.h"
#include "data/db/DararixNomes.h"
#include "foundation/beth.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/IntConvert.h"
#include "platform/rtl/PascalStrings.h"
#include "platform/rtl/TextCompare.h"

#include <algorithm>
#include <cstring>

namespace {

void PoeTexto(TIArqMem& A, int R, const AnsiString& Texto) {
    // Out-of-range records and arrays with no entry size are left alone.
    if (R < 0 || R >= A.Total || A.TamRegistro <= 0)
        return;
    auto* P = static_cast<std::uint8_t*>(A.PonteiroDe(R));
    // The entry becomes a length byte and then the text, with the rest zeroed. The length is
    // capped at TamRegistro-1 and 255: with TamRegistro 10 and a 12-character text, byte 0 is 9
    // and 9 characters follow.
    const std::size_t N = std::min<std::size_t>({Texto.size(), static_cast<std::size_t>(A.TamRegistro - 1), 255});
    std::memset(P, 0, static_cast<std::size_t>(A.TamRegistro));
    P[0] = static_cast<std::uint8_t>(N);
    std::memcpy(P + 1, Texto.data(), N);
}

} // namespace

// The common start: the count refreshed, the name appended to campocodigos and its array
// made. -1 (and nothing appended) when every array is taken.
int TDararix::NovoCodigoTemporario(std::string_view Nome) {
    // The count is refreshed first because the callers size the new array with Registros right
    // after this.
    Reconta();
    if (FCampoCodigos.Count() >= MaximoIndicesPorCodigo)
        return -1;
    FCampoCodigos.Add(AnsiString(Nome));
    const int N = FCampoCodigos.Count() - 1;
    MatrizDoCodigo(N);
    return N;
}

void TDararix::criacodigotemporario(std::string_view Nome, int TamanhoEntrada) {
    const int N = NovoCodigoTemporario(Nome);
    if (N < 0)
        return;
    TIArqMem& A = MatrizDoCodigo(N);
    // A negative entry size is clamped to 0, and the array gets one entry per record.
    A.TamRegistro = std::max(0, TamanhoEntrada);
    A.Aloca(std::max(0, Registros));
}

// Both fill operations: every record (Hits false) or the hits' records only.
void TDararix::PreencheCodigoTemporario(std::string_view Nome, bool Hits) {
    const int N = NovoCodigoTemporario(Nome);
    if (N < 0)
        return;
    TIArqMem& A = MatrizDoCodigo(N);
    const bool Busca = campobusca(Nome);
    // A search field has no field number, and a number of 0 means the name is no declared field.
    // In that case the name stays appended with an empty array.
    const int Numero = Busca ? 0 : IndicedoCampo(Nome);
    if (!Busca && Numero == 0)
        return;
    // Search-field text is stored in 128-byte entries: 127 characters at most plus the length
    // byte.
    A.TamRegistro = Busca ? 128 : FCampos[static_cast<std::size_t>(Numero - 1)].Tamanho;
    A.Aloca(std::max(0, Registros));
    if (Hits && ModoINM)
        A.NomeArquivo = NomeColuna(FNome, Nome);
    // The current record and hit position are put back once the walk reaches its end. When
    // Processo returns true, the walk stops where it is.
    const int PosicaoAntes = Posicao, PosindAntes = FPosind;
    // With no hits Ultimo is -1, and the loop does not run.
    const int Ultimo = (Hits ? Achados : Registros) - 1;
    if (Processo(1, 0, Ultimo))
        return;
    for (int V = 0; V <= Ultimo; ++V) {
        // SetPosind moves through the hit list and sets Posicao to the hit's record, which R then
        // reads.
        if (Hits)
            SetPosind(V);
        else
            Posicao = V;
        if (Processo(1, V, Ultimo))
            return;
        const int R = Posicao;
        if (R < 0 || R >= A.Total)
            continue;
        if (Busca) {
            AnsiString T;
            lecampobusca(Nome, R, T);
            PoeTexto(A, R, T.substr(0, 127));
            continue;
        }
        const TCampoDararix& C = FCampos[static_cast<std::size_t>(Numero - 1)];
        // In column mode only this field's file is read, after the record of fields already read
        // is cleared. Otherwise the whole record is read, and a read error skips the record.
        if (ModoINM) {
            EsqueceCamposLidos();
            if (!LeCampoDoArquivo(Numero))
                continue;
        } else {
            if (!Aberto())
                Abre();
            FErro = 0;
            LeSimples();
            if (FErro != 0)
                continue;
        }
        // The field's raw bytes are copied from its offset in the record buffer into record R's
        // entry.
        std::memcpy(A.PonteiroDe(R), FBuffer + C.Deslocamento, C.Tamanho);
    }
    Posicao = PosicaoAntes;
    SetPosind(PosindAntes);
    Processo(1, Ultimo, Ultimo);
}

void TDararix::abrecodigotemporarioGERAL(std::string_view Nome) { PreencheCodigoTemporario(Nome, false); }

void TDararix::abrecodigotemporario(std::string_view Nome) { PreencheCodigoTemporario(Nome, true); }

// The last code field goes, with its array and its file. In column mode a file that holds a
// declared variable's column is data, not an index: it is never deleted here.
void TDararix::fechacodigotemporario() {
    const int N = FCampoCodigos.Count() - 1;
    if (N < 0)
        return;
    const AnsiString Nome = FCampoCodigos[N];
    // The name leaves campocodigos even when it has no array to drop.
    FCampoCodigos.Delete(N);
    if (N >= MaximoIndicesPorCodigo || !Codigos[static_cast<std::size_t>(N)])
        return;
    Codigos[static_cast<std::size_t>(N)].reset();
    if (ModoINM) {
        // The column names are compared with the trimmed, upper-cased code name.
        const AnsiString Base = UpperCase(Trim(Nome));
        if (std::any_of(FColunas.begin(), FColunas.end(), [&](const TVariavelColuna& V) { return V.Nome == Base; }))
            return;
        DeleteFile(NomeColuna(FNome, Nome));
    } else {
        // Outside column mode, the index file is named by the code's position N.
        DeleteFile(NomeIndiceCodigo(FNome, N));
    }
}

void TDararix::joincampotemporario(std::string_view Temporario, std::string_view CampoLocal, TDararix& Outro,
                                   std::string_view CampoResultado, std::string_view CampoChave) {
    const TDararixAberto OutroAberto(Outro);
    int K = PosicaoDoCodigo(Temporario);
    // An existing array is reused; otherwise one is made, sized to the result field's length in
    // Outro.
    if (K < 0 || !Codigos[static_cast<std::size_t>(K)]) {
        criacodigotemporario(Temporario, Outro.CampoLen(CampoResultado));
        K = PosicaoDoCodigo(Temporario);
    }
    const int Chave = Outro.IndicedoCampo(CampoChave);
    if (K >= 0 && Codigos[static_cast<std::size_t>(K)] && Chave > 0) {
        TIArqMem& A = *Codigos[static_cast<std::size_t>(K)];
        const TCampoDararix& C = Outro.FCampos[static_cast<std::size_t>(Chave - 1)];
        for (int I = 0; I < A.Total; ++I) {
            AnsiString Texto;
            lecampostring(CampoLocal, I, Texto);
            int Achado = -1;
            if (C.Tipo == tcLongint) {
                // A long-integer key is parsed from the trimmed text, and a text that is not a
                // number searches for 0.
                const std::int32_t V = StrToIntDef(Trim(Texto), 0);
                Achado = Outro.achacampogenerico(0, CampoChave, 0, &V);
            } else {
                // The zeroed buffer has at least 257 bytes. A string key gets a length byte before
                // the text, and other types get the raw text with zero padding.
                std::vector<std::uint8_t> B(std::max<std::size_t>(257, C.Tamanho + 1), 0);
                const std::size_t L = std::min<std::size_t>(Texto.size(), 255);
                if (C.Tipo == tcString) {
                    B[0] = static_cast<std::uint8_t>(L);
                    std::memcpy(B.data() + 1, Texto.data(), L);
                } else {
                    std::memcpy(B.data(), Texto.data(), L);
                }
                Achado = Outro.achacampogenerico(0, CampoChave, -1, B.data());
            }
            AnsiString Resultado;
            // When no record matches, the result is empty, so the entry gets a zero length.
            if (Achado >= 0)
                Outro.lecampostring(CampoResultado, Achado, Resultado);
            PoeTexto(A, I, Resultado);
        }
    }
}

// Runs of equal group keys along the hits (the hits sorted by the group field first): the
// last hit of each run stays, with the run's count or sum in its record's entry.
void TDararix::groupcampotemporario(std::string_view Temporario, std::string_view CampoGrupo, bool Contando,
                                    std::string_view CampoSoma) {
    if (Achados == 0)
        return;
    // A count is stored as a 4-byte integer, and a sum as an 8-byte double.
    const int Tamanho = Contando ? 4 : 8;
    int K = PosicaoDoCodigo(Temporario);
    if (K < 0 || !Codigos[static_cast<std::size_t>(K)]) {
        criacodigotemporario(Temporario, Tamanho);
        K = PosicaoDoCodigo(Temporario);
        if (K < 0)
            return;
    } else {
        Reconta();
        Codigos[static_cast<std::size_t>(K)]->TamRegistro = Tamanho;
        // An existing array is given the new entry size and sized again to the current record
        // count.
        Codigos[static_cast<std::size_t>(K)]->Aloca(Registros);
    }
    TIArqMem& A = *Codigos[static_cast<std::size_t>(K)];
    auto Guarda = [&](int R, double Valor) {
        if (R < 0 || R >= A.Total)
            return;
        if (Contando) {
            const auto V = static_cast<std::int32_t>(Valor);
            std::memcpy(A.PonteiroDe(R), &V, 4);
        } else {
            std::memcpy(A.PonteiroDe(R), &Valor, 8);
        }
    };
    auto Valor = [&](int R) {
        if (Contando)
            return 1.0;
        AnsiString T;
        lecampostring(CampoSoma, R, T);
        return TextoParaNumero(T);
    };
    std::vector<std::int32_t> Novos;
    AnsiString Chave;
    double Acumulado = 0;
    int Ultimo = -1;
    // The walk never reads past the hit array's own entries.
    const int N = std::min(Achados, FIndice.Total);
    for (int P = 0; P < N; ++P) {
        const int R = query_le(P);
        AnsiString T;
        lecampostring(CampoGrupo, R, T);
        T = UpperCase(T);
        // Keys are compared upper-cased, so keys that differ only in case fall into one group. For
        // group keys A, a, B on records 5, 7, 9, record 7 gets 2 and record 9 gets 1.
        if (P > 0 && T != Chave) {
            Guarda(Ultimo, Acumulado);
            Novos.push_back(Ultimo);
            Acumulado = 0;
        }
        Chave = T;
        Acumulado += Valor(R);
        Ultimo = R;
    }
    Guarda(Ultimo, Acumulado);
    Novos.push_back(Ultimo);
    // The hit list is replaced by the last hit of each run, in order, before the object is closed.
    query_inicia(static_cast<int>(Novos.size()));
    for (std::size_t I = 0; I < Novos.size(); ++I)
        query_poe(static_cast<int>(I), Novos[I]);
    query_fim(static_cast<int>(Novos.size()));
    Fecha();
}
