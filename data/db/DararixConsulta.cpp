// TDararix: the query engine. A query text (SQL) is lines joined by AND; a line is clauses
// FIELD OP VALUE joined by OR, or an expression line (first character "¶"). The text is
// compiled once (DararixConsulta.h) and kept until SQL or the field table changes; the record
// test then compares each record's fields with the prepared operands. Numbers are compared
// from the record's bytes where that gives what the texts would give; everything else, and
// every number near its operand, goes the texts' way.
#include "data/db/Dararix.h"

#include "data/db/DararixComparacoes.h"
#include "data/db/DararixConsulta.h"
#include "foundation/aleph.h"
#include "foundation/beth.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/FloatFormat.h"
#include "platform/rtl/IntConvert.h"
#include "platform/rtl/PascalStrings.h"
#include "platform/rtl/RealCodec.h"
#include "platform/rtl/TextCompare.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace DararixConsulta;

namespace {

constexpr char MarcaExpressao = '\xB6'; // "¶"

enum : std::uint8_t {
    opIgual = 1, opMaior = 2, opMenor = 3, opSemelhante = 4, opContem = 5, opMaiorIgual = 6, opMenorIgual = 7,
    opDiferente = 8, opComeca = 9, opNaoComeca = 10, opNaoSemelhante = 11, opNaoContem = 12, opVazio = 15,
    opNaoVazio = 16, opTermina = 17, opNaoTermina = 18, opMove = 19, opTraz = 20, opTroca = 21, opCopiaPara = 22,
    opCopiaDe = 23, opPoeTexto = 24, opCoringa = 103,
};

bool EhRelacao(std::uint8_t C) { return C >= opMove && C <= opPoeTexto; }

// A decimal integer with an optional sign between blanks; anything else is not one.
bool LeInteiroDecimal(std::string_view S, std::int64_t& V) {
    std::size_t I = S.find_first_not_of(' ');
    const std::size_t F = S.find_last_not_of(' ');
    if (I == std::string_view::npos)
        return false;
    S = S.substr(I, F - I + 1);
    I = 0;
    bool Negativo = false;
    if (S[0] == '-' || S[0] == '+') {
        Negativo = S[0] == '-';
        I = 1;
    }
    if (I >= S.size() || S.size() - I > 18)
        return false;
    std::int64_t X = 0;
    for (; I < S.size(); ++I) {
        if (S[I] < '0' || S[I] > '9')
            return false;
        X = X * 10 + (S[I] - '0');
    }
    V = Negativo ? -X : X;
    return true;
}

std::int64_t InteiroOuZero(std::string_view S) {
    std::int64_t V = 0;
    return LeInteiroDecimal(S, V) ? V : 0;
}

// A day/month/year text (or month/year, day 1) as the number yyyymmdd; a two-digit year as
// the DATADBF fields store it (below 51: 20yy, else 19yy). 0 when the text is not a date.
std::int64_t DataDBFDoTexto(std::string_view S) {
    std::int64_t P[3] = {0, 0, 0};
    int N = 0;
    std::size_t Inicio = 0;
    for (;;) {
        const std::size_t Barra = S.find('/', Inicio);
        const std::string_view Parte = S.substr(Inicio, Barra == std::string_view::npos ? S.npos : Barra - Inicio);
        if (N == 3 || !LeInteiroDecimal(Parte, P[N]) || P[N] < 0)
            return 0;
        ++N;
        if (Barra == std::string_view::npos)
            break;
        Inicio = Barra + 1;
    }
    std::int64_t Dia = 1, Mes = 0, Ano = 0;
    if (N == 3) {
        Dia = P[0];
        Mes = P[1];
        Ano = P[2];
    } else if (N == 2) {
        Mes = P[0];
        Ano = P[1];
    } else {
        return 0;
    }
    if (Ano < 100)
        Ano += Ano < 51 ? 2000 : 1900;
    if (Dia < 1 || Dia > 31 || Mes < 1 || Mes > 12 || Ano > 9999)
        return 0;
    return Ano * 10000 + Mes * 100 + Dia;
}

TOperando PreparaOperando(std::string_view Valor) {
    TOperando W;
    W.Texto = AnsiUpperCase(Valor);
    W.Inteiro = InteiroOuZero(W.Texto);
    W.Numero = TextoParaNumero(W.Texto);
    W.Sim = !W.Texto.empty() && EhSim(W.Texto[0]);
    W.DataDBF = DataDBFDoTexto(W.Texto);
    return W;
}

template <typename T>
bool Relacao(T A, T B, std::uint8_t C) {
    switch (C) {
    case opIgual: return A == B;
    case opMaior: return A > B;
    case opMenor: return A < B;
    case opMaiorIgual: return A >= B;
    case opMenorIgual: return A <= B;
    case opDiferente: return A != B;
    default: return false;
    }
}

bool EhOrdemOuIgualdade(std::uint8_t C) {
    return C == opIgual || C == opMaior || C == opMenor || C == opMaiorIgual || C == opMenorIgual || C == opDiferente;
}

// The condition test's error for an operator on a field type; 0 when it is allowed.
int ErroDoTipo(std::uint8_t C, int Tipo) {
    if (C == 0)
        return 20;
    switch (Tipo) {
    case tcString:
    case tcStrig:
    case tcStrig0:
        return (EhOrdemOuIgualdade(C) || C == opSemelhante || C == opContem || C == opComeca || C == opNaoComeca ||
                C == opNaoSemelhante || C == opNaoContem || C == opVazio || C == opNaoVazio || C == opTermina ||
                C == opNaoTermina || C == opCoringa)
                   ? 0
                   : 21;
    case tcDouble:
    case tcSingle:
    case tcReal:
    case tcExtended: return EhOrdemOuIgualdade(C) ? 0 : 24;
    case tcBoolean: return C == opIgual || C == opDiferente ? 0 : 25;
    case tcChar: return EhOrdemOuIgualdade(C) || C == opVazio || C == opNaoVazio ? 0 : 22;
    case tcDesconhecido: return 0;
    default: return EhOrdemOuIgualdade(C) ? 0 : 23;
    }
}

// The texts' tests (v already upper-cased and trimmed, one blank when empty).
bool CondicaoTexto(std::string_view V, std::uint8_t C, std::string_view W) {
    switch (C) {
    case opSemelhante: return Semelhanca(V, W) >= 0.5;
    case opNaoSemelhante: return !(Semelhanca(V, W) >= 0.5);
    case opContem: return !W.empty() && V.find(W) != std::string_view::npos;
    case opNaoContem: return !(!W.empty() && V.find(W) != std::string_view::npos);
    case opComeca: return !V.empty() && !W.empty() && V.size() >= W.size() && V.substr(0, W.size()) == W;
    case opNaoComeca: return !(!V.empty() && !W.empty() && V.size() >= W.size() && V.substr(0, W.size()) == W);
    case opVazio: return Vazio(V);
    case opNaoVazio: return NaoVazio(V);
    case opTermina: return Direita(V, Length(W)) == W;
    case opNaoTermina: return Direita(V, Length(W)) != W;
    case opCoringa: return casacoringa(W, V);
    default: return Relacao(V.compare(W), 0, C);
    }
}

// Upper-cases a text in place and trims its blanks; one blank when nothing is left.
std::string_view PreparaValor(AnsiString& V) {
    for (char& Ch : V)
        Ch = AnsiUpperChar(Ch);
    const std::size_t I = V.find_first_not_of(' ');
    if (I == AnsiString::npos)
        return " ";
    return std::string_view(V).substr(I, V.find_last_not_of(' ') - I + 1);
}

// How near a number read from the record must be to its operand before the comparison goes
// through the field's text: the text keeps 15 significant digits (7 for a SINGLE).
double MargemDoTipo(std::uint16_t Tipo) { return Tipo == tcSingle ? 1e-5 : 1e-12; }

bool NumeroDoRegistro(const std::uint8_t* P, std::uint16_t Tipo, double& X) {
    switch (Tipo) {
    case tcDouble: std::memcpy(&X, P, 8); return true;
    case tcSingle: {
        float F;
        std::memcpy(&F, P, 4);
        X = F;
        return true;
    }
    case tcReal: {
        TReal48 R;
        std::memcpy(R.data(), P, R.size());
        X = Real48ToDouble(R);
        return true;
    }
    default: return false;
    }
}

bool InteiroDoRegistro(const std::uint8_t* P, std::uint16_t Tipo, std::int64_t& X) {
    switch (Tipo) {
    case tcLongint: { std::int32_t V; std::memcpy(&V, P, 4); X = V; return true; }
    case tcSmallint:
    case tcInteger: { std::int16_t V; std::memcpy(&V, P, 2); X = V; return true; }
    case tcWord: { std::uint16_t V; std::memcpy(&V, P, 2); X = V; return true; }
    case tcByte: X = *P; return true;
    default: return false;
    }
}

// ---- Expression lines.

// Tokens of an expression: numbers, texts in single quotes, names of fields (their values are
// single operands, never read as part of the expression), operators and parentheses.
enum class TToken : std::uint8_t { Numero, Texto, Nome, Op, Abre, Fecha };

struct TPeca {
    TToken Tipo;
    double Numero = 0;
    AnsiString Texto; // the text, the name or the operator
};

} // namespace

