// Points, boxes, ports, hit tests and edge moves of one shape record.
#include "editor2d/ShapeGeometry.h"

#include "editor2d/DepthHandle_p.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

double Round(double V) {
    return std::nearbyint(V); // halves to even, as the processor rounds
}

double Clamp100(double V) {
    return V > 100 ? 100 : (V < 0 ? 0 : V);
}

bool EhKind(const TObjetoVetorial& Objeto, std::initializer_list<std::int32_t> Kinds) {
    const std::int32_t Tipo = Objeto.Tipo;
    return std::find(Kinds.begin(), Kinds.end(), Tipo) != Kinds.end();
}

// Orders the corners whichever way they were given, so a shape drawn from bottom-right to top-left
// gets the same box.
TBox OrderedBox(TPontoVetorial A, TPontoVetorial B) {
    return {std::min(A.x, B.x), std::min(A.y, B.y), std::max(A.x, B.x), std::max(A.y, B.y)};
}

bool Inside(const TBox& Box, double x, double y) {
    return x >= Box.x1 && x <= Box.x2 && y >= Box.y1 && y <= Box.y2;
}

// The eight box handles, codes 1..8, in the order the hit test tries them.
bool BoxHandles(const TBox& Box, double x, double y, int Largura, int Altura, int& Codigo) {
    const double xm = (Box.x1 + Box.x2) / 2, ym = (Box.y1 + Box.y2) / 2;
    // Codes 1 to 4 are the corners top-left, bottom-left, bottom-right and top-right (y grows
    // downward), and 5 to 8 are the middles of the left, bottom, top and right edges. The first
    // handle within reach wins, so on a box small enough for handles to overlap, a corner takes
    // the hit.
    const TPontoVetorial Handles[8] = {{Box.x1, Box.y1}, {Box.x1, Box.y2}, {Box.x2, Box.y2},
                                       {Box.x2, Box.y1}, {Box.x1, ym},     {xm, Box.y2},
                                       {xm, Box.y1},     {Box.x2, ym}};
    for (int I = 0; I < 8; ++I)
        if (PertoDe(x, y, Handles[I].x, Handles[I].y, Largura, Altura)) {
            Codigo = I + 1;
            return true;
        }
    return false;
}

bool DepthHandle(const TObjetoVetorial& Objeto, const TBox& Box, double x, double y, int Largura,
                 int Altura) {
    const TIntPoint H = PointFromPercentInt(Round(Box.x1), Round(Box.y1), Round(Box.x2),
                                            Round(Box.y2), Round(ProfundidadeDoObjeto(Objeto)));
    return PertoDe(x, y, H.X, H.Y, Largura, Altura);
}

// The crossing test: inside when the crossings on both sides are odd.
bool InsidePolygon(const TObjetoVetorial& Objeto, double offx, double offy, double px,
                   double py) {
    const int N = Objeto.NumPontos;
    int Left = 0, Right = 0;
    auto Edge = [&](TPontoVetorial A, TPontoVetorial B) {
        // An edge counts only when py lies in [lower y, upper y). A vertex on the scan line is
        // therefore counted once, and a horizontal edge never, which keeps the division below away
        // from zero.
        const bool Counted = (A.y <= py && B.y > py) || (B.y <= py && A.y > py);
        if (!Counted)
            return;
        const double Cx = A.x + (B.x - A.x) * (py - A.y) / (B.y - A.y);
        // A crossing exactly at px adds to neither side. Example: for the square
        // (0,0),(10,0),(10,10),(0,10), the point (5,5) has one crossing each side (x 10 and x 0),
        // so it is inside; the point (15,5) has two on the left and none on the right, so it is
        // outside.
        if (Cx < px)
            ++Left;
        else if (Cx > px)
            ++Right;
    };
    for (int I = 1; I < N; ++I)
        Edge(PontoDoObjeto(I - 1, Objeto, offx, offy), PontoDoObjeto(I, Objeto, offx, offy));
    const TPontoVetorial First = PontoDoObjeto(0, Objeto, offx, offy);
    const TPontoVetorial Last = PontoDoObjeto(N - 1, Objeto, offx, offy);
    // The closing edge is added only when the outline is not already closed by a repeated first
    // point; with a single point there are no edges and the result is false.
    if (First.x != Last.x || First.y != Last.y)
        Edge(Last, First);
    return (Left % 2 == 1) && (Right % 2 == 1);
}

