// The association evaluator: the property and association tables, conditions, expressions and
// how one association changes its shape.
#include "editor2d/canvas/Associacoes.h"

#include "editor2d/ShapeGeometry.h"
#include "editor2d/ShapeModel.h"
#include "foundation/AFormula.h"
#include "foundation/beth.h"
#include "foundation/drawing/AMGB.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IntConvert.h"
#include "platform/rtl/PascalStrings.h"
#include "platform/rtl/TextCompare.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace {

using TTabela = std::array<AnsiString, MaxEntradasAssociacoes>;

// Six parallel tables of MaxEntradasAssociacoes entries each. Entry K of NomesProp, ValoresProp
// and CombosProp together describe one property, and entry K of Objetos, Valores and Escalas one
// association. An unused entry is an empty string, which is why the lookups refuse an empty name
// and AplicaAssociacoes stops at the first empty object.
struct TTabelas {
    TTabela NomesProp, ValoresProp, CombosProp;
    TTabela Objetos, Valores, Escalas;
};

// Made on first use and kept for the life of the program, as the unit's tables were.
TTabelas& Tabelas() {
    // A function-local static, built on the first call, so every function here reaches the same
    // tables whatever order the program's static objects are built in.
    static TTabelas T;
    return T;
}

// Trims first, then upper-cases: " Cor da frente " becomes "COR DA FRENTE". Names, objects and
// association values are stored in this form, and each lookup normalises its query the same way
// before comparing.
AnsiString Normal(std::string_view S) { return AnsiUpperCase(Trim(S)); }

// The entry of the property whose name is Nome (upper-cased and trimmed), or -1.
int IndiceDaPropriedade(const AnsiString& Nome) {
    // An empty query must not search: unused entries are empty too, so std::find would match the
    // first free slot and report it as a property.
    if (Nome.empty())
        return -1;
    const TTabela& Nomes = Tabelas().NomesProp;
    // A linear search that stops at the first match, so when two entries carry the same name the
    // lower index wins.
    const auto It = std::find(Nomes.begin(), Nomes.end(), Nome);
    return It == Nomes.end() ? -1 : static_cast<int>(It - Nomes.begin());
}

// The fields of a shape's text, split at every "|", counted from 1.
std::vector<AnsiString> Campos(std::string_view Texto) {
    std::vector<AnsiString> Lista;
    std::size_t Inicio = 0;
    for (;;) {
        const std::size_t Barra = Texto.find('|', Inicio);
        Lista.emplace_back(Texto.substr(Inicio, Barra == std::string_view::npos ? std::string_view::npos : Barra - Inicio));
        if (Barra == std::string_view::npos)
            return Lista;
        Inicio = Barra + 1;
    }
}

AnsiString Campo(const std::vector<AnsiString>& Lista, int N) {
    // Any N outside 1..size, zero and negatives included, gives an empty field rather than an
    // error, so callers can ask for fields the text does not have.
    return N >= 1 && N <= static_cast<int>(Lista.size()) ? Lista[static_cast<std::size_t>(N - 1)] : AnsiString();
}

// Fields 1 to Ate of the old text, field Troca replaced by Valor, all joined by "|" (empty
// fields included).
AnsiString Reconstroi(std::string_view Antigo, int Troca, std::string_view Valor, int Ate) {
    // Traced: Antigo "T|5|x", Troca 2, Valor "7", Ate 5 gives "T|7|x||". Missing fields 4 and 5
    // come out empty, and fields past Ate in a longer text are dropped.
    const auto Lista = Campos(Antigo);
    AnsiString Novo;
    for (int N = 1; N <= Ate; ++N) {
        if (N > 1)
            Novo += '|';
        Novo += N == Troca ? AnsiString(Valor) : Campo(Lista, N);
    }
    return Novo;
}