namespace DararixConsulta {

struct TExpressao {
    std::vector<TPeca> Pecas;
    bool Valida = false;
};

} // namespace DararixConsulta

namespace {

// A value while an expression is worked out: a number, or a text when it came from a text.
struct TValor {
    bool EhTexto = false;
    double Numero = 0;
    AnsiString Texto;
    double ComoNumero() const { return EhTexto ? TextoParaNumero(Texto) : Numero; }
    AnsiString ComoTexto() const { return EhTexto ? MaiusculoAparado(Texto) : FloatToStr(Numero); }
};

struct EExpressao {};

AnsiString PalavraMaiuscula(std::string_view S) { return AnsiUpperCase(S); }

// The line's text after the "¶": names in «», in double quotes or between "¶" marks; an
// opening mark without its closing mark leaves the rest unread, and the expression invalid.
TExpressao LeExpressao(std::string_view S) {
    TExpressao E;
    std::size_t I = 0;
    auto Falha = [&] { E.Pecas.clear(); E.Valida = false; return E; };
    while (I < S.size()) {
        const char Ch = S[I];
        if (Ch == ' ' || Ch == '\t') {
            ++I;
            continue;
        }
        const char Fim = Ch == '\xAB' ? '\xBB' : Ch == '"' ? '"' : Ch == MarcaExpressao ? MarcaExpressao : '\0';
        if (Fim != '\0') {
            const std::size_t F = S.find(Fim, I + 1);
            if (F == std::string_view::npos)
                return Falha();
            E.Pecas.push_back({TToken::Nome, 0, AnsiString(S.substr(I + 1, F - I - 1))});
            I = F + 1;
            continue;
        }
        if (Ch == '\'') {
            AnsiString T;
            std::size_t J = I + 1;
            for (;; ++J) {
                if (J >= S.size())
                    return Falha();
                if (S[J] == '\'') {
                    if (J + 1 < S.size() && S[J + 1] == '\'') {
                        T += '\'';
                        ++J;
                        continue;
                    }
                    break;
                }
                T += S[J];
            }
            E.Pecas.push_back({TToken::Texto, 0, T});
            I = J + 1;
            continue;
        }
        if ((Ch >= '0' && Ch <= '9') || Ch == '.' || Ch == ',') {
            std::size_t J = I;
            while (J < S.size() && ((S[J] >= '0' && S[J] <= '9') || S[J] == '.' || S[J] == ','))
                ++J;
            const std::string_view N = S.substr(I, J - I);
            const double X = TextoParaNumero(N);
            if (!ConversaoValida)
                return Falha();
            E.Pecas.push_back({TToken::Numero, X, {}});
            I = J;
            continue;
        }
        if (Ch == '(' || Ch == ')') {
            E.Pecas.push_back({Ch == '(' ? TToken::Abre : TToken::Fecha, 0, {}});
            ++I;
            continue;
        }
        if (Ch == '<' || Ch == '>') {
            std::size_t J = I + 1;
            if (J < S.size() && (S[J] == '=' || (Ch == '<' && S[J] == '>')))
                ++J;
            E.Pecas.push_back({TToken::Op, 0, AnsiString(S.substr(I, J - I))});
            I = J;
            continue;
        }
        if (std::strchr("+-*/=&|!", Ch) != nullptr) {
            E.Pecas.push_back({TToken::Op, 0, AnsiString(1, Ch)});
            ++I;
            continue;
        }
        if ((Ch >= 'A' && Ch <= 'Z') || (Ch >= 'a' && Ch <= 'z')) {
            std::size_t J = I;
            while (J < S.size() && ((S[J] >= 'A' && S[J] <= 'Z') || (S[J] >= 'a' && S[J] <= 'z')))
                ++J;
            const AnsiString P = PalavraMaiuscula(S.substr(I, J - I));
            if (P == "AND" || P == "E")
                E.Pecas.push_back({TToken::Op, 0, "&"});
            else if (P == "OR" || P == "OU")
                E.Pecas.push_back({TToken::Op, 0, "|"});
            else if (P == "NOT" || P == "NAO")
                E.Pecas.push_back({TToken::Op, 0, "!"});
            else
                return Falha();
            I = J;
            continue;
        }
        return Falha();
    }
    E.Valida = !E.Pecas.empty();
    return E;
}

// Recursive descent over the tokens: or, and, not, comparison, sum, product, sign, operand.
class TCalculo {
public:
    TCalculo(const TExpressao& E, const std::function<TValor(const AnsiString&)>& Nome) : FE(E), FNome(Nome) {}

