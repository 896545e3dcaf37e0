// The geometry of one shape record: its points, box, ports, hit test with handle codes, and
// the moves and resizes by an edge code. Coordinates are percent; offx and offy are the
// canvas's scroll offsets, subtracted from stored values (0 unless a scroll message ran).
#pragma once

#include "editor2d/ObjetoVetorial.h"

// Left, top, right, bottom.
struct TBox {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// Handle codes: the outcome of a hit test besides yes or no, and the codes of MoveBorda.
enum : int {
    haCorpo = 0,
    haCantoSupEsq = 1, // x1,y1
    haCantoInfEsq = 2, // x1,y2
    haCantoInfDir = 3, // x2,y2
    haCantoSupDir = 4, // x2,y1
    haMeioEsq = 5,
    haMeioInf = 6,
    haMeioSup = 7,
    haMeioDir = 8,
    haProfundidade = 9,
    haPonto = 10,   // + point index
    haPorta = 1001, // + port index
};

TPontoVetorial PontoDoObjeto(int I, const TObjetoVetorial& Objeto, double offx, double offy);
// Clamps to 0..100, appends when I is past the last point; ignores a negative I.
void PoePonto(int I, TObjetoVetorial& Objeto, double offx, double offy, double x, double y);
// The index of the vertex inserted on the edge under (x, y), or -1.
int InserePonto(TObjetoVetorial& Objeto, double offx, double offy, double y, double x);

// (-1, -1, -1, -1) without points.
TBox LimitesDoObjeto(const TObjetoVetorial& Objeto);
// Depth of kinds 3, 4 and 6: the y of point 2 (at most 100), 30 when absent, not above 0 or
// not a number.
double ProfundidadeDoObjeto(const TObjetoVetorial& Objeto);

bool TestaObjeto(const TObjetoVetorial& Objeto, double offx, double offy, bool Focado,
                 int Largura, int Altura, double y, double x, int& Codigo);

// Ports drawn and hit on one side of a block. A file holds whatever count it was given (a
// shape that draws no ports may carry 5000 or -1); the count is bounded here, where it is used.
constexpr int MaxPortas = 1000;
// Side 0 (inputs) or 1 (outputs): the stored count within 0..MaxPortas.
int PortasDoLado(const TObjetoVetorial& Objeto, int Lado);

// The port of a block under a point: Lado 0 input or 1 output and its slot, or (-1, -1).
void AchaConexao(const TObjetoVetorial& Objeto, double y, double x, double offx, double offy,
                 int& Lado, int& Slot);
// The anchor of a port (side 0 or 1), or of point Slot for side 3; (0, 0) otherwise.
TPontoVetorial PontoDeConexao(const TObjetoVetorial& Objeto, int Lado, int Slot, double offy,
                              double offx);

// Moves or resizes by a handle code; for the negative codes dx and dy are positions.
void MoveBorda(TObjetoVetorial& Objeto, double offx, double offy, bool Clamp, double dy,
               double dx, int Codigo);

double InterpolaLinear(double a, double b, double c, double d, double e);
double InterpolaEscala(double v, double b, double max, double d, double min);

// Whether (px, py) lies on the segment within one unit, as the hit tests judge it.
bool NoSegmento(double xa, double ya, double xb, double yb, double px, double py);
// The near test of handles: three pixels at zoom 100 on a canvas of Largura x Altura.
bool PertoDe(double x, double y, double hx, double hy, int Largura, int Altura);