// The parts of Texto between ";", in order.
std::vector<AnsiString> Partes(std::string_view Texto) {
    // Splits at every ";" with no regard to parentheses, so "a;;b" gives "a", "" and "b", and a
    // ";" inside a nested expression splits too.
    std::vector<AnsiString> Lista;
    std::size_t Inicio = 0;
    for (;;) {
        const std::size_t Ponto = Texto.find(';', Inicio);
        Lista.emplace_back(Texto.substr(Inicio, Ponto == std::string_view::npos ? std::string_view::npos : Ponto - Inicio));
        if (Ponto == std::string_view::npos)
            return Lista;
        Inicio = Ponto + 1;
    }
}

// The text of a colour cell read as a colour: "&H" is hexadecimal like "$". Throws
// EConvertError when the text is no integer.
std::int32_t LeCor(std::string_view Valor) {
    // Trimmed first, so " &hFF " is accepted, lower-case "h" included. Only a leading "&H" is
    // rewritten; any other text goes to StrToInt unchanged.
    AnsiString Texto = Trim(Valor);
    if (Texto.size() >= 2 && Texto[0] == '&' && (Texto[1] == 'H' || Texto[1] == 'h'))
        Texto = "$" + Texto.substr(2);
    return StrToInt(Texto);
}

// Shape names to the index AchaObjeto would give (the last shape of that name), made once per
// evaluation: a name lookup per row over a large document would otherwise cost more than its
// paint. The associations never change a shape's name (field 1 stays).
class TNomes {
public:
    // Later shapes overwrite earlier entries of the same upper-cased name, which is what leaves
    // the last index. Acha upper-cases its query the same way, so the lookup ignores case.
    explicit TNomes(const ShapeModel& Objs) {
        const int N = Objs.NumeroDeObjetos();
        FIndices.reserve(static_cast<std::size_t>(N));
        for (int I = 0; I < N; ++I)
            FIndices[AnsiUpperCase(NomeDoObjeto(*Objs.PegaObjeto(I)))] = I;
    }
    int Acha(std::string_view Nome) const {
        const auto It = FIndices.find(AnsiUpperCase(Nome));
        return It == FIndices.end() ? -1 : It->second;
    }

private:
    std::unordered_map<AnsiString, int> FIndices;
};

// Corpo is "colour;a;b;c" without the parentheses; fewer than four parts gives empty. The colour
// is either a property name or "shape.attribute", the latter read from the shape's current fill
// colours. A number that is not an integer makes StrToInt throw, and AvaliaExpressao then returns
// empty.
AnsiString SomaCorDaExpressao(std::string_view Corpo, const ShapeModel* Objs) {
    const auto Lista = Partes(Corpo);
    if (Lista.size() < 4)
        return {};
    const AnsiString& Cor = Lista[0];
    std::int32_t Base = 0;
    if (const auto Ponto = Cor.find('.'); Ponto == AnsiString::npos) {
        // ValorDaPropriedade normalises Cor itself, so no trim is needed here.
        AnsiString Texto = ValorDaPropriedade(Cor);
        // The "&H" of a colour property, as its first two characters.
        Texto = "$" + (Texto.size() > 2 ? Texto.substr(2) : AnsiString());
        Base = StrToInt(Texto);
    } else {
        // A shape that is not there gives nothing (never a shape outside the list).
        const int I = Objs ? Objs->AchaObjeto(Trim(Cor.substr(0, Ponto))) : -1;
        if (I < 0)
            return {};
        const TObjetoVetorial& O = *Objs->PegaObjeto(I);
        const AnsiString Atributo = Normal(Cor.substr(Ponto + 1));
        // Any other attribute, CORLINHA included, starts from 0.
        Base = Atributo == "CORPREENCHIMENTO2" ? O.CorPreenchimento2
               : Atributo == "CORPREENCHIMENTO" ? O.CorPreenchimento
                                                : 0;
    }
    const int a = StrToInt(Trim(Lista[1])), b = StrToInt(Trim(Lista[2])), c = StrToInt(Trim(Lista[3]));
    // The numbers reach SomaCor in the order a, c, b. The result is decimal text, which LeCor
    // reads back in Aplica without any prefix.
    return IntToStr(static_cast<std::int32_t>(SomaCor(static_cast<TColor>(Base), a, c, b)));
}

