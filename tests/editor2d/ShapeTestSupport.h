// Helpers of the editor tests: shapes made the way the canvas makes them, and file bytes.
#pragma once

#include "editor2d/ShapeModel.h"
#include "tests/support/FileBytes.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace ShapeTest {

// A shape made from the template, as a finished drawing leaves it; its index.
inline int Add(ShapeModel& Model, std::int32_t Tipo, std::int32_t SubTipo,
               std::initializer_list<TPontoVetorial> Points) {
    TObjetoVetorial& T = Model.Template();
    T.Tipo = Tipo;
    T.SubTipo = SubTipo;
    int I = 0;
    for (const TPontoVetorial P : Points)
        PoePonto(I++, T, 0, 0, P.x, P.y);
    Model.AdicionaObjeto();
    return Model.NumeroDeObjetos() - 1;
}

inline std::vector<std::uint8_t> Bytes(std::string_view S) {
    return {S.begin(), S.end()};
}

using ZentTest::ReadFileBytes;

inline void WriteFile(const std::filesystem::path& Path, std::string_view Bytes) {
    std::FILE* F = std::fopen(Path.c_str(), "wb");
    std::fwrite(Bytes.data(), 1, Bytes.size(), F);
    std::fclose(F);
}

inline std::int32_t Int32At(std::string_view S, std::size_t At) {
    std::int32_t V;
    std::memcpy(&V, S.data() + At, 4);
    return V;
}

inline double DoubleAt(std::string_view S, std::size_t At) {
    double V;
    std::memcpy(&V, S.data() + At, 8);
    return V;
}

// The names of the shapes in list order.
inline std::vector<std::string> Names(const ShapeModel& Model) {
    std::vector<std::string> Out;
    for (int I = 0; I < Model.NumeroDeObjetos(); ++I)
        Out.push_back(NomeDoObjeto(*Model.PegaObjeto(I)));
    return Out;
}

// Seeds the generator the shapes file draws its filler and trailer from.
void SetSeed(std::uint32_t Seed);

} // namespace ShapeTest
