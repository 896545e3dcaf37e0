// Edicao3D: the rules of editing 3D elements with the mouse and the keys: the step values of
// a left drag, the drag and arrow-key adjustments of each movement mode, axis and element
// kind, the camera presets and the zoom. Pure arithmetic on records and the view's camera.
#pragma once

#include "editor3d/Objeto3D.h"
#include "editor3d/editor/Documento3D.h"
#include "editor3d/lopengl1.h"

#include <cstdint>

// The movement bar's values and the axis bar's.
enum TMovimento3D : std::uint8_t { movMover = 0, movEscalar = 1, movRotacionar = 2 };
enum TEixo3D : std::uint8_t { eixoX = 0, eixoY = 1, eixoZ = 2, eixoXZ = 3 };

// Truncation to the grid toward zero: trunc(V / G) * G.
double NaGrade(double V, double G);

// The step values of one drag event.
struct TPassosArrasto {
    double A = 0, B = 0, C = 0;
    bool Avanca = false; // axes X, Y, Z: a whole step was reached, the pick position moves on
};

// Axis XZ: Q is the ground point under the mouse, already on the grid and within the bounds;
// Referencia is the drag reference, which becomes Q.
TPassosArrasto PassosXZ(TVector3& Referencia, const TVector3& Q);
// The ground point under the mouse on the grid (trunc(q / g) * g - g) within the view's
// orthographic bounds, as the XZ drag uses it.
TVector3 PontoDoArrastoXZ(const TVector3& Chao, const TPasso3D& G, const TVector3& Min, const TVector3& Max);
// Axes X, Y, Z: Dx and Dy are the pixel lengths of the orthographic bounds' x and y extents
// on the window; DColuna and DLinha the mouse's travel since the last pick (last - now).
TPassosArrasto PassosEixo(int Dx, int Dy, int DColuna, int DLinha, const TPasso3D& G);

// The first element, in array order, whose box holds the point: the centre +- |size| / 2 +-
// 0.1 on each axis, the rotation ignored; invisible elements are skipped. -1 for none.
int ElementoNoPonto(const TIMem32& Elementos, const TVector3& P);

// One drag step on one element.
void AjustaArrasto(TElemento3D& E, TMovimento3D Mov, TEixo3D Eixo, const TPassosArrasto& P, const TPasso3D& G);
// One arrow key on one element: S is +1 for Left and Up, -1 for Right and Down; Vertical for
// Up and Down; G the grid step of the y axis.
void AjustaTecla(TElemento3D& E, TMovimento3D Mov, TEixo3D Eixo, bool Vertical, int S, double G);

// Camera preset 0 "xyz", 1 "XZ", 2 "XY", 3 "ZY"; any other value leaves the camera.
void AplicaCamera(TView3D& View, int Preset);
// The eye moves along its line to the centre by Passo (positive: nearer), never nearer the
// centre than DistanciaMinima.
constexpr double DistanciaMinima = 0.5;
void Aproxima(TView3D& View, double Passo);