bool OnPolyline(const TObjetoVetorial& Objeto, double offx, double offy, double x, double y) {
    for (int I = 1; I < Objeto.NumPontos; ++I) {
        const TPontoVetorial A = PontoDoObjeto(I - 1, Objeto, offx, offy);
        const TPontoVetorial B = PontoDoObjeto(I, Objeto, offx, offy);
        if (NoSegmento(A.x, A.y, B.x, B.y, x, y))
            return true;
    }
    return false;
}

// Hit test for shapes made of a list of points; y comes before x in its parameters.
bool TestaPontos(const TObjetoVetorial& Objeto, double offx, double offy, bool Focado,
                 int Largura, int Altura, double y, double x, int& Codigo) {
    const int N = Objeto.NumPontos;
    const TPontoVetorial P0 = PontoDoObjeto(0, Objeto, offx, offy);
    const TPontoVetorial P1 = PontoDoObjeto(1, Objeto, offx, offy);
    // stCano and stConector share the value 5, so a shape of sub-kind 5 or 177 is taken as an open
    // line here, whatever its Tipo.
    const bool OpenLine = Objeto.SubTipo == stCano || Objeto.SubTipo == stSeta;
    if (Focado) {
        if (N == 2) {
            if (PertoDe(x, y, P0.x, P0.y, Largura, Altura)) {
                Codigo = haPonto;
                return true;
            }
            if (PertoDe(x, y, P1.x, P1.y, Largura, Altura)) {
                Codigo = haPonto + 1;
                return true;
            }
        } else {
            // The box grows only over the points tested so far; it covers them all only when no
            // point handle was hit, which is the only case that reaches the box handles.
            TBox Box{P0.x, P0.y, P0.x, P0.y};
            for (int I = 0; I < N; ++I) {
                const TPontoVetorial P = PontoDoObjeto(I, Objeto, offx, offy);
                if (PertoDe(x, y, P.x, P.y, Largura, Altura)) {
                    Codigo = haPonto + I;
                    return true;
                }
                Box = {std::min(Box.x1, P.x), std::min(Box.y1, P.y), std::max(Box.x2, P.x),
                       std::max(Box.y2, P.y)};
            }
            if (!OpenLine && BoxHandles(Box, x, y, Largura, Altura, Codigo))
                return true;
        }
    }
    // With two points any kind tests as a segment; its ends give corner codes here, while a
    // focused shape has already returned haPonto or haPonto + 1 for them.
    if (N != 2) {
        const bool Open = OpenLine || Objeto.Tipo == tvPolilinha || Objeto.Tipo == tvLinhas;
        return Open ? OnPolyline(Objeto, offx, offy, x, y)
                    : InsidePolygon(Objeto, offx, offy, x, y);
    }
    if (PertoDe(x, y, P0.x, P0.y, Largura, Altura)) {
        Codigo = haCantoSupEsq;
        return true;
    }
    if (PertoDe(x, y, P1.x, P1.y, Largura, Altura)) {
        Codigo = haCantoInfDir;
        return true;
    }
    return NoSegmento(P0.x, P0.y, P1.x, P1.y, x, y);
}

bool TestaPortas(const TObjetoVetorial& Objeto, const TBox& Box, int Largura, int Altura,
                 double y, double x, int& Codigo) {
    // Inputs sit 3 units in from the left edge and outputs 3 in from the right, spread evenly:
    // with y1 10, y2 50 and 4 ports, h is 10 and the centres are 15, 25, 35 and 45. Both sides
    // report haPorta + K.
    const double tx = 300.0 / std::max(1, Largura), ty = 300.0 / std::max(1, Altura);
    for (int Side = 0; Side < 2; ++Side) {
        const int N = PortasDoLado(Objeto, Side);
        if (N <= 0)
            continue;
        const double h = (Box.y2 - Box.y1) / N;
        const double PortX = Side == 0 ? Box.x1 + 3 : Box.x2 - 3;
        for (int K = 0; K < N; ++K) {
            const double PortY = Box.y1 + Round(K * h + h / 2);
            // The window reaches three tolerances outside the edge, one inward, and four up or
            // down.
            if (x >= PortX - 3 * tx && x <= PortX + tx && std::abs(y - PortY) <= 4 * ty) {
                Codigo = haPorta + K;
                return true;
            }
        }
    }
    return false;
}

