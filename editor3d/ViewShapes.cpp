// lopengl1's primitives: plain and chamfered boxes, cylinders and cones with or without
// bevelled rims, and the sphere, in OpenGL 1.1 immediate mode.
#include "editor3d/lopengl1.h"

#include <GL/gl.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

struct TCorner {
    double X, Y, Z;
};

// Texture corners of every quad face, in vertex order.
constexpr double QuadTexture[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};

void Quad(double NX, double NY, double NZ, const TCorner (&P)[4]) {
    glNormal3d(NX, NY, NZ);
    for (int I = 0; I < 4; ++I) {
        glTexCoord2d(QuadTexture[I][0], QuadTexture[I][1]);
        glVertex3d(P[I].X, P[I].Y, P[I].Z);
    }
}

void Triangle(double NX, double NY, double NZ, const TCorner (&P)[3]) {
    glNormal3d(NX, NY, NZ);
    for (int I = 0; I < 3; ++I) {
        glTexCoord2d(QuadTexture[I][0], QuadTexture[I][1]);
        glVertex3d(P[I].X, P[I].Y, P[I].Z);
    }
}

// One vertex of a band with the normal and texture corner it is drawn with.
struct TBandVertex {
    double NX, NY, NZ;
    double S, T;
    double X, Y, Z;
};

// A band given as a quad strip's vertices (pairs across the band, in strip order), drawn as
// separate quads, each started at its third strip vertex: (2k + 2, 2k, 2k + 1, 2k + 3). Mesa
// splits such a quad into the same two triangles, with their vertices in the same order, as
// the strip's quad, so the pixels are the strip's (a test compares whole frames). The quads
// of an element's bands reach the renderer as one draw, where each strip was a draw of its
// own.
void BandAsQuads(const std::vector<TBandVertex>& V) {
    auto Emit = [&V](std::size_t I) {
        glNormal3d(V[I].NX, V[I].NY, V[I].NZ);
        glTexCoord2d(V[I].S, V[I].T);
        glVertex3d(V[I].X, V[I].Y, V[I].Z);
    };
    glBegin(GL_QUADS);
    for (std::size_t K = 0; K + 3 < V.size(); K += 2) {
        Emit(K + 2);
        Emit(K);
        Emit(K + 1);
        Emit(K + 3);
    }
    glEnd();
}

// Angle i of n around the axis; the last one is exactly 0, so the ring closes without a seam.
double Theta(int I, int N) { return I >= N ? 0.0 : 2 * std::numbers::pi * I / N; }

// A cap: a fan of triangles from the centre at height Y, written as a strip.
void Cap(int N, double Radius, double Y, double NormalY) {
    glBegin(GL_TRIANGLE_STRIP);
    for (int I = 0; I <= N; ++I) {
        const double T = Theta(I, N);
        glNormal3d(0, NormalY, 0);
        glTexCoord2d(0, 0);
        glVertex3d(0, Y, 0);
        glTexCoord2d(0, 1);
        glVertex3d(Radius * std::sin(T), Y, Radius * std::cos(T));
    }
    glEnd();
}

// The side between two heights; the normal leans by the taper of the whole cylinder.
void Side(int N, double BottomRadius, double BottomY, double TopRadius, double TopY,
          double Lean) {
    std::vector<TBandVertex> V;
    V.reserve(2 * static_cast<std::size_t>(N + 1));
    for (int I = 0; I <= N; ++I) {
        const double T = Theta(I, N);
        const double S = double(N - 1 - I) / N;
        V.push_back({std::sin(T), Lean, std::cos(T), S, 0, BottomRadius * std::sin(T), BottomY,
                     BottomRadius * std::cos(T)});
        V.push_back({std::sin(T), Lean, std::cos(T), S, 1, TopRadius * std::sin(T), TopY,
                     TopRadius * std::cos(T)});
    }
    BandAsQuads(V);
}

// A bevel ring from the cap's rim (radius R - C at height CapY) to the side's end (radius R at
// RimY). Its normal is the face normal of points taken with the cosine on x, where the
// vertices have the sine there: the lighting of the rims was always computed this way.
void Bevel(int N, double C, double R, double CapY, double RimY, double Sign) {
    std::vector<TBandVertex> V;
    V.reserve(2 * static_cast<std::size_t>(N + 1));
    for (int I = 0; I <= N; ++I) {
        const double T = Theta(I, N);
        const double Next = I == N ? Theta(1, N) : Theta(I + 1, N);
        TVector3 Normal = FaceNormal({R * std::cos(T), RimY, R * std::sin(T)},
                                     {(R - C) * std::cos(T), CapY, (R - C) * std::sin(T)},
                                     {(R - C) * std::cos(Next), CapY, (R - C) * std::sin(Next)});
        const double S = double(N - 1 - I) / N;
        const double NX = Sign * Normal.X, NY = Sign * Normal.Y, NZ = Sign * Normal.Z;
        V.push_back({NX, NY, NZ, S, 0, (R - C) * std::sin(T), CapY, (R - C) * std::cos(T)});
        V.push_back({NX, NY, NZ, S, 1, R * std::sin(T), RimY, R * std::cos(T)});
    }
    BandAsQuads(V);
}

} // namespace

