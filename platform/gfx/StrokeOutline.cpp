// The outline of a wide pen with round caps and joins, as Qt strokes, flattens and rounds it.
#include "platform/gfx/StrokeOutline_p.h"

#include <QLineF>
#include <QRectF>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace CanvasDraw {

namespace {

// The control distance of a quarter circle of radius 1 drawn as one cubic, Qt's value.
constexpr double Kappa = 0.5522847498;
// Qt's fill flattens a curve until it lies within this share of its chord.
constexpr double Flatness = 0.25;
// Points this far beyond the surface's origin are left to Qt, which clips such outlines first.
constexpr double Reach = 16000;

// Qt's rounding to the nearest integer (halves up), operation for operation.
int Round(double D) {
    return D >= 0.0 ? static_cast<int>(D + 0.5)
                    : static_cast<int>(D - static_cast<double>(static_cast<int>(D - 1)) + 0.5) + static_cast<int>(D - 1);
}

bool FuzzyNull(double D) { return std::fabs(D) <= 1e-12; }
bool FuzzyEqual(double A, double B) { return std::fabs(A - B) * 1e12 <= std::min(std::fabs(A), std::fabs(B)); }
bool FuzzyEqual(QPointF A, QPointF B) { return FuzzyEqual(A.x(), B.x()) && FuzzyEqual(A.y(), B.y()); }

struct Cubic {
    double X1, Y1, X2, Y2, X3, Y3, X4, Y4;
};

// Halves a cubic at t = 1/2: the first half in Left, the second in Right.
void Halve(const Cubic& B, Cubic& Left, Cubic& Right) {
    const double CX = (B.X2 + B.X3) * 0.5, CY = (B.Y2 + B.Y3) * 0.5;
    Left.X1 = B.X1;
    Left.Y1 = B.Y1;
    Left.X2 = (B.X1 + B.X2) * 0.5;
    Left.Y2 = (B.Y1 + B.Y2) * 0.5;
    Right.X4 = B.X4;
    Right.Y4 = B.Y4;
    Right.X3 = (B.X3 + B.X4) * 0.5;
    Right.Y3 = (B.Y3 + B.Y4) * 0.5;
    Left.X3 = (Left.X2 + CX) * 0.5;
    Left.Y3 = (Left.Y2 + CY) * 0.5;
    Right.X2 = (Right.X3 + CX) * 0.5;
    Right.Y2 = (Right.Y3 + CY) * 0.5;
    Left.X4 = Right.X1 = (Left.X3 + Right.X2) * 0.5;
    Left.Y4 = Right.Y1 = (Left.Y3 + Right.Y2) * 0.5;
}

// The part of a cubic from T0 to T1 (de Casteljau, cutting at T0 first).
Cubic Interval(Cubic B, double T0, double T1) {
    if (T0 == 0 && T1 == 1)
        return B;
    const auto CutLeft = [](Cubic& C, double T, Cubic& Left) {
        Left.X1 = C.X1;
        Left.Y1 = C.Y1;
        Left.X2 = C.X1 + T * (C.X2 - C.X1);
        Left.Y2 = C.Y1 + T * (C.Y2 - C.Y1);
        Left.X3 = C.X2 + T * (C.X3 - C.X2);
        Left.Y3 = C.Y2 + T * (C.Y3 - C.Y2);
        C.X3 = C.X3 + T * (C.X4 - C.X3);
        C.Y3 = C.Y3 + T * (C.Y4 - C.Y3);
        C.X2 = Left.X3 + T * (C.X3 - Left.X3);
        C.Y2 = Left.Y3 + T * (C.Y3 - Left.Y3);
        Left.X3 = Left.X2 + T * (Left.X3 - Left.X2);
        Left.Y3 = Left.Y2 + T * (Left.Y3 - Left.Y2);
        Left.X4 = C.X1 = Left.X3 + T * (C.X2 - Left.X3);
        Left.Y4 = C.Y1 = Left.Y3 + T * (C.Y2 - Left.Y3);
    };
    Cubic Result;
    CutLeft(B, T0, Result);
    CutLeft(B, (T1 - T0) / (1 - T0), Result);
    return Result;
}

// The parameter of a quarter circle's cubic at Angle degrees from its start, as Qt finds it:
// two Newton steps towards the cosine and two towards the sine, averaged.
double ParameterAt(double Angle) {
    if (FuzzyNull(Angle))
        return 0;
    if (FuzzyEqual(Angle, 90))
        return 1;
    const double Radians = Angle * (std::numbers::pi / 180);
    const double Cos = std::cos(Radians), Sin = std::sin(Radians);
    const auto CosStep = [&](double T) {
        return ((((2 - 3 * Kappa) * T + 3 * (Kappa - 1)) * T) * T + 1 - Cos) /
               (((6 - 9 * Kappa) * T + 6 * (Kappa - 1)) * T);
    };
    const auto SinStep = [&](double T) {
        return ((((3 * Kappa - 2) * T - 6 * Kappa + 3) * T + 3 * Kappa) * T - Sin) /
               (((9 * Kappa - 6) * T + 12 * Kappa - 6) * T + 3 * Kappa);
    };
    double TC = Angle / 90;
    TC -= CosStep(TC);
    TC -= CosStep(TC);
    double TS = TC;
    TS -= SinStep(TS);
    TS -= SinStep(TS);
    return 0.5 * (TC + TS);
}

// The point at Angle degrees (counter-clockwise, y up) on the cubics of a circle.
QPointF CirclePoint(QPointF Centre, double Radius, double Angle) {
    const double Theta = Angle - 360 * std::floor(Angle / 360);
    double T = Theta / 90;
    const int Quadrant = static_cast<int>(T);
    T = ParameterAt(90 * (T - Quadrant));
    if (Quadrant & 1)
        T = 1 - T;
    const double MT = 1 - T;
    double B = MT * MT, C = T * T;
    const double D = C * T, A = B * MT;
    B *= 3 * T;
    C *= 3 * MT;
    QPointF P(A + B + C * Kappa, D + C + B * Kappa);
    if (Quadrant == 1 || Quadrant == 2)
        P.rx() = -P.x();
    if (Quadrant == 0 || Quadrant == 1)
        P.ry() = -P.y();
    return Centre + QPointF(Radius * P.x(), Radius * P.y());
}

// The points of the four Bezier quarters of the ellipse in Box, from its right middle
// clockwise on the screen (Qt's angles downwards from 0), as Qt lays them out for an arc.
std::array<QPointF, 13> Quarters(const QRectF& Box) {
    const double X = Box.x(), Y = Box.y(), W = Box.width(), H = Box.height(), W2 = Box.width() / 2,
                 H2 = Box.height() / 2;
    const double W2K = W2 * Kappa, H2K = H2 * Kappa;
    return {{
        {X + W, Y + H2},
        {X + W, Y + H2 + H2K}, {X + W2 + W2K, Y + H}, {X + W2, Y + H},
        {X + W2 - W2K, Y + H}, {X, Y + H2 + H2K}, {X, Y + H2},
        {X, Y + H2 - H2K}, {X + W2 - W2K, Y}, {X + W2, Y},
        {X + W2 + W2K, Y}, {X + W, Y + H2 - H2K}, {X + W, Y + H2},
    }};
}

// Points equal to the last bit (QPointF's own comparison is fuzzy).
bool SameLine(const QLineF& A, const QLineF& B) {
    return A.x1() == B.x1() && A.y1() == B.y1() && A.x2() == B.x2() && A.y2() == B.y2();
}

// Whether Qt's round join takes a turn for the inner side of the path: whether
// ShortCut.angleTo(Previous) exceeds 90.01 degrees (the turn from ShortCut to Previous,
// counter-clockwise with y up). Decided from the two directions' dot and cross products,
// without their angles; a turn within a hair of 0 degrees (which Qt's rounding of the two
// angles takes as 0 or as almost 360) or of 90.01 degrees is left to QLineF, so the answer is
// always Qt's own.
bool TurnsPastRight(const QLineF& ShortCut, const QLineF& Previous) {
    static const double LimitCos = std::cos(90.01 * (std::numbers::pi / 180)),
                        LimitSin = std::sin(90.01 * (std::numbers::pi / 180));
    const double CX = ShortCut.dx(), CY = ShortCut.dy(), PX = Previous.dx(), PY = Previous.dy();
    const double Cos = CX * PX + CY * PY;   // times both lengths
    const double Sin = CY * PX - CX * PY;   // times both lengths, y up
    const double Before = LimitSin * Cos - LimitCos * Sin; // sin(90.01 degrees - turn), so scaled
    // Both lengths times at most 2; the products' rounding is some 1e-16 of it, Qt's angles
    // about 1e-14 degrees: a margin of 1e-9 of it (some 3e-8 degrees) leaves no doubt.
    const double Margin = 1e-9 * (std::fabs(CX) + std::fabs(CY)) * (std::fabs(PX) + std::fabs(PY));
    if (Margin == 0 || (std::fabs(Sin) <= Margin && Cos > 0) || (std::fabs(Before) <= Margin && Sin > 0))
        return ShortCut.angleTo(Previous) > 90.01;
    return !(Sin >= 0 && Before >= 0);
}

class Builder {
public:
    Builder(double Radius, QPointF Offset, Outline& Out) : R(Radius), Offset(Offset), Out(Out) {}