    TValor Resultado() {
        TValor V = Ou();
        if (FI != FE.Pecas.size())
            throw EExpressao{};
        return V;
    }

private:
    bool EhOp(const char* Op) const {
        return FI < FE.Pecas.size() && FE.Pecas[FI].Tipo == TToken::Op && FE.Pecas[FI].Texto == Op;
    }
    static TValor Num(double X) { return TValor{false, X, {}}; }
    TValor Ou() {
        TValor A = E();
        while (EhOp("|")) {
            ++FI;
            const TValor B = E();
            A = Num(std::trunc(A.ComoNumero()) != 0 || std::trunc(B.ComoNumero()) != 0 ? 1 : 0);
        }
        return A;
    }
    TValor E() {
        TValor A = Nao();
        while (EhOp("&")) {
            ++FI;
            const TValor B = Nao();
            A = Num(std::trunc(A.ComoNumero()) != 0 && std::trunc(B.ComoNumero()) != 0 ? 1 : 0);
        }
        return A;
    }
    TValor Nao() {
        if (EhOp("!")) {
            ++FI;
            return Num(std::trunc(Nao().ComoNumero()) == 0 ? 1 : 0);
        }
        return Comparacao();
    }
    TValor Comparacao() {
        TValor A = Soma();
        static const char* const Ops[] = {"=", "<>", "<", ">", "<=", ">="};
        for (const char* Op : Ops) {
            if (!EhOp(Op))
                continue;
            ++FI;
            const TValor B = Soma();
            int Ordem;
            if (!A.EhTexto && !B.EhTexto) {
                const double X = A.Numero, Y = B.Numero;
                Ordem = X < Y ? -1 : X > Y ? 1 : 0;
            } else {
                // A text compares as a text, never as the number it might read as.
                const int C = A.ComoTexto().compare(B.ComoTexto());
                Ordem = C < 0 ? -1 : C > 0 ? 1 : 0;
            }
            const std::string_view O(Op);
            const bool R = O == "=" ? Ordem == 0 : O == "<>" ? Ordem != 0 : O == "<" ? Ordem < 0 : O == ">" ? Ordem > 0
                         : O == "<=" ? Ordem <= 0 : Ordem >= 0;
            return Num(R ? 1 : 0);
        }
        return A;
    }
    TValor Soma() {
        TValor A = Produto();
        while (EhOp("+") || EhOp("-")) {
            const bool Mais = EhOp("+");
            ++FI;
            const TValor B = Produto();
            A = Num(Mais ? A.ComoNumero() + B.ComoNumero() : A.ComoNumero() - B.ComoNumero());
        }
        return A;
    }
    TValor Produto() {
        TValor A = Sinal();
        while (EhOp("*") || EhOp("/")) {
            const bool Vezes = EhOp("*");
            ++FI;
            const TValor B = Sinal();
            const double Y = B.ComoNumero();
            if (!Vezes && Y == 0)
                throw EExpressao{};
            A = Num(Vezes ? A.ComoNumero() * Y : A.ComoNumero() / Y);
        }
        return A;
    }
    TValor Sinal() {
        if (EhOp("-")) {
            ++FI;
            return Num(-Sinal().ComoNumero());
        }
        if (EhOp("+")) {
            ++FI;
            return Num(Sinal().ComoNumero());
        }
        return Operando();
    }
    TValor Operando() {
        if (FI >= FE.Pecas.size())
            throw EExpressao{};
        const TPeca& P = FE.Pecas[FI++];
        switch (P.Tipo) {
        case TToken::Numero: return Num(P.Numero);
        case TToken::Texto: return TValor{true, 0, P.Texto};
        case TToken::Nome: return FNome(P.Texto);
        case TToken::Abre: {
            TValor V = Ou();
            if (FI >= FE.Pecas.size() || FE.Pecas[FI].Tipo != TToken::Fecha)
                throw EExpressao{};
            ++FI;
            return V;
        }
        default: throw EExpressao{};
        }
    }

