// The editing rules of the 3D editor as tables: each arrow key and each drag step in every
// movement mode and axis on each element kind, the drag's step values from the window's
// pixels, the camera presets and the zoom that never reaches the centre.
#include "editor3d/editor/Edicao3D.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Tam {
    double DX, DY, DZ, X, Y, Z, Axy, Ayz, Axz;
};

TElemento3D Elemento(std::int32_t Tipo, const Tam& T) {
    TElemento3D E = ModeloPadrao(Tipo, 0);
    E.DX = T.DX;
    E.DY = T.DY;
    E.DZ = T.DZ;
    E.X = T.X;
    E.Y = T.Y;
    E.Z = T.Z;
    E.Axy = T.Axy;
    E.Ayz = T.Ayz;
    E.Axz = T.Axz;
    return E;
}

void Confere(const TElemento3D& E, const Tam& T, const std::string& Caso) {
    EXPECT_DOUBLE_EQ(+E.DX, T.DX) << Caso;
    EXPECT_DOUBLE_EQ(+E.DY, T.DY) << Caso;
    EXPECT_DOUBLE_EQ(+E.DZ, T.DZ) << Caso;
    EXPECT_DOUBLE_EQ(+E.X, T.X) << Caso;
    EXPECT_DOUBLE_EQ(+E.Y, T.Y) << Caso;
    EXPECT_DOUBLE_EQ(+E.Z, T.Z) << Caso;
    EXPECT_DOUBLE_EQ(+E.Axy, T.Axy) << Caso;
    EXPECT_DOUBLE_EQ(+E.Ayz, T.Ayz) << Caso;
    EXPECT_DOUBLE_EQ(+E.Axz, T.Axz) << Caso;
}

enum Tecla { Esquerda, Direita, Cima, Baixo };

TEST(Edicao3D, ArrowKeysAdjustByTheGridStepInEveryModeAxisAndKind) {
    const Tam Base{4, 6, 2, 1, 3, 5, 10, 20, 30};
    struct Caso {
        std::int32_t Tipo;
        TMovimento3D Mov;
        TEixo3D Eixo;
        Tecla T;
        Tam Esperado;
    } Casos[] = {
        // move: +g for Left and Up, -g for Right and Down
        {tipoCubo, movMover, eixoX, Esquerda, {4, 6, 2, 1.5, 3, 5, 10, 20, 30}},
        {tipoCubo, movMover, eixoX, Baixo, {4, 6, 2, 0.5, 3, 5, 10, 20, 30}},
        {tipoCubo, movMover, eixoY, Cima, {4, 6, 2, 1, 3.5, 5, 10, 20, 30}},
        {tipoCubo, movMover, eixoZ, Direita, {4, 6, 2, 1, 3, 4.5, 10, 20, 30}},
        {tipoCubo, movMover, eixoXZ, Esquerda, {4, 6, 2, 1.5, 3, 5, 10, 20, 30}},
        {tipoCubo, movMover, eixoXZ, Cima, {4, 6, 2, 1, 3, 5.5, 10, 20, 30}},
        {tipoEsfera, movMover, eixoXZ, Baixo, {4, 6, 2, 1, 3, 4.5, 10, 20, 30}},
        // scale a box: 2g on the axis's size; XZ: x with Left/Right, z with Up/Down
        {tipoCubo, movEscalar, eixoX, Esquerda, {5, 6, 2, 1, 3, 5, 10, 20, 30}},
        {tipoCubo, movEscalar, eixoX, Baixo, {3, 6, 2, 1, 3, 5, 10, 20, 30}},
        {tipoCubo, movEscalar, eixoY, Cima, {4, 7, 2, 1, 3.5, 5, 10, 20, 30}},
        {tipoCubo, movEscalar, eixoY, Direita, {4, 5, 2, 1, 2.5, 5, 10, 20, 30}},
        {tipoCubo, movEscalar, eixoZ, Cima, {4, 6, 3, 1, 3, 5, 10, 20, 30}},
        {tipoCubo, movEscalar, eixoXZ, Direita, {3, 6, 2, 1, 3, 5, 10, 20, 30}},
        {tipoCubo, movEscalar, eixoXZ, Cima, {4, 6, 3, 1, 3, 5, 10, 20, 30}},
        // a cylinder keeps its round section unless the axis is Y; Up/Down step by g only
        {tipoCilindro, movEscalar, eixoX, Esquerda, {5, 6, 3, 1, 3, 5, 10, 20, 30}},
        {tipoCilindro, movEscalar, eixoZ, Cima, {4.5, 6, 2.5, 1, 3, 5, 10, 20, 30}},
        {tipoCilindro, movEscalar, eixoXZ, Baixo, {3.5, 6, 1.5, 1, 3, 5, 10, 20, 30}},
        {tipoCilindro, movEscalar, eixoY, Cima, {4, 7, 2, 1, 3.5, 5, 10, 20, 30}},
        // a sphere grows on all three sizes whatever the axis
        {tipoEsfera, movEscalar, eixoY, Cima, {5, 7, 3, 1, 3, 5, 10, 20, 30}},
        {tipoEsfera, movEscalar, eixoX, Direita, {3, 5, 1, 1, 3, 5, 10, 20, 30}},
        // a panel scales as a box
        {tipoPainel, movEscalar, eixoZ, Baixo, {4, 6, 1, 1, 3, 5, 10, 20, 30}},
        // rotate by 5 degrees
        {tipoCubo, movRotacionar, eixoX, Esquerda, {4, 6, 2, 1, 3, 5, 15, 20, 30}},
        {tipoCubo, movRotacionar, eixoX, Baixo, {4, 6, 2, 1, 3, 5, 5, 20, 30}},
        {tipoCubo, movRotacionar, eixoY, Esquerda, {4, 6, 2, 1, 3, 5, 10, 25, 30}},
        {tipoCubo, movRotacionar, eixoY, Cima, {4, 6, 2, 1, 3, 5, 10, 20, 35}},
        {tipoCubo, movRotacionar, eixoZ, Direita, {4, 6, 2, 1, 3, 5, 10, 20, 25}},
        {tipoCubo, movRotacionar, eixoZ, Baixo, {4, 6, 2, 1, 3, 5, 10, 15, 30}},
        {tipoCilindro, movRotacionar, eixoXZ, Esquerda, {4, 6, 2, 1, 3, 5, 10, 20, 35}},
        {tipoEsfera, movRotacionar, eixoXZ, Cima, {4, 6, 2, 1, 3, 5, 10, 25, 30}},
    };
    int N = 0;
    for (const Caso& C : Casos) {
        TElemento3D E = Elemento(C.Tipo, Base);
        const bool Vertical = C.T == Cima || C.T == Baixo;
        const int S = (C.T == Esquerda || C.T == Cima) ? 1 : -1;
        AjustaTecla(E, C.Mov, C.Eixo, Vertical, S, 0.5);
        Confere(E, C.Esperado, "case " + std::to_string(N++));
    }
}