void DrawBox(double X, double Y, double Z) {
    glBegin(GL_QUADS);
    Quad(0, 0, 1, {{-X, -Y, Z}, {-X, Y, Z}, {X, Y, Z}, {X, -Y, Z}});
    Quad(1, 0, 0, {{X, -Y, Z}, {X, Y, Z}, {X, Y, -Z}, {X, -Y, -Z}});
    Quad(0, 0, -1, {{X, -Y, -Z}, {X, Y, -Z}, {-X, Y, -Z}, {-X, -Y, -Z}});
    Quad(-1, 0, 0, {{-X, -Y, -Z}, {-X, Y, -Z}, {-X, Y, Z}, {-X, -Y, Z}});
    Quad(0, -1, 0, {{X, -Y, Z}, {X, -Y, -Z}, {-X, -Y, -Z}, {-X, -Y, Z}});
    Quad(0, 1, 0, {{-X, Y, Z}, {-X, Y, -Z}, {X, Y, -Z}, {X, Y, Z}});
    glEnd();
}

void DrawChamferBox(double Top, double C, double Z, double Y, double X) {
    if (C == 0 && Top == 100) {
        DrawBox(X, Y, Z);
        return;
    }
    // The top face shrinks or grows about the vertical axis.
    const double T = Top / 100, Xt = X * T, Zt = Z * T;
    glBegin(GL_QUADS);
    Quad(0, 0, 1, {{C - X, C - Y, Z}, {C - Xt, Y - C, Zt}, {Xt - C, Y - C, Zt}, {X - C, C - Y, Z}});
    Quad(0, 1, 0, {{C - Xt, Y, Zt - C}, {C - Xt, Y, C - Zt}, {Xt - C, Y, C - Zt}, {Xt - C, Y, Zt - C}});
    Quad(1, 0, 0, {{X, C - Y, Z - C}, {Xt, Y - C, Zt - C}, {Xt, Y - C, C - Zt}, {X, C - Y, C - Z}});
    Quad(0, 0, -1, {{X - C, C - Y, -Z}, {Xt - C, Y - C, -Zt}, {C - Xt, Y - C, -Zt}, {C - X, C - Y, -Z}});
    Quad(-1, 0, 0, {{-X, C - Y, C - Z}, {-Xt, Y - C, C - Zt}, {-Xt, Y - C, Zt - C}, {-X, C - Y, Z - C}});
    Quad(0, -1, 0, {{X - C, -Y, Z - C}, {X - C, -Y, C - Z}, {C - X, -Y, C - Z}, {C - X, -Y, Z - C}});
    if (C > 0) {
        // Vertical edges: the z face's edge (top, bottom), then the x face's (bottom, top).
        // The bevel normals are not unit length; GL_NORMALIZE was never on.
        Quad(1, 0, 1, {{Xt - C, Y - C, Zt}, {X - C, C - Y, Z}, {X, C - Y, Z - C}, {Xt, Y - C, Zt - C}});
        Quad(-1, 0, 1, {{C - Xt, Y - C, Zt}, {C - X, C - Y, Z}, {-X, C - Y, Z - C}, {-Xt, Y - C, Zt - C}});
        Quad(1, 0, -1, {{Xt - C, Y - C, -Zt}, {X - C, C - Y, -Z}, {X, C - Y, C - Z}, {Xt, Y - C, C - Zt}});
        Quad(-1, 0, -1, {{C - Xt, Y - C, -Zt}, {C - X, C - Y, -Z}, {-X, C - Y, C - Z}, {-Xt, Y - C, C - Zt}});
        // Top edges: the side face's top edge, then the top face's edge back.
        Quad(0, 1, 1, {{C - Xt, Y - C, Zt}, {Xt - C, Y - C, Zt}, {Xt - C, Y, Zt - C}, {C - Xt, Y, Zt - C}});
        Quad(1, 1, 0, {{Xt, Y - C, Zt - C}, {Xt, Y - C, C - Zt}, {Xt - C, Y, C - Zt}, {Xt - C, Y, Zt - C}});
        Quad(0, 1, -1, {{Xt - C, Y - C, -Zt}, {C - Xt, Y - C, -Zt}, {C - Xt, Y, C - Zt}, {Xt - C, Y, C - Zt}});
        Quad(-1, 1, 0, {{-Xt, Y - C, C - Zt}, {-Xt, Y - C, Zt - C}, {C - Xt, Y, Zt - C}, {C - Xt, Y, C - Zt}});
        // Bottom edges: the side face's bottom edge, then the bottom face's edge back.
        Quad(0, -1, 1, {{C - X, C - Y, Z}, {X - C, C - Y, Z}, {X - C, -Y, Z - C}, {C - X, -Y, Z - C}});
        Quad(1, -1, 0, {{X, C - Y, Z - C}, {X, C - Y, C - Z}, {X - C, -Y, C - Z}, {X - C, -Y, Z - C}});
        Quad(0, -1, -1, {{X - C, C - Y, -Z}, {C - X, C - Y, -Z}, {C - X, -Y, C - Z}, {X - C, -Y, C - Z}});
        Quad(-1, -1, 0, {{-X, C - Y, C - Z}, {-X, C - Y, Z - C}, {C - X, -Y, Z - C}, {C - X, -Y, C - Z}});
    }
    glEnd();
    if (C <= 0)
        return;
    // Corners: the z face's corner, the top or bottom face's, the x face's.
    glBegin(GL_TRIANGLES);
    Triangle(1, 1, 1, {{Xt - C, Y - C, Zt}, {Xt - C, Y, Zt - C}, {Xt, Y - C, Zt - C}});
    Triangle(-1, 1, 1, {{C - Xt, Y - C, Zt}, {C - Xt, Y, Zt - C}, {-Xt, Y - C, Zt - C}});
    Triangle(1, 1, -1, {{Xt - C, Y - C, -Zt}, {Xt - C, Y, C - Zt}, {Xt, Y - C, C - Zt}});
    Triangle(-1, 1, -1, {{C - Xt, Y - C, -Zt}, {C - Xt, Y, C - Zt}, {-Xt, Y - C, C - Zt}});
    Triangle(1, -1, 1, {{X - C, C - Y, Z}, {X - C, -Y, Z - C}, {X, C - Y, Z - C}});
    Triangle(-1, -1, 1, {{C - X, C - Y, Z}, {C - X, -Y, Z - C}, {-X, C - Y, Z - C}});
    Triangle(1, -1, -1, {{X - C, C - Y, -Z}, {X - C, -Y, C - Z}, {X, C - Y, C - Z}});
    Triangle(-1, -1, -1, {{C - X, C - Y, -Z}, {C - X, -Y, C - Z}, {-X, C - Y, C - Z}});
    glEnd();
}

