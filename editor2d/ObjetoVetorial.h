// TObjetoVetorial: one shape of a visual object, the packed 211-byte record that is also the
// record of the .lobjp shapes file, with its points and text held in rtl's block table.
#pragma once

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/ShortString.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

// A point in percent of the object's area: x 0 left .. 100 right, y 0 top .. 100 bottom.
#pragma pack(push, 1)
struct TPontoVetorial {
    double x;
    double y;
};

// The field that held a 32-bit pointer holds a 32-bit block-table handle (0 is nil); files
// carry zeros there and readers ignore those bytes.
struct TObjetoVetorial {
    std::int32_t Tipo;
    std::int32_t SubTipo;
    std::int32_t CorLinha;
    std::int32_t CorPreenchimento;
    std::int32_t CorPreenchimento2; // gradient edge colour; the fill while Estado is 1
    std::uint8_t Preenchimento;     // brush style 0..7
    std::uint8_t EstiloLinha;       // pen style 0..5
    std::int32_t Espessura;         // pen width; rings of a 3D frame
    std::int32_t NumPontos;
    std::int32_t Pagina;
    std::uint32_t Pontos; // NumPontos x 16 bytes
    std::int32_t TamTexto;
    std::uint32_t TextoObjeto; // TamTexto bytes, no terminating zero
    ShortString<31> Visivel;   // "0" hides the shape in the run-time views
    std::uint8_t Reservado78;
    std::uint8_t DirecaoGradiente;
    std::uint8_t Gradiente;
    std::int32_t LigaInicio; // connector: list index of the shape at its first point, -1 none
    std::int32_t LigaFim;
    std::int32_t PortaInicio;
    std::int32_t PortaFim;
    std::int32_t LadoInicio; // 0 input, 1 output, 3 a point of the shape, -1 none
    std::int32_t LadoFim;
    std::int32_t NumEntradas;
    std::int32_t NumSaidas;
    std::uint8_t Reservado113[4];
    ShortString<31> Classe;
    ShortString<31> TextoExtra;
    std::int32_t Indice; // a temporary mark of the list operations
    std::uint8_t Reservado185;
    std::int32_t Bloco; // group number; below 1 not grouped
    std::int32_t Estado;
    std::uint8_t Reservado194[12];
    std::uint8_t Reservado206;
    std::int32_t Parametro; // frame type of a 3D frame
};
#pragma pack(pop)

inline constexpr int TamObjetoVetorial = 211;
inline constexpr int TamPontoVetorial = 16;

static_assert(sizeof(TPontoVetorial) == TamPontoVetorial);
static_assert(sizeof(TObjetoVetorial) == TamObjetoVetorial);
static_assert(std::is_trivially_copyable_v<TObjetoVetorial>);
static_assert(offsetof(TObjetoVetorial, SubTipo) == 4);
static_assert(offsetof(TObjetoVetorial, CorLinha) == 8);
static_assert(offsetof(TObjetoVetorial, CorPreenchimento) == 12);
static_assert(offsetof(TObjetoVetorial, CorPreenchimento2) == 16);
static_assert(offsetof(TObjetoVetorial, Preenchimento) == 20);
static_assert(offsetof(TObjetoVetorial, EstiloLinha) == 21);
static_assert(offsetof(TObjetoVetorial, Espessura) == 22);
static_assert(offsetof(TObjetoVetorial, NumPontos) == 26);
static_assert(offsetof(TObjetoVetorial, Pagina) == 30);
static_assert(offsetof(TObjetoVetorial, Pontos) == 34);
static_assert(offsetof(TObjetoVetorial, TamTexto) == 38);
static_assert(offsetof(TObjetoVetorial, TextoObjeto) == 42);
static_assert(offsetof(TObjetoVetorial, Visivel) == 46);
static_assert(offsetof(TObjetoVetorial, Reservado78) == 78);
static_assert(offsetof(TObjetoVetorial, DirecaoGradiente) == 79);
static_assert(offsetof(TObjetoVetorial, Gradiente) == 80);
static_assert(offsetof(TObjetoVetorial, LigaInicio) == 81);
static_assert(offsetof(TObjetoVetorial, LigaFim) == 85);
static_assert(offsetof(TObjetoVetorial, PortaInicio) == 89);
static_assert(offsetof(TObjetoVetorial, PortaFim) == 93);
static_assert(offsetof(TObjetoVetorial, LadoInicio) == 97);
static_assert(offsetof(TObjetoVetorial, LadoFim) == 101);
static_assert(offsetof(TObjetoVetorial, NumEntradas) == 105);
static_assert(offsetof(TObjetoVetorial, NumSaidas) == 109);
static_assert(offsetof(TObjetoVetorial, Reservado113) == 113);
static_assert(offsetof(TObjetoVetorial, Classe) == 117);
static_assert(offsetof(TObjetoVetorial, TextoExtra) == 149);
static_assert(offsetof(TObjetoVetorial, Indice) == 181);
static_assert(offsetof(TObjetoVetorial, Reservado185) == 185);
static_assert(offsetof(TObjetoVetorial, Bloco) == 186);
static_assert(offsetof(TObjetoVetorial, Estado) == 190);
static_assert(offsetof(TObjetoVetorial, Reservado194) == 194);
static_assert(offsetof(TObjetoVetorial, Reservado206) == 206);
static_assert(offsetof(TObjetoVetorial, Parametro) == 207);