bool TestaBloco(const TObjetoVetorial& Objeto, const TBox& Box, bool Focado, int Largura,
                int Altura, double y, double x, int& Codigo) {
    if (TestaPortas(Objeto, Box, Largura, Altura, y, x, Codigo))
        return true;
    if (Focado && BoxHandles(Box, x, y, Largura, Altura, Codigo))
        return true;
    // A general block of class GERAL is hollow: only its four edges count as its body, where any
    // other block counts its whole box.
    const bool Geral = (Objeto.SubTipo == stBlocoGeral7 || Objeto.SubTipo == stBlocoGeral8) &&
                       Objeto.Classe.Str() == "GERAL";
    if (!Geral)
        return Inside(Box, x, y);
    return NoSegmento(Box.x1, Box.y1, Box.x2, Box.y1, x, y) ||
           NoSegmento(Box.x2, Box.y1, Box.x2, Box.y2, x, y) ||
           NoSegmento(Box.x2, Box.y2, Box.x1, Box.y2, x, y) ||
           NoSegmento(Box.x1, Box.y2, Box.x1, Box.y1, x, y);
}

bool TestaRetanguloTexto(const TBox& Box, int Largura, int Altura, double y, double x,
                         int& Codigo) {
    const double xm = (Box.x1 + Box.x2) / 2;
    struct Handle {
        double hx, hy;
        int Code;
    };
    // Each handle reports only its row, top or bottom, whatever its column.
    const Handle Handles[6] = {{Box.x1, Box.y1, haMeioSup}, {Box.x1, Box.y2, haMeioInf},
                               {Box.x2, Box.y2, haMeioInf}, {Box.x2, Box.y1, haMeioSup},
                               {xm, Box.y2, haMeioInf},     {xm, Box.y1, haMeioSup}};
    for (const Handle& H : Handles)
        if (PertoDe(x, y, H.hx, H.hy, Largura, Altura)) {
            Codigo = H.Code;
            return true;
        }
    return Inside(Box, x, y);
}

} // namespace

// Largura and Altura below 1 count as 1; with Largura 600 the tolerance across is 0.5 units.
bool PertoDe(double x, double y, double hx, double hy, int Largura, int Altura) {
    return std::abs(x - hx) <= 300.0 / std::max(1, Largura) &&
           std::abs(y - hy) <= 300.0 / std::max(1, Altura);
}

bool NoSegmento(double xa, double ya, double xb, double yb, double px, double py) {
    // Measures along the axis on which the segment is longer and compares the other coordinate,
    // rounded, within 1 unit. Example: A (0,0), B (10,4), P (5,3): the line's y at x 5 is 2, and 3
    // lies within 1 of it, so it is a hit.
    if (std::abs(xb - xa) > std::abs(yb - ya)) {
        if (px < std::min(xa, xb) || px > std::max(xa, xb))
            return false;
        const double At = Round(ya + (yb - ya) * (px - xa) / (xb - xa));
        return std::abs(py - At) <= 1;
    }
    // Here ya equals yb only when both ends coincide, and a segment of no length is never hit.
    if (py < std::min(ya, yb) || py > std::max(ya, yb) || ya == yb)
        return false;
    const double At = Round(xa + (xb - xa) * (py - ya) / (yb - ya));
    return std::abs(px - At) <= 1;
}

// Points are stored absolute and returned relative to the offset; an index out of range gives (0,
// 0) with no offset taken off.
TPontoVetorial PontoDoObjeto(int I, const TObjetoVetorial& Objeto, double offx, double offy) {
    if (I < 0 || I >= Objeto.NumPontos)
        return {0, 0};
    const TPontoVetorial P = LePonto(Objeto, I);
    return {P.x - offx, P.y - offy};
}

void PoePonto(int I, TObjetoVetorial& Objeto, double offx, double offy, double x, double y) {
    if (I < 0)
        return;
    // The clamp comes before the offset is added back, so a stored value may lie outside 0..100
    // when the offset is not zero.
    x = Clamp100(x);
    y = Clamp100(y);
    const int N = Objeto.NumPontos;
    // An arrow of more than two points ignores a point equal to both of its last two points, at
    // whatever index it would be written.
    if (Objeto.Tipo == tvBloco && Objeto.SubTipo == stSeta && N > 2) {
        const TPontoVetorial Last = PontoDoObjeto(N - 1, Objeto, offx, offy);
        const TPontoVetorial Before = PontoDoObjeto(N - 2, Objeto, offx, offy);
        if (Last.x == x && Last.y == y && Before.x == x && Before.y == y)
            return;
    }
    if (I >= N)
        DefineNumPontos(Objeto, I + 1);
    GravaPonto(Objeto, I, {offx + x, offy + y});
}