    const TExpressao& FE;
    const std::function<TValor(const AnsiString&)>& FNome;
    std::size_t FI = 0;
};

// The clauses of one line, taken with PegaPalavra until FIELD comes out empty.
template <typename F>
void PercorreClausulas(AnsiString Resto, F&& Faz) {
    for (;;) {
        AnsiString Campo, Op, Valor;
        PegaPalavra(Resto, Campo);
        Campo = AnsiUpperCase(Campo);
        if (Campo.empty())
            return;
        PegaPalavra(Resto, Op);
        Op = AnsiUpperCase(Op);
        if (Op.find('V') == AnsiString::npos)
            PegaPalavra(Resto, Valor);
        if (!Faz(Campo, Op, Valor))
            return;
    }
}

} // namespace

// ---- Operators and the condition test.

std::uint8_t TDararix::codigooperador(std::string_view Op) {
    static const struct { const char* Texto; std::uint8_t Codigo; } Tabela[] = {
        {"=", 1},    {">", 2},   {"<", 3},    {"~", 4},   {"C", 5},   {">=", 6},  {"<=", 7},
        {"<>", 8},   {"I", 9},   {"NI", 10},  {"N=", 8},  {"N>", 7},  {"N<", 6},  {"N~", 11},
        {"NC", 12},  {"N>=", 3}, {"N<=", 2},  {"V", 15},  {"NV", 16}, {"T", 17},  {"NT", 18},
        {"->", 19},  {"<-", 20}, {"<->", 21}, {"+>", 22}, {"<+", 23}, {"<$", 24}, {"L", 103},
    };
    for (const auto& T : Tabela)
        if (Op == T.Texto)
            return T.Codigo;
    return 0;
}

