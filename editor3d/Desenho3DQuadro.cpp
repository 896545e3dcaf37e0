// Desenho3DQuadro: the places of the scene's parts and the key of a kept frame.
#include "editor3d/Desenho3DQuadro.h"

#include "editor3d/Desenho3DCena.h"
#include "editor3d/lopengl1.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Pixels around a part's projection that it may still touch: the rasteriser's rounding of
// the vertices, smoothed lines (a pixel and a half wide) and wireframe polygons drawn as them.
constexpr int Margem = 4;

bool Finitos(std::initializer_list<double> Valores) {
    return std::all_of(Valores.begin(), Valores.end(), [](double V) { return std::isfinite(V); });
}

TEsfera EmQualquerParte(const TElemento3D& E) {
    return {E.X, E.Y, E.Z, std::numeric_limits<double>::infinity()};
}

} // namespace

TEsfera EsferaDoElemento(const TElemento3D& E, TModoDesenho Modo) {
    if (E.Invisivel)
        return {};
    if (Modo == TModoDesenho::Visualizador && E.Nome.Str().starts_with('#'))
        return EmQualquerParte(E);
    if (!Finitos({E.X, E.Y, E.Z, E.DX, E.DY, E.DZ, E.Chanfro, E.Superior}))
        return {}; // DesenhaElemento draws nothing of it
    switch (E.Tipo) {
    case tipoCubo:
    case tipoCilindro:
    case tipoEsfera:
    case tipoPainel:
        break;
    default:
        return {}; // other kinds draw nothing
    }
    // Every vertex of the shapes, in the element's own axes, lies within half the largest size
    // (the top face scaled by Superior, a rim moved by the chamfer) on each axis; the turns
    // about the centre keep it inside the sphere around that cube.
    const double Meio = std::max({std::fabs(E.DX), std::fabs(E.DY), std::fabs(E.DZ)}) / 2 *
                            std::max(1.0, std::fabs(E.Superior) / 100) +
                        std::fabs(E.Chanfro);
    return {E.X, E.Y, E.Z, Meio * std::sqrt(3.0) * (1 + 1e-9)};
}

TEsfera EsferaDaCaixa(const TElemento3D& E) {
    if (!Finitos({E.X, E.Y, E.Z, E.DX, E.DY, E.DZ}))
        return EmQualquerParte(E);
    const double Meio = std::max({std::fabs(E.DX), std::fabs(E.DY), std::fabs(E.DZ)}) / 2;
    return {E.X, E.Y, E.Z, Meio * std::sqrt(3.0) * (1 + 1e-9)};
}

void TRetanguloGL::Junta(const TRetanguloGL& O) {
    if (O.Vazio())
        return;
    if (Vazio()) {
        *this = O;
        return;
    }
    X0 = std::min(X0, O.X0);
    Y0 = std::min(Y0, O.Y0);
    X1 = std::max(X1, O.X1);
    Y1 = std::max(Y1, O.Y1);
}

TChaveDoQuadro TChaveDoQuadro::Atual(const TView3D& View) {
    TChaveDoQuadro C;
    C.Superficie = GLSurfaceSerial(View.DC);
    glGetDoublev(GL_MODELVIEW_MATRIX, C.Modelo);
    glGetDoublev(GL_PROJECTION_MATRIX, C.Projecao);
    glGetIntegerv(GL_VIEWPORT, C.Vista);
    for (int L = 0; L < 2; ++L) {
        glGetLightfv(GL_LIGHT0 + static_cast<GLenum>(L), GL_POSITION, C.Luzes[L]);
        glGetLightfv(GL_LIGHT0 + static_cast<GLenum>(L), GL_SPOT_DIRECTION, C.Luzes[L] + 4);
    }
    return C;
}

bool TChaveDoQuadro::operator==(const TChaveDoQuadro& O) const {
    // Byte for byte: a matrix that is not a number is kept only while it stays the same.
    return Superficie == O.Superficie && std::memcmp(Modelo, O.Modelo, sizeof Modelo) == 0 &&
           std::memcmp(Projecao, O.Projecao, sizeof Projecao) == 0 &&
           std::memcmp(Vista, O.Vista, sizeof Vista) == 0 && std::memcmp(Luzes, O.Luzes, sizeof Luzes) == 0;
}

