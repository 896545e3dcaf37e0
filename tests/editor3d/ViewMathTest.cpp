// The view's arithmetic without a context: angles, the camera's rotations, vectors.
#include "editor3d/lopengl1.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Compares each coordinate on its own within Tolerance, so a failure names the axis that is off.
void ExpectNear(const TVector3& Actual, const TVector3& Expected, double Tolerance = 1e-9) {
    EXPECT_NEAR(Actual.X, Expected.X, Tolerance);
    EXPECT_NEAR(Actual.Y, Expected.Y, Tolerance);
    EXPECT_NEAR(Actual.Z, Expected.Z, Tolerance);
}

struct AngleCase {
    double Angle, Expected;
    const char* Why;
};

// NormalizeAngle must return a value in [-180, 180], keeping both ends as they are; for example
// 359 gives -1 and -725 gives -5.
constexpr AngleCase AngleCases[] = {
    {540, 180, "540 loses 360 once and stops at 180"},
    {-190, 170, "below -180 gains 360"},
    {-180, -180, "-180 is returned as it is"},
    {180, 180, "180 is returned as it is"},
    {720.5, 0.5, "whole turns go first"},
    {-725, -5, "negative whole turns go toward zero"},
    {359, -1, "above 180 loses 360"},
    {0, 0, "zero"},
};

TEST(ViewMathTest, NormalizeAngle) {
    for (const AngleCase& Case : AngleCases) {
        SCOPED_TRACE(Case.Why);
        EXPECT_DOUBLE_EQ(NormalizeAngle(Case.Angle), Case.Expected);
    }
}

TEST(ViewMathTest, RotatePointTurnsPlaneAfterPlane) {
    struct Case {
        TVector3 Point;
        double A, B, C;
        TVector3 Centre, Expected;
        const char* Why;
    };
    // Angles are in degrees. The expected values are exact, so the 1e-9 tolerance only absorbs the
    // rounding of cos 90 and sin 90.
    const Case Cases[] = {
        {{1, 0, 0}, 90, 0, 0, {}, {0, -1, 0}, "xy: x' = x cos a + y sin a, y' = y cos a - x sin a"},
        {{1, 0, 0}, 0, 90, 0, {}, {0, 0, -1}, "xz: z' = z cos b - x sin b"},
        {{0, 1, 0}, 0, 0, 90, {}, {0, 0, -1}, "yz: z'' = z' cos c - y' sin c"},
        {{1, 0, 0}, 90, 0, 90, {}, {0, 0, 1}, "c turns what a left: (0, -1, 0) goes to +z"},
        {{1, 0, 0}, 90, 90, 0, {}, {0, -1, 0}, "b after a: x is 0, only z would move"},
        {{3, 2, 0}, 0, 90, 0, {2, 2, 0}, {2, 2, -1}, "about a centre, which is added back"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Why);
        TVector3 P = C.Point;
        // RotatePoint writes the turned point back through the three coordinates it is given.
        RotatePoint(P.X, P.Y, P.Z, C.A, C.B, C.C, C.Centre.X, C.Centre.Y, C.Centre.Z);
        ExpectNear(P, C.Expected);
    }
}

TEST(ViewMathTest, OrbitTurnsTheEyeAboutTheVerticalThroughTheCentre) {
    TView3D View;
    // Only b is nonzero, so the eye turns in the xz plane about the centre while Centre and Up
    // stay put.
    ViewOrbit(View, 0, 90, 0);
    // The eye (0, 5, 8) relative to the centre (0, 2, 0) is (0, 3, 8); b = 90 gives x = z.
    ExpectNear(View.Eye, {8, 5, 0});
    ExpectNear(View.Centre, {0, 2, 0});
    ExpectNear(View.Up, {0, 1, 0});
    // Turning back by -90 must restore the eye to within 1e-12, so the orbit leaves nothing behind
    // but rounding.
    ViewOrbit(View, 0, -90, 0);
    ExpectNear(View.Eye, {0, 5, 8}, 1e-12);
}