// Takes y before x and returns the new point's index, or -1 when there are fewer than two points
// or no edge is near.
int InserePonto(TObjetoVetorial& Objeto, double offx, double offy, double y, double x) {
    const int N = Objeto.NumPontos;
    if (N < 2)
        return -1;
    int R = -1;
    // The last matching segment wins, and the closing edge, tested for every kind, wins over all,
    // making R = N, an append. Example: with N 3 and a hit between points 1 and 2, R is 2; the
    // list grows to 4, point 2 moves to 3 and the new point goes at 2.
    for (int I = 1; I < N; ++I) {
        const TPontoVetorial A = PontoDoObjeto(I - 1, Objeto, offx, offy);
        const TPontoVetorial B = PontoDoObjeto(I, Objeto, offx, offy);
        if (NoSegmento(A.x, A.y, B.x, B.y, x, y))
            R = I;
    }
    const TPontoVetorial Last = PontoDoObjeto(N - 1, Objeto, offx, offy);
    const TPontoVetorial First = PontoDoObjeto(0, Objeto, offx, offy);
    if (NoSegmento(Last.x, Last.y, First.x, First.y, x, y))
        R = N;
    if (R < 0)
        return -1;
    DefineNumPontos(Objeto, N + 1);
    for (int I = N; I > R; --I)
        GravaPonto(Objeto, I, LePonto(Objeto, I - 1));
    GravaPonto(Objeto, R, {x + offx, y + offy}); // unclamped, as the edge was
    return R;
}

TBox LimitesDoObjeto(const TObjetoVetorial& Objeto) {
    // The box is in stored coordinates, with no offset; a shape with no points gives -1 on every
    // side.
    int N = Objeto.NumPontos;
    if (N <= 0)
        return {-1, -1, -1, -1};
    // Rectangles use only their first two points, and a cube or cylinder with more than two leaves
    // out the last, so with three points the depth at index 2 stays out of the box.
    if (Objeto.Tipo == tvRetangulo3D || Objeto.Tipo == tvRetangulo)
        N = std::min(N, 2);
    else if ((Objeto.Tipo == tvCubo || Objeto.Tipo == tvCilindro) && N > 2)
        N -= 1; // the depth point
    const TPontoVetorial P0 = LePonto(Objeto, 0);
    TBox Box{P0.x, P0.y, P0.x, P0.y};
    for (int I = 1; I < N; ++I) {
        const TPontoVetorial P = LePonto(Objeto, I);
        Box = {std::min(Box.x1, P.x), std::min(Box.y1, P.y), std::max(Box.x2, P.x),
               std::max(Box.y2, P.y)};
    }
    return Box;
}

double ProfundidadeDoObjeto(const TObjetoVetorial& Objeto) {
    // Fewer than three points, a depth of zero or less, or a NaN (which fails the comparison) all
    // give 30.
    if (Objeto.NumPontos < 3)
        return 30;
    // A file may hold any double here; the editor keeps its points within 0..100, and so the
    // depth is bounded as they are (an unbounded one overflows the drawing's integers).
    const double Depth = LePonto(Objeto, 2).y;
    return Depth > 0 ? std::min(Depth, 100.0) : 30;
}

bool TestaObjeto(const TObjetoVetorial& Objeto, double offx, double offy, bool Focado,
                 int Largura, int Altura, double y, double x, int& Codigo) {
    // Codigo starts as body, so a hit that sets no handle code reports the body.
    Codigo = haCorpo;
    if (Objeto.NumPontos <= 0 || Objeto.Pontos == 0)
        return false;
    // The box comes from the first two points only; with one point, the second reads as (0, 0).
    const TBox Box = OrderedBox(PontoDoObjeto(0, Objeto, offx, offy),
                                PontoDoObjeto(1, Objeto, offx, offy));
    const bool Seta = Objeto.Tipo == tvBloco && Objeto.SubTipo == stSeta;
    if (Seta || EhKind(Objeto, {tvPoligono, tvConector, tvLinha3D, tvPolilinha,
                                tvPoligonoTexto, tvLinhas}))
        return TestaPontos(Objeto, offx, offy, Focado, Largura, Altura, y, x, Codigo);
    switch (Objeto.Tipo) {
    case tvSegmento: {
        const TPontoVetorial P0 = PontoDoObjeto(0, Objeto, offx, offy);
        const TPontoVetorial P1 = PontoDoObjeto(1, Objeto, offx, offy);
        return NoSegmento(P0.x, P0.y, P1.x, P1.y, x, y);
    }
    case tvElipse:
        return BoxHandles(Box, x, y, Largura, Altura, Codigo) || Inside(Box, x, y);
    case tvCubo:
    case tvCilindro:
    case tvRetanguloGradiente:
        if (DepthHandle(Objeto, Box, x, y, Largura, Altura)) {
            Codigo = haProfundidade;
            return true;
        }
        return BoxHandles(Box, x, y, Largura, Altura, Codigo) || Inside(Box, x, y);
    case tvRetanguloTexto:
        if (Objeto.TamTexto > 0)
            return TestaRetanguloTexto(Box, Largura, Altura, y, x, Codigo);
        [[fallthrough]];
    case tvEscala:
    case tvTexto:
    case tvRetangulo3D:
    case tvRetangulo:
        return BoxHandles(Box, x, y, Largura, Altura, Codigo) || Inside(Box, x, y);
    case tvBloco3D:
        return Inside(Box, x, y);
    case tvBloco:
        return TestaBloco(Objeto, Box, Focado, Largura, Altura, y, x, Codigo);
    default:
        return false;
    }
}