void DrawCylinderGL(int N, double TopRadius, double BottomRadius, double Height) {
    const double Half = Height / 2;
    Side(N, BottomRadius, -Half, TopRadius, Half, (BottomRadius - TopRadius) / Height);
    Cap(N, TopRadius, Half, 1);
    Cap(N, BottomRadius, -Half, -1);
}

void DrawChamferCylinder(int N, double C, double TopRadius, double BottomRadius,
                         double Height) {
    if (C == 0) {
        DrawCylinderGL(N, TopRadius, BottomRadius, Height);
        return;
    }
    const double Half = Height / 2;
    Side(N, BottomRadius, -Half + C, TopRadius, Half - C, (BottomRadius - TopRadius) / Height);
    Bevel(N, C, TopRadius, Half, Half - C, 1);
    Bevel(N, C, BottomRadius, -Half, -Half + C, -1);
    Cap(N, TopRadius - C, Half, 1);
    Cap(N, BottomRadius - C, -Half, -1);
}

void DrawSphere(int Stacks, int Slices, double R) {
    const double A = std::numbers::pi / Stacks;
    const double Step = 2 * std::numbers::pi / Slices;
    auto Ring = [R](double Latitude, double Phi) {
        return TCorner{R * std::sin(Latitude) * std::cos(Phi), R * std::cos(Latitude),
                       R * std::sin(Latitude) * std::sin(Phi)};
    };
    auto Point = [R](const TCorner& P) {
        glNormal3d(P.X / R, P.Y / R, P.Z / R);
        glVertex3d(P.X, P.Y, P.Z);
    };

    glBegin(GL_TRIANGLE_FAN);
    glNormal3d(0, 1, 0);
    glVertex3d(0, R, 0);
    for (int K = 0; K <= Slices; ++K)
        Point(Ring(A, 2 * std::numbers::pi - K * Step));
    glEnd();

    // Stacks - 1 bands; the last reaches the south pole, which the bottom cap covers again.
    // Both vertices of a pair carry the lower one's normal.
    std::vector<TBandVertex> V;
    V.reserve(2 * static_cast<std::size_t>(Slices + 1));
    for (int Band = 1; Band < Stacks; ++Band) {
        const double E = Band * A;
        V.clear();
        for (int K = 0; K <= Slices; ++K) {
            const TCorner Lower = Ring(E + A, K * Step), Upper = Ring(E, K * Step);
            const double NX = Lower.X / R, NY = Lower.Y / R, NZ = Lower.Z / R;
            V.push_back({NX, NY, NZ, 0, 0, Lower.X, Lower.Y, Lower.Z});
            V.push_back({NX, NY, NZ, 1, 1, Upper.X, Upper.Y, Upper.Z});
        }
        BandAsQuads(V);
    }

    glBegin(GL_TRIANGLE_FAN);
    glNormal3d(0, -1, 0);
    glVertex3d(0, -R, 0);
    for (int K = 0; K <= Slices; ++K)
        Point(Ring(std::numbers::pi - A, K * Step));
    glEnd();
    glNormal3d(0, 1, 0);
}
