// The attribute dialog's fields: record <-> fields, the composite texts, and the shape's
// association rows.
#include "editor2d/atributos/CamposAtributos.h"

#include "editor2d/ShapeGeometry.h"
#include "foundation/beth.h"
#include "platform/rtl/FloatFormat.h"
#include "platform/rtl/IntConvert.h"
#include "platform/rtl/PascalStrings.h"
#include "platform/rtl/TextCompare.h"

#include <algorithm>
#include <cmath>

// The page titles, list items and dimension names below are compared with stored text and written
// into it, so changing any entry changes which records read back as the same value.
const std::array<const char*, NumDimensoes> TitulosDimensoes = {
    "X1", "Y1", "Largura", "Altura", "X2", "Y2", "MX", "MY", "X1ABS", "Y1ABS", "X2ABS", "Y2ABS"};
const std::array<const char*, 4> AlinhamentosDaEscala = {"Esquerda", "Direita", "Topo", "Baixo"};
const std::array<const char*, 2> DirecoesDaEscala = {"Baixo-Cima/Esquerda-Direita", "Cima-Baixo/Direita-Esquerda"};
const std::array<const char*, 3> AlinhamentosDoTexto = {"Esquerda", "Centro", "Direita"};
const std::array<const char*, 6> FormatosDoTexto = {"0.1", "0.2", "0.3", "0.4", "hh:nn:ss", "dd/mm/yyyy"};

namespace {

constexpr char Paragrafo = '\xA7'; // "§" in Windows-1252
const AnsiString AtributoMaximo = "MáximoEscala"_a;
const AnsiString AtributoMinimo = "MínimoEscala"_a;

// The list item of that text, else the first.
template <std::size_t N>
AnsiString ItemDaLista(const std::array<const char*, N>& Itens, const AnsiString& Texto) {
    // The comparison is exact and case-sensitive, so a stored "esquerda" or a blank field falls
    // back to the first item, e.g. "Esquerda" for the scale alignment.
    for (const char* I : Itens)
        if (Texto == I)
            return I;
    return Itens[0];
}

AnsiString Junta(std::initializer_list<AnsiString> Campos) {
    AnsiString R;
    for (const AnsiString& C : Campos) {
        // A bar goes before every field except the first, and empty fields keep their place: {"a",
        // "", "c"} gives "a||c", which CampoComposto reads back with its default for field 2.
        if (&C != Campos.begin())
            R += '|';
        R += C;
    }
    return R;
}

// Three decimals, truncated, as the default float text writes them ("1", "0", "0.501").
AnsiString Milesimos(int Canal) {
    // Integer division truncates: 128 gives 128000 / 255 = 501, so "1501" loses its first digit
    // and reads "0.501"; 51 gives 200, then "200" loses its trailing zeros and reads "0.2"; 255
    // gives exactly 1000 and returns "1".
    const int M = Canal * 1000 / 255;
    if (M >= 1000)
        return "1";
    if (M == 0)
        return "0";
    // Adding 1000 zero-pads M to three digits before the leading "1" is cut off, so 3 becomes
    // "003" and not "3".
    AnsiString D = IntToStr(1000 + M).substr(1);
    while (D.back() == '0')
        D.pop_back();
    return "0." + D;
}

std::uint8_t CanalDoTexto(std::string_view T) {
    // A text that is not a finite number gives channel 0 and does not fail the whole colour.
    const double V = TextoParaNumero(T);
    if (!std::isfinite(V))
        return 0;
    // Rounding undoes the truncation in Milesimos: "0.501" times 255 is 127.755, which rounds back
    // to 128. Clamping keeps values outside 0..1 inside the byte range.
    return static_cast<std::uint8_t>(std::clamp(std::nearbyint(V * 255), 0.0, 255.0));
}

void LeBloco3D(const AnsiString& T, TCamposAtributos& C) {
    const AnsiString Campo1 = CampoComposto(T, 1);
    // The file name and the base colour share field 1: everything before the first "§" is the
    // file, and the colour counts as present only when at least one character follows the mark.
    const auto P = Campo1.find(Paragrafo);
    C.Arquivo = Campo1.substr(0, P);
    if (P != AnsiString::npos && P + 1 < Campo1.size()) {
        C.TemCorBase = true;
        // The slice keeps the "§" itself, which CorBaseDoTexto strips before reading the channels.
        C.CorBase = CorBaseDoTexto(std::string_view(Campo1).substr(P));
    }
    C.Rotacao = CampoComposto(T, 2);
    C.Tag = CampoComposto(T, 3);
    C.PaginaTag = CampoComposto(T, 4);
    C.Estados = CampoComposto(T, 5, "0");
    C.Estado = CampoComposto(T, 6, "1");
    // Any number other than 0 ticks the double-state box; a non-number reads as 0.
    C.DuploEstado = StrToIntDef(CampoComposto(T, 7), 0) != 0;
}

void LeEscala(const AnsiString& T, TCamposAtributos& C) {
    C.NomeEscala = CampoComposto(T, 1, "escala1");
    C.Maximo = CampoComposto(T, 2, "100");
    C.Minimo = CampoComposto(T, 3, "0");
    C.Divisoes = CampoComposto(T, 4, "10");
    C.SubDivisoes = CampoComposto(T, 5, "10");
    C.Alinhamento = ItemDaLista(AlinhamentosDaEscala, CampoComposto(T, 6));
    C.Largura = CampoComposto(T, 7, "15");
    C.FonteEscala = CampoComposto(T, 8, "Arial,8");
    C.DirecaoEscala = ItemDaLista(DirecoesDaEscala, CampoComposto(T, 9));
}

void LeTexto(const AnsiString& T, TCamposAtributos& C) {
    C.NomeTexto = CampoComposto(T, 1);
    C.Texto = CampoComposto(T, 2);
    C.AlinhamentoTexto = ItemDaLista(AlinhamentosDoTexto, CampoComposto(T, 3));
    C.FonteTexto = CampoComposto(T, 4);
    // A font that is blank or only spaces is replaced here, so the control never shows an empty
    // description.
    if (Trim(C.FonteTexto).empty())
        C.FonteTexto = "Arial,8";
    C.Formato = CampoComposto(T, 5);
}

} // namespace

