// Edicao3D: the drag steps, the adjustment tables, the camera presets and the zoom.
#include "editor3d/editor/Edicao3D.h"

#include "foundation/IMem32.h"

#include <algorithm>
#include <cmath>

namespace {

// |V|, and twice the grid step in place of 0, so a size never vanishes.
double Tamanho(double V, double SeZero) {
    const double R = std::fabs(V);
    return R == 0 ? SeZero : R;
}

// Of the two, the one with the larger magnitude keeps its sign; a tie gives B, so Maior(2, -2) is
// -2.
double Maior(double A, double B) { return std::fabs(A) > std::fabs(B) ? A : B; }

} // namespace

// A zero step leaves V as it is; otherwise truncation goes toward zero on both sides of it, so V =
// -1.3 with G = 0.5 gives trunc(-2.6) * 0.5 = -1.0, and V = 1.3 gives 1.0.
double NaGrade(double V, double G) { return G == 0 ? V : std::trunc(V / G) * G; }

TVector3 PontoDoArrastoXZ(const TVector3& Chao, const TPasso3D& G, const TVector3& Min, const TVector3& Max) {
    auto Limita = [](double V, double G, double Lo, double Hi) {
        // The clamp takes the bounds in either order. With V = 1.3 and G = 0.5 the point on the
        // grid is 1.0, and one step less gives 0.5.
        return std::clamp(NaGrade(V, G) - G, std::min(Lo, Hi), std::max(Lo, Hi));
    };
    return {Limita(Chao.X, G.X, Min.X, Max.X), Limita(Chao.Y, G.Y, Min.Y, Max.Y),
            Limita(Chao.Z, G.Z, Min.Z, Max.Z)};
}

TPassosArrasto PassosXZ(TVector3& Referencia, const TVector3& Q) {
    TPassosArrasto P;
    P.C = Q.X - Referencia.X;
    double U = Q.Y - Referencia.Y;
    // The y travel counts only when it is strictly larger than the x travel. For a travel of (0.5,
    // 0, -1.0), U becomes 0.5, and the larger of -1.0 and 0.5 makes A = -1.0.
    if (!(std::fabs(U) > std::fabs(P.C)))
        U = P.C;
    P.B = Q.Z - Referencia.Z;
    // The reference moves on every call, so the next event measures its travel from Q.
    Referencia = Q;
    P.A = std::fabs(P.B) > std::fabs(U) ? P.B : U;
    P.Avanca = true;
    return P;
}

TPassosArrasto PassosEixo(int Dx, int Dy, int DColuna, int DLinha, const TPasso3D& G) {
    TPassosArrasto P;
    // No extent to divide by, so there are no steps and Avanca stays false.
    if (Dx == 0 && Dy == 0)
        return P;
    const double E = Dx != 0 ? Dx : Dy;
    const double F = Dy != 0 ? Dy : Dx;
    // A zero extent on one side borrows the other's. With Dx = 400, a travel of 30 columns at G.X
    // = 0.5 gives 30 * 0.05 = 1.5, which is already on the grid.
    const double Sx = 20 / std::fabs(E);
    const double Sy = 20 / std::fabs(F);
    const double H = NaGrade(DColuna * Sx, G.X);
    const double GG = NaGrade(DLinha * Sy, G.Y);
    // GG and B both come from the row travel, cut to the y and z grid steps. Five rows gives 0.25,
    // which truncates to 0.
    const double B = NaGrade(DLinha * Sy, G.Z);
    P.C = H;
    P.A = Maior(B, Maior(GG, H));
    P.B = B;
    // While every value is still under one grid step, Avanca stays false and the pick position
    // keeps still, so the travel adds up over later events.
    P.Avanca = P.C != 0 || GG != 0 || B != 0;
    return P;
}