TEST(Edicao3D, SizesThatReachZeroBecomeTheGridStepOrTwice) {
    // A box 1 high standing on the ground, scaled on Y: Down gives 0, which becomes 2g, and
    // the centre stays half the height above the ground; Up gives 2 and y 1.
    TElemento3D E = Elemento(tipoCubo, {4, 1, 4, 0, 0.5, 0, 0, 0, 0});
    AjustaTecla(E, movEscalar, eixoY, true, -1, 0.5);
    EXPECT_DOUBLE_EQ(+E.DY, 1);
    EXPECT_DOUBLE_EQ(+E.Y, 0.5);
    AjustaTecla(E, movEscalar, eixoY, true, 1, 0.5);
    EXPECT_DOUBLE_EQ(+E.DY, 2);
    EXPECT_DOUBLE_EQ(+E.Y, 1);

    // A sphere with Up/Down: from 0.5 Down gives |0.5 - 1| = 0.5; from 1 it gives 0 -> g.
    TElemento3D S = Elemento(tipoEsfera, {0.5, 0.5, 0.5, 0, 0, 0, 0, 0, 0});
    AjustaTecla(S, movEscalar, eixoX, true, -1, 0.5);
    EXPECT_DOUBLE_EQ(+S.DX, 0.5);
    S.DX = S.DY = S.DZ = 1;
    AjustaTecla(S, movEscalar, eixoX, true, -1, 0.5);
    EXPECT_DOUBLE_EQ(+S.DX, 0.5);
    EXPECT_DOUBLE_EQ(+S.DZ, 0.5);
    // With Left/Right the same sphere falls to 2g.
    S.DX = S.DY = S.DZ = 1;
    AjustaTecla(S, movEscalar, eixoX, false, -1, 0.5);
    EXPECT_DOUBLE_EQ(+S.DY, 1);
    // A cylinder's Up/Down: |1 - 1| = 0 -> g.
    TElemento3D C = Elemento(tipoCilindro, {0.5, 3, 0.5, 0, 0, 0, 0, 0, 0});
    AjustaTecla(C, movEscalar, eixoZ, true, -1, 0.5);
    EXPECT_DOUBLE_EQ(+C.DX, 0.5);
}

