// One element's geometry through GL's feedback mode (the sizes each kind is drawn with), and
// sub-object files drawn fitted into their elements in the viewer drawing.
#include "editor3d/Desenho3DCena.h"
#include "editor3d/Desenho3DSubobjeto.h"

#include "foundation/IMem32.h"
#include "platform/rtl/Folders.h"
#include "tests/editor3d/CenaTeste.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

using namespace CenaTeste;

class Desenho3DElemento : public Fixture {};

using TVertice = std::array<double, 3>;

// The scene-space vertices of every polygon the element draws at the origin: the feedback
// buffer's window coordinates mapped back through a 100 x 100 viewport and the volume
// -5..5 x -5..5 x -10..10.
std::vector<TVertice> Vertices(TView3D& View, TElemento3D E) {
    std::vector<GLfloat> Buffer(1 << 18);
    glFeedbackBuffer(static_cast<GLsizei>(Buffer.size()), GL_3D, Buffer.data());
    glRenderMode(GL_FEEDBACK);
    GLint Viewport[4];
    glGetIntegerv(GL_VIEWPORT, Viewport);
    glViewport(0, 0, 100, 100);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-5, 5, -5, 5, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    DesenhaElemento(View, E);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glViewport(Viewport[0], Viewport[1], Viewport[2], Viewport[3]);
    const GLint Count = glRenderMode(GL_RENDER);
    EXPECT_GE(Count, 0) << "the feedback buffer overflowed";
    std::vector<TVertice> Result;
    for (GLint I = 0; I < Count;) {
        if (Buffer[I] != GL_POLYGON_TOKEN) {
            ADD_FAILURE() << "unexpected token " << Buffer[I];
            break;
        }
        const int N = static_cast<int>(Buffer[I + 1]);
        for (int K = 0; K < N; ++K) {
            const GLfloat* V = &Buffer[I + 2 + 3 * K];
            Result.push_back({V[0] / 10.0 - 5, V[1] / 10.0 - 5, 10 * (1 - 2.0 * V[2])});
        }
        I += 2 + 3 * N;
    }
    return Result;
}

struct TCaixa {
    double X = 0, Y = 0, Z = 0;
};

TCaixa MeiaExtensao(const std::vector<TVertice>& Vs) {
    TCaixa C;
    for (const TVertice& V : Vs) {
        C.X = std::max(C.X, std::fabs(V[0]));
        C.Y = std::max(C.Y, std::fabs(V[1]));
        C.Z = std::max(C.Z, std::fabs(V[2]));
    }
    return C;
}

// The largest distance from the vertical axis among the vertices at height Y.
double RaioEm(const std::vector<TVertice>& Vs, double Y) {
    double R = 0;
    for (const TVertice& V : Vs)
        if (std::fabs(V[1] - Y) < 0.02)
            R = std::max(R, std::hypot(V[0], V[2]));
    return R;
}

