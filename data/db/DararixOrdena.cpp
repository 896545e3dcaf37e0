// TDararix: sorting a list of record numbers by the fields of Ordenacao (the general stable
// sort and the fast quicksort) and keeping one entry per run of equal keys.
#include "data/db/Dararix.h"

#include "data/db/DararixProgresso.h"
#include "data/db/LServidorGeral.h"
#include "foundation/aleph.h"
#include "foundation/beth.h"
#include "platform/rtl/IntConvert.h"
#include "platform/rtl/PascalStrings.h"
#include "platform/rtl/TextCompare.h"

#include <algorithm>
#include <cstring>
#include <variant>

namespace {

// Lists hold record numbers as 4-byte entries, read and written with memcpy.
std::int32_t Entrada(TIArqMem& Lista, int I) {
    std::int32_t R = 0;
    std::memcpy(&R, Lista.PonteiroDe(I), 4);
    return R;
}

void PoeEntrada(TIArqMem& Lista, int I, std::int32_t R) { std::memcpy(Lista.PonteiroDe(I), &R, 4); }

// Clamps N to 0..Total, and gives 0 for lists whose entries are not 4 bytes, so every sort and
// filter below does nothing on such lists.
int Contagem(TIArqMem& Lista, int N) { return Lista.TamRegistro == 4 ? std::clamp(N, 0, Lista.Total) : 0; }

// The quicksort of the fast sort, on values taken once per element: the middle element's
// value as pivot, i up while less, j down while greater, exchange, recurse on the left part.
template <typename T, typename Menor>
void Rapido(std::vector<T>& V, std::vector<std::int32_t>& R, int Lo, int Hi, Menor Antes) {
    // Recurses on the left part and loops on the right one through Lo = I. Equal values can change
    // places, so this sort is not stable.
    while (Lo < Hi) {
        // The pivot is a copy because the exchanges below move the middle element.
        const T Pivo = V[static_cast<std::size_t>((Lo + Hi) / 2)];
        int I = Lo, J = Hi;
        while (I <= J) {
            // Both scans stop at values equal to the pivot, so runs of equal values are exchanged
            // and split as well.
            while (Antes(V[static_cast<std::size_t>(I)], Pivo))
                ++I;
            while (Antes(Pivo, V[static_cast<std::size_t>(J)]))
                --J;
            if (I <= J) {
                std::swap(V[static_cast<std::size_t>(I)], V[static_cast<std::size_t>(J)]);
                std::swap(R[static_cast<std::size_t>(I)], R[static_cast<std::size_t>(J)]);
                ++I;
                --J;
            }
        }
        if (Lo < J)
            Rapido(V, R, Lo, J, Antes);
        Lo = I;
    }
}

} // namespace

// A key's text for record R: from its code array when it has one, else from the record.
AnsiString TDararix::TextoDaChave(const AnsiString& Chave, int R) {
    // The record path moves Posicao to R and reads it; callers that need Posicao kept save it
    // themselves.
    const int K = PosicaoDoCodigo(Chave);
    const int N = CampoSemErro(Chave);
    if (manterindiceporcodigo && K >= 0 && Codigos[static_cast<std::size_t>(K)] && N > 0 && FBuffer != nullptr)
        return TextoDoCodigo(K, N, R);
    Posicao = R;
    Le();
    return lecampo(Chave);
}

// Record A after record B by the keys; equal keys go on to the next one.
bool TDararix::RegistroMaior(int A, int B) {
    // Key texts are uppercased and trimmed. Date keys that are not doubles compare through
    // CompletaData with today's day and month, and a failed conversion counts as not greater.
    for (int I = 0; I < FOrdenacao.Count(); ++I) {
        const AnsiString Chave = UpperCase(Trim(FOrdenacao[I]));
        const AnsiString TA = MaiusculoAparado(TextoDaChave(Chave, A));
        const AnsiString TB = MaiusculoAparado(TextoDaChave(Chave, B));
        const int Tipo = tipocampo(Chave);
        bool Maior = false;
        if (Tipo != tcDouble && campodata(Chave)) {
            try {
                Maior = CompletaData(TA, DiaHoje, MesHoje) > CompletaData(TB, DiaHoje, MesHoje);
            } catch (const Exception&) {
                Maior = false;
            }
        } else {
            switch (Tipo) {
            case tcString:
            case tcStrig: Maior = TA.compare(TB) > 0; break;
            case tcLongint:
            case tcInteger:
            case tcByte: Maior = StrToIntDef(TA, 0) > StrToIntDef(TB, 0); break;
            case tcDouble:
            case tcSingle:
            case tcReal: Maior = TextoParaNumero(TA) > TextoParaNumero(TB); break;
            default: Maior = false;
            }
        }
        if (Maior)
            return true;
        // Equality is judged on the texts, not the values, so for an integer key "01" against "1"
        // is not greater and also ends the comparison without reaching the next key.
        if (TA != TB)
            return false;
    }
    return false;
}

