/*
 * Sends one text request to the database server over a blocking socket opened for that call, and
 * returns the server's answer. PedidoServidor builds the request text, ServidorPedido connects,
 * sends it and reads until the server closes, and ResultadoServidor cuts the result out of the
 * reply. Pede chains these three for each operation wrapper. While a request runs, a waiting box
 * held by this file is shown when AguardeServidor is set; it is built on the first such request,
 * reused afterwards, and freed by EncerraServidorGeral.
 */
#include "data/db/LServidorGeral.h"

#include "data/net/Sockets.h"
#include "foundation/controls/AGAG.h"

#include <memory>

bool AguardeServidor = true;

namespace {

// Built on the first request that shows it and kept for the later ones; only EncerraServidorGeral
// frees it.
std::unique_ptr<TGAG> Janela;

} // namespace

TGAG* JanelaAguardeServidor() { return Janela.get(); }

void EncerraServidorGeral() { Janela.reset(); }

void ServidorPedido(TComponent* Owner, const AnsiString& Pedido, const AnsiString& Host,
                    const AnsiString& Porta, AnsiString& Resposta, int TempoLimite) {
    (void)Owner; // the socket needs no window here: the blocking calls watch their own deadline
    Resposta.clear();
    // Read once, so that the hide at the end matches the show here even if AguardeServidor changes
    // while the request waits.
    const bool MostraJanela = AguardeServidor;
    if (MostraJanela) {
        if (!Janela) {
            Janela = std::make_unique<TGAG>(nullptr);
            Janela->Tipo = 4;
            Janela->SetTexto("Aguarde o Servidor...");
        }
        Janela->Ativa();
    }
    {
        TSockets Soquete(nullptr);
        Soquete.MaximumReceiveLength = MaximoRespostaServidor;
        // In blocking mode the connect, the send and each receive below may each wait up to
        // TempoLimite, so one call can wait several time-outs in all.
        Soquete.NonBlocking = false;
        Soquete.Timeout = TempoLimite;
        Soquete.Port = Porta;
        Soquete.IPAddr = Host;
        Soquete.DataArrived = 0;
        bool Falhou = false;
        // Any error the socket reports during the connect, the send or a receive sets Falhou, and
        // every later step checks it; the lambda holds Falhou by reference, and both live only in
        // this block.
        Soquete.OnErrorOccurred = [&Falhou](TObject*, int, int, const AnsiString&) { Falhou = true; };
        Soquete.SConnect();
        if (Soquete.Connected && !Falhou) {
            Soquete.DataArrived = 0;
            Soquete.SetText(Pedido);
            // The server answers and closes: the reply is whole only at the close, however many
            // pieces it came in.
            AnsiString Recebido;
            // Stops at the first empty piece (the close, or a receive that timed out) or once the
            // total passes MaximoRespostaServidor. With the limit of 1440000, a reply of 1440001
            // bytes leaves the loop, fails the check below, and Resposta stays empty.
            while (!Falhou && Recebido.size() <= static_cast<std::size_t>(MaximoRespostaServidor)) {
                AnsiString Parte;
                Soquete.GetString(Soquete.Socket, Parte);
                if (Falhou || Parte.empty())
                    break;
                Recebido += Parte;
            }
            // A reply cut off by a time-out or an error, or longer than a reply may be, is none.
            if (!Falhou && Recebido.size() <= static_cast<std::size_t>(MaximoRespostaServidor))
                Resposta = std::move(Recebido);
        }
        if (Soquete.Socket != -1)
            Soquete.Disconnect();
    }
    // rfind at position 0 tests a prefix, so a request that starts as a LESERVIDOR operation
    // leaves the box shown.
    if (MostraJanela && Janela && Pedido.rfind("?DARARI.LESERVIDOR(", 0) != 0)
        Janela->Desativa();
}

AnsiString PedidoServidor(std::string_view Operacao, const std::vector<AnsiString>& Argumentos) {
    // Example: "APAGA" with A, B, C and 3 gives "?DARARI.APAGA(", then A, B, C and 3 joined by
    // SeparadorServidor, then ")". No arguments give "?DARARI.APAGA()".
    AnsiString Pedido = "?DARARI." + AnsiString(Operacao) + "(";
    for (std::size_t I = 0; I < Argumentos.size(); ++I) {
        if (I > 0)
            Pedido += SeparadorServidor;
        Pedido += Argumentos[I];
    }
    return Pedido + ")";
}