int PortasDoLado(const TObjetoVetorial& Objeto, int Lado) {
    const std::int32_t N = Lado == ldEntrada ? Objeto.NumEntradas : Objeto.NumSaidas;
    return std::clamp<std::int32_t>(N, 0, MaxPortas);
}

void AchaConexao(const TObjetoVetorial& Objeto, double y, double x, double offx, double offy,
                 int& Lado, int& Slot) {
    Lado = -1;
    Slot = -1;
    if (Objeto.Tipo == tvConector)
        return;
    TBox Box = LimitesDoObjeto(Objeto);
    Box = {Box.x1 - offx, Box.y1 - offy, Box.x2 - offx, Box.y2 - offy};
    const double xm = (Box.x1 + Box.x2) / 2;
    for (int Side = 0; Side < 2; ++Side) {
        const int N = PortasDoLado(Objeto, Side);
        if (N <= 0)
            continue;
        const double h = (Box.y2 - Box.y1) / N;
        // Inputs claim the left half of the box and outputs the right, and a point on the middle
        // line is tried as an input first. Bands run from y1 + Round(K·h) to y1 + Round((K+1)·h)
        // with both ends included, so with y1 0, y2 30 and 3 ports, y 10 falls in slot 0.
        const double Left = Side == 0 ? Box.x1 : xm, Right = Side == 0 ? xm : Box.x2;
        if (x < Left || x > Right)
            continue;
        for (int K = 0; K < N; ++K)
            if (y >= Box.y1 + Round(K * h) && y <= Box.y1 + Round(h + K * h)) {
                Lado = Side;
                Slot = K;
                return;
            }
    }
}

TPontoVetorial PontoDeConexao(const TObjetoVetorial& Objeto, int Lado, int Slot, double offy,
                              double offx) {
    // For ldPonto, Slot is a point index; offy comes before offx in the parameters.
    if (Lado == ldPonto)
        return Slot >= 0 ? PontoDoObjeto(Slot, Objeto, offx, offy) : TPontoVetorial{0, 0};
    const int N = PortasDoLado(Objeto, Lado);
    if (N == 0)
        return {0, 0};
    const TBox Box = LimitesDoObjeto(Objeto);
    const double h = (Box.y2 - Box.y1) / N;
    // Gives the same vertical centres as TestaPortas, but on the box edge itself rather than 3
    // units in.
    return {(Lado == ldEntrada ? Box.x1 : Box.x2) - offx, Box.y1 + Round(Slot * h + h / 2) - offy};
}

// The line through (a, b) and (c, d), evaluated at e, giving b at a and d at c. Example: a 0, b
// 10, c 100, d 20 and e 50 give 15. Equal a and c give 0.
double InterpolaLinear(double a, double b, double c, double d, double e) {
    if (a == c)
        return 0;
    return ((b - d) * e + (a * d - c * b)) / (a - c);
}

// v is kept within min..max, then min maps to d and max to b. Example: min 0, max 100, b 200, d 0,
// v 50 gives (0 − 0 + (0 − 200)·50) / (0 − 100) = 100.
double InterpolaEscala(double v, double b, double max, double d, double min) {
    if (min == max)
        return 0;
    if (v < min)
        v = min;
    if (v > max)
        v = max;
    return (min * b - max * d + (d - b) * v) / (min - max);
}