TProjecao::TProjecao(const TChaveDoQuadro& Chave) : FChave(Chave) {
    const double* M = Chave.Modelo; // column by column
    // A camera's modelview turns without stretching (its columns are orthonormal); any other
    // stretches a length by no more than the root of the sum of its squares.
    double Soma = 0, Desvio = 0;
    for (int A = 0; A < 3; ++A)
        for (int B = 0; B < 3; ++B) {
            double Produto = 0;
            for (int I = 0; I < 3; ++I)
                Produto += M[A * 4 + I] * M[B * 4 + I];
            Desvio = std::max(Desvio, std::fabs(Produto - (A == B ? 1 : 0)));
            if (A == B)
                Soma += Produto;
        }
    FEscala = Desvio < 1e-9 ? 1 + 1e-9 : std::sqrt(Soma);
    FAfim = M[3] == 0 && M[7] == 0 && M[11] == 0 && M[15] == 1;
    FVista = {Chave.Vista[0], Chave.Vista[1], Chave.Vista[0] + std::max(Chave.Vista[2], 0),
              Chave.Vista[1] + std::max(Chave.Vista[3], 0)};
}

bool TProjecao::Retangulo(const TEsfera& S, TRetanguloGL& R) const {
    R = {};
    if (S.Raio < 0)
        return true;
    if (!FAfim || !Finitos({S.X, S.Y, S.Z, S.Raio, FEscala}))
        return false;
    const double* M = FChave.Modelo;
    const double* P = FChave.Projecao;
    const double Olho[3] = {M[0] * S.X + M[4] * S.Y + M[8] * S.Z + M[12], M[1] * S.X + M[5] * S.Y + M[9] * S.Z + M[13],
                            M[2] * S.X + M[6] * S.Y + M[10] * S.Z + M[14]};
    const double Raio = S.Raio * FEscala;
    const double W = FChave.Vista[2], H = FChave.Vista[3];
    double X0 = std::numeric_limits<double>::infinity(), Y0 = X0, X1 = -X0, Y1 = -X0;
    // The corners of the cube around the sphere in eye space: the projection of the cube,
    // convex and in front of the eye, is the hull of theirs.
    for (int Canto = 0; Canto < 8; ++Canto) {
        const double C[3] = {Olho[0] + (Canto & 1 ? Raio : -Raio), Olho[1] + (Canto & 2 ? Raio : -Raio),
                             Olho[2] + (Canto & 4 ? Raio : -Raio)};
        const double Clip[4] = {P[0] * C[0] + P[4] * C[1] + P[8] * C[2] + P[12],
                                P[1] * C[0] + P[5] * C[1] + P[9] * C[2] + P[13],
                                P[2] * C[0] + P[6] * C[1] + P[10] * C[2] + P[14],
                                P[3] * C[0] + P[7] * C[1] + P[11] * C[2] + P[15]};
        if (!(Clip[3] > 1e-9) || !Finitos({Clip[0], Clip[1], Clip[3]}))
            return false;
        const double X = FChave.Vista[0] + (Clip[0] / Clip[3] + 1) / 2 * W;
        const double Y = FChave.Vista[1] + (Clip[1] / Clip[3] + 1) / 2 * H;
        X0 = std::min(X0, X);
        Y0 = std::min(Y0, Y);
        X1 = std::max(X1, X);
        Y1 = std::max(Y1, Y);
    }
    // Within the viewport before the numbers become pixels, so that no size overflows.
    const auto Prende = [](double V, int Menor, int Maior) {
        return static_cast<int>(std::clamp(V, static_cast<double>(Menor), static_cast<double>(Maior)));
    };
    R = {Prende(std::floor(X0) - Margem, FVista.X0, FVista.X1), Prende(std::floor(Y0) - Margem, FVista.Y0, FVista.Y1),
         Prende(std::ceil(X1) + Margem + 1, FVista.X0, FVista.X1),
         Prende(std::ceil(Y1) + Margem + 1, FVista.Y0, FVista.Y1)};
    return true;
}