// Kinds of shape (Tipo) and the sub-kinds that change how a kind behaves.
enum : std::int32_t {
    tvSegmento = 0,
    tvPoligono = 1, // sub-kind 1 polygon, 5 pipe
    tvElipse = 2,
    tvCubo = 3,
    tvCilindro = 4,
    tvConector = 5,
    tvRetanguloGradiente = 6,
    tvBloco = 7, // sub-kind 177: an arrow polyline
    tvEscala = 8,
    tvTexto = 9,
    tvRetangulo3D = 17,
    tvLinha3D = 18,
    tvRetangulo = 27,
    tvPolilinha = 100,
    tvPoligonoTexto = 101,
    tvBloco3D = 102,
    tvRetanguloTexto = 105,
    tvLinhas = 117,
};

enum : std::int32_t {
    stPoligono = 1,
    stCano = 5,
    stConector = 5,
    stBlocoGeral7 = 7,
    stBlocoGeral8 = 8,
    stSeta = 177,
};

// Sides of a connector's ends.
enum : std::int32_t { ldEntrada = 0, ldSaida = 1, ldPonto = 3 };

// A record with every field zero: what a list slot holds when the list grows.
TObjetoVetorial ObjetoVazio();

// The record's blocks. A record owns its points and text blocks; copying the 211 bytes copies
// the handles, so whoever copies gives the copy fresh blocks or clears its handles.
TPontoVetorial LePonto(const TObjetoVetorial& Objeto, int I);   // (0, 0) past NumPontos
void GravaPonto(TObjetoVetorial& Objeto, int I, TPontoVetorial P); // I < NumPontos
void DefineNumPontos(TObjetoVetorial& Objeto, int N);             // new points are (0, 0)
AnsiString TextoDoObjeto(const TObjetoVetorial& Objeto);
void DefineTextoDoObjeto(TObjetoVetorial& Objeto, std::string_view Texto);
void LiberaBlocos(TObjetoVetorial& Objeto); // frees both blocks and clears the fields
void EsqueceBlocos(TObjetoVetorial& Objeto); // clears the fields without freeing

// The shape's name for lookups: its text up to the first ";", then up to the first "|".
AnsiString NomeDoObjeto(const TObjetoVetorial& Objeto);
// Counts every change of any shape's text (DefineTextoDoObjeto, LiberaBlocos, EsqueceBlocos),
// so that what is worked out from the texts of a list can tell when to work it out again.
std::uint64_t GeracaoDosTextos();
// Counts a change of texts made without the calls above (a whole list freed at once).
void ContaMudancaDosTextos();