TEST(ViewMathTest, RotateAxisTurnsByTheNegativeAngle) {
    TView3D View;
    // The eye sits one unit along +x from the centre, so the turn about the vertical axis is easy
    // to follow.
    View.Eye = {1, 2, 0};
    View.Centre = {0, 2, 0};
    // A right-handed turn of +90 degrees about +y takes +x to -z; v · M goes the other way.
    ViewRotateAxis(View, 90, 0, 2, 0);
    ExpectNear(View.Eye, {0, 2, 1}, 1e-7);
    ExpectNear(View.Up, {0, 1, 0}, 1e-7);
    // The second turn is about +x through the origin; only Up is checked afterwards.
    ViewRotateAxis(View, 90, 1, 0, 0);
    // Up (0, 1, 0) turned by -90 degrees about +x.
    ExpectNear(View.Up, {0, 0, -1}, 1e-7);
}

TEST(ViewMathTest, RotateAxisAngleGoesThroughSinglePrecision) {
    const TVector3 V = RotateAroundAxis({1, 0, 0}, 30, {0, 0, 1});
    // The angle is rounded to float before cos and sin. EXPECT_DOUBLE_EQ therefore matches only if
    // RotateAroundAxis rounds the same way.
    const double Theta = static_cast<float>(30 * std::numbers::pi / 180);
    EXPECT_DOUBLE_EQ(V.X, std::cos(Theta));
    EXPECT_DOUBLE_EQ(V.Y, -std::sin(Theta));
}

TEST(ViewMathTest, ZeroAxisAndZeroVectorsChangeNothing) {
    TMatrix4 M;
    // A zero axis has no direction, so the matrix must come out as the identity rather than filled
    // with NaNs.
    AxisRotationMatrix(M, 1.0f, {0, 0, 0});
    for (int I = 0; I < 4; ++I)
        for (int J = 0; J < 4; ++J)
            EXPECT_EQ(M[I][J], I == J ? 1.0 : 0.0);
    TVector3 Zero;
    EXPECT_EQ(ScaleVector(Zero, 27), 0);
    EXPECT_EQ(Zero, TVector3{}) << "no NaN from a vector without direction";
    EXPECT_EQ(NormalizeVector(Zero), 0);
    EXPECT_EQ(Zero, TVector3{});
}

TEST(ViewMathTest, Vectors) {
    TVector3 V;
    SetVector3(V, 3, 0, 4);
    // ScaleVector sets the length to 10 and returns the old length: (3, 0, 4) has length 5, so it
    // becomes (6, 0, 8).
    EXPECT_EQ(ScaleVector(V, 10), 5);
    ExpectNear(V, {6, 0, 8});
    // NormalizeVector also returns the old length, 10, and leaves a unit vector.
    EXPECT_EQ(NormalizeVector(V), 10);
    ExpectNear(V, {0.6, 0, 0.8});
    ExpectNear(CrossProduct({1, 0, 0}, {0, 1, 0}), {0, 0, 1});
    // (P1 - P2) x (P2 - P3): (1, 0, 0) x (0, 1, 0) = +z, normalised.
    ExpectNear(FaceNormal({2, 0, 0}, {0, 0, 0}, {0, -3, 0}), {0, 0, 1});
    // Three equal points give a zero cross product, which comes back as it is instead of being
    // divided by a zero length.
    EXPECT_EQ(FaceNormal({1, 1, 1}, {1, 1, 1}, {1, 1, 1}), TVector3{}) << "left unnormalised";
}

TEST(ViewMathTest, DefaultsAndPool) {
    TView3D* First = ViewNew();
    EXPECT_EQ(First->Eye, (TVector3{0, 5, 8}));
    EXPECT_EQ(First->Centre, (TVector3{0, 2, 0}));
    EXPECT_EQ(First->OrthoMin, (TVector3{-100, -100, -100}));
    EXPECT_EQ(First->Perspective, 1);
    EXPECT_EQ(First->LightSide, 1);
    EXPECT_EQ(First->Fill, 1);
    EXPECT_EQ(First->Context, nullptr);
    First->Eye = {1, 1, 1};
    First->Fill = 0;
    // The ten further views make the pool grow, while First is still held as a pointer.
    for (int I = 0; I < 10; ++I)
        ViewNew();
    EXPECT_EQ(First->Eye, (TVector3{1, 1, 1})) << "a view keeps its place as the pool grows";
    // ViewDefaults puts back the starting values over the Eye and Fill changed above.
    ViewDefaults(*First);
    EXPECT_EQ(First->Eye, (TVector3{0, 5, 8}));
    EXPECT_EQ(First->Fill, 1);
}

} // namespace