// Pages chosen here drive both LeCampos and TextoComposto, so a kind moved to another page is read
// and written with that page's field layout. The frame and main pages keep the whole text in Nome.
TPaginaAtributos PaginaDoTipo(std::int32_t Tipo) {
    switch (Tipo) {
    case tvBloco3D:
        return paBloco3D;
    case tvPoligonoTexto:
    case tvRetanguloTexto:
        return paTela;
    case tvEscala:
        return paEscala;
    case tvTexto:
        return paTexto;
    case tvRetangulo3D:
    case tvLinha3D:
        return paFrame3D;
    default:
        return paPrincipal;
    }
}

AnsiString CampoComposto(std::string_view Texto, int N, std::string_view Padrao) {
    std::size_t Inicio = 0;
    // Skips N-1 bars. With "a|b" and N = 3, the second search finds no bar and the default comes
    // back without a field being read.
    for (int I = 1; I < N; ++I) {
        const auto Barra = Texto.find('|', Inicio);
        if (Barra == std::string_view::npos)
            return AnsiString(Padrao);
        Inicio = Barra + 1;
    }
    const auto Fim = Texto.find('|', Inicio);
    const std::string_view Campo =
        Texto.substr(Inicio, Fim == std::string_view::npos ? std::string_view::npos : Fim - Inicio);
    // An empty field also takes the default: in "a||c", field 2 reads as Padrao.
    return Campo.empty() ? AnsiString(Padrao) : AnsiString(Campo);
}

AnsiString DescricaoDaFonte(const AnsiString& Nome, int Tamanho, TFontStyles Estilos) {
    AnsiString R = Nome + "," + IntToStr(Tamanho);
    AnsiString Letras;
    if (Estilos.Contains(fsBold))
        Letras += 'B';
    if (Estilos.Contains(fsItalic))
        Letras += 'I';
    if (Estilos.Contains(fsUnderline))
        Letras += 'U';
    if (Estilos.Contains(fsStrikeOut))
        Letras += 'S';
    if (!Letras.empty())
        R += "," + Letras;
    return R;
}

