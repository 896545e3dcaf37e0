// LServidorGeral: the client of the suite's database server. Each request is one text
// "?DARARI.<name>(<arguments joined by the byte 0xA7>)" over a connection of its own; the
// reply is everything the server sends until it closes the connection.
#pragma once

#include "platform/rtl/AnsiString.h"

#include <cstdint>
#include <string_view>
#include <vector>

class TComponent;
class TGAG;

// Shows "Aguarde o Servidor..." while a request waits; on from start.
extern bool AguardeServidor;

constexpr int MaximoRespostaServidor = 1440000;
constexpr char SeparadorServidor = '\xA7';

// One request, the whole raw reply (empty when the server could not be reached, failed or did
// not close the connection within the time-out). TempoLimite: seconds each blocking step (the
// connect, the send, every receive) may take.
void ServidorPedido(TComponent* Owner, const AnsiString& Pedido, const AnsiString& Host,
                    const AnsiString& Porta, AnsiString& Resposta, int TempoLimite = 5);

// The request text of an operation.
AnsiString PedidoServidor(std::string_view Operacao, const std::vector<AnsiString>& Argumentos);
// The result that the reply gives for the operation: after the echo "!DARARI.<name>(" and
// ")="; without the echo the whole reply for the operations that expect "OK", else empty.
AnsiString ResultadoServidor(std::string_view Operacao, const AnsiString& Resposta);

// The eight operations: (owner, arguments..., host, port, var result).
struct TServidorDestino {
    TComponent* Owner = nullptr;
    AnsiString Host, Porta;
    int TempoLimite = 5;
};
AnsiString ServidorInsere(const TServidorDestino& D, const AnsiString& Nome, const AnsiString& Declaracoes,
                          const AnsiString& Codigos, const AnsiString& Registro);
AnsiString ServidorGrava(const TServidorDestino& D, const AnsiString& Nome, const AnsiString& Declaracoes,
                         const AnsiString& Codigos, int Posicao, const AnsiString& Registro);
AnsiString ServidorApaga(const TServidorDestino& D, const AnsiString& Nome, const AnsiString& Declaracoes,
                         const AnsiString& Codigos, int Posicao);
AnsiString ServidorLeIndicePorCodigos(const TServidorDestino& D, const AnsiString& Nome,
                                      const AnsiString& Declaracoes, const AnsiString& Codigos);
AnsiString ServidorMontaIndicePorCodigosTotal(const TServidorDestino& D, const AnsiString& Nome,
                                              const AnsiString& Declaracoes, const AnsiString& Codigos);
AnsiString ServidorFazQuery(const TServidorDestino& D, const AnsiString& Nome, const AnsiString& Declaracoes,
                            const AnsiString& Codigos, const AnsiString& Consulta);
AnsiString ServidorFazQuerySobreQuery(const TServidorDestino& D, const AnsiString& Nome,
                                      const AnsiString& Declaracoes, const AnsiString& Codigos,
                                      const AnsiString& Consulta, const AnsiString& Achados);
AnsiString ServidorOrdenaRapido(const TServidorDestino& D, const AnsiString& Nome, const AnsiString& Declaracoes,
                                const AnsiString& Codigos, const AnsiString& Ordem, const AnsiString& Achados);

// The waiting box, nullptr until the first request; EncerraServidorGeral frees it (programs
// at shutdown, tests after each case).
TGAG* JanelaAguardeServidor();
void EncerraServidorGeral();
