// The bars' figures: small line drawings in the colours the scene uses for its axes (X red,
// Y green, Z blue), so a bar button and the gizmo in the panel's corner read alike.
#include "apps/panorel3D/Figuras3D.h"

#include "foundation/toolbars/Amulfig.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"

#include <array>

namespace {

constexpr int Lado = 16;
constexpr TColor Cinza = RGB(192, 192, 192); // the background the bar replaces
constexpr TColor Vermelho = RGB(200, 0, 0), Verde = RGB(0, 150, 0), Azul = RGB(0, 0, 210);
constexpr TColor Face = RGB(110, 130, 110), Topo = RGB(170, 190, 170), Lado2 = RGB(80, 95, 80);

TCanvas& Limpa(TBitmap& B) {
    B.SetSize(Lado, Lado);
    TCanvas& C = B.Canvas();
    C.Pen().SetStyle(psSolid);
    C.Pen().SetWidth(1);
    C.Brush().SetStyle(bsSolid);
    C.Brush().SetColor(Cinza);
    C.FillRect(Rect(0, 0, Lado, Lado));
    C.Pen().SetColor(clBlack);
    return C;
}

template <std::size_t N>
void Poligono(TCanvas& C, TColor Cor, const std::array<TPoint, N>& P) {
    C.Brush().SetColor(Cor);
    C.Polygon(P);
}

void Linha(TCanvas& C, TColor Cor, int X1, int Y1, int X2, int Y2) {
    C.Pen().SetColor(Cor);
    C.MoveTo(X1, Y1);
    C.LineTo(X2, Y2);
}

// An arrow from (X1, Y1) to (X2, Y2) along a row, a column or a diagonal, its head at the end.
void Seta(TCanvas& C, TColor Cor, int X1, int Y1, int X2, int Y2) {
    Linha(C, Cor, X1, Y1, X2, Y2);
    const int Dx = (X2 > X1) - (X2 < X1), Dy = (Y2 > Y1) - (Y2 < Y1);
    // The head's two barbs go back along the shaft and out to either side.
    const int Bx = -Dx * 3, By = -Dy * 3;
    Linha(C, Cor, X2, Y2, X2 + Bx - Dy * 2, Y2 + By + Dx * 2);
    Linha(C, Cor, X2, Y2, X2 + Bx + Dy * 2, Y2 + By - Dx * 2);
}

void Ponteiro(TCanvas& C) {
    Poligono(C, clWhite, std::array<TPoint, 7>{{{4, 1}, {4, 13}, {7, 10}, {9, 15}, {11, 14}, {9, 9}, {13, 9}}});
}

void Caixa(TCanvas& C) {
    Poligono(C, Face, std::array<TPoint, 4>{{{2, 5}, {10, 5}, {10, 14}, {2, 14}}});
    Poligono(C, Topo, std::array<TPoint, 4>{{{2, 5}, {6, 1}, {14, 1}, {10, 5}}});
    Poligono(C, Lado2, std::array<TPoint, 4>{{{10, 5}, {14, 1}, {14, 10}, {10, 14}}});
}

void Cilindro(TCanvas& C) {
    C.Brush().SetColor(Face);
    C.Ellipse(3, 10, 13, 15);
    C.Pen().SetColor(Face);
    C.Rectangle(4, 3, 12, 13);
    Linha(C, clBlack, 3, 3, 3, 13);
    Linha(C, clBlack, 12, 3, 12, 13);
    C.Brush().SetColor(Topo);
    C.Ellipse(3, 1, 13, 6);
}

void Esfera(TCanvas& C) {
    C.Brush().SetColor(Face);
    C.Ellipse(1, 1, 15, 15);
    C.Pen().SetColor(Topo);
    C.Brush().SetColor(Topo);
    C.Ellipse(4, 3, 8, 7);
}

void Mover(TCanvas& C) {
    Seta(C, clBlack, 8, 8, 8, 1);
    Seta(C, clBlack, 8, 8, 8, 14);
    Seta(C, clBlack, 8, 8, 1, 8);
    Seta(C, clBlack, 8, 8, 14, 8);
}

void Escalar(TCanvas& C) {
    C.Brush().SetStyle(bsClear);
    C.Rectangle(1, 1, 15, 15);
    C.Brush().SetStyle(bsSolid);
    C.Brush().SetColor(Face);
    C.Rectangle(1, 9, 7, 15);
    Seta(C, clBlack, 5, 10, 12, 3);
}

void Rotacionar(TCanvas& C) {
    C.Brush().SetStyle(bsClear);
    // Three quarters of a circle, open at the top right, the head where it ends.
    C.Arc(2, 2, 14, 14, 8, 2, 14, 2);
    C.Brush().SetStyle(bsSolid);
    Linha(C, clBlack, 8, 2, 11, 0);
    Linha(C, clBlack, 8, 2, 11, 5);
}

} // namespace

void FiguraDaFerramenta(TBitmap& B, int Ferramenta) {
    TCanvas& C = Limpa(B);
    switch (Ferramenta) {
    case 1: Caixa(C); break;
    case 2: Cilindro(C); break;
    case 3: Esfera(C); break;
    default: Ponteiro(C); break;
    }
}

void FiguraDoMovimento(TBitmap& B, int Movimento) {
    TCanvas& C = Limpa(B);
    switch (Movimento) {
    case 1: Escalar(C); break;
    case 2: Rotacionar(C); break;
    default: Mover(C); break;
    }
}

void FiguraDoEixo(TBitmap& B, int Eixo) {
    TCanvas& C = Limpa(B);
    switch (Eixo) {
    case 0: Seta(C, Vermelho, 1, 8, 14, 8); break;
    case 1: Seta(C, Verde, 8, 14, 8, 1); break;
    case 2: Seta(C, Azul, 2, 13, 13, 2); break;
    default:
        // The ground: a tilted square with the X and Z arrows along its edges.
        Poligono(C, Topo, std::array<TPoint, 4>{{{1, 13}, {9, 13}, {15, 6}, {7, 6}}});
        Seta(C, Vermelho, 1, 13, 9, 13);
        Seta(C, Azul, 1, 13, 7, 7);
        break;
    }
}

void PoeFiguras(TMulfig& Barra, int Quantas, void (*Desenha)(TBitmap&, int)) {
    for (int I = 0; I < Quantas; ++I) {
        TBitmap B;
        Desenha(B, I);
        Barra.SetFiguraNum(I);
        Barra.SetFigura(B);
    }
    Barra.Loaded(); // the grey background becomes the face colour
}