int ElementoNoPonto(const TIMem32& Elementos, const TVector3& P) {
    auto Dentro = [](double V, double Centro, double Tam) {
        // With a centre of 0 and a size of 1, the box runs from -0.6 to 0.6; a negative size
        // counts as its magnitude.
        const double M = std::fabs(Tam) / 2 + 0.1;
        return V >= Centro - M && V <= Centro + M;
    };
    for (int I = 0; I < Elementos.Total; ++I) {
        const TElemento3D& E = Elemento3D(Elementos, I);
        if (E.Invisivel)
            continue;
        if (Dentro(P.X, E.X, E.DX) && Dentro(P.Y, E.Y, E.DY) && Dentro(P.Z, E.Z, E.DZ))
            return I;
    }
    return -1;
}

void AjustaArrasto(TElemento3D& E, TMovimento3D Mov, TEixo3D Eixo, const TPassosArrasto& P, const TPasso3D& G) {
    const double A = P.A;
    switch (Mov) {
    case movMover:
        switch (Eixo) {
        case eixoX: E.X = E.X + A; break;
        case eixoY: E.Y = E.Y + A; break;
        case eixoZ: E.Z = E.Z + A; break;
        case eixoXZ:
            E.X = E.X + P.C;
            E.Z = E.Z + P.B;
            break;
        }
        return;
    case movEscalar:
        if (E.Tipo == tipoEsfera) {
            // Each size grows by 2A, A on each side of the centre. A sphere grows on all three
            // axes whatever the axis bar shows.
            E.DX = Tamanho(E.DX + 2 * A, 2 * G.X);
            E.DY = Tamanho(E.DY + 2 * A, 2 * G.Y);
            E.DZ = Tamanho(E.DZ + 2 * A, 2 * G.Z);
        } else if (E.Tipo == tipoCilindro && Eixo != eixoY) {
            E.DX = Tamanho(E.DX + 2 * A, 2 * G.X);
            E.DZ = Tamanho(E.DZ + 2 * A, 2 * G.Z);
        } else if (Eixo == eixoX) {
            E.DX = Tamanho(E.DX + 2 * A, 2 * G.X);
        } else if (Eixo == eixoY) {
            E.DY = Tamanho(E.DY + 2 * A, 2 * G.Y);
            // Raising the centre by A keeps the bottom in place. Y = 1, DY = 2 and A = 0.5 give DY
            // = 3 and Y = 1.5, and the bottom stays at 0; the next lines lift any bottom that
            // falls below the ground.
            E.Y = E.Y + A;
            if (E.Y - E.DY / 2 < 0)
                E.Y = E.DY / 2;
        } else if (Eixo == eixoZ) {
            E.DZ = Tamanho(E.DZ + 2 * A, 2 * G.Z);
        } else {
            // The XZ steps are added once, not doubled.
            E.DX = Tamanho(E.DX + P.C, 2 * G.X);
            E.DZ = Tamanho(E.DZ + P.B, 2 * G.Z);
        }
        return;
    case movRotacionar:
        // The angle moves by five times A. Axes Y and XZ both turn Ayz.
        if (Eixo == eixoX)
            E.Axy = E.Axy + 5 * A;
        else if (Eixo == eixoZ)
            E.Axz = E.Axz + 5 * A;
        else
            E.Ayz = E.Ayz + 5 * A;
        return;
    }
}

