// The tool figures: plain GDI-style drawing on a 16 x 16 bitmap, black lines on the classic grey,
// so they read the same on any face colour the bar turns the grey into.
#include "apps/panorel/Ferramentas.h"

#include "foundation/toolbars/Amulfig.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/rtl/StringList.h"

#include <array>

const AnsiString NomesDasFerramentas[NumFerramentas] = {
    "Ponteiro", "Linha3D", "Polígono"_a, "Elipse", "Retângulo3D"_a, "Retângulo"_a, "Escala", "Texto", "Linhas",
};

namespace {

constexpr TColor Cinza = RGB(192, 192, 192);
constexpr TColor Escuro = RGB(128, 128, 128);

void Caneta(TCanvas& C, TColor Cor) {
    C.Pen().SetStyle(psSolid);
    C.Pen().SetWidth(1);
    C.Pen().SetColor(Cor);
}

void Linha(TCanvas& C, TColor Cor, int X1, int Y1, int X2, int Y2) {
    Caneta(C, Cor);
    C.MoveTo(X1, Y1);
    C.LineTo(X2, Y2);
}

void Ponteiro(TCanvas& C) {
    // The arrow of the pointer: white inside a black outline.
    const std::array<TPoint, 7> Seta = {Point(4, 1), Point(4, 13), Point(7, 10), Point(9, 14),
                                        Point(11, 13), Point(9, 9), Point(12, 9)};
    Caneta(C, clBlack);
    C.Brush().SetColor(clWhite);
    C.Polygon(Seta);
}

void Linha3D(TCanvas& C) {
    // A pipe: black edges, grey sides and a white core.
    const TColor Cores[5] = {clBlack, Escuro, clWhite, Escuro, clBlack};
    for (int D = -2; D <= 2; ++D)
        Linha(C, Cores[D + 2], 1, 13 + D, 13, 1 + D);
}

void Poligono(TCanvas& C) {
    const std::array<TPoint, 5> P = {Point(2, 6), Point(8, 1), Point(14, 5), Point(12, 14), Point(4, 13)};
    Caneta(C, clBlack);
    C.Brush().SetColor(clWhite);
    C.Polygon(P);
}

void Elipse(TCanvas& C) {
    Caneta(C, clBlack);
    C.Brush().SetColor(clWhite);
    C.Ellipse(1, 3, 15, 13);
}

void Retangulo3D(TCanvas& C) {
    // A raised block: light top and left, dark bottom and right, two pixels each.
    C.Brush().SetColor(Cinza);
    Caneta(C, clBlack);
    C.Rectangle(1, 2, 15, 14);
    Linha(C, clWhite, 2, 12, 2, 3);
    C.LineTo(14, 3);
    Linha(C, clWhite, 3, 11, 3, 4);
    C.LineTo(13, 4);
    Linha(C, Escuro, 13, 4, 13, 12);
    C.LineTo(2, 12);
    Linha(C, Escuro, 12, 5, 12, 11);
    C.LineTo(3, 11);
}

void Retangulo(TCanvas& C) {
    Caneta(C, clBlack);
    C.Brush().SetColor(clWhite);
    C.Rectangle(1, 3, 15, 13);
}

void Escala(TCanvas& C) {
    // A vertical scale: its spine and ticks, every other one longer.
    Linha(C, clBlack, 5, 1, 5, 15);
    for (int Y = 1, K = 0; Y <= 14; Y += 3, ++K)
        Linha(C, clBlack, 6, Y, K % 2 == 0 ? 12 : 9, Y);
}

void Texto(TCanvas& C) {
    // A capital A of lines (a font could be missing or hinted differently).
    Linha(C, clBlack, 2, 14, 8, 1);
    Linha(C, clBlack, 8, 1, 14, 14);
    Linha(C, clBlack, 3, 14, 8, 3);
    Linha(C, clBlack, 8, 3, 13, 14);
    Linha(C, clBlack, 5, 9, 12, 9);
}

void Linhas(TCanvas& C) {
    const std::array<TPoint, 5> P = {Point(1, 13), Point(5, 3), Point(9, 11), Point(12, 2), Point(15, 8)};
    Caneta(C, clBlack);
    C.Polyline(P);
}

} // namespace

void DesenhaFiguraDaFerramenta(TBitmap& Figura, int Ferramenta) {
    Figura.SetSize(16, 16);
    TCanvas& C = Figura.Canvas();
    C.Brush().SetStyle(bsSolid);
    C.Brush().SetColor(Cinza);
    C.FillRect(Rect(0, 0, 16, 16));
    switch (Ferramenta) {
    case 0: Ponteiro(C); break;
    case 1: Linha3D(C); break;
    case 2: Poligono(C); break;
    case 3: Elipse(C); break;
    case 4: Retangulo3D(C); break;
    case 5: Retangulo(C); break;
    case 6: Escala(C); break;
    case 7: Texto(C); break;
    case 8: Linhas(C); break;
    default: break;
    }
    C.Brush().SetColor(Cinza);
}

void CarregaFerramentas(TMulfig& Barra) {
    Barra.Lista().Clear();
    for (int I = 0; I < NumFerramentas; ++I) {
        Barra.Lista().Add(NomesDasFerramentas[I]);
        TBitmap Figura;
        DesenhaFiguraDaFerramenta(Figura, I);
        Barra.SetFiguraNum(I);
        Barra.SetFigura(Figura);
    }
    Barra.SetFiguraNum(0);
    // As after reading the form: the figures' grey becomes the face colour.
    Barra.Loaded();
}