// Where one association puts its shape's edge: codes of MoveBorda and the two positions.
struct TMovimento {
    // Codigo is passed as MoveBorda's last argument; dy and dx are the vertical and horizontal
    // positions passed just before it.
    int Codigo;
    double dy, dx;
};

// m is the value's vertical position and n its horizontal one; the relative attributes subtract
// the box size from them. Traced for Y2 with y1 10, y2 30 and m 50: dy = 50 - (30 - 10) = 30. An
// attribute not listed returns false and leaves Mov as it was, so Aplica changes nothing.
bool Movimento(const AnsiString& Atributo, const TBox& B, double m, double n, TMovimento& Mov) {
    if (Atributo == "Y1") Mov = {-8, m, B.x1};
    else if (Atributo == "Y1ABS" || Atributo == "ALTURA") Mov = {-1, m, B.x1};
    else if (Atributo == "Y2") Mov = {-8, m - (B.y2 - B.y1), B.x1};
    else if (Atributo == "Y2ABS") Mov = {-5, m, B.x2};
    else if (Atributo == "MY") Mov = {-7, m - (B.y2 - B.y1) / 2, B.x1};
    else if (Atributo == "X1") Mov = {-8, B.y1, n};
    else if (Atributo == "X1ABS") Mov = {-1, B.y1, n};
    else if (Atributo == "X2") Mov = {-8, B.y1, n - (B.x2 - B.x1)};
    else if (Atributo == "X2ABS") Mov = {-5, B.y2, n};
    else if (Atributo == "LARGURA") Mov = {-2, B.y1, n};
    else return false;
    return true;
}