TFonteLida LeDescricaoDaFonte(std::string_view Descricao) {
    // Only the blank test uses Trim; a non-blank description is split as given, so " Arial" keeps
    // its leading space in Nome.
    const AnsiString D = Trim(Descricao).empty() ? AnsiString("Arial,8") : AnsiString(Descricao);
    auto Parte = [&D](int N) {
        std::size_t Inicio = 0;
        for (int I = 1; I < N; ++I) {
            const auto V = D.find(',', Inicio);
            if (V == AnsiString::npos)
                return AnsiString();
            Inicio = V + 1;
        }
        const auto Fim = D.find(',', Inicio);
        // Parts are comma-separated like CampoComposto's bars: "Arial,10,bi" gives Nome "Arial",
        // size 10, and after upper-casing the styles bold and italic; letters other than B, I, U
        // and S are ignored.
        return D.substr(Inicio, Fim == AnsiString::npos ? AnsiString::npos : Fim - Inicio);
    };
    TFonteLida F;
    F.Nome = Parte(1);
    F.Tamanho = StrToIntDef(Trim(Parte(2)), 8);
    for (const char L : AnsiUpperCase(Parte(3)))
        switch (L) {
        case 'B': F.Estilos.Include(fsBold); break;
        case 'I': F.Estilos.Include(fsItalic); break;
        case 'U': F.Estilos.Include(fsUnderline); break;
        case 'S': F.Estilos.Include(fsStrikeOut); break;
        default: break;
        }
    return F;
}

AnsiString TextoDaCorBase(TColor Cor) {
    return AnsiString(1, Paragrafo) + Milesimos(GetRValue(Cor)) + " " + Milesimos(GetGValue(Cor)) + " " +
           Milesimos(GetBValue(Cor));
}

TColor CorBaseDoTexto(std::string_view Texto) {
    // The mark is optional, so both "§0.5 0 1" and "0.5 0 1" read the same.
    if (!Texto.empty() && Texto[0] == Paragrafo)
        Texto.remove_prefix(1);
    std::array<std::uint8_t, 3> Canais{};
    std::size_t Inicio = 0;
    // Runs of spaces are skipped before each channel. Missing channels stay 0, so "0.5" alone
    // gives red 128 and green and blue 0. Text after the third channel is ignored.
    for (std::uint8_t& C : Canais) {
        while (Inicio < Texto.size() && Texto[Inicio] == ' ')
            ++Inicio;
        const auto Fim = std::min(Texto.find(' ', Inicio), Texto.size());
        C = Inicio < Fim ? CanalDoTexto(Texto.substr(Inicio, Fim - Inicio)) : 0;
        Inicio = Fim;
    }
    return PaletteRGB(Canais[0], Canais[1], Canais[2]);
}

TCamposAtributos LeCampos(const TObjetoVetorial& O) {
    TCamposAtributos C;
    const AnsiString T = TextoDoObjeto(O);
    C.Tipo = O.Tipo;
    C.Nome = T;
    C.TipoFrame = O.Parametro;
    C.Espessura = O.Espessura;
    C.CorLinha = O.CorLinha;
    C.CorFundo = O.CorPreenchimento;
    C.CorFundo2 = O.CorPreenchimento2;
    // Visivel is read here but not written back by GravaCampos; the caller applies it through
    // TextoVisivel.
    C.Visivel = O.Visivel.Str() == "1";
    C.Ativado = O.Estado == 0;
    // An ellipse always shows direction 4. For other kinds a stored value above 4 leaves no button
    // checked (-1), which GravaCampos writes back as 2.
    C.Direcao = O.Tipo == tvElipse ? 4 : (O.DirecaoGradiente <= 4 ? O.DirecaoGradiente : -1);
    C.Linha = O.EstiloLinha != 5;
    // Line style 5 means no line: it clears Linha and, being above 4, also leaves Estilo at -1.
    // GravaCampos writes -1 back as style 0.
    C.Estilo = O.EstiloLinha <= 4 ? O.EstiloLinha : -1;
    C.Preenchimento = O.Preenchimento != 1;
    // Fill 1 means no fill. Fills 2..7 map to pattern items 1..6, and 0 maps to item 0. For
    // example, stored 3 shows item 2 and is written back as 2 + 1 = 3; anything above 7 shows no
    // item.
    C.Padrao = O.Preenchimento == 0 ? 0 : (O.Preenchimento <= 7 ? O.Preenchimento - 1 : -1);
    C.Gradiente = O.Gradiente != 0;
    switch (PaginaDoTipo(O.Tipo)) {
    case paBloco3D:
        LeBloco3D(T, C);
        break;
    case paTela:
        // Shown as stored, so that OK with nothing changed keeps them.
        C.Pagina = CampoComposto(T, 1);
        C.TagForca = CampoComposto(T, 2);
        break;
    case paEscala:
        LeEscala(T, C);
        break;
    case paTexto:
        LeTexto(T, C);
        break;
    default:
        break;
    }
    return C;
}