TEST(Edicao3D, DragStepsAdjustInEveryModeAxisAndKind) {
    const TPasso3D G{0.5, 0.25, 1};
    const Tam Base{4, 6, 2, 1, 3, 5, 10, 20, 30};
    struct Caso {
        std::int32_t Tipo;
        TMovimento3D Mov;
        TEixo3D Eixo;
        TPassosArrasto P;
        Tam Esperado;
    } Casos[] = {
        {tipoCubo, movMover, eixoX, {1, 2, 3, true}, {4, 6, 2, 2, 3, 5, 10, 20, 30}},
        {tipoCubo, movMover, eixoY, {-1, 2, 3, true}, {4, 6, 2, 1, 2, 5, 10, 20, 30}},
        {tipoCubo, movMover, eixoZ, {1, 2, 3, true}, {4, 6, 2, 1, 3, 6, 10, 20, 30}},
        {tipoCubo, movMover, eixoXZ, {1, 2, 3, true}, {4, 6, 2, 4, 3, 7, 10, 20, 30}},
        {tipoEsfera, movEscalar, eixoY, {1, 0, 0, true}, {6, 8, 4, 1, 3, 5, 10, 20, 30}},
        {tipoEsfera, movEscalar, eixoX, {-2, 0, 0, true}, {0.5 * 2, 2, 2, 1, 3, 5, 10, 20, 30}}, // |4-4|=0 -> 2gx
        {tipoCilindro, movEscalar, eixoXZ, {1, 5, 5, true}, {6, 6, 4, 1, 3, 5, 10, 20, 30}},
        {tipoCilindro, movEscalar, eixoY, {1, 0, 0, true}, {4, 8, 2, 1, 4, 5, 10, 20, 30}},
        {tipoCubo, movEscalar, eixoX, {-3, 0, 0, true}, {2, 6, 2, 1, 3, 5, 10, 20, 30}},
        {tipoCubo, movEscalar, eixoY, {-3, 0, 0, true}, {4, 0.5, 2, 1, 0.25, 5, 10, 20, 30}}, // 0 -> 2gy, y at least half
        {tipoCubo, movEscalar, eixoZ, {-1, 0, 0, true}, {4, 6, 2, 1, 3, 5, 10, 20, 30}},     // |2-2|=0 -> 2gz
        {tipoCubo, movEscalar, eixoXZ, {9, -2, 1, true}, {5, 6, 2, 1, 3, 5, 10, 20, 30}},    // c and b unscaled: |2-2| -> 2gz
        {tipoCubo, movRotacionar, eixoX, {1, 0, 0, true}, {4, 6, 2, 1, 3, 5, 15, 20, 30}},
        {tipoCubo, movRotacionar, eixoY, {-1, 0, 0, true}, {4, 6, 2, 1, 3, 5, 10, 15, 30}},
        {tipoCubo, movRotacionar, eixoXZ, {2, 0, 0, true}, {4, 6, 2, 1, 3, 5, 10, 30, 30}},
        {tipoCubo, movRotacionar, eixoZ, {2, 0, 0, true}, {4, 6, 2, 1, 3, 5, 10, 20, 40}},
    };
    int N = 0;
    for (const Caso& C : Casos) {
        TElemento3D E = Elemento(C.Tipo, Base);
        AjustaArrasto(E, C.Mov, C.Eixo, C.P, G);
        Confere(E, C.Esperado, "case " + std::to_string(N++));
    }
}

TEST(Edicao3D, AxisDragStepsComeFromThePixelsOfTheBoundsAndAddUpToWholeSteps) {
    const TPasso3D G{0.5, 0.5, 0.5};
    // 40 units across 400 pixels: 20 / 400 = 0.05 units a pixel; 9 pixels make 0.45, not a
    // step, so the pick position stays and the motion adds up.
    TPassosArrasto P = PassosEixo(400, 300, 9, 0, G);
    EXPECT_FALSE(P.Avanca);
    EXPECT_EQ(P.A, 0);
    P = PassosEixo(400, 300, 10, 0, G);
    EXPECT_TRUE(P.Avanca);
    EXPECT_DOUBLE_EQ(P.C, 0.5);
    EXPECT_DOUBLE_EQ(P.A, 0.5);
    EXPECT_DOUBLE_EQ(P.B, 0);
    // Rows: 20 / 300 a pixel; 16 rows up make 1.0666 -> 1; the larger of the two wins.
    P = PassosEixo(400, 300, -10, 16, G);
    EXPECT_DOUBLE_EQ(P.C, -0.5);
    EXPECT_DOUBLE_EQ(P.B, 1);
    EXPECT_DOUBLE_EQ(P.A, 1);
    // One extent seen edge on: the other stands for it; both: nothing happens.
    P = PassosEixo(0, 200, 10, 0, G);
    EXPECT_DOUBLE_EQ(P.C, 1);
    P = PassosEixo(0, 0, 100, 100, G);
    EXPECT_FALSE(P.Avanca);
    EXPECT_EQ(P.A, 0);
}