bool TDararix::Condicao(std::string_view Valor, std::uint8_t Codigo, int TipoCampo, const TOperando& W) {
    if (const int E = ErroDoTipo(Codigo, TipoCampo); E != 0) {
        Falha(E);
        return false;
    }
    // v trimmed (one blank when nothing is left), as the caller wrote it: the record test
    // upper-cases field texts before they come here.
    std::string_view V = Valor;
    const std::size_t I = V.find_first_not_of(' ');
    V = I == std::string_view::npos ? std::string_view(" ") : V.substr(I, V.find_last_not_of(' ') - I + 1);
    switch (TipoCampo) {
    case tcString:
    case tcStrig:
    case tcStrig0:
    case tcChar: return CondicaoTexto(V, Codigo, W.Texto);
    case tcDouble:
    case tcSingle:
    case tcReal:
    case tcExtended: return Relacao(TextoParaNumero(V), W.Numero, Codigo);
    case tcBoolean: {
        const bool A = EhSim(V[0]);
        const bool B = W.Sim;
        return Codigo == opIgual ? A == B : A != B;
    }
    case tcDesconhecido: return false;
    case tcDataDBF: return Relacao(DataDBFDoTexto(V), W.DataDBF, Codigo);
    default: return Relacao(InteiroOuZero(V), W.Inteiro, Codigo);
    }
}

bool TDararix::testacondicao(std::string_view Valor, std::string_view Op, int TipoCampo, std::string_view Operando) {
    return Condicao(Valor, codigooperador(Op), TipoCampo, PreparaOperando(Operando));
}

// ---- Compiling SQL.

const TConsulta& TDararix::Consulta() {
    if (FConsulta && FConsulta->VersaoSQL == FVersaoSQL && FConsulta->VersaoCampos == FVersaoCampos)
        return *FConsulta;
    // A record test under way (a handler that changed SQL) keeps working on the form it has.
    if (FConsulta && FTestando > 0)
        FConsultasEmUso.push_back(FConsulta);
    auto Q = std::make_shared<TConsulta>();
    Q->VersaoSQL = FVersaoSQL;
    Q->VersaoCampos = FVersaoCampos;
    Q->Texto = FSQL.Text();
    for (int I = 0; I < FSQL.Count(); ++I) {
        const AnsiString Linha = FSQL[I];
        if (Vazio(Linha))
            continue;
        Q->TemLinha = true;
        TLinha L;
        if (Linha[0] == MarcaExpressao) {
            L.Expressao = true;
            L.Expr = std::make_shared<TExpressao>(LeExpressao(std::string_view(Linha).substr(1)));
            Q->Linhas.push_back(std::move(L));
            continue;
        }
        PercorreClausulas(Linha, [&](const AnsiString& Campo, const AnsiString& Op, const AnsiString& Valor) {
            TClausula C;
            C.Campo = Campo;
            C.Op = Op;
            C.Valor = Valor;
            C.Codigo = codigooperador(Op);
            C.Texto = PreparaOperando(Valor);
            C.DoCampo = C.Texto;
            if (EhRelacao(C.Codigo) && !Vazio(Campo) && Campo[0] != '*') {
                C.Forma = TForma::Relacao;
            } else if (Campo[0] == '*') {
                C.Forma = TForma::Data;
                C.Campo = Campo.substr(1);
                C.Numero = CampoSemErro(C.Campo);
            } else if (Trim(Campo) == "@IND") {
                C.Forma = TForma::Indice;
                C.ErroDoTipo = ErroDoTipo(C.Codigo, tcLongint);
            } else {
                C.Forma = TForma::Campo;
                C.Numero = CampoSemErro(Campo);
            }
            if (C.Numero > 0) {
                const TCampoDararix& F = FCampos[static_cast<std::size_t>(C.Numero - 1)];
                C.Tipo = F.Tipo;
                C.Deslocamento = F.Deslocamento;
                C.Tamanho = F.Tamanho;
                C.ErroDoTipo = ErroDoTipo(C.Codigo, C.Tipo);
                // A DOUBLE compared with a date or a time: the operand is its day number.
                if (C.Forma == TForma::Campo && F.Tipo == tcDouble && Valor.find_first_of("/:") != AnsiString::npos) {
                    TDateTime D = 0;
                    const bool Leu = TryStrToDate(Valor, D) || TryStrToTime(Valor, D) || TryStrToDateTime(Valor, D);
                    C.DoCampo = PreparaOperando(Leu ? FloatToStr(D) : AnsiString("0"));
                }
            }
            L.Clausulas.push_back(std::move(C));
            return true;
        });
        Q->Linhas.push_back(std::move(L));
    }
    FConsulta = std::move(Q);
    return *FConsulta;
}

