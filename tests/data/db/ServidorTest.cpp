/*
 * Drives the remote path of TDararix against a FakeServer on the loopback. Each test writes or
 * queries through the fixture's database and then checks two things: the exact request bytes the
 * server received, and how the reply was taken or refused. Refusals are seen in Erro(), in the hit
 * list and in the message texts gathered in Boxes. Requests share one prefix: the file path, the
 * declarations and the code fields, each part ended by the 0xA7 separator.
 */
#include "DbFixture.h"
#include "FakeServer.h"

#include "data/db/LServidorGeral.h"
#include "foundation/controls/AGAG.h"

#include <cstring>

namespace {

using namespace std::string_literals;

// Packs each record number as its 4 raw bytes, in the order the host keeps them, so {4, 1} gives 8
// bytes. This matches the hit payloads the server replies with and the hit lists sent in requests.
std::string Hits(std::initializer_list<std::int32_t> Rs) {
    std::string B;
    for (const std::int32_t R : Rs)
        B.append(reinterpret_cast<const char*>(&R), 4);
    return B;
}

// The five records are written before Remoto is set, so they go straight to the local file and
// D.Registros starts at 5. Later tests rely on that count and on records 0 to 4 existing.
class ServidorTest : public DbTest {
protected:
    ServidorTest() {
        Declara(D, Path("cli.lbx"), {"COD:LONGINT;", "NOME:STRIG;[4]"});
        D.Abre();
        for (int I = 0; I < 5; ++I) { // five records, written locally
            D.Posicao = D.Registros;
            D.gravacampointeiro("COD", I);
            D.Grava();
        }
        D.Remoto = true;
        // Kept small so the "never answers" case fails within the test instead of waiting long.
        D.TempoLimiteServidor = 1;
        Setcodigos("COD");
    }
    ~ServidorTest() override { EncerraServidorGeral(); }
    void Setcodigos(const char* L) {
        TStringList C;
        C.Add(L);
        D.Setcampocodigos(C);
    }
    void Em(const FakeServer& S) { D.PortaServidor = std::to_string(S.Port()); }
    // Separator byte between the fields of a request, the same byte PedidoServidor puts between
    // its arguments.
    std::string Sep = "\xA7";
    TDararix D{nullptr};
};

// The request bytes: name, declarations and code fields with their CR LF, the record's raw
// bytes (0xA7, ")" and zeros unescaped).
TEST_F(ServidorTest, WritesAreRequestsWithTheRawRecord) {
    // The reply's echo "(x)" does not match the request, yet the write succeeds.
    FakeServer S(FakeServer::Mode::Answer, "!DARARI.INSERE(x)=OK");
    Em(S);
    // The value 0x29A700A7 lands in the record as A7 00 A7 29, so the record holds the separator,
    // ")" and a zero byte, all sent unescaped.
    D.gravacampointeiro("COD", 0x29A700A7);
    D.gravacampo("NOME", ")§\x01");
    // Posicao equal to Registros is a new record, so the request is INSERE. Posicao 2 below is an
    // existing record, so it is GRAVASERVIDOR with the position and a separator before the record.
    D.Posicao = D.Registros;
    D.Grava();
    EXPECT_EQ(D.Erro(), 0);
    EXPECT_TRUE(Boxes.empty());
    S.SetReply("!DARARI.GRAVASERVIDOR(x)=OK");
    D.Posicao = 2;
    D.Grava();
    EXPECT_EQ(D.Erro(), 0);
    const auto R = S.Requests();
    ASSERT_EQ(R.size(), 2u);
    // NOME is [4]: ")" takes one byte, the UTF-8 "§" takes C2 A7, then 01.
    const std::string Registro = "\xA7\x00\xA7\x29)\xC2\xA7\x01"s; // "§" of the source is UTF-8 here
    const std::string Comum = Path("cli.lbx") + Sep + "COD:LONGINT;\r\nNOME:STRIG;[4]\r\n" + Sep + "COD\r\n" + Sep;
    EXPECT_EQ(R[0], "?DARARI.INSERE(" + Comum + Registro + ")");
    EXPECT_EQ(R[1], "?DARARI.GRAVASERVIDOR(" + Comum + "2" + Sep + Registro + ")");
}

TEST_F(ServidorTest, WriteRepliesAndFailures) {
    const struct { const char* Caso; FakeServer::Mode Modo; std::string Resposta; bool Ok; } Casos[] = {
        {"echo and OK", FakeServer::Mode::Answer, "!DARARI.INSERE(a§b)=OK", true},
        {"OK without the echo", FakeServer::Mode::Answer, "OK", true},
        {"OK in pieces", FakeServer::Mode::Answer, "!DARARI.INSERE(" + std::string(3000, 'x') + ")=OK", true},
        {"echo without =", FakeServer::Mode::Answer, "!DARARI.INSERE(a)OK", false},
        {"ALB", FakeServer::Mode::Answer, "!DARARI.INSERE()=ALB", false},
        {"garbage", FakeServer::Mode::Answer, "\x01\x02garbage\xFF", false},
        {"closes early", FakeServer::Mode::CloseEarly, "", false},
        {"never answers", FakeServer::Mode::Silent, "", false},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Caso);
        Boxes.clear();
        // Only "OK in pieces" passes 700 to the server. Its reply of over 3000 bytes is the one
        // that must be read across several pieces.
        FakeServer S(C.Modo, C.Resposta, std::string(C.Caso) == "OK in pieces" ? 700 : 0);
        Em(S);
        D.Posicao = D.Registros;
        D.Grava();
        // Every failure, whether a bad echo, ALB, garbage, a closed socket or a timeout, gives
        // ErroGravar and exactly one insert message.
        EXPECT_EQ(D.Erro(), C.Ok ? 0 : ErroGravar);
        EXPECT_EQ(Boxes, C.Ok ? std::vector<AnsiString>{} : std::vector<AnsiString>{"SERVIDOR: Não foi possível inserir!"_a});
        EXPECT_EQ(D.Registros, 5) << "the count follows the file, which the server keeps";
    }
}

