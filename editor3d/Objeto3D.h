// Objeto3D: the 3D element record TElemento3D, 289 bytes as it sits in memory and in the
// ".lobj3d" scene file, and the file's writer and reader.
#pragma once

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ShortString.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

class TIMem32;

// Kinds of element (Tipo); any other value is kept as read and draws nothing.
enum : std::int32_t { tipoCubo = 0, tipoCilindro = 1, tipoEsfera = 2, tipoPainel = 3 };

#pragma pack(push, 1)
struct TElemento3D {
    std::int32_t Tipo;
    ShortString<63> Nome;
    double DX, DY, DZ; // full sizes
    double X, Y, Z;    // centre; the ground is y = 0
    double Axy, Ayz, Axz; // degrees, about z, x and y
    std::int32_t Cor;     // TColor
    double Chanfro;       // chamfer width; 0 = sharp edges
    double Superior;      // top size relative to the bottom, percent
    ShortString<63> Textura; // bitmap file name in the texture folder; empty = none
    std::uint8_t Invisivel;
    ShortString<63> Texto; // what a tag-bound element shows on its faces
};
#pragma pack(pop)

static_assert(sizeof(TElemento3D) == 289);
static_assert(offsetof(TElemento3D, Nome) == 4 && offsetof(TElemento3D, DX) == 68 &&
              offsetof(TElemento3D, X) == 92 && offsetof(TElemento3D, Axy) == 116 &&
              offsetof(TElemento3D, Cor) == 140 && offsetof(TElemento3D, Chanfro) == 144 &&
              offsetof(TElemento3D, Superior) == 152 && offsetof(TElemento3D, Textura) == 160 &&
              offsetof(TElemento3D, Invisivel) == 224 && offsetof(TElemento3D, Texto) == 225,
              "the scene file's byte layout");

constexpr std::int32_t TamElemento3D = sizeof(TElemento3D);
// The file's first 14 bytes, without a length byte or terminator.
constexpr std::string_view CabecalhoObjeto3D = "LObjeto3D 1.00";
constexpr std::size_t TamCabecalhoObjeto3D = 14 + 4 + 4; // text, count, record size

// The most records of no bytes a scene file may bring (a scene of this many is 29 MB of
// elements); a larger count of them is taken for damage. Records with bytes are bounded by
// the file, which holds them all.
constexpr std::int32_t MaximoElementos3D = 100000;

// The most elements a scene may bring, whatever its records' size: each becomes a 289-byte
// element in memory, so these take at most 256 MiB (docs/editor3d.md), and a small file of
// short records cannot ask for gigabytes.
constexpr std::int32_t MaximoElementosNaMemoria3D = (256 << 20) / 289;

// A scene file whose count, record size or length does not hold together.
ZENT_DECLARE_EXCEPTION(EObjeto3DDanificado, EReadError);
// A sound scene file of more elements than MaximoElementosNaMemoria3D.
ZENT_DECLARE_EXCEPTION(EObjeto3DGrandeDemais, EReadError);

// Element I of an array of 289-byte elements (EListError outside 0..Total-1).
TElemento3D& Elemento3D(TIMem32& Elementos, int I);
const TElemento3D& Elemento3D(const TIMem32& Elementos, int I);

// Writes Elementos as a scene file, replacing the old one only once the new one is whole on
// the disk; raises EFCreateError or EWriteError naming the file, the old file intact.
void GravaObjeto3D(std::string_view FileName, const TIMem32& Elementos);

// Reads a scene file into Elementos, replacing its elements. A missing file leaves the array
// as it is. Record sizes other than 289 are adapted: longer records lose their tail, shorter
// ones are padded with zeros. A file that cannot be opened raises EFOpenError; one shorter
// than its header, with a negative count or record size, more than MaximoElementos3D
// records of no bytes, or fewer bytes than its records need raises EObjeto3DDanificado;
// one of more than MaximoElementosNaMemoria3D elements raises EObjeto3DGrandeDemais before
// anything is allocated; memory that cannot be had raises EOutOfMemory. Whatever fails,
// the array keeps its elements.
void LeObjeto3D(std::string_view FileName, TIMem32& Elementos);