// ---- The record test.

bool TDararix::testaregistro() {
    struct TEmUso {
        TDararix& D;
        explicit TEmUso(TDararix& A) : D(A) { ++D.FTestando; }
        ~TEmUso() {
            if (--D.FTestando == 0 && !D.FConsultasEmUso.empty())
                D.FConsultasEmUso.clear();
        }
    } EmUso(*this);
    const TConsulta& Q = Consulta();
    if (!Q.TemLinha)
        return false;
    bool Mudou = false;
    for (const TLinha& L : Q.Linhas)
        if (!PassaLinha(L, Mudou))
            return false;
    if (Mudou && LiberaTroca)
        Grava();
    return true;
}

bool TDararix::PassaLinha(const TLinha& L, bool& Mudou) {
    if (L.Expressao)
        return PassaExpressao(*L.Expr);
    for (const TClausula& C : L.Clausulas) {
        const int R = PassaClausula(C, Mudou);
        if (R > 0)
            return true;
        if (R < 0)
            return false;
    }
    return false;
}

// 1: the clause passes; 0: it does not, the next is tried; -1: the line ends, not passed.
int TDararix::PassaClausula(const TClausula& C, bool& Mudou) {
    switch (C.Forma) {
    case TForma::Relacao:
        if (!PassaRelacao(C))
            return -1;
        Mudou = true;
        return 1;
    case TForma::Data:
        if (C.Numero == 0) {
            Falha(ErroCampoInexistente);
            FParaConsulta = true;
            return -1;
        }
        try {
            return PassaData(C, Mudou) ? 1 : 0;
        } catch (const std::exception&) {
            Falha(26);
            return -1;
        }
    case TForma::Indice:
        if (C.ErroDoTipo != 0) {
            Falha(C.ErroDoTipo);
            return 0;
        }
        return Relacao<std::int64_t>(Posicao, C.Texto.Inteiro, C.Codigo) ? 1 : 0;
    case TForma::Campo:
        if (OnLeCampoVirtual) {
            AnsiString Valor;
            int Largura = 0;
            bool Valido = false;
            OnLeCampoVirtual(this, C.Campo, Valor, Largura, Valido, Posicao);
            if (Valido)
                return Condicao(AnsiUpperCase(Valor), C.Codigo, tcString, C.Texto) ? 1 : 0;
        }
        if (C.Numero == 0) {
            Falha(ErroCampoInexistente);
            FParaConsulta = true;
            return -1;
        }
        try {
            return PassaCampo(C) ? 1 : 0;
        } catch (const std::exception&) {
            Falha(28);
            return -1;
        }
    }
    return 0;
}

// A declared field against its operand. Whole numbers, and other numbers not near their
// operand, are compared from the record's bytes: the same answer as their texts give.
bool TDararix::PassaCampo(const TClausula& C) {
    if (C.ErroDoTipo != 0) {
        Falha(C.ErroDoTipo);
        return false;
    }
    if (FBuffer != nullptr && !AcessoPorCampo()) {
        const std::uint8_t* P = FBuffer + C.Deslocamento;
        std::int64_t I = 0;
        if (InteiroDoRegistro(P, C.Tipo, I))
            return Relacao(I, C.DoCampo.Inteiro, C.Codigo);
        double X = 0;
        const double W = C.DoCampo.Numero;
        if (NumeroDoRegistro(P, C.Tipo, X) && std::isfinite(X) && std::isfinite(W) &&
            std::fabs(X - W) > MargemDoTipo(C.Tipo) * std::max(std::fabs(X), std::fabs(W)))
            return Relacao(X, W, C.Codigo);
        if (C.Tipo == tcBoolean) {
            const bool A = *P != 0;
            return C.Codigo == opIgual ? A == C.DoCampo.Sim : A != C.DoCampo.Sim;
        }
    }
    AnsiString V = lecampon(C.Numero);
    const std::string_view Preparado = PreparaValor(V);
    if (C.Tipo == tcString || C.Tipo == tcStrig || C.Tipo == tcStrig0 || C.Tipo == tcChar)
        return CondicaoTexto(Preparado, C.Codigo, C.DoCampo.Texto);
    return Condicao(Preparado, C.Codigo, C.Tipo, C.DoCampo);
}

