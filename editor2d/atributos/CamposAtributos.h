// The fields the attribute dialog edits, window-free: one shape record read into the values
// its controls show and written back from them, the composite texts of the kinds that keep
// parameters in their text, the font and base-colour descriptions, and the shape's rows of
// the association grid taken over and written again.
#pragma once

#include "editor2d/ObjetoVetorial.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/rtl/AnsiString.h"

#include <array>
#include <string_view>
#include <vector>

// The dialog's pages, chosen by the shape's kind.
enum TPaginaAtributos : int {
    paPrincipal = 0, // every other kind
    paBloco3D = 1,   // 102
    paTela = 2,      // 101 and 105
    paEscala = 3,    // 8
    paTexto = 4,     // 9
    paFrame3D = 5,   // 17 and 18
};
TPaginaAtributos PaginaDoTipo(std::int32_t Tipo);

// Field N (from 1) of a "|"-joined text; Padrao when the text has fewer fields or it is empty.
AnsiString CampoComposto(std::string_view Texto, int N, std::string_view Padrao = {});

// "Name,Size" and, with styles, ",BIUS" letters in that order.
AnsiString DescricaoDaFonte(const AnsiString& Nome, int Tamanho, TFontStyles Estilos);
struct TFonteLida {
    AnsiString Nome;
    int Tamanho = 8;
    TFontStyles Estilos;
};
// A blank description counts as "Arial,8"; a size that is no number reads 8.
TFonteLida LeDescricaoDaFonte(std::string_view Descricao);

// "§R G B", each channel / 255 truncated to three decimals with a point.
AnsiString TextoDaCorBase(TColor Cor);
// The palette-relative colour of the three components (x 255, rounded half to even).
TColor CorBaseDoTexto(std::string_view Texto);

// The attributes a dimension row binds, in the rows' order, as the association grid names
// them when written and upper-cased when read.
inline constexpr int NumDimensoes = 12;
extern const std::array<const char*, NumDimensoes> TitulosDimensoes;

struct TLigacao {
    AnsiString Propriedade;
    AnsiString Escala;
};

// The bindings of one shape the dialog shows.
struct TLigacoes {
    std::array<TLigacao, NumDimensoes> Dimensoes;
    AnsiString PropMaximo, PropMinimo;
    AnsiString PropCorFundo, PropCorLinha;
    AnsiString TextoTag; // the text page only
};

// Everything the controls show, one member per control (or group of radio buttons).
struct TCamposAtributos {
    std::int32_t Tipo = 0;
    AnsiString Nome; // ENome: the whole text on the main page, the name on page "17"
    int TipoFrame = 0;
    std::int32_t Espessura = 1;
    TColor CorLinha = 0, CorFundo = 0, CorFundo2 = 0;
    bool Visivel = true;
    bool Ativado = true;
    int Direcao = 0; // 0..4; -1 when no button is checked
    bool Linha = true;
    int Estilo = 0; // -1 when the style is none of the five
    bool Preenchimento = true;
    int Padrao = 0; // index into the pattern items "0" "2" .. "7"; -1 when none
    bool Gradiente = false;

    // Page "2": the 3D block.
    AnsiString Arquivo;
    bool TemCorBase = false;
    TColor CorBase = 0;
    AnsiString Rotacao, Tag, PaginaTag, Estados, Estado;
    bool DuploEstado = false;
    // Page "3": the screen tied to the shape, and its tag.
    AnsiString Pagina, TagForca;
    // Page "4": the scale.
    AnsiString NomeEscala, Maximo, Minimo, Divisoes, SubDivisoes, Alinhamento, Largura, FonteEscala,
        DirecaoEscala;
    // Page "5": the text.
    AnsiString NomeTexto, Texto, AlinhamentoTexto, FonteTexto, Formato;
};

extern const std::array<const char*, 4> AlinhamentosDaEscala;
extern const std::array<const char*, 2> DirecoesDaEscala;
extern const std::array<const char*, 3> AlinhamentosDoTexto;
extern const std::array<const char*, 6> FormatosDoTexto;

TCamposAtributos LeCampos(const TObjetoVetorial& Objeto);
// The text the page composes from its fields.
AnsiString TextoComposto(const TCamposAtributos& Campos);
// The shape's name as the association grid knows it: the text before its first "|".
AnsiString NomeDasAssociacoes(std::string_view Texto);
// Text, frame type, colours, state, gradient, line, thickness and fill; on a kind 105 with
// a page above 0 the second point goes 50 to the right of the first. Visibility is the
// caller's (it reaches every selected shape of a group).
void GravaCampos(const TCamposAtributos& Campos, TObjetoVetorial& Objeto);
// The Visivel text the check box stands for.
inline const char* TextoVisivel(bool Visivel) { return Visivel ? "1" : "0"; }

// The association grid's rows, from row 0 (the titles), every column of each; the dialog
// copies the grid in and out.
using TLinhasAssociacao = std::vector<std::vector<AnsiString>>;
inline constexpr int ColObjeto = 0, ColPropriedade = 2, ColEscala = 3;

// The rows of the named shape (Nome upper-cased, cut before its "|") whose attribute the dialog
// knows go into Ligacoes; the answer lists them. "TEXTO" counts only on the text page.
std::vector<int> TomaAssociacoes(const TLinhasAssociacao& Linhas, std::string_view Nome, bool PaginaTexto,
                                 TLigacoes& Ligacoes);
// Deletes the rows taken (each row's own: from the last one up, so the rows below move only
// after they are gone) and writes one row per binding from the first row whose "Objeto" is
// empty, on into the following empty rows; rows are added at the end when the grid has none
// left. Nome is the shape's name after OK.
void DevolveAssociacoes(TLinhasAssociacao& Linhas, const std::vector<int>& Tomadas, std::string_view Nome,
                        const TLigacoes& Ligacoes, bool PaginaTexto);