AnsiString ResultadoServidor(std::string_view Operacao, const AnsiString& Resposta) {
    const AnsiString Eco = "!DARARI." + AnsiString(Operacao) + "(";
    const std::size_t P = Resposta.find(Eco);
    // Without the echo, the four operations listed keep the reply whole, so their bare answer
    // reaches the caller; every other operation gets empty.
    if (P == AnsiString::npos) {
        const bool EsperaOK = Operacao == "INSERE" || Operacao == "GRAVASERVIDOR" ||
                              Operacao == "LEINDICEPORCODIGOS" || Operacao == "MONTAINDICEPORCODIGOSTOTAL";
        return EsperaOK ? Resposta : AnsiString();
    }
    // The result begins after the first ")=" past the echo. For FAZQUERY and the reply
    // "!DARARI.FAZQUERY(x)=12" it is "12"; an echo with no ")=" gives empty.
    const std::size_t Igual = Resposta.find(")=", P + 1);
    return Igual == AnsiString::npos ? AnsiString() : Resposta.substr(Igual + 2);
}

namespace {

AnsiString Pede(const TServidorDestino& D, std::string_view Operacao, const std::vector<AnsiString>& Argumentos) {
    AnsiString Resposta;
    // A failed request leaves Resposta empty, and ResultadoServidor then gives empty for every
    // operation: an empty reply has no echo, and the whole-reply case returns it as it is.
    ServidorPedido(D.Owner, PedidoServidor(Operacao, Argumentos), D.Host, D.Porta, Resposta, D.TempoLimite);
    return ResultadoServidor(Operacao, Resposta);
}

} // namespace

AnsiString ServidorInsere(const TServidorDestino& D, const AnsiString& Nome, const AnsiString& Declaracoes,
                          const AnsiString& Codigos, const AnsiString& Registro) {
    return Pede(D, "INSERE", {Nome, Declaracoes, Codigos, Registro});
}

AnsiString ServidorGrava(const TServidorDestino& D, const AnsiString& Nome, const AnsiString& Declaracoes,
                         const AnsiString& Codigos, int Posicao, const AnsiString& Registro) {
    return Pede(D, "GRAVASERVIDOR", {Nome, Declaracoes, Codigos, std::to_string(Posicao), Registro});
}

AnsiString ServidorApaga(const TServidorDestino& D, const AnsiString& Nome, const AnsiString& Declaracoes,
                         const AnsiString& Codigos, int Posicao) {
    return Pede(D, "APAGA", {Nome, Declaracoes, Codigos, std::to_string(Posicao)});
}

AnsiString ServidorLeIndicePorCodigos(const TServidorDestino& D, const AnsiString& Nome,
                                      const AnsiString& Declaracoes, const AnsiString& Codigos) {
    return Pede(D, "LEINDICEPORCODIGOS", {Nome, Declaracoes, Codigos});
}

AnsiString ServidorMontaIndicePorCodigosTotal(const TServidorDestino& D, const AnsiString& Nome,
                                              const AnsiString& Declaracoes, const AnsiString& Codigos) {
    return Pede(D, "MONTAINDICEPORCODIGOSTOTAL", {Nome, Declaracoes, Codigos});
}

AnsiString ServidorFazQuery(const TServidorDestino& D, const AnsiString& Nome, const AnsiString& Declaracoes,
                            const AnsiString& Codigos, const AnsiString& Consulta) {
    return Pede(D, "FAZQUERY", {Nome, Declaracoes, Codigos, Consulta});
}

AnsiString ServidorFazQuerySobreQuery(const TServidorDestino& D, const AnsiString& Nome,
                                      const AnsiString& Declaracoes, const AnsiString& Codigos,
                                      const AnsiString& Consulta, const AnsiString& Achados) {
    return Pede(D, "FAZQUERYSOBREQUERY", {Nome, Declaracoes, Codigos, Consulta, Achados});
}

AnsiString ServidorOrdenaRapido(const TServidorDestino& D, const AnsiString& Nome, const AnsiString& Declaracoes,
                                const AnsiString& Codigos, const AnsiString& Ordem, const AnsiString& Achados) {
    return Pede(D, "ORDENARAPIDO", {Nome, Declaracoes, Codigos, Ordem, Achados});
}