TEST_F(ServidorTest, NoServerGivesTheFailureMessage) {
    // Posicao 1 is an existing record, so the message is the "gravar" one, not the insert one.
    D.PortaServidor = "1"; // nobody listens on port 1 of the loopback
    D.Posicao = 1;
    D.Grava();
    EXPECT_EQ(D.Erro(), ErroGravar);
    EXPECT_EQ(Boxes, std::vector<AnsiString>{"SERVIDOR: Não foi possível gravar!"_a});
}

// A reply is taken only if it echoes FAZQUERY, has a comma after "=", a non-negative count, at
// least 4 bytes per counted hit and every record within 0 to Registros - 1. Bytes past the count
// are ignored. On any refusal the earlier list {9} and Achados 1 stay.
TEST_F(ServidorTest, QueryRepliesAreCheckedBeforeTheyAreTaken) {
    const struct { const char* Caso; std::string Resposta; std::vector<std::int32_t> Achados; const char* Caixa; } Casos[] = {
        {"two hits", "!DARARI.FAZQUERY(q)=2," + Hits({4, 1}), {4, 1}, nullptr},
        {"extra bytes", "!DARARI.FAZQUERY(q)=2," + Hits({0, 3, 9}), {0, 3}, nullptr},
        {"no hits", "!DARARI.FAZQUERY(q)=0,", {}, nullptr},
        {"short", "!DARARI.FAZQUERY(q)=3," + Hits({1, 2}), {9}, "SERVIDOR: Resposta inválida na pesquisa. Tente novamente!"},
        {"negative count", "!DARARI.FAZQUERY(q)=-5,", {9}, "SERVIDOR: Resposta inválida na pesquisa. Tente novamente!"},
        {"record past the end", "!DARARI.FAZQUERY(q)=1," + Hits({5}), {9}, "SERVIDOR: Resposta inválida na pesquisa. Tente novamente!"},
        {"negative record", "!DARARI.FAZQUERY(q)=1," + Hits({-1}), {9}, "SERVIDOR: Resposta inválida na pesquisa. Tente novamente!"},
        {"TRY", "!DARARI.FAZQUERY(q)=TRY", {9}, "SERVIDOR: Não foi possível fazer a pesquisa!"},
        {"no echo", "2," + Hits({4, 1}), {9}, "SERVIDOR: Não foi possível fazer a pesquisa!"},
        {"no comma", "!DARARI.FAZQUERY(q)=12", {9}, "SERVIDOR: Não foi possível fazer a pesquisa!"},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Caso);
        Boxes.clear();
        // Record 9 is only a marker; it lies past the five records and would never come from an
        // accepted reply.
        D.LeMemIndice()->Aloca(1); // a hit list the failures must keep
        *static_cast<std::int32_t*>(D.LeMemIndice()->Memoria()) = 9;
        D.Achados = 1;
        FakeServer S(FakeServer::Mode::Answer, C.Resposta);
        Em(S);
        D.fazquery();
        ASSERT_EQ(D.LeMemIndice()->Total, static_cast<int>(C.Achados.size()));
        EXPECT_EQ(D.Achados, static_cast<int>(C.Achados.size()));
        for (std::size_t I = 0; I < C.Achados.size(); ++I)
            EXPECT_EQ(static_cast<std::int32_t*>(D.LeMemIndice()->Memoria())[I], C.Achados[I]);
        EXPECT_EQ(Boxes, C.Caixa ? std::vector<AnsiString>{Cp1252::FromUtf8(C.Caixa)} : std::vector<AnsiString>{});
    }
}