AnsiString TextoComposto(const TCamposAtributos& C) {
    switch (PaginaDoTipo(C.Tipo)) {
    case paBloco3D: {
        const AnsiString Base = C.TemCorBase ? TextoDaCorBase(C.CorBase) : AnsiString();
        // The rotation goes through a number and back, so "90.0" is saved as FloatToStr's form of
        // 90, and a non-number is saved as whatever FloatToStr makes of TextoParaNumero's answer.
        return Junta({C.Arquivo + Base, FloatToStr(TextoParaNumero(C.Rotacao)), C.Tag, C.PaginaTag, C.Estados,
                      C.Estado, C.DuploEstado ? "1" : "0"});
    }
    case paTela:
        // Without a tag no bar is added, so a record that held only the page keeps the same text.
        return Trim(C.TagForca).empty() ? C.Pagina : C.Pagina + "|" + C.TagForca;
    case paEscala:
        return Junta({C.NomeEscala, C.Maximo, C.Minimo, C.Divisoes, C.SubDivisoes, C.Alinhamento, C.Largura,
                      C.FonteEscala, C.DirecaoEscala});
    case paTexto:
        return Junta({C.NomeTexto, C.Texto, C.AlinhamentoTexto, C.FonteTexto, C.Formato});
    default:
        // The frame and main pages save the name field as the whole text.
        return C.Nome;
    }
}

AnsiString NomeDasAssociacoes(std::string_view Texto) {
    // With no bar, find returns npos and the whole text is the name.
    return AnsiString(Texto.substr(0, Texto.find('|')));
}

void GravaCampos(const TCamposAtributos& C, TObjetoVetorial& O) {
    const AnsiString Texto = TextoComposto(C);
    DefineTextoDoObjeto(O, Texto);
    O.Parametro = C.TipoFrame;
    // The page is read after trimming, and a non-number counts as 0, so only a positive page moves
    // point 1. With point 0 at x 70, point 1 gets x 120, clamped to 100.
    if (O.Tipo == tvRetanguloTexto && StrToIntDef(Trim(C.Pagina), 0) > 0 && O.NumPontos >= 2) {
        TPontoVetorial P = LePonto(O, 1);
        P.x = std::clamp(LePonto(O, 0).x + 50, 0.0, 100.0);
        GravaPonto(O, 1, P);
    }
    O.CorLinha = C.CorLinha;
    O.CorPreenchimento = C.CorFundo;
    O.CorPreenchimento2 = C.CorFundo2;
    O.Estado = C.Ativado ? 0 : 1;
    // The cast is only reached with 0..4; -1 or anything out of range becomes 2.
    O.DirecaoGradiente = static_cast<std::uint8_t>(O.Tipo == tvElipse ? 4 : (C.Direcao >= 0 && C.Direcao <= 4 ? C.Direcao : 2));
    O.EstiloLinha = static_cast<std::uint8_t>(!C.Linha ? 5 : (C.Estilo > 0 ? C.Estilo : 0));
    O.Espessura = C.Espessura;
    // No fill writes 1. A positive pattern index writes index + 1, and index 0 or -1 writes 0, so
    // fill 1 is never produced from a pattern.
    O.Preenchimento = static_cast<std::uint8_t>(!C.Preenchimento ? 1 : (C.Padrao > 0 ? C.Padrao + 1 : 0));
    O.Gradiente = C.Gradiente ? 1 : 0;
}

std::vector<int> TomaAssociacoes(const TLinhasAssociacao& Linhas, std::string_view Nome, bool PaginaTexto,
                                 TLigacoes& L) {
    // The name is cut at its first bar, like the text, and upper-cased, because the object cells
    // are compared upper-cased.
    const AnsiString NomeU = AnsiUpperCase(NomeDasAssociacoes(Nome));
    std::vector<int> Tomadas;
    // Row 0 holds the titles and is never taken. Rows shorter than a column read that cell as
    // empty instead of indexing past the end.
    for (std::size_t R = 1; R < Linhas.size(); ++R) {
        const auto& Linha = Linhas[R];
        auto Celula = [&Linha](int Col) { return Col < static_cast<int>(Linha.size()) ? Linha[Col] : AnsiString(); };
        const AnsiString Objeto = AnsiUpperCase(Celula(ColObjeto));
        const auto Ponto = Objeto.find('.');
        // Only the text before the first dot is compared with the name, so "BOTAO.X1" matches the
        // shape "Botao". A cell without a dot is never taken.
        if (Ponto == AnsiString::npos || Objeto.substr(0, Ponto) != NomeU)
            continue;
        const AnsiString Atributo = Objeto.substr(Ponto + 1);
        const AnsiString Prop = Celula(ColPropriedade);
        bool Tomada = true;
        // On other pages a "TEXTO" row falls through every test, is not a dimension, and stays in
        // the grid.
        if (Atributo == "TEXTO" && PaginaTexto)
            L.TextoTag = Prop;
        else if (Atributo == AnsiUpperCase(AtributoMaximo))
            L.PropMaximo = Prop;
        else if (Atributo == AnsiUpperCase(AtributoMinimo))
            L.PropMinimo = Prop;
        else if (Atributo == "CORPREENCHIMENTO")
            L.PropCorFundo = Prop;
        else if (Atributo == "CORLINHA")
            L.PropCorLinha = Prop;
        else {
            Tomada = false;
            for (int D = 0; D < NumDimensoes; ++D)
                if (Atributo == AnsiUpperCase(TitulosDimensoes[D])) {
                    // The dimension rows carry the scale column as well; the other bindings keep
                    // only the property.
                    L.Dimensoes[D] = {Prop, Celula(ColEscala)};
                    Tomada = true;
                }
        }
        // Only rows whose attribute the dialog knows are listed, so DevolveAssociacoes deletes
        // only those and unknown rows of the shape survive.
        if (Tomada)
            Tomadas.push_back(static_cast<int>(R));
    }
    return Tomadas;
}