TEST_F(Desenho3DElemento, EachKindTakesItsSizes) {
    // Round kinds are measured by their radius about the vertical axis: 14 slices do not
    // reach it on the x and z axes.
    struct Row {
        TElemento3D E;
        TCaixa Meia; // expected half extents; for round kinds X is the radius
        bool Redondo;
        const char* Why;
    } Rows[] = {
        {Elemento(tipoCubo, 0, 0, 0, 4, 2, 6, clRed), {2, 1, 3}, false, "a box: half sizes x, y, z"},
        {Elemento(tipoCubo, 0, 0, 0, -4, 2, -6, clRed), {2, 1, 3}, false, "negative sizes count as their size"},
        {Elemento(tipoPainel, 0, 0, 0, 1, 3, 2, clRed), {0.5, 1.5, 1}, false, "a panel"},
        {Elemento(tipoEsfera, 0, 0, 0, 4, 2, 4, clRed), {1, 1}, true, "a sphere: the least of DX, DZ and DY"},
        {Elemento(tipoEsfera, 0, 0, 0, 3, 8, 5, clRed), {1.5, 1.5}, true, "the least of DX and DZ"},
        {Elemento(tipoCilindro, 0, 0, 0, 4, 6, 2, clRed), {1, 3}, true, "a cylinder: the least of DX and DZ"},
        {Elemento(tipoCilindro, 0, 0, 0, -4, 6, 2, clRed), {2, 3}, true,
         "the signed least: DX -4 gives radius -2, drawn as 2"},
    };
    for (Row& R : Rows) {
        SCOPED_TRACE(R.Why);
        const std::vector<TVertice> Vs = Vertices(View, R.E);
        ASSERT_FALSE(Vs.empty());
        const TCaixa Meia = MeiaExtensao(Vs);
        EXPECT_NEAR(Meia.Y, R.Meia.Y, 0.02);
        if (R.Redondo) {
            double Raio = 0;
            for (const TVertice& V : Vs)
                Raio = std::max(Raio, std::hypot(V[0], V[2]));
            EXPECT_NEAR(Raio, R.Meia.X, 0.02);
            continue;
        }
        EXPECT_NEAR(Meia.X, R.Meia.X, 0.02);
        EXPECT_NEAR(Meia.Z, R.Meia.Z, 0.02);
    }
}

TEST_F(Desenho3DElemento, CylinderTopFollowsSuperior) {
    TElemento3D E = Elemento(tipoCilindro, 0, 0, 0, 4, 6, 2, clRed);
    E.Superior = 50;
    const std::vector<TVertice> Vs = Vertices(View, E);
    EXPECT_NEAR(RaioEm(Vs, -3), 1, 0.02) << "bottom radius: half the least of DX and DZ";
    EXPECT_NEAR(RaioEm(Vs, 3), 0.5, 0.02) << "top radius: Superior percent of it";
}

TEST_F(Desenho3DElemento, DegenerateSizesDrawNothingAndStayFinite) {
    struct Row {
        TElemento3D E;
        const char* Why;
    } Rows[] = {
        {Elemento(tipoCilindro, 0, 0, 0, 2, 0, 2, clRed), "a cylinder without height (its side's normal divides by it)"},
        {Elemento(tipoEsfera, 0, 0, 0, 2, 0, 2, clRed), "a sphere of radius 0 (its normals divide by it)"},
        {Elemento(tipoEsfera, 0, 0, 0, 0, 0, 0, clRed), "a sphere of no size"},
        {Elemento(tipoCilindro, 0, 0, 0, 0, 0, 0, clRed), "a cylinder of no size"},
        {Elemento(tipoCubo, 0, 0, 0, NAN, 1, 1, clRed), "a size that is not a number"},
        {Elemento(tipoPainel, INFINITY, 0, 0, 1, 1, 1, clRed), "an infinite position"},
    };
    for (Row& R : Rows) {
        SCOPED_TRACE(R.Why);
        const std::vector<TVertice> Vs = Vertices(View, R.E);
        for (const TVertice& V : Vs)
            EXPECT_TRUE(std::isfinite(V[0]) && std::isfinite(V[1]) && std::isfinite(V[2]));
        EXPECT_TRUE(Vs.empty()) << Vs.size() << " vertices";
    }
    GLfloat Normal[3];
    glGetFloatv(GL_CURRENT_NORMAL, Normal);
    EXPECT_TRUE(std::isfinite(Normal[0]) && std::isfinite(Normal[1]) && std::isfinite(Normal[2]));
}

TEST_F(Desenho3DElemento, ElementLeavesTheMatrixAndTextureAsItFoundThem) {
    TElemento3D E = Elemento(tipoCubo, 3, 1e300, -2, 1, 1, 1, clRed, "@texto");
    E.Axy = 33;
    E.Ayz = 1e300;
    GLdouble Antes[16], Depois[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, Antes);
    DesenhaElemento(View, E);
    glGetDoublev(GL_MODELVIEW_MATRIX, Depois);
    EXPECT_TRUE(std::equal(std::begin(Antes), std::end(Antes), std::begin(Depois)))
        << "a huge position and angle leave the camera as it was";
    GLint Ligada = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &Ligada);
    EXPECT_EQ(Ligada, 0) << "texture name 0 bound at the end";
}

