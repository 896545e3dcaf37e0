// MoveBorda: moving a shape, one of its points, its depth, or an edge of its box.
#include "editor2d/DepthHandle_p.h"
#include "editor2d/ShapeGeometry.h"

#include <algorithm>

namespace {

// Only ellipses, scales, 3D rectangles and rectangles are kept inside 0..100. MoveBorda ANDs the
// caller's Clamp with this, so for every other type Clamp is false.
bool ClampApplies(const TObjetoVetorial& Objeto) {
    const std::int32_t T = Objeto.Tipo;
    return T == tvElipse || T == tvEscala || T == tvRetangulo3D || T == tvRetangulo;
}

bool OnlyFirstTwoMove(const TObjetoVetorial& Objeto) {
    return Objeto.Tipo == tvCubo || Objeto.Tipo == tvCilindro;
}

// Cubes and cylinders count at most two points, both when they move and for the old box: a cube
// with 3 points gives 2, and a 5-point shape of another type gives 5.
int CountedPoints(const TObjetoVetorial& Objeto) {
    const int N = Objeto.NumPontos;
    return OnlyFirstTwoMove(Objeto) ? std::min(N, 2) : N;
}

// These shapes have only their first two points mapped on a resize. The set is wider than
// OnlyFirstTwoMove's, so rectangles still count all their points in OldBox.
bool OnlyFirstTwoMap(const TObjetoVetorial& Objeto) {
    const std::int32_t T = Objeto.Tipo;
    return T == tvCubo || T == tvCilindro || T == tvRetanguloGradiente ||
           T == tvRetangulo3D || T == tvRetangulo;
}

// Points are handled relative to the scroll offsets and stored back with them.
TPontoVetorial Rel(const TObjetoVetorial& Objeto, int I, double offx, double offy) {
    return PontoDoObjeto(I, Objeto, offx, offy);
}

void Store(TObjetoVetorial& Objeto, int I, TPontoVetorial P, double offx, double offy) {
    GravaPonto(Objeto, I, {P.x + offx, P.y + offy});
}

// Example: (105, -3) becomes (100, 0).
TPontoVetorial ClampPoint(TPontoVetorial P) {
    return {std::clamp(P.x, 0.0, 100.0), std::clamp(P.y, 0.0, 100.0)};
}

// The stored depth becomes a handle point inside the P0-P1 box, and the drag moves that point. The
// point is then turned back into an integer depth, which is written as both values of point 2.
void MoveDepth(TObjetoVetorial& Objeto, double offx, double offy, double dy, double dx) {
    const TPontoVetorial P0 = Rel(Objeto, 0, offx, offy), P1 = Rel(Objeto, 1, offx, offy);
    const TIntPoint H = PointFromPercentInt(P0.x, P0.y, P1.x, P1.y,
                                            ProfundidadeDoObjeto(Objeto));
    // The handle runs along the box's shorter side: dx moves it on a tall box, dy on a
    // wide one.
    const int Depth = PercentFromPointInt(P0.x, P0.y, P1.x, P1.y, H.X + dx, H.Y + dy);
    PoePonto(2, Objeto, 0, 0, Depth, Depth);
}

void Translate(TObjetoVetorial& Objeto, double offx, double offy, bool Clamp, double dy,
               double dx) {
    const int N = CountedPoints(Objeto);
    for (int I = 0; I < N; ++I) {
        TPontoVetorial P = Rel(Objeto, I, offx, offy);
        P = {P.x + dx, P.y + dy};
        Store(Objeto, I, Clamp ? ClampPoint(P) : P, offx, offy);
    }
}

void MovePoint(TObjetoVetorial& Objeto, double offx, double offy, bool Clamp, double dy,
               double dx, int I) {
    // A point index past the shape's points falls back to point 0.
    if (I >= Objeto.NumPontos)
        I = 0;
    TPontoVetorial P = Rel(Objeto, I, offx, offy);
    P = {P.x + dx, P.y + dy};
    Store(Objeto, I, Clamp ? ClampPoint(P) : P, offx, offy);
}

// Needs at least one point; MoveBorda returns before this when NumPontos is zero or less.
TBox OldBox(const TObjetoVetorial& Objeto, double offx, double offy) {
    const int N = CountedPoints(Objeto);
    const TPontoVetorial P0 = Rel(Objeto, 0, offx, offy);
    TBox Box{P0.x, P0.y, P0.x, P0.y};
    for (int I = 1; I < N; ++I) {
        const TPontoVetorial P = Rel(Objeto, I, offx, offy);
        Box = {std::min(Box.x1, P.x), std::min(Box.y1, P.y), std::max(Box.x2, P.x),
               std::max(Box.y2, P.y)};
    }
    return Box;
}

// Positive codes add dx/dy to the edges they name; negative codes take dx/dy as absolute
// coordinates. Example for -8: Old {10,20,30,50} with dx 40 and dy 5 gives {40,5,60,35}, the same
// size at the new corner. Code -7 sets x1, y1 and y2 = dy + height, and leaves x2 as it was.
TBox ChangedBox(const TBox& Old, double dy, double dx, int Codigo) {
    TBox New = Old;
    const double Width = Old.x2 - Old.x1, Height = Old.y2 - Old.y1;
    switch (Codigo) {
    case 1: New.x1 += dx; New.y1 += dy; break;
    case 2: New.x1 += dx; New.y2 += dy; break;
    case 3: New.x2 += dx; New.y2 += dy; break;
    case 4: New.x2 += dx; New.y1 += dy; break;
    case 5: New.x1 += dx; break;
    case 6: New.y2 += dy; break;
    case 7: New.y1 += dy; break;
    case 8: New.x2 += dx; break;
    case -1: New.x1 = dx; New.y1 = dy; break;
    case -2: New.x2 = dx; New.y1 = dy; break;
    case -5: New.x2 = dx; New.y2 = dy; break;
    case -7: New.x1 = dx; New.y2 = dy + Height; New.y1 = dy; break;
    case -8: New.x1 = dx; New.x2 = dx + Width; New.y1 = dy; New.y2 = dy + Height; break;
    default: break;
    }
    return New;
}

// Example: V 15 on an old axis 10..30, mapped to 0..40, gives 0 + 5*40/20 = 10. A zero old size
// puts every point at NewLow.
double MapAxis(double V, double OldLow, double OldSize, double NewLow, double NewSize) {
    if (OldSize == 0)
        return NewLow;
    return NewLow + (V - OldLow) * NewSize / OldSize;
}

void Resize(TObjetoVetorial& Objeto, double offx, double offy, bool Clamp, double dy, double dx,
            int Codigo) {
    const int N = Objeto.NumPontos;
    // A clamped two-point shape with zero width or height first gets its second point moved 1 unit
    // out, so the box it is scaled from has a size.
    if (Clamp && N == 2) {
        TPontoVetorial P0 = Rel(Objeto, 0, offx, offy), P1 = Rel(Objeto, 1, offx, offy);
        if (P0.x == P1.x)
            P1.x = P0.x + 1;
        if (P0.y == P1.y)
            P1.y = P0.y + 1;
        Store(Objeto, 1, P1, offx, offy);
    }
    const TBox Old = OldBox(Objeto, offx, offy);
    TBox New = ChangedBox(Old, dy, dx, Codigo);
    // Edges dragged past each other are held together, not swapped.
    if (New.x2 < New.x1)
        New.x2 = New.x1;
    if (New.y2 < New.y1)
        New.y2 = New.y1;
    // Clamped boxes stay within 0..100 and keep at least 1 unit each way: {-5,10,100.5,10} becomes
    // {0,10,100,11}.
    if (Clamp) {
        New = {std::max(New.x1, 0.0), std::max(New.y1, 0.0), std::min(New.x2, 100.0),
               std::min(New.y2, 100.0)};
        if (New.x1 >= New.x2)
            New.x2 = New.x1 + 1;
        if (New.y1 >= New.y2)
            New.y2 = New.y1 + 1;
    }
    const double OldW = Old.x2 - Old.x1, OldH = Old.y2 - Old.y1;
    const double NewW = New.x2 - New.x1, NewH = New.y2 - New.y1;
    // Points are scaled from the old box to the new one, except for a two-point shape with a zero
    // side in either box. Such a shape has its two corners set straight from the new box.
    if (N != 2 || (OldW != 0 && OldH != 0 && NewW != 0 && NewH != 0)) {
        const int Mapped = OnlyFirstTwoMap(Objeto) ? std::min(N, 2) : N;
        for (int I = 0; I < Mapped; ++I) {
            const TPontoVetorial P = Rel(Objeto, I, offx, offy);
            Store(Objeto, I,
                  {MapAxis(P.x, Old.x1, OldW, New.x1, NewW),
                   MapAxis(P.y, Old.y1, OldH, New.y1, NewH)},
                  offx, offy);
        }
        return;
    }
    Store(Objeto, 0, {New.x1, New.y1}, offx, offy);
    Store(Objeto, 1, {New.x2, New.y2}, offx, offy);
}

// Only these codes reach Resize. A code that is neither a named handle nor listed here leaves the
// shape untouched.
bool IsBoxCode(int Codigo) {
    return (Codigo >= 1 && Codigo <= 8) || Codigo == -1 || Codigo == -2 || Codigo == -5 ||
           Codigo == -7 || Codigo == -8;
}

} // namespace

// The named handles are tested first: depth, then the body, then a point handle whose index is
// Codigo - haPonto; the box codes come last. A shape with no points, or whose Pontos is zero, is
// left as it is.
void MoveBorda(TObjetoVetorial& Objeto, double offx, double offy, bool Clamp, double dy,
               double dx, int Codigo) {
    if (Objeto.NumPontos <= 0 || Objeto.Pontos == 0)
        return;
    Clamp = Clamp && ClampApplies(Objeto);
    if (Codigo == haProfundidade)
        MoveDepth(Objeto, offx, offy, dy, dx);
    else if (Codigo == haCorpo)
        Translate(Objeto, offx, offy, Clamp, dy, dx);
    else if (Codigo >= haPonto && Codigo < haPorta)
        MovePoint(Objeto, offx, offy, Clamp, dy, dx, Codigo - haPonto);
    else if (IsBoxCode(Codigo))
        Resize(Objeto, offx, offy, Clamp, dy, dx, Codigo);
}