void AjustaTecla(TElemento3D& E, TMovimento3D Mov, TEixo3D Eixo, bool Vertical, int S, double G) {
    const double D = S * G;
    switch (Mov) {
    case movMover:
        switch (Eixo) {
        case eixoX: E.X = E.X + D; break;
        case eixoY: E.Y = E.Y + D; break;
        case eixoZ: E.Z = E.Z + D; break;
        case eixoXZ:
            if (Vertical)
                E.Z = E.Z + D;
            else
                E.X = E.X + D;
            break;
        }
        return;
    case movEscalar:
        if (E.Tipo == tipoEsfera) {
            // Up and Down fall back to one step instead of two.
            const double SeZero = Vertical ? G : 2 * G;
            E.DX = Tamanho(E.DX + 2 * D, SeZero);
            E.DY = Tamanho(E.DY + 2 * D, SeZero);
            E.DZ = Tamanho(E.DZ + 2 * D, SeZero);
        } else if (E.Tipo == tipoCilindro && Eixo != eixoY) {
            if (Vertical) {
                // A cylinder grows by D, not 2D, on Up and Down.
                E.DX = Tamanho(E.DX + D, G);
                E.DZ = Tamanho(E.DZ + D, G);
            } else {
                E.DX = Tamanho(E.DX + 2 * D, 2 * G);
                E.DZ = Tamanho(E.DZ + 2 * D, 2 * G);
            }
        } else if (Eixo == eixoX) {
            E.DX = Tamanho(E.DX + 2 * D, 2 * G);
        } else if (Eixo == eixoY) {
            E.DY = Tamanho(E.DY + 2 * D, 2 * G);
            // The max keeps the bottom, Y - DY / 2, from going below 0.
            E.Y = std::max(E.Y + D, E.DY / 2);
        } else if (Eixo == eixoZ) {
            E.DZ = Tamanho(E.DZ + 2 * D, 2 * G);
        } else if (Vertical) {
            E.DZ = Tamanho(E.DZ + 2 * D, 2 * G);
        } else {
            E.DX = Tamanho(E.DX + 2 * D, 2 * G);
        }
        return;
    case movRotacionar: {
        const double R = 5.0 * S;
        // Axis X always turns Axy. For Y, Vertical picks Axz over Ayz; for Z and XZ, it picks Ayz
        // over Axz.
        if (Eixo == eixoX)
            E.Axy = E.Axy + R;
        else if (Eixo == eixoY)
            (Vertical ? E.Axz : E.Ayz) = (Vertical ? E.Axz : E.Ayz) + R;
        else
            (Vertical ? E.Ayz : E.Axz) = (Vertical ? E.Ayz : E.Axz) + R;
        return;
    }
    }
}

void AplicaCamera(TView3D& View, int Preset) {
    // The side views sit at this height; with the default OrthoMax.Y of 100 it is 36.5.
    const double H = std::fabs(View.OrthoMax.Y) * 0.375 - 1;
    switch (Preset) {
    case 0: {
        // LightSide mirrors the eye and up across x.
        const double Lado = View.LightSide ? -1 : 1;
        View.Eye = {Lado * 13.79199047, 20.902968, -38.10131};
        View.Centre = {0, 0, 0};
        View.Up = {Lado * -0.17101007, 0.86602540378, 0.4698463};
        break;
    }
    case 1:
        View.Eye = {0, 31, -1e-8};
        View.Centre = {0, 0, 0};
        View.Up = {0, 0, 1};
        break;
    case 2:
        View.Eye = {0, H, -25};
        View.Centre = {0, H, 0};
        View.Up = {0, 1, 0};
        break;
    case 3:
        View.Eye = {-25, H, 0};
        View.Centre = {0, H, 0};
        View.Up = {0, 1, 0};
        break;
    default: break;
    }
}

// The distance is the eye's from the centre it looks at (not from the origin, which put the
// eye on the centre or through it once the centre moved), and never falls below the minimum,
// so the view direction never becomes zero.
void Aproxima(TView3D& View, double Passo) {
    const TVector3 V{View.Eye.X - View.Centre.X, View.Eye.Y - View.Centre.Y, View.Eye.Z - View.Centre.Z};
    const double D = std::sqrt(V.X * V.X + V.Y * V.Y + V.Z * V.Z);
    // An eye on the centre, or one too far to measure, has no direction to move along.
    if (!(D > 0) || !std::isfinite(D))
        return;
    // Nearing from D = 2 by 1.8 stops at 0.5. An eye already at 0.3 stays at 0.3 and is not pushed
    // out. A negative Passo moves the eye away.
    const double Novo = Passo > 0 ? std::max(D - Passo, std::min(D, DistanciaMinima)) : D - Passo;
    const double F = Novo / D;
    View.Eye = {View.Centre.X + V.X * F, View.Centre.Y + V.Y * F, View.Centre.Z + V.Z * F};
}