void DevolveAssociacoes(TLinhasAssociacao& Linhas, const std::vector<int>& Tomadas, std::string_view Nome,
                        const TLigacoes& L, bool PaginaTexto) {
    // At least four columns, so ColEscala (3) always exists in rows added here.
    const std::size_t Colunas = Linhas.empty() ? 4 : std::max<std::size_t>(Linhas[0].size(), 4);
    std::vector<int> Ordem(Tomadas);
    // Deleting from the highest index down keeps the lower indexes valid; duplicates are dropped
    // so no row is deleted twice.
    std::sort(Ordem.rbegin(), Ordem.rend());
    Ordem.erase(std::unique(Ordem.begin(), Ordem.end()), Ordem.end());
    for (const int R : Ordem)
        if (R >= 1 && R < static_cast<int>(Linhas.size())) {
            Linhas.erase(Linhas.begin() + R);
            // Each deleted row is replaced by an empty one at the end, so the grid keeps its row
            // count.
            Linhas.emplace_back(Colunas);
        }

    std::vector<std::pair<AnsiString, TLigacao>> Novas;
    for (int D = 0; D < NumDimensoes; ++D)
        if (!L.Dimensoes[D].Propriedade.empty())
            Novas.emplace_back(TitulosDimensoes[D], L.Dimensoes[D]);
    // The bindings are written in a fixed order: the dimensions, maximum, minimum, fill colour,
    // line colour, then text. A binding whose property is empty writes no row.
    if (!L.PropMaximo.empty())
        Novas.emplace_back(AtributoMaximo, TLigacao{L.PropMaximo, {}});
    if (!L.PropMinimo.empty())
        Novas.emplace_back(AtributoMinimo, TLigacao{L.PropMinimo, {}});
    if (!L.PropCorFundo.empty())
        Novas.emplace_back("CorPreenchimento", TLigacao{L.PropCorFundo, {}});
    if (!L.PropCorLinha.empty())
        Novas.emplace_back("CorLinha", TLigacao{L.PropCorLinha, {}});
    // The text binding is written only on the text page, matching TomaAssociacoes, which takes it
    // only there.
    if (PaginaTexto && !L.TextoTag.empty())
        Novas.emplace_back("Texto", TLigacao{L.TextoTag, {}});

    const AnsiString Prefixo = NomeDasAssociacoes(Nome) + ".";
    // A row counts as free when it has no cells or its object cell is blank, so gaps left by
    // earlier edits are reused before rows are appended.
    auto Vazia = [&Linhas](std::size_t R) { return Linhas[R].empty() || Trim(Linhas[R][ColObjeto]).empty(); };
    std::size_t R = 1;
    for (const auto& [Atributo, Ligacao] : Novas) {
        while (R < Linhas.size() && !Vazia(R))
            ++R;
        if (R >= Linhas.size())
            Linhas.emplace_back(Colunas);
        auto& Linha = Linhas[R];
        if (Linha.size() < Colunas)
            Linha.resize(Colunas);
        // The prefix uses the name after OK, cut at its bar, so a renamed shape's bindings move to
        // the new name.
        Linha[ColObjeto] = Prefixo + Atributo;
        Linha[ColPropriedade] = Ligacao.Propriedade;
        Linha[ColEscala] = Ligacao.Escala;
        // R moves past the row just written, so the next binding starts searching after it.
        ++R;
    }
}