TEST(Edicao3D, GroundDragStepsFollowTheGridWithinTheBounds) {
    const TPasso3D G{0.5, 0.5, 0.5};
    const TVector3 Min{-20, -20, -20}, Max{20, 20, 20};
    EXPECT_EQ(PontoDoArrastoXZ({1.7, 0, -1.7}, G, Min, Max), (TVector3{1.0, -0.5, -2.0}));
    EXPECT_EQ(PontoDoArrastoXZ({99, 0, -99}, G, Min, Max), (TVector3{20, -0.5, -20}));

    TVector3 Ref{1, -0.5, 2};
    TPassosArrasto P = PassosXZ(Ref, {2.5, -0.5, 1.5});
    EXPECT_DOUBLE_EQ(P.C, 1.5);
    EXPECT_DOUBLE_EQ(P.B, -0.5);
    EXPECT_DOUBLE_EQ(P.A, 1.5); // u = 0 gives way to c, which is larger than b
    EXPECT_EQ(Ref, (TVector3{2.5, -0.5, 1.5}));
    P = PassosXZ(Ref, {2.5, -0.5, -1.5});
    EXPECT_DOUBLE_EQ(P.A, -3);
}

TEST(Edicao3D, CameraPresetsAndTheLightSide) {
    TView3D V;
    V.OrthoMax = {20, 20, 20};
    V.LightSide = 0;
    AplicaCamera(V, 0);
    EXPECT_EQ(V.Eye, (TVector3{13.79199047, 20.902968, -38.10131}));
    EXPECT_EQ(V.Up, (TVector3{-0.17101007, 0.86602540378, 0.4698463}));
    V.LightSide = 1;
    AplicaCamera(V, 0);
    EXPECT_DOUBLE_EQ(+V.Eye.X, -13.79199047);
    EXPECT_DOUBLE_EQ(+V.Up.X, 0.17101007);
    AplicaCamera(V, 1);
    EXPECT_EQ(V.Eye, (TVector3{0, 31, -1e-8}));
    EXPECT_EQ(V.Up, (TVector3{0, 0, 1}));
    AplicaCamera(V, 2);
    EXPECT_EQ(V.Eye, (TVector3{0, 6.5, -25}));
    EXPECT_EQ(V.Centre, (TVector3{0, 6.5, 0}));
    AplicaCamera(V, 3);
    EXPECT_EQ(V.Eye, (TVector3{-25, 6.5, 0}));
    const TVector3 Olho = V.Eye, Cima = V.Up;
    AplicaCamera(V, -1);
    EXPECT_EQ(V.Eye, Olho);
    EXPECT_EQ(V.Up, Cima);
}

double Distancia(const TView3D& V) {
    return std::hypot(V.Eye.X - V.Centre.X, V.Eye.Y - V.Centre.Y, V.Eye.Z - V.Centre.Z);
}

TEST(Edicao3D, ZoomMovesTheEyeAlongItsLineAndNeverOntoTheCentre) {
    TView3D V;
    // Eye 0.5 from the origin, which is the centre: zooming in used to put the eye on the
    // centre, where it stuck for good.
    V.Eye = {0, 0, -0.5};
    V.Centre = {0, 0, 0};
    Aproxima(V, 0.5);
    EXPECT_NEAR(Distancia(V), DistanciaMinima, 1e-12);
    Aproxima(V, -0.5);
    EXPECT_NEAR(Distancia(V), 1.0, 1e-12);
    EXPECT_NEAR(+V.Eye.Z, -1.0, 1e-12);

    // A centre away from the origin (presets XY and ZY, panning): the step is 0.5 along the
    // line whatever the eye's distance from the origin, and the eye stays on its side.
    V.Eye = {0, 6.5, -25};
    V.Centre = {0, 6.5, 0};
    Aproxima(V, 0.5);
    EXPECT_NEAR(+V.Eye.Z, -24.5, 1e-12);
    EXPECT_DOUBLE_EQ(+V.Eye.Y, 6.5);
    for (int K = 0; K < 100; ++K)
        Aproxima(V, 0.5);
    EXPECT_NEAR(+V.Eye.Z, -DistanciaMinima, 1e-12);
    Aproxima(V, -0.5);
    EXPECT_NEAR(+V.Eye.Z, -1.0, 1e-12);

    // The eye on the centre (a file or the window gave it): nothing to divide by, nothing moves.
    V.Eye = V.Centre;
    Aproxima(V, 0.5);
    EXPECT_EQ(V.Eye, V.Centre);
}

} // namespace