// The entry needs "shape.attribute"; no "." or an unknown shape skips it silently. A value
// starting with "=" is evaluated against the shapes as they are now, so it sees changes made by
// earlier entries. Since PoeAssociacao upper-cased the value, expressions arrive upper-case.
void Aplica(ShapeModel& Objs, const TNomes& Nomes, int Entrada, TDesenhoOriginal* Original) {
    const TTabelas& T = Tabelas();
    const AnsiString& Objeto = T.Objetos[static_cast<std::size_t>(Entrada)];
    const auto Ponto = Objeto.find('.');
    if (Ponto == AnsiString::npos)
        return;
    const int I = Nomes.Acha(Objeto.substr(0, Ponto));
    if (I < 0)
        return;
    const AnsiString Atributo = Objeto.substr(Ponto + 1);

    AnsiString Valor = T.Valores[static_cast<std::size_t>(Entrada)];
    if (!Valor.empty() && Valor[0] == '=')
        Valor = AvaliaExpressao(Valor, &Objs);
    // Passed through the properties even after an expression. A result naming a property becomes
    // that property's value, a number stays, and any other text becomes empty, so TEXTO can set
    // only a property's value, a number or nothing.
    Valor = ValorDaPropriedade(Valor);
    const double v = TextoParaNumero(Valor);

    // Without a scale, the value is mapped from 0..100 onto a 100 by 100 box.
    double Max = 100, Min = 0;
    TBox Quadro{0, 0, 100, 100};
    if (const AnsiString& Escala = T.Escalas[static_cast<std::size_t>(Entrada)]; !Escala.empty()) {
        const int E = Nomes.Acha(Escala);
        // A named scale that cannot be found skips the whole entry instead of falling back on the
        // defaults.
        if (E < 0)
            return;
        const TObjetoVetorial& S = *Objs.PegaObjeto(E);
        const auto Lista = Campos(TextoDoObjeto(S));
        // Fields 2 and 3 of the scale shape are the ones MÁXIMOESCALA and MÍNIMOESCALA rewrite; an
        // empty field falls back on 100 or 0.
        const AnsiString TextoMax = Campo(Lista, 2), TextoMin = Campo(Lista, 3);
        Max = TextoParaNumero(TextoMax.empty() ? "100" : TextoMax);
        Min = TextoParaNumero(TextoMin.empty() ? "0" : TextoMin);
        Quadro = LimitesDoObjeto(S);
    }
    // Each call pairs a box edge with a scale end: y1 with Max and y2 with Min vertically, x2 with
    // Max and x1 with Min horizontally.
    const double m = InterpolaEscala(v, Quadro.y1, Max, Quadro.y2, Min);
    const double n = InterpolaEscala(v, Quadro.x2, Max, Quadro.x1, Min);

    TObjetoVetorial& O = *Objs.PegaObjeto(I);
    // Called in each branch just before the change. The colour branch reads the colour first, so
    // an unreadable colour keeps nothing.
    const auto Guarda = [&] {
        if (Original)
            Original->Guarda(Objs, I);
    };
    try {
        if (Atributo == "TEXTO") {
            Guarda();
            // TEXTO rewrites field 2 and cuts the text to five fields, while the two scale
            // attributes keep nine. For example, "T|5" with Valor "7" becomes "T|7|||".
            DefineTextoDoObjeto(O, Reconstroi(TextoDoObjeto(O), 2, Valor, 5));
        } else if (Atributo == "MÁXIMOESCALA"_a) {
            Guarda();
            DefineTextoDoObjeto(O, Reconstroi(TextoDoObjeto(O), 2, Valor, 9));
        } else if (Atributo == "MÍNIMOESCALA"_a) {
            Guarda();
            DefineTextoDoObjeto(O, Reconstroi(TextoDoObjeto(O), 3, Valor, 9));
        } else if (Atributo == "CORPREENCHIMENTO" || Atributo == "CORPREENCHIMENTO2" || Atributo == "CORLINHA") {
            const std::int32_t Cor = LeCor(Valor); // raises before anything changes
            Guarda();
            (Atributo == "CORLINHA" ? O.CorLinha : Atributo == "CORPREENCHIMENTO" ? O.CorPreenchimento
                                                                                 : O.CorPreenchimento2) = Cor;
        } else if (TMovimento Mov{}; Movimento(Atributo, LimitesDoObjeto(O), m, n, Mov)) {
            Guarda();
            MoveBorda(O, 0, 0, false, Mov.dy, Mov.dx, Mov.Codigo);
        }
    } catch (const Exception&) {
        // An unreadable colour or a text that cannot be rebuilt leaves the attribute as it was.
    }
}

} // namespace

// After the clear, entries 0 to 7 hold the fixed names normalised, quotes kept ("\"Set Point\""
// becomes "\"SET POINT\""). Their values stay empty until PoePropriedade fills them, and every
// association entry is empty, so AplicaAssociacoes does nothing until PoeAssociacao runs.
void IniciaTabelas() {
    TTabelas& T = Tabelas();
    for (TTabela* Tabela : {&T.NomesProp, &T.ValoresProp, &T.CombosProp, &T.Objetos, &T.Valores, &T.Escalas})
        std::fill(Tabela->begin(), Tabela->end(), AnsiString());
    const AnsiString Fixas[8] = {"Valor", "Cor da frente", "Cor do fundo", "\"Set Point\"",
                                 "Mostrar título"_a, "Título"_a, "\"Status\"", "Unidade"};
    for (std::size_t I = 0; I < 8; ++I)
        T.NomesProp[I] = Normal(Fixas[I]);
}

// Only the name is normalised; value and combo are kept as given, case included. Writing entries 0
// to 7 replaces the fixed names.
bool PoePropriedade(int I, std::string_view Nome, std::string_view Valor, std::string_view Combo) {
    if (I < 0 || I >= MaxEntradasAssociacoes)
        return false;
    TTabelas& T = Tabelas();
    const auto K = static_cast<std::size_t>(I);
    T.NomesProp[K] = Normal(Nome);
    T.ValoresProp[K] = AnsiString(Valor);
    T.CombosProp[K] = AnsiString(Combo);
    return true;
}