TEST_F(ServidorTest, QueryRequestsCarryTheTextAndTheHits) {
    FakeServer S(FakeServer::Mode::Answer, "!DARARI.FAZQUERYSOBREQUERY(q)=1," + Hits({2}));
    Em(S);
    TStringList Q;
    Q.Add("COD > 1");
    D.SetSQL(Q);
    D.LeMemIndice()->Aloca(2);
    static_cast<std::int32_t*>(D.LeMemIndice()->Memoria())[0] = 3;
    static_cast<std::int32_t*>(D.LeMemIndice()->Memoria())[1] = 2;
    D.FazQuerysobreQuery();
    EXPECT_EQ(D.Achados, 1);
    S.SetReply("!DARARI.FAZQUERY(q)=0,");
    D.fazquery2();
    const auto R = S.Requests();
    ASSERT_EQ(R.size(), 2u);
    const std::string Comum = Path("cli.lbx") + Sep + "COD:LONGINT;\r\nNOME:STRIG;[4]\r\n" + Sep + "COD\r\n" + Sep;
    // The query on a query sends the SQL lines with CR LF, a separator, then the current hits 3
    // and 2 as raw bytes.
    EXPECT_EQ(R[0], "?DARARI.FAZQUERYSOBREQUERY(" + Comum + "COD > 1\r\n" + Sep + Hits({3, 2}) + ")");
    // fazquery2 prefixes the text with {FAST} and sends no hit list.
    EXPECT_EQ(R[1], "?DARARI.FAZQUERY(" + Comum + "{FAST}COD > 1\r\n)");
}

TEST_F(ServidorTest, ReplyParsingAndTheWaitingBox) {
    // Without an echo, APAGA yields "" while LEINDICEPORCODIGOS takes a bare "OK". An echo is
    // found even after leading bytes such as "xx".
    EXPECT_EQ(ResultadoServidor("APAGA", "OK"), "");
    EXPECT_EQ(ResultadoServidor("APAGA", "xx!DARARI.APAGA(1)=OK"), "OK");
    EXPECT_EQ(ResultadoServidor("LEINDICEPORCODIGOS", "OK"), "OK");
    EXPECT_EQ(ResultadoServidor("ORDENARAPIDO", "1," + Hits({1})), "");
    EXPECT_EQ(PedidoServidor("APAGA", {"a", "b"}), "?DARARI.APAGA(a\xA7" "b)");
    // With no echo, the count 3 and a single hit make a short payload, which is refused with the
    // sorting text.
    EXPECT_FALSE(D.AceitaAchadosDoServidor("3," + Hits({1}), true));
    EXPECT_EQ(Boxes.back(), "SERVIDOR: Resposta inválida na ordenacao. Tente novamente!"_a);
    EXPECT_FALSE(D.AceitaAchadosDoServidor("ALB", true));
    EXPECT_EQ(Boxes.back(), "SERVIDOR: Não foi possível ordenar!"_a);

    FakeServer S(FakeServer::Mode::Answer, "OK");
    AnsiString Resposta;
    // Called directly with host and port. Afterwards the waiting box exists with type 4 and its
    // text, but its screen box is gone.
    ServidorPedido(nullptr, "?DARARI.INSERE(x)", "127.0.0.1", std::to_string(S.Port()), Resposta, 1);
    EXPECT_EQ(Resposta, "OK");
    ASSERT_NE(JanelaAguardeServidor(), nullptr);
    EXPECT_EQ(JanelaAguardeServidor()->Tipo, 4);
    EXPECT_EQ(JanelaAguardeServidor()->Texto(), "Aguarde o Servidor...");
    EXPECT_EQ(JanelaAguardeServidor()->ScreenBox(), nullptr) << "taken down after the request";
}

} // namespace
