// TDararix: the remote mode. Writes and queries go to the suite's database server; records are
// still read from the shared data file.
#include "data/db/Dararix.h"

#include "data/db/LServidorGeral.h"
#include "foundation/aleph.h"
#include "platform/rtl/IntConvert.h"

#include <cstring>

namespace {

// Every server request of this file is sent to the owner, address, port and time limit that the
// object holds when the call is made.
TServidorDestino Destino(TDararix& D) {
    return {D.Owner(), D.EnderecoServidor, D.PortaServidor, D.TempoLimiteServidor};
}

AnsiString ListaDeAchados(TIArqMem& Indice, int N) {
    AnsiString Bytes;
    // The count is clamped to 0..Total, and N entries of 4 bytes are copied raw. For example, N=10
    // with Total=6 sends 24 bytes, and a negative N sends an empty string.
    N = std::max(0, std::min(N, Indice.Total));
    if (N > 0)
        Bytes.assign(static_cast<const char*>(Indice.Memoria()), static_cast<std::size_t>(N) * 4);
    return Bytes;
}

} // namespace

void TDararix::GravaRemoto() {
    // The record sent is TamReg bytes of the buffer, or empty when there is no buffer.
    const AnsiString Registro(reinterpret_cast<const char*>(FBuffer), FBuffer ? static_cast<std::size_t>(TamReg) : 0);
    // A position one past the last record means an insert, and any other position overwrites the
    // record there.
    const bool Insere = Posicao == Registros;
    const AnsiString Resultado =
        Insere ? ServidorInsere(Destino(*this), FNome, FVariaveis.Text(), FCampoCodigos.Text(), Registro)
               : ServidorGrava(Destino(*this), FNome, FVariaveis.Text(), FCampoCodigos.Text(), Posicao, Registro);
    if (Resultado != "OK") {
        Aviso(Insere ? "SERVIDOR: Não foi possível inserir!"_a : "SERVIDOR: Não foi possível gravar!"_a);
        Falha(ErroGravar);
    }
    Reconta();
    if (AutoAtualizaCodigos)
        atualizaindiceporcodigos();
    if (OnDepoisGrava)
        OnDepoisGrava(this, Posicao);
}

bool TDararix::AceitaAchadosDoServidor(const AnsiString& Resultado, bool Ordenacao) {
    const AnsiString Invalida = Ordenacao ? "SERVIDOR: Resposta inválida na ordenacao. Tente novamente!"_a
                                          : "SERVIDOR: Resposta inválida na pesquisa. Tente novamente!"_a;
    // A usable reply is a decimal count, a comma, then that many 4-byte record numbers. An empty
    // reply, "ALB", "TRY" or a reply without a comma is refused with a warning.
    if (Resultado.empty() || Resultado == "ALB" || Resultado == "TRY" || Resultado.find(',') == AnsiString::npos) {
        Aviso(Ordenacao ? "SERVIDOR: Não foi possível ordenar!"_a : "SERVIDOR: Não foi possível fazer a pesquisa!"_a);
        return false;
    }
    const std::size_t Virgula = Resultado.find(',');
    // A count that does not parse becomes 0, so the reply is accepted as zero hits. For "3,"
    // followed by 12 bytes, Dados is 12 and 3*4 fits.
    const std::int64_t N = StrToInt64Def(Resultado.substr(0, Virgula), 0);
    const std::size_t Dados = Resultado.size() - Virgula - 1;
    // The count is refreshed first, so every record number is checked against the file as it is
    // now.
    Reconta();
    // The count must fit the bytes received and every record number must name a record.
    bool Valida = N >= 0 && static_cast<std::uint64_t>(N) * 4 <= Dados;
    const char* P = Resultado.data() + Virgula + 1;
    for (std::int64_t I = 0; Valida && I < N; ++I) {
        std::int32_t R;
        // The numbers are copied out byte by byte because they may lie at any alignment; they are
        // read in the host's byte order.
        std::memcpy(&R, P + I * 4, 4);
        Valida = R >= 0 && R < Registros;
    }
    if (!Valida) {
        Aviso(Invalida);
        return false;
    }
    // The hit list is only replaced once the whole reply has passed the checks; a refused reply
    // leaves it as it was.
    FIndice.Aloca(static_cast<int>(N));
    if (N > 0)
        std::memcpy(FIndice.Memoria(), P, static_cast<std::size_t>(N) * 4);
    Achados = static_cast<int>(N);
    if (AutoAtualizaCodigos)
        atualizaindiceporcodigos();
    return true;
}

// Local queries belong to the query engine, which this build does not have yet: only the
// remote form runs, a local call raises.
void TDararix::fazquery() {
    if (!Remoto)
        NaoConstruido("fazquery (local)");
    AceitaAchadosDoServidor(ServidorFazQuery(Destino(*this), FNome, FVariaveis.Text(), FCampoCodigos.Text(), FSQL.Text()), false);
}

void TDararix::fazquery2() {
    // Without the server, the fast form falls back to the local filter.
    if (!Remoto) {
        filtra(false);
        return;
    }
    AceitaAchadosDoServidor(
        ServidorFazQuery(Destino(*this), FNome, FVariaveis.Text(), FCampoCodigos.Text(), "{FAST}" + FSQL.Text()), false);
}

void TDararix::FazQuerysobreQuery() {
    if (!Remoto)
        NaoConstruido("FazQuerysobreQuery (local)");
    // The whole hit array (Total entries) is sent, while the remote sort sends only the first
    // Achados entries.
    AceitaAchadosDoServidor(ServidorFazQuerySobreQuery(Destino(*this), FNome, FVariaveis.Text(), FCampoCodigos.Text(),
                                                       FSQL.Text(), ListaDeAchados(FIndice, FIndice.Total)),
                            false);
}

bool TDararix::PedeIndicesAoServidor() {
    // The flag is set only when the server replies OK, so a failed request is asked again at the
    // next call.
    if (FIndicesPedidosAoServidor)
        return true;
    if (ServidorLeIndicePorCodigos(Destino(*this), FNome, FVariaveis.Text(), FCampoCodigos.Text()) != "OK") {
        Aviso("SERVIDOR: Não foi possível fazer os índices!"_a);
        return false;
    }
    FIndicesPedidosAoServidor = true;
    return true;
}

// Nothing is remembered here: every call asks the server again.
void TDararix::MontaIndicesNoServidor() {
    if (ServidorMontaIndicePorCodigosTotal(Destino(*this), FNome, FVariaveis.Text(), FCampoCodigos.Text()) != "OK")
        Aviso("SERVIDOR: Não foi possível montar os índices!"_a);
}

void TDararix::OrdenaNoServidor() {
    AceitaAchadosDoServidor(ServidorOrdenaRapido(Destino(*this), FNome, FVariaveis.Text(), FCampoCodigos.Text(),
                                                 FOrdenacao.Text(), ListaDeAchados(FIndice, Achados)),
                            true);
}