namespace {

// The date texts brought to the same precision: a year against 1 January of the field's year,
// a month/year against the 1st of the field's month; then both as day numbers.
void NormalizaDatas(AnsiString& A, AnsiString& B) {
    auto CortaNoBranco = [](AnsiString& T) {
        const std::size_t P = T.find(' ');
        if (P != AnsiString::npos && P >= 1)
            T.erase(P);
    };
    if (B.find(':') == AnsiString::npos) {
        CortaNoBranco(A);
        CortaNoBranco(B);
    }
    const auto Barras = [](const AnsiString& T) { return std::count(T.begin(), T.end(), '/'); };
    const auto NB = Barras(B);
    if (NB == 0) {
        for (int Vez = 0; Vez < 2; ++Vez)
            if (const std::size_t P = A.find('/'); P != AnsiString::npos)
                A.erase(0, P + 1);
        if (!Vazio(A))
            A = "01/01/" + A;
        if (!Vazio(B))
            B = "01/01/" + B;
    } else if (NB == 1) {
        const auto NA = Barras(A);
        if (NA == 2)
            A = "01/" + A.substr(A.find('/') + 1);
        else if (NA == 1)
            A = "01/" + A;
        else if (!Vazio(A) && A != "0")
            A = "01/01/" + A;
        B = "01/" + B;
    }
}

double DataComoNumero(const AnsiString& T, double Deslocamento) {
    double X = TextoParaDataHora(T);
    if (X == 0)
        X = TextoParaData(T);
    if (X == 0)
        X = TextoParaNumero(T);
    if (Deslocamento > 0)
        X += 693594;
    return X;
}

} // namespace

bool TDararix::PassaData(const TClausula& C, bool& Mudou) {
    const AnsiString& Nome = C.Campo;
    AnsiString A;
    if (C.Tipo == tcDouble) {
        const double X = lecampofloat(Nome);
        A = C.Valor.find(':') != AnsiString::npos ? DateTimeToStr(X) : DateToStr(std::trunc(X));
    } else {
        A = AnsiUpperCase(lecampon(C.Numero));
    }
    AnsiString B = C.Valor;
    const AnsiString Palavra = MaiusculoAparado(B);
    if (Palavra == "HOJE")
        B = DateToStr(CorrigeSeculo(Now()));
    else if (Palavra == "MES")
        B = IntToStr(MesHoje) + "/" + IntToStr(AnoHoje);
    const AnsiString Escrito = B;
    NormalizaDatas(A, B);
    const AnsiString F = FloatToStr(DataComoNumero(A, DeslocamentoDatas));
    const AnsiString W = FloatToStr(DataComoNumero(B, DeslocamentoDatas));
    if (C.Codigo == opTraz || C.Codigo == opCopiaDe || C.Codigo == opPoeTexto) {
        if (C.Tipo == tcDouble || C.Tipo == tcSingle || C.Tipo == tcBoolean) {
            gravacampofloat(Nome, TextoParaNumero(W));
        } else {
            try {
                gravacampo(Nome, Escrito);
            } catch (const std::exception&) {
                try {
                    gravacampo(Nome, W);
                } catch (const std::exception&) {
                }
            }
        }
        Mudou = true;
        return true;
    }
    return Condicao(F, C.Codigo, tcDouble, PreparaOperando(W));
}

// A name a relation may write: a declared field, or one the computed-field event answers.
bool TDararix::NomeGravavel(const AnsiString& Nome) { return CampoSemErro(Nome) > 0 || campovirtual(Nome); }

// The relation operators. Both names must be fields that can be written (or, for the side only
// read, "@IND"): a move or swap with a name that is no field would empty the other one and
// store the value nowhere. Such a clause writes nothing, does not pass and stops the scan.
bool TDararix::PassaRelacao(const TClausula& C) {
    const AnsiString& F = C.Campo;
    const AnsiString V = AnsiUpperCase(Trim(C.Valor));
    const auto Legivel = [&](const AnsiString& N) { return Trim(N) == "@IND" || NomeGravavel(N); };
    bool Ok = false;
    switch (C.Codigo) {
    case opMove:
    case opTraz:
    case opTroca: Ok = NomeGravavel(F) && NomeGravavel(V); break;
    case opCopiaPara: Ok = Legivel(F) && NomeGravavel(V); break;
    case opCopiaDe: Ok = NomeGravavel(F) && Legivel(V); break;
    case opPoeTexto: Ok = NomeGravavel(F); break;
    default: break;
    }
    if (!Ok) {
        Falha(ErroCampoInexistente);
        FParaConsulta = true;
        return false;
    }
    switch (C.Codigo) {
    case opMove: {
        const AnsiString T = lecampo(F);
        gravacampo(V, T);
        gravacampo(F, "");
        break;
    }
    case opTraz: {
        const AnsiString T = lecampo(V);
        gravacampo(F, T);
        gravacampo(V, "");
        break;
    }
    case opTroca: {
        const AnsiString A = lecampo(F), B = lecampo(V);
        gravacampo(F, B);
        gravacampo(V, A);
        break;
    }
    case opCopiaPara: gravacampo(V, lecampo(F)); break;
    case opCopiaDe: gravacampo(F, lecampo(V)); break;
    case opPoeTexto: gravacampo(F, C.Valor); break;
    default: break;
    }
    return true;
}