bool PoeAssociacao(int I, std::string_view Objeto, std::string_view Valor, std::string_view Escala) {
    if (I < 0 || I >= MaxEntradasAssociacoes)
        return false;
    TTabelas& T = Tabelas();
    const auto K = static_cast<std::size_t>(I);
    T.Objetos[K] = Normal(Objeto);
    T.Valores[K] = Normal(Valor);
    T.Escalas[K] = Normal(Escala);
    return true;
}

// The property table is searched with the normalised text, and a match's value is returned as
// stored. Otherwise the untrimmed text is tested as a number: "valor" gives the value of entry 0,
// "12.5" gives "12.5", and "abc" gives empty.
AnsiString ValorDaPropriedade(std::string_view Texto) {
    if (const int K = IndiceDaPropriedade(Normal(Texto)); K >= 0)
        return Tabelas().ValoresProp[static_cast<std::size_t>(K)];
    return EhNumero(Texto) ? AnsiString(Texto) : AnsiString();
}

// The operator is the first "=", "<" or ">" in the text, with a second character taken only when
// it is "=" or ">". Traced: "VALOR>=10" gives left "VALOR", right "10", Primeiro ">" and Segundo
// "=", and compares the numbers as a >= b. "=" compares the upper-cased texts, so "10" and "10.0"
// differ, while the other operators compare TextoParaNumero readings. No operator gives false.
bool AvaliaCondicao(std::string_view Texto) {
    const std::size_t Op = Texto.find_first_of("=<>");
    if (Op == std::string_view::npos)
        return false;
    const char Primeiro = Texto[Op];
    const bool Duplo = Op + 1 < Texto.size() && (Texto[Op + 1] == '=' || Texto[Op + 1] == '>');
    const char Segundo = Duplo ? Texto[Op + 1] : '\0';
    AnsiString Esquerdo = Normal(Texto.substr(0, Op));
    AnsiString Direito = Normal(Texto.substr(Op + (Duplo ? 2 : 1)));

    // A left side that is neither a property nor a number becomes empty.
    Esquerdo = AnsiUpperCase(ValorDaPropriedade(Esquerdo));
    // Only a property name is replaced on the right; any other text compares as it stands.
    if (const int K = IndiceDaPropriedade(Direito); K >= 0)
        Direito = Tabelas().ValoresProp[static_cast<std::size_t>(K)];
    Direito = AnsiUpperCase(Direito);

    const double a = TextoParaNumero(Esquerdo), b = TextoParaNumero(Direito);
    switch (Primeiro) {
    case '=':
        return Esquerdo == Direito;
    case '<':
        if (Segundo == '>')
            return a != b;
        return Segundo == '=' ? a <= b : a < b;
    default:
        return Segundo == '=' ? a >= b : a > b;
    }
}