// Straight insertion, stable; progress and cancel every 100 entries and every 100 steps back.
void TDararix::ordenaregistros(TIArqMem& Lista, int N) {
    // A true result from Processo cancels, here before any work.
    N = Contagem(Lista, N);
    if (FOrdenacao.Count() == 0 || Processo(5, 0, N - 1))
        return;
    long long Passos = 0;
    TProgressoDararix Progresso("Ordenando...", 1000);
    for (int I = 1; I < N; ++I) {
        Progresso.Passo(I, 1, N - 1);
        const std::int32_t X = Entrada(Lista, I);
        int J = I;
        bool Cancela = false;
        // Only a strictly greater entry is passed, so equal keys keep their order.
        while (J > 0 && RegistroMaior(Entrada(Lista, J - 1), X)) {
            --J;
            // Passos counts steps back over the whole sort, not per entry.
            if (++Passos % 100 == 0 && Processo(5, I, N - 1)) {
                Cancela = true;
                break;
            }
        }
        if (J < I) { // one block move of the entries between
            // The ranges overlap, hence memmove. With I = 5 and J = 2, entries 2 to 4 move to 3 to
            // 5 (12 bytes) and X goes to 2. On a cancel the move still runs, so the list stays a
            // permutation of its entries.
            std::memmove(Lista.PonteiroDe(J + 1), Lista.PonteiroDe(J), static_cast<std::size_t>(I - J) * 4);
            PoeEntrada(Lista, J, X);
        }
        if (Cancela || (I % 100 == 0 && Processo(5, I, N - 1)))
            return;
    }
    Processo(5, N - 1, N - 1);
}