// An expression line passes when its value, truncated to an integer, is not 0. A field's
// value enters as one operand: a number for the number types and "@IND", a text otherwise
// (compared as a text); a blank value is 0. An expression that cannot be read or worked out
// (a division by zero) does not pass and sets error 28.
bool TDararix::PassaExpressao(const TExpressao& E) {
    if (!E.Valida) {
        Falha(28);
        return false;
    }
    const std::function<TValor(const AnsiString&)> Nome = [this](const AnsiString& N) {
        const AnsiString Texto = lecampo(N);
        if (Vazio(Texto))
            return TValor{false, 0, {}};
        const int Numero = CampoSemErro(N);
        const bool Virtual = OnLeCampoVirtual && campovirtual(N);
        const std::uint16_t T = Numero > 0 && !Virtual ? FCampos[static_cast<std::size_t>(Numero - 1)].Tipo : static_cast<std::uint16_t>(tcString);
        if (Trim(UpperCase(N)) == "@IND" && !Virtual)
            return TValor{false, static_cast<double>(Posicao), {}};
        switch (T) {
        case tcLongint:
        case tcSmallint:
        case tcInteger:
        case tcWord:
        case tcByte:
        case tcDouble:
        case tcSingle:
        case tcReal:
        case tcExtended: return TValor{false, TextoParaNumero(Texto), {}};
        case tcBoolean: return TValor{false, lecampobool(N) ? 1.0 : 0.0, {}};
        default: return TValor{true, 0, Texto};
        }
    };
    try {
        TCalculo Calculo(E, Nome);
        const double X = Calculo.Resultado().ComoNumero();
        return std::isfinite(X) && std::trunc(X) != 0;
    } catch (const EExpressao&) {
        Falha(28);
        return false;
    } catch (const std::exception&) {
        Falha(28);
        return false;
    }
}

// ---- The code-index path.

// The scan may take the tested fields from the code arrays when every field the query names
// is a code field whose array holds an entry per record, and nothing is assigned.
void TDararix::checaqueryviaindice() {
    FViaIndice = false;
    FCodigosViaIndice.clear();
    if (!manterindiceporcodigo)
        return;
    bool Via = true;
    for (int I = 0; I < FSQL.Count() && Via; ++I) {
        const AnsiString Linha = AnsiUpperCase(FSQL[I]);
        if (Vazio(Linha))
            continue;
        if (Linha[0] == MarcaExpressao) {
            Via = false;
            break;
        }
        PercorreClausulas(Linha, [&](AnsiString Campo, const AnsiString& Op, const AnsiString&) {
            if (EhRelacao(codigooperador(Op))) {
                Via = false;
                return false;
            }
            if (!Campo.empty() && Campo[0] == '*')
                Campo.erase(0, 1);
            if (Trim(Campo) == "@IND")
                return true;
            const int K = PosicaoDoCodigo(Campo);
            const int N = K >= 0 ? CampoSemErro(Campo) : 0;
            const TIArqMem* A = K >= 0 ? Codigos[static_cast<std::size_t>(K)].get() : nullptr;
            if (N == 0 || A == nullptr || A->TamRegistro != FCampos[static_cast<std::size_t>(N - 1)].Tamanho ||
                A->Total < Registros) {
                Via = false;
                return false;
            }
            if (std::none_of(FCodigosViaIndice.begin(), FCodigosViaIndice.end(),
                             [K](const TCodigoViaIndice& C) { return C.K == K; })) {
                const TCampoDararix& F = FCampos[static_cast<std::size_t>(N - 1)];
                FCodigosViaIndice.push_back({K, F.Deslocamento, F.Tamanho});
            }
            return true;
        });
    }
    // A computed field may read any field of the record: the record is read whole then.
    FViaIndice = Via && !OnLeCampoVirtual && !AcessoPorCampo() && !emmemoria;
    if (!FViaIndice)
        FCodigosViaIndice.clear();
}

// ---- Records the scans skip.

bool TDararix::ExcluidoDaVarredura(int R) {
    if (!FExcluidosCarregados) {
        FExcluidosCarregados = true;
        FExcluidos.clear();
        if (ListaExcluidos.TamRegistro == 4)
            for (int I = 0; I < ListaExcluidos.Total; ++I) {
                std::int32_t E = 0;
                std::memcpy(&E, ListaExcluidos.PonteiroDe(I), 4);
                if (E < 0)
                    continue;
                if (static_cast<std::size_t>(E) >= FExcluidos.size())
                    FExcluidos.resize(static_cast<std::size_t>(E) + 1, 0);
                FExcluidos[static_cast<std::size_t>(E)] = 1;
            }
    }
    return R >= 0 && static_cast<std::size_t>(R) < FExcluidos.size() && FExcluidos[static_cast<std::size_t>(R)] != 0;
}