// The keyword is matched on the upper-cased copy, but bodies are cut from Texto, so their case is
// kept. Any other text, or an exception on the way, gives empty.
AnsiString AvaliaExpressao(std::string_view Texto, const ShapeModel* Objs) {
    if (!Texto.empty() && Texto[0] == '=')
        Texto.remove_prefix(1);
    const AnsiString Maiusculo = AnsiUpperCase(Texto);
    // Nome is the length of the keyword and its "("; the last character is dropped whatever it is.
    const auto Corpo = [&](std::size_t Nome) {
        // What follows the "(", less the last character (the closing parenthesis).
        std::string_view Resto = Texto.substr(Nome);
        if (!Resto.empty())
            Resto.remove_suffix(1);
        return Resto;
    };
    try {
        // Traced: "SE(VALOR>5;ALTO;BAIXO)" gives parts "VALOR>5", "ALTO" and "BAIXO", and returns
        // "ALTO" when the condition holds. Without a third part, the false result is empty.
        if (Maiusculo.starts_with("SE(")) {
            const auto Lista = Partes(Corpo(3));
            const AnsiString Entao = Lista.size() > 1 ? Lista[1] : AnsiString();
            // The else-part is the rest after the second ";", further ";" and all.
            AnsiString Senao;
            for (std::size_t K = 2; K < Lista.size(); ++K)
                Senao += (K > 2 ? ";" : "") + Lista[K];
            return AvaliaCondicao(Lista[0]) ? Entao : Senao;
        }
        // Conditions and results alternate before the last ";", and what follows it is the
        // default. Traced: "CASO(A=1;X;A=2;Y;Z)" tests "A=1", then "A=2", and returns "Z" if
        // neither holds. A true condition with no result after it gives empty, and so does a body
        // without ";".
        if (Maiusculo.starts_with("CASO(")) {
            const std::string_view Dentro = Corpo(5);
            const std::size_t Ultimo = Dentro.rfind(';');
            if (Ultimo == std::string_view::npos)
                return {};
            const auto Lista = Partes(Dentro.substr(0, Ultimo));
            for (std::size_t K = 0; K < Lista.size(); K += 2)
                if (AvaliaCondicao(Lista[K]))
                    return K + 1 < Lista.size() ? Lista[K + 1] : AnsiString();
            return AnsiString(Dentro.substr(Ultimo + 1));
        }
        if (Maiusculo.starts_with("SOMACOR("))
            return SomaCorDaExpressao(Corpo(8), Objs);
    } catch (const Exception&) {
    }
    return {};
}

// The linear check keeps the first snapshot taken after the last Restaura, so later changes in the
// same pass never overwrite what the user drew. Colours, text and every point are copied.
void TDesenhoOriginal::Guarda(const ShapeModel& Objs, int I) {
    for (const TItem& Item : FItens)
        if (Item.Indice == I)
            return;
    const TObjetoVetorial& O = *Objs.PegaObjeto(I);
    TItem Item{I, O.CorLinha, O.CorPreenchimento, O.CorPreenchimento2, {}, TextoDoObjeto(O)};
    const int NumPontos = O.NumPontos;
    Item.Pontos.reserve(static_cast<std::size_t>(std::max(0, NumPontos)));
    for (int P = 0; P < NumPontos; ++P)
        Item.Pontos.push_back(LePonto(O, P));
    FItens.push_back(std::move(Item));
}

// A kept index that no longer finds a shape is skipped. The point count is set before the points
// are written, so each GravaPonto index lies within the restored count. FItens is then cleared, so
// the next evaluation starts a fresh record.
void TDesenhoOriginal::Restaura(ShapeModel& Objs) {
    for (const TItem& Item : FItens) {
        TObjetoVetorial* O = Objs.PegaObjeto(Item.Indice);
        if (!O)
            continue;
        O->CorLinha = Item.CorLinha;
        O->CorPreenchimento = Item.CorPreenchimento;
        O->CorPreenchimento2 = Item.CorPreenchimento2;
        DefineTextoDoObjeto(*O, Item.Texto);
        DefineNumPontos(*O, static_cast<int>(Item.Pontos.size()));
        for (std::size_t P = 0; P < Item.Pontos.size(); ++P)
            GravaPonto(*O, static_cast<int>(P), Item.Pontos[P]);
    }
    FItens.clear();
}

// An empty first entry returns before the name map is built. Entries run in order, so a later
// entry on the same attribute wins, and each entry sees the shapes as earlier entries left them.
void AplicaAssociacoes(ShapeModel& Objs, TDesenhoOriginal* Original) {
    const TTabelas& T = Tabelas();
    if (T.Objetos[0].empty())
        return;
    const TNomes Nomes(Objs);
    for (int I = 0; I < MaxEntradasAssociacoes && !T.Objetos[static_cast<std::size_t>(I)].empty(); ++I)
        Aplica(Objs, Nomes, I, Original);
}