void TDararix::ordenarapidoregistros(TIArqMem& Lista, int N) {
    N = Contagem(Lista, N);
    if (N == 0 || FOrdenacao.Count() == 0)
        return;
    // TextoDaChave moves Posicao, so Devolve puts it back after writing the sorted entries to the
    // list.
    const int Antes = Posicao;
    // The sort permutes this copy along with the key values.
    std::vector<std::int32_t> R(static_cast<std::size_t>(N));
    for (int I = 0; I < N; ++I)
        R[static_cast<std::size_t>(I)] = Entrada(Lista, I);
    auto Devolve = [&] {
        for (int I = 0; I < N; ++I)
            PoeEntrada(Lista, I, R[static_cast<std::size_t>(I)]);
        Posicao = Antes;
    };
    const AnsiString Chave = UpperCase(Trim(FOrdenacao[0]));
    const int Tipo = tipocampo(Chave);
    if (FOrdenacao.Count() > 1) {
        // Several keys, compared key by key: texts without regard to case, INTEGER and DOUBLE
        // as numbers; keys of other types compare equal.
        using TValor = std::variant<AnsiString, double>;
        std::vector<int> Tipos;
        for (int K = 0; K < FOrdenacao.Count(); ++K)
            Tipos.push_back(tipocampo(UpperCase(Trim(FOrdenacao[K]))));
        std::vector<std::vector<TValor>> V(static_cast<std::size_t>(N));
        for (int I = 0; I < N; ++I)
            for (int K = 0; K < FOrdenacao.Count(); ++K) {
                const AnsiString T = TextoDaChave(UpperCase(Trim(FOrdenacao[K])), R[static_cast<std::size_t>(I)]);
                const int Tk = Tipos[static_cast<std::size_t>(K)];
                // Each key column has a single type for every row, so the comparator can take B's
                // alternative from A's. Types other than texts, INTEGER and DOUBLE store 0.0 and
                // always compare equal.
                if (Tk == tcString)
                    V[static_cast<std::size_t>(I)].emplace_back(T);
                else if (Tk == tcInteger || Tk == tcDouble)
                    V[static_cast<std::size_t>(I)].emplace_back(TextoParaNumero(T));
                else
                    V[static_cast<std::size_t>(I)].emplace_back(0.0);
            }
        // Compares key by key: the first key that differs decides, texts without regard to case.
        Rapido(V, R, 0, N - 1, [](const std::vector<TValor>& A, const std::vector<TValor>& B) {
            for (std::size_t K = 0; K < A.size(); ++K) {
                if (const auto* Ta = std::get_if<AnsiString>(&A[K])) {
                    const int C = AnsiCompareText(*Ta, std::get<AnsiString>(B[K]));
                    if (C != 0)
                        return C < 0;
                } else if (std::get<double>(A[K]) != std::get<double>(B[K])) {
                    return std::get<double>(A[K]) < std::get<double>(B[K]);
                }
            }
            return false;
        });
        Devolve();
        return;
    }
    // One key: its values from the code array, the computed field or the record, once each.
    const bool Calculado = !(manterindiceporcodigo && PosicaoDoCodigo(Chave) >= 0) && campovirtual(Chave);
    auto Texto = [&](int Registro) {
        if (Calculado) {
            const int P = Posicao;
            Posicao = Registro;
            const AnsiString V = levirtual(Chave);
            Posicao = P;
            return V;
        }
        return TextoDaChave(Chave, Registro);
    };
    // StrToIntDef turns texts that are not integers into 0, so they sort with the zeros.
    if (Tipo == tcLongint) {
        std::vector<std::int32_t> V;
        for (int I = 0; I < N; ++I)
            V.push_back(StrToIntDef(Texto(R[static_cast<std::size_t>(I)]), 0));
        Rapido(V, R, 0, N - 1, std::less<>());
    } else if (Tipo == tcDouble) {
        std::vector<double> V;
        for (int I = 0; I < N; ++I)
            V.push_back(TextoParaNumero(Texto(R[static_cast<std::size_t>(I)])));
        Rapido(V, R, 0, N - 1, std::less<>());
    } else if (Tipo == tcString) {
        // String keys holding dates sort by CompletaData's value, not by their text.
        if (campodata(Chave)) {
            std::vector<double> V;
            for (int I = 0; I < N; ++I)
                V.push_back(CompletaData(Texto(R[static_cast<std::size_t>(I)]), DiaHoje, MesHoje));
            Rapido(V, R, 0, N - 1, std::less<>());
        } else {
            std::vector<AnsiString> V;
            for (int I = 0; I < N; ++I)
                V.push_back(Texto(R[static_cast<std::size_t>(I)]));
            Rapido(V, R, 0, N - 1, [](const AnsiString& A, const AnsiString& B) { return AnsiCompareText(A, B) < 0; });
        }
    }
    // For a single key of any other type no branch sorts, and Devolve writes the entries back in
    // their old order.
    Devolve();
}