// A sub-object file: one red box 2 high standing on the ground at its centre, so its
// extent in y is 3 (the top of Y + DY) and its centre (0, 1, 0).
void GravaBomba(const std::string& Nome, TColor Cor) {
    GravaCena(Nome, {Elemento(tipoPainel, 0, 1, 0, 2, 2, 2, Cor)});
}

TEST_F(Desenho3DElemento, SubobjectIsFittedIntoItsElementInTheViewer) {
    GravaBomba("PLAN3D/Bomba.LObj3D", clRed); // the case on disk need not be the name's
    Adiciona(Elemento(tipoPainel, 5, 3, 0, 1, 6, 1, clLime, "#bomba|0|TAG1|0|0|1|0|bomba1|1"));
    Cena.Modo = TModoDesenho::Visualizador;
    Desenha();
    // k = 6 / 3: the box is 4 high, centred on (5, 3, 0), its front face at z = -2.
    EXPECT_TRUE(Parece(Pixel(5, 3, -2), clRed)) << Descreve(Pixel(5, 3, -2));
    EXPECT_TRUE(Parece(Pixel(5 + 1.8, 3 + 1.8, -2), clRed)) << "scaled by 2: " << Descreve(Pixel(6.8, 4.8, -2));
    EXPECT_TRUE(Fundo(Pixel(5 + 2.3, 3, -2))) << "and no more";

    Cena.Modo = TModoDesenho::Editor;
    Desenha();
    EXPECT_TRUE(Parece(Pixel(5, 3, -0.5), clLime)) << "the editor draws the element itself";
    EXPECT_TRUE(Fundo(Pixel(5 + 1.8, 3 + 1.8, -2)));
}

TEST_F(Desenho3DElemento, SubobjectStatesAndUnscaledDrawing) {
    GravaBomba("Plan3D/valvula0.lobj3d", clBlue);
    GravaBomba("Plan3D/valvula1.lobj3d", clRed);
    Cena.Modo = TModoDesenho::Visualizador;
    // Two states, current 0: the tag has no value here, so state 1 is drawn.
    Adiciona(Elemento(tipoPainel, 4, 3, 0, 1, 6, 1, clLime, "#valvula0|0|TAG1|0|2|0|0|v|1"));
    // No size: the file's elements where they stand (centre (0, 1, 0), 2 x 2 x 2).
    Adiciona(Elemento(tipoPainel, 9, 9, 9, 0, 0, 0, clLime, "#valvula0|0||0|0|1|0|v|1"));
    Desenha();
    EXPECT_TRUE(Parece(Pixel(4, 3, -2), clRed)) << Descreve(Pixel(4, 3, -2));
    EXPECT_TRUE(Parece(Pixel(0, 1, -1), clBlue)) << Descreve(Pixel(0, 1, -1));
}

TEST_F(Desenho3DElemento, MissingSubobjectStaysMissingUntilTheCacheIsFreed) {
    Cena.Modo = TModoDesenho::Visualizador;
    Adiciona(Elemento(tipoPainel, 4, 3, 0, 1, 6, 1, clLime, "#tardio|0||0|0|1|0|t|1"));
    Desenha();
    EXPECT_TRUE(Fundo(Pixel(4, 3, -2)));
    GravaBomba("Plan3D/tardio.lobj3d", clRed);
    Desenha();
    EXPECT_TRUE(Fundo(Pixel(4, 3, -2))) << "read once per name: a missing file draws nothing later either";
    LiberaSubobjetos();
    Desenha();
    EXPECT_TRUE(Parece(Pixel(4, 3, -2), clRed)) << Descreve(Pixel(4, 3, -2));
}

} // namespace
