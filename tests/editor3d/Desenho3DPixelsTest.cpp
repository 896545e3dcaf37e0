// The scene drawn as the speed benchmark's mix (a thousand boxes, chamfered and tapered boxes,
// cylinders, spheres and panels, one in ten textured) at 800 x 600 gives the very frames it
// gave when the bands of cylinders, bevels and spheres were quad strips and the black second
// light was on: the former way of issuing them is written out here and both are compared
// pixel for pixel from several eyes, near enough for elements to be cut by the near plane,
// in perspective and orthographic projection and as wireframe.
#include "editor3d/Desenho3DCena.h"
#include "editor3d/Desenho3DTexto.h"
#include "editor3d/Desenho3DTextura.h"
#include "editor3d/lopengl1.h"
#include "platform/rtl/Folders.h"

#include "tests/editor3d/CenaTeste.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

using namespace CenaTeste;

// I == N returns exactly 0 instead of 2π. The closing vertex then repeats the first one bit for
// bit, since sin(2π) in doubles is a tiny nonzero value.
double Theta(int I, int N) { return I >= N ? 0.0 : 2 * std::numbers::pi * I / N; }

// The strip alternates centre and rim, giving N+1 pairs. Each rim step makes one real triangle
// plus one of zero area. NormalY is +1 for a top cap and -1 for a bottom one.
void FormerCap(int N, double Radius, double Y, double NormalY) {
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

// Lean is the normal's y part, so a tapered side's normals tilt. The normals are passed
// unnormalised. S runs from (N-1)/N down to -1/N; for N = 14 that is 13/14 at I = 0 and -1/14 at I
// = 14.
void FormerSide(int N, double BottomRadius, double BottomY, double TopRadius, double TopY, double Lean) {
    glBegin(GL_QUAD_STRIP);
    for (int I = 0; I <= N; ++I) {
        const double T = Theta(I, N);
        const double S = double(N - 1 - I) / N;
        glNormal3d(std::sin(T), Lean, std::cos(T));
        glTexCoord2d(S, 0);
        glVertex3d(BottomRadius * std::sin(T), BottomY, BottomRadius * std::cos(T));
        glNormal3d(std::sin(T), Lean, std::cos(T));
        glTexCoord2d(S, 1);
        glVertex3d(TopRadius * std::sin(T), TopY, TopRadius * std::cos(T));
    }
    glEnd();
}

// Each face normal comes from the rim point at T and the cap points at T and Next. At I == N, T is
// again 0, so Next must be Theta(1, N) to repeat I = 0's normal; Theta(N+1, N) would give 0. Sign
// is -1 for the bottom bevel.
void FormerBevel(int N, double C, double R, double CapY, double RimY, double Sign) {
    glBegin(GL_QUAD_STRIP);
    for (int I = 0; I <= N; ++I) {
        const double T = Theta(I, N);
        const double Next = I == N ? Theta(1, N) : Theta(I + 1, N);
        TVector3 Normal = FaceNormal({R * std::cos(T), RimY, R * std::sin(T)},
                                     {(R - C) * std::cos(T), CapY, (R - C) * std::sin(T)},
                                     {(R - C) * std::cos(Next), CapY, (R - C) * std::sin(Next)});
        const double S = double(N - 1 - I) / N;
        glNormal3d(Sign * Normal.X, Sign * Normal.Y, Sign * Normal.Z);
        glTexCoord2d(S, 0);
        glVertex3d((R - C) * std::sin(T), CapY, (R - C) * std::cos(T));
        glTexCoord2d(S, 1);
        glVertex3d(R * std::sin(T), RimY, R * std::cos(T));
    }
    glEnd();
}

// Without a chamfer, the side spans the full height and the caps the full radii. With one, the
// side is shortened by C at each end, the bevels join it to the caps, and the caps shrink by C.
// For example, radii 0.28 top and 0.4 bottom over height 1.2 give Lean 0.1.
void FormerChamferCylinder(int N, double C, double TopRadius, double BottomRadius, double Height) {
    const double Half = Height / 2, Lean = (BottomRadius - TopRadius) / Height;
    if (C == 0) {
        FormerSide(N, BottomRadius, -Half, TopRadius, Half, Lean);
        FormerCap(N, TopRadius, Half, 1);
        FormerCap(N, BottomRadius, -Half, -1);
        return;
    }
    FormerSide(N, BottomRadius, -Half + C, TopRadius, Half - C, Lean);
    FormerBevel(N, C, TopRadius, Half, Half - C, 1);
    FormerBevel(N, C, BottomRadius, -Half, -Half + C, -1);
    FormerCap(N, TopRadius - C, Half, 1);
    FormerCap(N, BottomRadius - C, -Half, -1);
}

// A fan around the top pole at polar angle A, bands of quad strips below it, then a fan around the
// bottom pole. The top fan walks the ring in the opposite direction from the bands and the bottom
// fan.
void FormerSphere(int Stacks, int Slices, double R) {
    const double A = std::numbers::pi / Stacks;
    const double Step = 2 * std::numbers::pi / Slices;
    struct TP {
        double X, Y, Z;
    };
    // The point at polar angle Latitude from +y and azimuth Phi. Point uses it divided by R as a
    // unit normal.
    auto Ring = [R](double Latitude, double Phi) {
        return TP{R * std::sin(Latitude) * std::cos(Phi), R * std::cos(Latitude),
                  R * std::sin(Latitude) * std::sin(Phi)};
    };
    auto Point = [R](const TP& P) {
        glNormal3d(P.X / R, P.Y / R, P.Z / R);
        glVertex3d(P.X, P.Y, P.Z);
    };
    glBegin(GL_TRIANGLE_FAN);
    glNormal3d(0, 1, 0);
    glVertex3d(0, R, 0);
    for (int K = 0; K <= Slices; ++K)
        Point(Ring(A, 2 * std::numbers::pi - K * Step));
    glEnd();
    for (int Band = 1; Band < Stacks; ++Band) {
        const double E = Band * A;
        glBegin(GL_QUAD_STRIP);
        for (int K = 0; K <= Slices; ++K) {
            const TP Lower = Ring(E + A, K * Step), Upper = Ring(E, K * Step);
            glNormal3d(Lower.X / R, Lower.Y / R, Lower.Z / R);
            glTexCoord2d(0, 0);
            glVertex3d(Lower.X, Lower.Y, Lower.Z);
            glTexCoord2d(1, 1);
            glVertex3d(Upper.X, Upper.Y, Upper.Z);
        }
        glEnd();
    }
    glBegin(GL_TRIANGLE_FAN);
    glNormal3d(0, -1, 0);
    glVertex3d(0, -R, 0);
    for (int K = 0; K <= Slices; ++K)
        Point(Ring(std::numbers::pi - A, K * Step));
    glEnd();
    // The current normal is state that outlives glEnd, so it is left pointing up for whatever is
    // issued next.
    glNormal3d(0, 1, 0);
}

// An element of the list as the scene's drawing issues it for a plain or textured element.
void FormerElement(TView3D& View, const TElemento3D& E) {
    // Every element first binds the empty texture, so untextured elements sample it rather than a
    // texture left by the element before.
    glBindTexture(GL_TEXTURE_2D, TexturaVazia(View));
    const TColor Rgb = E.Cor;
    glColor4d(GetRValue(Rgb) / 255.0, GetGValue(Rgb) / 255.0, GetBValue(Rgb) / 255.0, 1);
    glPushMatrix();
    glTranslated(E.X, E.Y, E.Z);
    // Only the turn about y (Axz, in degrees) is applied, and only when nonzero.
    if (E.Axz != 0)
        glRotated(E.Axz, 0, 1, 0);
    if (E.Textura.Length() > 0) {
        // Textures are looked up under PLAN3D\TEX, uploaded into slot 7 and bound. The expectation
        // fails the test if the brick bitmap is missing, since the frames would then differ for
        // another reason.
        TBitmap* Bitmap = CarregaTextura(CaminhoNaPasta(ProgramFolder() + "PLAN3D\\TEX\\", E.Textura.Str()));
        EXPECT_TRUE(Bitmap && !Bitmap->Empty());
        if (Bitmap && !Bitmap->Empty()) {
            ViewUploadTexture(View, 7, *Bitmap);
            ViewBindTexture(View, 7);
        }
    }
    // M, the smaller of DX and DZ, is the diameter of the round kinds.
    const double DX = E.DX, DY = E.DY, DZ = E.DZ, M = std::min(DX, DZ);
    switch (E.Tipo) {
    case tipoCubo:
        // The half sizes are passed in the order Z, Y, X, as absolute values.
        DrawChamferBox(E.Superior, E.Chanfro, std::fabs(DZ) / 2, std::fabs(DY) / 2, std::fabs(DX) / 2);
        break;
    case tipoCilindro:
        // The top radius is Superior percent of the bottom one. With Superior 70 and M 0.8, the
        // top is 0.28 and the bottom 0.4.
        FormerChamferCylinder(14, E.Chanfro, E.Superior * (M / 2) / 100, M / 2, DY);
        break;
    case tipoEsfera:
        // The sphere's diameter is the smallest of the three sizes.
        FormerSphere(14, 14, std::min(M, DY) / 2);
        break;
    default:
        DrawBox(std::fabs(DX) / 2, std::fabs(DY) / 2, std::fabs(DZ) / 2);
        break;
    }
    // Popping and unbinding leave the next element with the matrix and texture it started from.
    glPopMatrix();
    glBindTexture(GL_TEXTURE_2D, 0);
}

class Desenho3DPixels : public Fixture {
protected:
    // The size is set before Fixture::SetUp runs, so the surface is 800 x 600.
    void SetUp() override {
        Largura = 800;
        Altura = 600;
        Fixture::SetUp();
        GravaBitmap("PLAN3D/TEX/tijolo.bmp", 64, Tijolo());
        // The benchmark's editor view: light side 0, bounds -20..20, its first camera.
        View.Eye = {13.79199047, 20.902968, -38.10131};
        View.Centre = {0, 0, 0};
        View.Up = {-0.17101007, 0.86602540378, 0.4698463};
        // 32 columns by 32 rows, one unit apart. For example, I = 33 stands at X -14.5, Z -14.5. I
        // % 4 cycles through the four kinds, and colours take I*37 and I*91 cut to 8 bits.
        for (int I = 0; I < 1000; ++I) {
            TElemento3D E = Elemento(I % 4, I % 32 - 16 + 0.5, 0, I / 32 % 32 - 16 + 0.5, 0.8,
                                     0.6 + (I % 5) * 0.3, 0.8,
                                     RGB(static_cast<std::uint8_t>(I * 37), static_cast<std::uint8_t>(I * 91), 160),
                                     "elemento");
            // Y is half the height, so every element stands on y = 0.
            E.Y = E.DY / 2;
            E.Axz = (I % 7) * 15;
            E.Chanfro = I % 8 < 4 ? 0.08 : 0;
            E.Superior = I % 3 == 0 ? 70 : 100;
            // I % 10 == 3 holds for 100 of the 1000 elements.
            if (I % 10 == 3)
                E.Textura = "tijolo.bmp";
            Adiciona(E);
        }
    }

    // 64 rows of a brick pattern (each row one colour; the texture only has to vary).
    static std::vector<TColor> Tijolo() {
        std::vector<TColor> Linhas;
        for (int Y = 0; Y < 64; ++Y)
            Linhas.push_back(Y / 8 % 2 ? RGB(180, 60, 40) : RGB(220, 210, 200));
        return Linhas;
    }

    // The frame as drawn before: the background of an empty scene with the second light on,
    // then every element issued the former way, then the read-back and the gizmo.
    std::vector<TColor> QuadroDeAntes(GLuint Lista) {
        TCena3D Vazia;
        Vazia.View = &View;
        Vazia.Tela = &Bitmap->Canvas();
        Vazia.AlturaTela = Altura;
        // LIGHT1 is on only around the former drawing and off again before the next DesenhaCena.
        // The second test expects it off.
        glEnable(GL_LIGHT1);
        DesenhaCena(Vazia);
        glCallList(Lista);
        glDisable(GL_LIGHT1);
        ViewSwapBuffers(View);
        DrawAxisGizmo(Bitmap->Canvas(), 27, Altura - 27);
        // Frees what the empty scene compiled, so each view starts from the same lists.
        ApagaLista(Vazia);
        return Quadro();
    }
};

TEST_F(Desenho3DPixels, TheBenchmarksMixDrawsTheFormerFramesBitForBit) {
    // Within a GL_COMPILE list, commands are recorded but not run. The empty texture must
    // therefore exist before the list records its binds.
    TexturaVazia(View); // made outside the list, as the scene's drawing makes it
    const GLuint ListaAntiga = glGenLists(1);
    glNewList(ListaAntiga, GL_COMPILE);
    // The former list is compiled once and called for every view.
    for (int I = 0; I < Cena.Elementos.Total; ++I)
        FormerElement(View, Elemento3D(Cena.Elementos, I));
    glEndList();
    struct TVista {
        const char* Nome;
        TVector3 Olho;
        bool Perspectiva;
        bool Aramado;
    };
    const TVista Vistas[] = {
        {"the benchmark's camera", {13.79199047, 20.902968, -38.10131}, true, false},
        {"from the other side", {-30, 12, 25}, true, false},
        {"low among the elements, some cut by the near plane", {3, 1.2, 3}, true, false},
        {"inside an element", {0.5, 0.5, 0.5}, true, false},
        {"from above", {0.01, 45, 0.02}, true, false},
        {"orthographic", {-20, 30, -20}, false, false},
        {"wireframe", {13.79199047, 20.902968, -38.10131}, true, true},
        {"wireframe, low", {3, 1.2, 3}, true, true},
    };
    for (const TVista& V : Vistas) {
        SCOPED_TRACE(V.Nome);
        View.Eye = V.Olho;
        // Each view looks from its eye to the centre with y up; the benchmark's tilted up vector
        // is not used here.
        View.Up = {0, 1, 0};
        View.Perspective = V.Perspectiva;
        // Called after Perspective is set, so both drawings of a view use the same projection and
        // size.
        ViewResize(View, Largura, Altura);
        glPolygonMode(GL_FRONT_AND_BACK, V.Aramado ? GL_LINE : GL_FILL);
        DesenhaCena(Cena);
        const std::vector<TColor> Agora = Quadro();
        // The new frame is read first. The former one is then drawn over the same surface and
        // read, so both read the same pixels.
        const std::vector<TColor> Antigo = QuadroDeAntes(ListaAntiga);
        long Diferentes = 0, Fundos = 0;
        for (std::size_t P = 0; P < Agora.size(); ++P) {
            Diferentes += Agora[P] != Antigo[P];
            // Counting background pixels rules out a pass where both frames are empty.
            Fundos += Fundo(Agora[P]);
        }
        EXPECT_EQ(Diferentes, 0) << "pixels that differ from the former drawing";
        EXPECT_LT(Fundos, static_cast<long>(Agora.size())) << "the frame shows something";
    }
    // Fill mode is restored and the former list freed, so later tests don't inherit wireframe.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDeleteLists(ListaAntiga, 1);
}

TEST_F(Desenho3DPixels, TheSecondLightIsOffWhileItHasNoColour) {
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
    for (const GLenum Cor : {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR}) {
        // Starting at -1 makes the check fail if the query writes nothing. Alpha is not checked.
        GLfloat C[4] = {-1, -1, -1, -1};
        glGetLightfv(GL_LIGHT1, Cor, C);
        EXPECT_EQ(C[0], 0.0f);
        EXPECT_EQ(C[1], 0.0f);
        EXPECT_EQ(C[2], 0.0f);
    }
}

} // namespace
