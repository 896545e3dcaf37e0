// Desenho3DQuadro: the frame a scene left in its view's surface, so that a rebuild after a few
// elements changed draws again only the part of the window they cover. Each compiled part of
// the scene is placed by a sphere that holds everything it draws; the spheres of what changed,
// projected with the frame's matrices, give the rectangle drawn again. A frame is kept only
// while the key below stays: the same surface, matrices, viewport and lights put every point
// of the scene on the same pixel with the same light.
#pragma once

#include "editor3d/Objeto3D.h"

#include <cstdint>

struct TView3D;
enum class TModoDesenho : std::uint8_t;

// Radius < 0: the part draws nothing; an infinite radius: it may draw anywhere.
struct TEsfera {
    double X = 0, Y = 0, Z = 0;
    double Raio = -1;
};

// What DesenhaElemento draws of E (nothing for an invisible one or one with a number that is
// not finite; anywhere for a viewer's sub-object, whose file says its shape).
TEsfera EsferaDoElemento(const TElemento3D& E, TModoDesenho Modo);
// E's selection box, drawn whatever E's kind and visibility.
TEsfera EsferaDaCaixa(const TElemento3D& E);

// Pixels of the window in GL's coordinates (rows from the bottom), X1 and Y1 past the end.
struct TRetanguloGL {
    int X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
    bool Vazio() const { return X1 <= X0 || Y1 <= Y0; }
    long long Area() const { return Vazio() ? 0 : static_cast<long long>(X1 - X0) * (Y1 - Y0); }
    bool Cruza(const TRetanguloGL& O) const {
        return !Vazio() && !O.Vazio() && X0 < O.X1 && O.X0 < X1 && Y0 < O.Y1 && O.Y0 < Y1;
    }
    void Junta(const TRetanguloGL& O);
};

// The current context's state that places and lights a frame, and the surface it draws on.
struct TChaveDoQuadro {
    std::uint64_t Superficie = 0;
    double Modelo[16] = {}, Projecao[16] = {};
    int Vista[4] = {};
    float Luzes[2][7] = {}; // position and spot direction of lights 0 and 1, in eye space

    static TChaveDoQuadro Atual(const TView3D& View);
    bool operator==(const TChaveDoQuadro& O) const;
};

// Sphere to window rectangle with a frame's matrices.
class TProjecao {
public:
    explicit TProjecao(const TChaveDoQuadro& Chave);
    // The pixels the part may touch, a margin for smoothed and wide lines included, within
    // the viewport; false when they cannot be bounded (a sphere reaching behind the eye, a
    // number that is not finite), and then the part may touch every pixel.
    bool Retangulo(const TEsfera& Esfera, TRetanguloGL& R) const;
    TRetanguloGL Vista() const { return FVista; }

private:
    const TChaveDoQuadro& FChave;
    double FEscala = 0; // bounds how much the modelview stretches a length
    bool FAfim = false; // the modelview keeps w = 1
    TRetanguloGL FVista;
};