// The key of an entry is every part's length and then its text: parts cannot run into each
// other, so ("AB", "C") and ("A", "BC") stay two keys.
void TDararix::filtralinhasdistintas(TIArqMem& Lista, bool MantemCaixa, bool Inverte, bool TodasChaves) {
    // Filters the whole list, not only Achados entries.
    const int N = Contagem(Lista, Lista.Total);
    if (N == 0 || FOrdenacao.Count() == 0 || Processo(6, 0, N - 1))
        return;
    auto Chave = [&](int R) {
        AnsiString K;
        // Without TodasChaves only the first key makes the key.
        for (int I = 0; I < (TodasChaves ? FOrdenacao.Count() : 1); ++I) {
            AnsiString T;
            lecampostring(UpperCase(Trim(FOrdenacao[I])), R, T);
            if (!MantemCaixa)
                T = MaiusculoAparado(T);
            // ("AB", "C") gives "2:AB1:C" and ("A", "BC") gives "1:A2:BC".
            K += IntToStr(static_cast<int>(T.size())) + ":" + T;
        }
        return K;
    };
    std::vector<std::int32_t> Tomados;
    AnsiString Ultima;
    for (int V = 0; V < N; ++V) {
        // With Inverte the walk starts at the end, so each run keeps the entry that comes last in
        // list order, and Tomados fills in reverse.
        const int P = Inverte ? N - 1 - V : V;
        const std::int32_t R = Entrada(Lista, P);
        const AnsiString K = Chave(R);
        // Only neighbours are compared, so a key is dropped just when it repeats the one before
        // it; equal keys must be adjacent, as after sorting by the same keys.
        if (Tomados.empty() || K != Ultima) {
            Tomados.push_back(R);
            Ultima = K;
        }
        // On a cancel the list is cut to the entries taken so far and the rest are dropped.
        if (Processo(6, P, N - 1))
            break;
    }
    Lista.Redimensiona(static_cast<int>(Tomados.size()));
    for (std::size_t I = 0; I < Tomados.size(); ++I)
        PoeEntrada(Lista, static_cast<int>(I), Tomados[I]);
    Achados = static_cast<int>(Tomados.size());
    Processo(6, Achados, Achados);
}

// ---- The published operations over the hit list.

void TDararix::montaindicegeral() {
    // Makes the hit list every record from 0 to Registros - 1 in order, through the query calls.
    query_inicia(Registros);
    for (int R = 0; R < Registros; ++R)
        query_poe(R, R);
    query_fim(Registros);
}

void TDararix::inverteindice() {
    // Reverses only the first Achados entries, never more than the list holds.
    const int N = std::min(FIndice.Total, std::max(Achados, 0));
    for (int I = 0, J = N - 1; I < J; ++I, --J) {
        const std::int32_t T = Entrada(FIndice, I);
        PoeEntrada(FIndice, I, Entrada(FIndice, J));
        PoeEntrada(FIndice, J, T);
    }
}

void TDararix::ordenaindicedoquery() { ordenaregistros(FIndice, Achados); }

void TDararix::ordenatudo() {
    montaindicegeral();
    ordenaindicedoquery();
}

void TDararix::ordenaindicedamemoria3(TIArqMem& Lista) { ordenaregistros(Lista, Lista.Total); }

void TDararix::forcaordenarapido() { ordenarapidoregistros(FIndice, Achados); }

// The quicksort is used only for one key that has a code array and is a text, integer, double,
// computed or lookup field, or whose name starts with "_", "DBL8_" or "INT4_".
bool TDararix::OrdenacaoRapidaServe() {
    if (FOrdenacao.Count() != 1)
        return false;
    const AnsiString Chave = UpperCase(Trim(FOrdenacao[0]));
    if (PosicaoDoCodigo(Chave) < 0)
        return false;
    const int T = tipocampo(Chave);
    return T == tcString || T == tcLongint || T == tcDouble || campovirtual(Chave) || campobusca(Chave) ||
           Chave.starts_with("_") || Chave.starts_with("DBL8_") || Chave.starts_with("INT4_");
}

// Without the fast sort, a remote table sorts on the server and a local one falls back to the
// stable insertion sort.
void TDararix::ordenarapido() {
    if (OrdenacaoRapidaServe()) {
        forcaordenarapido();
        return;
    }
    if (Remoto) {
        OrdenaNoServidor();
        return;
    }
    ordenaindicedoquery();
}

void TDararix::ordenatudorapido() {
    montaindicegeral();
    ordenarapido();
}

void TDararix::linhasdistintas(int N) { linhasdistintasdamemoria(FIndice, N); }

// A nonzero N keeps the case of the texts.
void TDararix::linhasdistintasdamemoria(TIArqMem& Lista, int N) { filtralinhasdistintas(Lista, N != 0, false, true); }

void TDararix::linhasdistintasespeciais(int N, bool Inverte, int Opcao) {
    filtralinhasdistintas(FIndice, N != 0, Inverte, Opcao != 0);
    // The filter left its entries reversed when walking from the end; this puts them back in list
    // order.
    if (Inverte)
        inverteindice();
}