    bool Refused = false;

    void MoveTo(QPointF P) {
        if (Started)
            Out.Ends.push_back(Out.Points.size());
        Started = true;
        Emit(P);
    }
    void Finish() {
        if (Started)
            Out.Ends.push_back(Out.Points.size());
    }
    void LineTo(QPointF P) { Emit(P); }
    void CubicTo(QPointF C1, QPointF C2, QPointF End);

    // The stroke of one side of Path: true when the side closes on its first point.
    bool Side(std::span<const QPointF> Path, bool Reverse, bool CapFirst, bool MayClose, QLineF& StartTangent);
    void Cap(QPointF Focal, const QLineF& Next) { Join(Focal, Next, true); }

private:
    void Emit(QPointF P);
    void Join(QPointF Focal, const QLineF& Next, bool IsCap);
    void Arc(QPointF Centre, double StartAngle, double Sweep);
    // QLineF::angle() of Line, measured once for a line that two joins share.
    double AngleOf(const QLineF& Line);

    double R;
    QPointF Offset;
    Outline& Out;
    QPointF Back1, Back2; // the last two points given, as Qt's stroker keeps them
    bool Started = false;
    // The angle of the last line measured: a join's next line is the following join's
    // previous one. It belongs to those exact points, so another line never finds it.
    QLineF Measured;
    double MeasuredAngle = 0;
};

void Builder::Emit(QPointF P) {
    Back2 = Back1;
    Back1 = P;
    if (!Started) {
        Refused = true; // a side that does not begin with a move: not a path this knows
        return;
    }
    // Moved by the painter's translation, then rounded to 1/64 of a pixel.
    const double X = (P.x() + Offset.x()) * 64, Y = (P.y() + Offset.y()) * 64;
    if (!(std::fabs(X) < Reach * 64 && std::fabs(Y) < Reach * 64)) {
        Refused = true;
        return;
    }
    Out.Points.push_back(QPoint(Round(X), Round(Y)));
}

void Builder::CubicTo(QPointF C1, QPointF C2, QPointF End) {
    // Flattened as Qt's fill flattens: halved until its control points lie within a quarter
    // of the chord (a measure in Manhattan length), at most nine times.
    std::array<Cubic, 10> Stack;
    std::array<int, 10> Levels;
    Stack[0] = {Back1.x(), Back1.y(), C1.x(), C1.y(), C2.x(), C2.y(), End.x(), End.y()};
    Levels[0] = 9;
    int Top = 0;
    const QPointF Keep = C2;
    while (Top >= 0) {
        Cubic& B = Stack[static_cast<std::size_t>(Top)];
        const double DY = B.Y4 - B.Y1, DX = B.X4 - B.X1;
        double L = std::fabs(DX) + std::fabs(DY), D;
        if (L > 1.) {
            D = std::fabs(DX * (B.Y1 - B.Y2) - DY * (B.X1 - B.X2)) + std::fabs(DX * (B.Y1 - B.Y3) - DY * (B.X1 - B.X3));
        } else {
            D = std::fabs(B.X1 - B.X2) + std::fabs(B.Y1 - B.Y2) + std::fabs(B.X1 - B.X3) + std::fabs(B.Y1 - B.Y3);
            L = 1.;
        }
        const int Level = Levels[static_cast<std::size_t>(Top)];
        if (D < Flatness * L || Level == 0) {
            Emit(QPointF(B.X4, B.Y4));
            --Top;
            continue;
        }
        // A part that lies between two rows' centres (a 1/64 to spare for the rounding) gives
        // no crossing however Qt cuts it further: its end alone is kept.
        const double Low = std::min(std::min(B.Y1, B.Y2), std::min(B.Y3, B.Y4)) + Offset.y() - 0.5 - 1.0 / 64;
        const double High = std::max(std::max(B.Y1, B.Y2), std::max(B.Y3, B.Y4)) + Offset.y() - 0.5 + 1.0 / 64;
        if (std::floor(High) < std::ceil(Low)) {
            Emit(QPointF(B.X4, B.Y4));
            --Top;
            continue;
        }
        Cubic Left;
        Halve(B, Left, B); // the second half stays in place, the first goes above it
        Stack[static_cast<std::size_t>(Top) + 1] = Left;
        Levels[static_cast<std::size_t>(Top)] = Level - 1;
        Levels[static_cast<std::size_t>(Top) + 1] = Level - 1;
        ++Top;
    }
    Back2 = Keep;
    Back1 = End;
}

// The arc of the circle of radius R around Centre from StartAngle sweeping Sweep degrees
// (Qt's angles: counter-clockwise with y up), in Bezier quarters cut at the circle's axes, from
// the current point; its end is the circle's point at the end angle.
void Builder::Arc(QPointF Centre, double StartAngle, double Sweep) {
    const std::array<QPointF, 13> Points = Quarters(QRectF(Centre.x() - R, Centre.y() - R, R * 2, R * 2));
    Sweep = std::clamp(Sweep, -360.0, 360.0);
    int StartSegment = static_cast<int>(std::floor(StartAngle / 90));
    int EndSegment = static_cast<int>(std::floor((StartAngle + Sweep) / 90));
    double StartT = (StartAngle - StartSegment * 90) / 90;
    double EndT = (StartAngle + Sweep - EndSegment * 90) / 90;
    const int Delta = Sweep > 0 ? 1 : -1;
    if (Delta < 0) {
        StartT = 1 - StartT;
        EndT = 1 - EndT;
    }
    if (FuzzyNull(StartT - 1)) {
        StartT = 0;
        StartSegment += Delta;
    }
    if (FuzzyNull(EndT)) {
        EndT = 1;
        EndSegment -= Delta;
    }
    StartT = ParameterAt(StartT * 90);
    EndT = ParameterAt(EndT * 90);
    const bool SplitAtStart = !FuzzyNull(StartT), SplitAtEnd = !FuzzyNull(EndT - 1);
    const int End = EndSegment + Delta;
    if (StartSegment == End || (StartSegment == EndSegment && FuzzyEqual(StartT, EndT)))
        return; // an empty arc: no curve, as with Qt
    const QPointF Last = CirclePoint(Centre, R, StartAngle + Sweep);
    for (int I = StartSegment; I != End; I += Delta) {
        const int J = 3 * (3 - ((I % 4) + 4) % 4);
        const auto P = [&](int K) { return Points[static_cast<std::size_t>(J + K)]; };
        Cubic B = Delta > 0 ? Cubic{P(3).x(), P(3).y(), P(2).x(), P(2).y(), P(1).x(), P(1).y(), P(0).x(), P(0).y()}
                            : Cubic{P(0).x(), P(0).y(), P(1).x(), P(1).y(), P(2).x(), P(2).y(), P(3).x(), P(3).y()};
        if (I == StartSegment) {
            if (I == EndSegment && SplitAtEnd)
                B = Interval(B, StartT, EndT);
            else if (SplitAtStart)
                B = Interval(B, StartT, 1);
        } else if (I == EndSegment && SplitAtEnd) {
            B = Interval(B, 0, EndT);
        }
        CubicTo(QPointF(B.X2, B.Y2), QPointF(B.X3, B.Y3), I + Delta == End ? Last : QPointF(B.X4, B.Y4));
    }
}

void Builder::Join(QPointF Focal, const QLineF& Next, bool IsCap) {
    if (FuzzyEqual(Back1, Next.p1()))
        return; // the offset lines meet: nothing between them
    const QLineF Previous(Back2, Back1);
    if (IsCap) {
        // Two quarters around the path's end, through the point half a width beyond it.
        QLineF L1 = Previous;
        L1.translate(L1.dx(), L1.dy());
        L1.setLength(Kappa * R);
        QLineF L2(Focal, Previous.p2());
        L2.translate(-L2.dy(), L2.dx());
        L2.setLength(Kappa * R);
        CubicTo(L1.p2(), L2.p2(), L2.p1());
        // The second quarter mirrors the first: the tangent at its middle turned back, and the
        // first control line moved to the next line's start.
        const QLineF Back(L2.x1(), L2.y1(), L2.x1() - L2.dx(), L2.y1() - L2.dy());
        L1.translate(Next.x1() - L1.x1(), Next.y1() - L1.y1());
        CubicTo(Back.p2(), L1.p2(), L1.p1());
        return;
    }
    QPointF Crossing;
    const QLineF::IntersectionType Type = Previous.intersects(Next, &Crossing);
    if ((Type == QLineF::BoundedIntersection || TurnsPastRight(QLineF(Previous.p2(), Next.p1()), Previous)) &&
        Next.length() > R) {
        // The inner side of a turn: through the path's point.
        LineTo(Focal);
        LineTo(Next.p1());
        return;
    }
    const double From = AngleOf(Previous), To = AngleOf(Next);
    Arc(Focal, From + 90, -std::fabs(To - From));
    LineTo(Next.p1());
}

double Builder::AngleOf(const QLineF& Line) {
    if (!SameLine(Line, Measured)) {
        Measured = Line;
        MeasuredAngle = Line.angle();
    }
    return MeasuredAngle;
}

bool Builder::Side(std::span<const QPointF> Path, bool Reverse, bool CapFirst, bool MayClose, QLineF& StartTangent) {
    const std::size_t N = Path.size();
    const auto At = [&](std::size_t I) { return Path[Reverse ? N - 1 - I : I]; };
    QPointF Start = At(0);
    bool First = true;
    for (std::size_t I = 1; I < N; ++I) {
        QLineF Line(Start, At(I));
        if (Line.p1() == Line.p2())
            continue;
        QLineF Normal = Line.normalVector();
        Normal.setLength(R);
        Line.translate(Normal.dx(), Normal.dy());
        if (First) {
            if (CapFirst)
                Cap(Start, Line);
            else
                MoveTo(Line.p1());
            StartTangent = Line;
            First = false;
        } else {
            Join(Start, Line, false);
        }
        LineTo(Line.p2());
        Start = At(I);
    }
    if (MayClose && !First && Start == At(0)) {
        Join(Start, StartTangent, false);
        return true;
    }
    return false;
}

} // namespace

bool RoundStrokeOutline(std::span<const QPointF> Path, bool Closed, double Width, QPointF Offset, Outline& Out) {
    if (Path.size() < 2 || Path.size() > 256 || !(Width > 0))
        return false;
    std::array<QPointF, 257> Storage;
    std::copy(Path.begin(), Path.end(), Storage.begin());
    std::size_t Count = Path.size();
    if (Closed)
        Storage[Count++] = Path.front(); // drawPolygon's implicit close
    const std::span<const QPointF> Points(Storage.data(), Count);
    Builder Stroke(Width / 2, Offset, Out);
    QLineF Forward, Backward;
    // An open path whose last point is its first is not closed: the painter strokes it with caps.
    const bool ForwardClosed = Stroke.Side(Points, false, false, Closed, Forward);
    const bool BackwardClosed = Stroke.Side(Points, true, !ForwardClosed, Closed, Backward);
    if (!BackwardClosed && !Forward.isNull())
        Stroke.Cap(Points.front(), Forward);
    Stroke.Finish();
    return !Stroke.Refused;
}

} // namespace CanvasDraw
