// The fixture of the scene drawing's tests: an editor scene on a real offscreen context,
// drawn into a bitmap, looked at from the side the editor's light comes from (light side 0,
// the light behind the eye at negative z), with helpers to add elements, write scene and
// bitmap files into the program folder and read pixels back at scene points.
#pragma once

#include "editor3d/Desenho3DCena.h"
#include "editor3d/lopengl1.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Color.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace CenaTeste {

// 0.7 grey, the cleared background, as the read-back bytes give it.
bool Fundo(TColor C);
// Each channel near the colour's: a channel of 255 reads above 140, one of 0 below 100
// (lighting and the smoothed lines' blending move the values, not the hue).
bool Parece(TColor Visto, TColor Esperado);
// Red and blue well above green: the selection box's colour.
bool Magenta(TColor C);
std::string Descreve(TColor C);

// An element as the editor makes one: sharp edges, straight sides, visible.
TElemento3D Elemento(std::int32_t Tipo, double X, double Y, double Z, double DX, double DY, double DZ,
                     TColor Cor, const char* Nome = "");

// Writes a scene file of the elements into the program folder (name relative to it).
void GravaCena(const std::string& Nome, std::initializer_list<TElemento3D> Elementos);
// A 24-bit bitmap file in the program folder, each row of the given colours top to bottom.
void GravaBitmap(const std::string& Nome, int Largura, const std::vector<TColor>& Linhas);

class Fixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The view on a window of that size (made again when there is one).
    void Abre(int NovaLargura, int NovaAltura);

    TElemento3D& Adiciona(const TElemento3D& E);
    void Seleciona(std::int32_t Indice);
    void Desenha() { ReconstroiCena(Cena); }
    // The pixel under a scene point, with the camera of the last frame.
    TColor Pixel(double X, double Y, double Z);
    TColor Pixel(TPoint P) { return Bitmap->Canvas().Pixels(P.X, P.Y); }
    // Whether some pixel within Raio of the point's pixel passes Teste.
    bool Perto(double X, double Y, double Z, int Raio, bool (*Teste)(TColor));
    // Every pixel of the frame, for comparing two frames.
    std::vector<TColor> Quadro();
    void SalvaPng(const std::string& Nome);

    int Largura = 240, Altura = 180;
    TView3D View;
    TCena3D Cena;
    std::unique_ptr<TBitmap> Bitmap;
};

} // namespace CenaTeste
