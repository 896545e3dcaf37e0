// lopengl1's arithmetic: angles, the camera's point rotation, and the vector routines.
#include "editor3d/lopengl1.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double Radians(double Degrees) { return Degrees * std::numbers::pi / 180; }

double Length(const TVector3& V) { return std::sqrt(V.X * V.X + V.Y * V.Y + V.Z * V.Z); }

} // namespace

double NormalizeAngle(double A) {
    if (std::fabs(A) >= 360)
        A -= std::trunc(A / 360) * 360;
    if (A > 180)
        A -= 360;
    else if (A < -180)
        A += 360;
    return A;
}

void RotatePoint(double& X, double& Y, double& Z, double A, double B, double C, double CX,
                 double CY, double CZ) {
    // Each plane turns the point as the step before left it; the centre is added back after
    // every step.
    const double Ca = std::cos(Radians(A)), Sa = std::sin(Radians(A));
    double Dx = X - CX, Dy = Y - CY;
    X = Dx * Ca + Dy * Sa + CX;
    Y = Dy * Ca - Dx * Sa + CY;

    const double Cb = std::cos(Radians(B)), Sb = std::sin(Radians(B));
    Dx = X - CX;
    double Dz = Z - CZ;
    X = Dx * Cb + Dz * Sb + CX;
    Z = Dz * Cb - Dx * Sb + CZ;

    const double Cc = std::cos(Radians(C)), Sc = std::sin(Radians(C));
    Dy = Y - CY;
    Dz = Z - CZ;
    Y = Dy * Cc + Dz * Sc + CY;
    Z = Dz * Cc - Dy * Sc + CZ;
}

void SetVector3(TVector3& V, double X, double Y, double Z) { V = {X, Y, Z}; }

double ScaleVector(TVector3& V, double NewLength) {
    const double Old = Length(V);
    if (Old == 0)
        return 0; // no direction to keep: left as it is rather than filled with NaN
    const double Factor = NewLength / Old;
    V = {V.X * Factor, V.Y * Factor, V.Z * Factor};
    return Old;
}

TVector3 CrossProduct(const TVector3& A, const TVector3& B) {
    return {A.Y * B.Z - A.Z * B.Y, A.Z * B.X - A.X * B.Z, A.X * B.Y - A.Y * B.X};
}

double NormalizeVector(TVector3& V) {
    const double Old = Length(V);
    if (Old != 0)
        V = {V.X / Old, V.Y / Old, V.Z / Old};
    return Old;
}

TVector3 FaceNormal(const TVector3& P1, const TVector3& P2, const TVector3& P3) {
    TVector3 N = CrossProduct({P1.X - P2.X, P1.Y - P2.Y, P1.Z - P2.Z},
                              {P2.X - P3.X, P2.Y - P3.Y, P2.Z - P3.Z});
    NormalizeVector(N);
    return N;
}

void AxisRotationMatrix(TMatrix4& M, float Angle, TVector3 Axis) {
    if (NormalizeVector(Axis) == 0) {
        for (int I = 0; I < 4; ++I)
            for (int J = 0; J < 4; ++J)
                M[I][J] = I == J ? 1 : 0;
        return;
    }
    // Only the angle is single precision; its sine and cosine are not.
    const double C = std::cos(double(Angle)), S = std::sin(double(Angle)), T = 1 - C;
    const double X = Axis.X, Y = Axis.Y, Z = Axis.Z;
    const double Rows[4][4] = {
        {C + T * X * X, T * X * Y - S * Z, T * X * Z + S * Y, 0},
        {T * X * Y + S * Z, C + T * Y * Y, T * Y * Z - S * X, 0},
        {T * X * Z - S * Y, T * Y * Z + S * X, C + T * Z * Z, 0},
        {0, 0, 0, 1},
    };
    for (int I = 0; I < 4; ++I)
        for (int J = 0; J < 4; ++J)
            M[I][J] = Rows[I][J];
}

TVector3 TransformVector(const TVector3& V, const TMatrix4& M) {
    // A row vector with w = 0 on the left of M.
    return {V.X * M[0][0] + V.Y * M[1][0] + V.Z * M[2][0],
            V.X * M[0][1] + V.Y * M[1][1] + V.Z * M[2][1],
            V.X * M[0][2] + V.Y * M[1][2] + V.Z * M[2][2]};
}

TVector3 RotateAroundAxis(const TVector3& V, double Degrees, const TVector3& Axis) {
    TMatrix4 M;
    // The angle goes through single precision, as the camera's turn always did.
    AxisRotationMatrix(M, static_cast<float>(Radians(Degrees)), Axis);
    return TransformVector(V, M);
}
