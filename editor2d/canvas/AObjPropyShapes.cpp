// TObjPropy::DesenhaObjeto: one shape of any kind, its rubber outline (pmNot, so drawing it
// twice erases it) or its selection marks (InvertRect, likewise).
#include "editor2d/canvas/AObjPropy.h"
#include "editor2d/canvas/Campos_p.h"

#include "foundation/drawing/AMGB.h"
#include "foundation/drawing/lantialias.h"
#include "platform/gfx/Canvas.h"
#include "platform/rtl/Rounding.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int EspessuraMaxima = 255;
// Widest and tallest pixel box that still gets a gradient, each side tested on its own: a 5000 by
// 10 box gets the plain fill.
constexpr int LadoMaximoDoDegrade = 4096;

// State 1 picks the second fill colour and any other state the first, so Estado 2 fills like
// Estado 0.
TColor CorPorEstado(const TObjetoVetorial& O) {
    return static_cast<TColor>(O.Estado == 1 ? O.CorPreenchimento2 : O.CorPreenchimento);
}

// Puts two corners in order whatever their order: (50,10,20,40) gives Left 20, Top 10, Right 50,
// Bottom 40.
TRect Ordenado(int x1, int y1, int x2, int y2) {
    return Rect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}

// Lado 6 gives h 3, a square from x-3 to x+3; inverting the same square twice gives back the
// pixels, which is how marks are erased.
void Inverte(TCanvas& C, int x, int y, int Lado) {
    const int h = Lado / 2;
    C.InvertRect(Rect(x - h, y - h, x + h, y + h));
}

// Handles at the four corners and the four edge midpoints; the centre (i 1, j 1) is skipped, so
// eight squares of side 6.
void OitoAlcas(TCanvas& C, const TRect& R) {
    const int mx = (R.Left + R.Right) / 2, my = (R.Top + R.Bottom) / 2;
    const int xs[3] = {R.Left, mx, R.Right}, ys[3] = {R.Top, my, R.Bottom};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (i != 1 || j != 1)
                Inverte(C, xs[i], ys[j], 6);
}

// A 3D line is filled only with three or more points, so a two-point one still takes the line
// branches.
bool Preenchido(std::int32_t Tipo, std::int32_t SubTipo, int NumPontos) {
    return (Tipo == tvPoligono && SubTipo == stPoligono) || (Tipo == tvLinha3D && NumPontos > 2) ||
           Tipo == tvPoligonoTexto;
}

// Kinds made of points, whatever their count.
bool DePontos(const TObjetoVetorial& O) {
    switch (O.Tipo) {
    case tvPoligono: case tvConector: case tvPolilinha: case tvPoligonoTexto: case tvLinhas:
    case tvLinha3D: case tvSegmento:
        return true;
    // Arrow blocks are drawn from their points; every other block is drawn from its box.
    case tvBloco:
        return O.SubTipo == stSeta;
    default:
        return false;
    }
}

// P must not be empty, since it starts from P[0]; DesenhaObjeto returns on a shape with no points
// before calling it.
TRect Envolvente(const std::vector<TPoint>& P) {
    TRect R = Rect(P[0].X, P[0].Y, P[0].X, P[0].Y);
    for (const TPoint& Q : P) {
        R.Left = std::min(R.Left, Q.X);
        R.Top = std::min(R.Top, Q.Y);
        R.Right = std::max(R.Right, Q.X);
        R.Bottom = std::max(R.Bottom, Q.Y);
    }
    return R;
}

// Style letters are whatever follows the second comma: "Arial,8,BI" gives bold and italic, and
// "Arial,8" with one comma gives no style.
TFontStyles EstilosDaFonte(std::string_view Fonte) {
    TFontStyles S;
    const auto a = Fonte.find(',');
    if (a == std::string_view::npos)
        return S;
    const auto b = Fonte.find(',', a + 1);
    if (b == std::string_view::npos)
        return S;
    const std::string_view Letras = Fonte.substr(b + 1);
    if (Letras.find('B') != std::string_view::npos) S.Include(fsBold);
    if (Letras.find('I') != std::string_view::npos) S.Include(fsItalic);
    if (Letras.find('U') != std::string_view::npos) S.Include(fsUnderline);
    if (Letras.find('S') != std::string_view::npos) S.Include(fsStrikeOut);
    return S;
}

// Reads fields of the shape's text: 2 the value, 3 the alignment, 4 the font, 5 an optional format
// applied to the value.
void DesenhaTexto(TCanvas& C, const TObjetoVetorial& O, TRect R) {
    const AnsiString T = TextoDoObjeto(O);
    C.Brush().SetColor(CorPorEstado(O));
    C.Brush().SetStyle(static_cast<TBrushStyle>(std::min<int>(O.Preenchimento, bsDiagCross)));
    const AnsiString Fonte = CampoDoTexto(T, 4, "Arial,8");
    const auto Virgula = Fonte.find(',');
    C.Font().SetName(Fonte.substr(0, Virgula));
    C.Font().SetStyle(EstilosDaFonte(Fonte));
    // A negative font height asks for a character height, so the letters are as tall as the box.
    C.Font().SetHeight(-std::abs(R.Bottom - R.Top));
    C.Font().SetColor(static_cast<TColor>(O.CorLinha));
    AnsiString Valor = CampoDoTexto(T, 2, "");
    if (const AnsiString Formato = CampoDoTexto(T, 5, ""); !Formato.empty())
        Valor = FormataValor(Valor, Formato);
    const AnsiString Alinhamento = CampoDoTexto(T, 3, "Esquerda");
    // Only "Esquerda" and "Centro" are named; any other alignment, misspelled ones included,
    // aligns right.
    if (Alinhamento == "Esquerda") {
        C.SetTextAlign(TA_LEFT | TA_TOP);
        C.TextRect(R, R.Left, R.Top, Valor);
    } else if (Alinhamento == "Centro") {
        C.SetTextAlign(TA_CENTER | TA_TOP);
        C.TextRect(R, (R.Left + R.Right) / 2, R.Top, Valor);
    } else {
        C.SetTextAlign(TA_RIGHT | TA_TOP);
        C.TextRect(R, R.Right, R.Top, Valor);
    }
    // Alignment is put back to left and top, so later TextOut calls on this canvas are not
    // shifted.
    C.SetTextAlign(TA_LEFT | TA_TOP);
}

// Truncates toward zero and keeps the number within one million either way before converting, so
// the int cast cannot overflow: 3.9 gives 3, -2.5 gives -2, 1e9 gives 1000000.
int Inteiro(std::string_view Texto, int N, int Padrao) {
    const double v = NumeroDoCampo(Texto, N, Padrao);
    return static_cast<int>(std::clamp(std::trunc(v), -1.0e6, 1.0e6));
}

void Escala(TCanvas& C, const TObjetoVetorial& O, const TRect& R) {
    const AnsiString T = TextoDoObjeto(O);
    // A user can type any count: a scale with a million divisions would never finish, and
    // past a couple of hundred its labels overlap on any screen.
    const int Divisoes = std::clamp(Inteiro(T, 4, 10), 0, 200);
    const int Subdivisoes = std::clamp(Inteiro(T, 5, 10), 0, 20);
    // Both counts are passed plus one: the default of 10 divisions is passed as 11, and 0
    // divisions as 1.
    DesenhaEscala(C, static_cast<TColor>(O.CorLinha), R.Left, R.Top, R.Right, R.Bottom,
                  Inteiro(T, 7, 15), CampoDoTexto(T, 6, "Esquerda"),
                  CampoDoTexto(T, 9, "Baixo-Cima/Esquerda-Direita"), CampoDoTexto(T, 8, "Arial,8"),
                  NumeroDoCampo(T, 2, 100), NumeroDoCampo(T, 3, 0), Subdivisoes + 1, Divisoes + 1);
}

// The marks of a selected shape, drawn inverted over it: handles at its points or around its
// box, and the depth handle of the kinds that have one.
void MarcasDaSelecao(TCanvas& C, const TObjetoVetorial& O, const std::vector<TPoint>& P,
                     const TRect& Caixa, const TRect& Todo) {
    // P is never empty here, since DesenhaObjeto has already returned on a shape without points; B
    // falls back to A for a single point.
    const int N = static_cast<int>(P.size());
    const TPoint A = P[0], B = N > 1 ? P[1] : P[0];
    // A grouped shape gets no marks of its own; DesenhaMoldurasDosGrupos draws its group's frame
    // instead.
    if (O.Bloco >= 1)
        return;
    const auto Pontos4 = [&] { for (const TPoint& Q : P) Inverte(C, Q.X, Q.Y, 4); };
    // The depth handle is placed by PointFromPercent from the box and the shape's depth truncated
    // to an int, so it can land outside the points' box.
    const auto Profundidade = [&](int Lado) {
        int x = 0, y = 0;
        PointFromPercent(Caixa.Left, Caixa.Top, Caixa.Right, Caixa.Bottom,
                         static_cast<int>(ProfundidadeDoObjeto(O)), x, y);
        Inverte(C, x, y, Lado);
    };
    switch (O.Tipo) {
    case tvPoligono:
        Pontos4();
        // Only the plain polygon subtype also gets box handles; other polygon subtypes, pipes
        // among them, get point handles only.
        if (O.SubTipo == stPoligono)
            OitoAlcas(C, Todo);
        return;
    case tvPoligonoTexto: case tvPolilinha: case tvLinhas:
        Pontos4();
        OitoAlcas(C, Todo);
        return;
    case tvLinha3D:
        // A 3D line of one or two points breaks out to the two-end or box handles below.
        if (N > 2) { Pontos4(); OitoAlcas(C, Todo); return; }
        break;
    case tvConector:
        Pontos4();
        return;
    case tvBloco:
        if (O.SubTipo == stSeta) {
            if (N > 2) Pontos4();
            else { Inverte(C, A.X, A.Y, 6); Inverte(C, B.X, B.Y, 6); }
            return;
        }
        OitoAlcas(C, Caixa);
        return;
    case tvCubo: Profundidade(4); OitoAlcas(C, Caixa); return;
    case tvCilindro: Profundidade(6); OitoAlcas(C, Caixa); return;
    case tvRetanguloGradiente: Profundidade(4); OitoAlcas(C, Caixa); return;
    // A 3D block is marked with two nested rectangles in pmNot rather than handles; the pen is
    // then set back to pmCopy for the next shape.
    case tvBloco3D: {
        C.Pen().SetMode(pmNot);
        C.Pen().SetColor(clBlack);
        C.Pen().SetStyle(psSolid);
        C.Brush().SetStyle(bsClear);
        C.Rectangle(Caixa.Left, Caixa.Top, Caixa.Right + 1, Caixa.Bottom + 1);
        C.Rectangle(Caixa.Left + 1, Caixa.Top + 1, Caixa.Right, Caixa.Bottom);
        C.Pen().SetMode(pmCopy);
        return;
    }
    default:
        break;
    }
    // Reached by the kinds no case handles and by short 3D lines: a two-point segment or 3D line
    // gets end handles, and anything else, a one-point line included, gets the eight box handles.
    if (DePontos(O) && N == 2) {
        Inverte(C, A.X, A.Y, 6);
        Inverte(C, B.X, B.Y, 6);
        return;
    }
    OitoAlcas(C, Caixa);
}

// The rubber outline is the plain canvas outline of the shape, inverted: the anti-aliased and
// shaded primitives blend with what is under them, so they could not be undone by a second
// pass.
void ContornoDoModelo(TCanvas& C, const TObjetoVetorial& O, const std::vector<TPoint>& P,
                      const TRect& Caixa) {
    C.Brush().SetStyle(bsClear);
    C.Pen().SetStyle(psSolid);
    C.Pen().SetMode(pmNot);
    C.Pen().SetWidth(1);
    switch (O.Tipo) {
    case tvElipse: C.Ellipse(Caixa); return;
    case tvBloco:
        // The block outline is inset 7 pixels on the left and the right: a box from 100 to 200 is
        // outlined from 107 to 193.
        if (O.SubTipo != stSeta) { C.Rectangle(Caixa.Left + 7, Caixa.Top, Caixa.Right - 7, Caixa.Bottom); return; }
        break;
    case tvCubo: case tvCilindro: case tvRetanguloGradiente: case tvEscala: case tvTexto:
    case tvRetangulo3D: case tvRetangulo: case tvBloco3D: case tvRetanguloTexto:
        C.Rectangle(Caixa);
        return;
    default:
        break;
    }
    // A lone point is drawn as a one-pixel line, since LineTo leaves out its last pixel; in pmNot
    // a second pass clears it.
    if (P.size() == 1) {
        C.MoveTo(P[0].X, P[0].Y);
        C.LineTo(P[0].X + 1, P[0].Y);
        return;
    }
    // With the brush clear, Polygon draws only the closing outline of a filled kind.
    if (Preenchido(O.Tipo, O.SubTipo, static_cast<int>(P.size())))
        C.Polygon(P);
    else
        C.Polyline(P);
}

} // namespace

// Stored points become pixels through PxX and PxY with the given scroll, zoom and size, so the
// same method draws at any zoom; Selecionado wins over Modelo when both are set.
void TObjPropy::DesenhaObjeto(TCanvas& C, TObjetoVetorial& O, double offx, double offy,
                              double Zoom, bool Selecionado, bool Modelo, int Altura_, int Largura_) {
    const int N = O.NumPontos;
    if (N <= 0)
        return;
    std::vector<TPoint> P(static_cast<std::size_t>(N));
    for (int i = 0; i < N; ++i) {
        const TPontoVetorial Q = LePonto(O, i);
        P[i] = {PxX(Q.x, offx, Zoom, Largura_), PxY(Q.y, offy, Zoom, Altura_)};
    }
    // A single point gives a box of zero size at that point.
    const TPoint A = P[0], B = N > 1 ? P[1] : P[0];
    const TRect Caixa = Ordenado(A.X, A.Y, B.X, B.Y);
    // Far outside what is being painted a shape needs no drawing, and the per-pixel primitives
    // need not walk it: the box of all points is tested against the clip box (the part of the
    // control a paint was asked for, or the whole canvas).
    const TRect Todo = Envolvente(P);
    const TRect Corte = C.ClipRect();
    // A selected shape's marks lie within 3 pixels of its points' box, but for the depth
    // handle, which its depth may put anywhere. A wide pen reaches half its width past the
    // points, a pipe three times its thickness.
    const bool MarcasNaCaixa = O.Tipo != tvCubo && O.Tipo != tvCilindro && O.Tipo != tvRetanguloGradiente;
    const int Caneta = std::clamp(+O.Espessura, 0, EspessuraMaxima);
    // Example: a pipe of width 10 gets a margin of 16 + 30 = 46 pixels, any other shape of width
    // 10 gets 26.
    const int M = 16 + (O.Tipo == tvPoligono && O.SubTipo == stCano ? 3 * Caneta : Caneta);
    // Cubes, cylinders and gradient rectangles are never skipped when selected, because their
    // depth handle may lie outside the margin; shapes are skipped only when the canvas has a
    // handle.
    if ((!Selecionado || MarcasNaCaixa) &&
        (Todo.Right < Corte.Left - M || Todo.Bottom < Corte.Top - M || Todo.Left > Corte.Right + M ||
         Todo.Top > Corte.Bottom + M) &&
        C.HandleAllocated())
        return;

    if (Selecionado) {
        MarcasDaSelecao(C, O, P, Caixa, Todo);
        return;
    }
    const int Espessura = std::clamp(+O.Espessura, 0, EspessuraMaxima);

    if (Modelo) {
        ContornoDoModelo(C, O, P, Caixa);
        return;
    }
    C.Pen().SetColor(static_cast<TColor>(O.CorLinha));
    C.Pen().SetWidth(Espessura);
    // Stored styles past the last one are clamped, the pen to psClear and the brush to
    // bsDiagCross.
    C.Pen().SetStyle(static_cast<TPenStyle>(std::min<int>(O.EstiloLinha, psClear)));
    C.Brush().SetColor(CorPorEstado(O));
    C.Brush().SetStyle(static_cast<TBrushStyle>(std::min<int>(O.Preenchimento, bsDiagCross)));
    C.Pen().SetMode(pmCopy);

    const TColor Fundo = CorPorEstado(O), Borda = static_cast<TColor>(O.CorPreenchimento2);
    // AntialiasWidth is at least 1, so a pen of width 0 still draws one-pixel anti-aliased lines.
    AntialiasWidth = std::max(1, Espessura);
    // The gradients take one filled step per pixel of the box: past a few screens' size (huge
    // coordinates in a file, an extreme zoom) the shape is drawn in its plain fill instead.
    const bool Degrade = O.Gradiente != 0 && Todo.Right - Todo.Left <= LadoMaximoDoDegrade &&
                         Todo.Bottom - Todo.Top <= LadoMaximoDoDegrade;
    const std::uint8_t Gradiente = Degrade ? O.Gradiente : 0;
    switch (O.Tipo) {
    case tvElipse:
        // The shaded ellipse is drawn first; its outline is then drawn over it with a clear brush,
        // unless the line style is psClear.
        if (Gradiente) {
            AntialiasEllipse(C, Caixa.Left, Caixa.Top, Caixa.Right, Caixa.Bottom, 0, 0, Fundo, Borda, 0, 1);
            if (O.EstiloLinha != psClear) {
                C.Brush().SetStyle(bsClear);
                C.Ellipse(Caixa);
            }
        } else {
            C.Ellipse(Caixa);
        }
        return;
    case tvCubo:
        DrawCube(C, Caixa.Left, Caixa.Top, Caixa.Right, Caixa.Bottom, static_cast<int>(ProfundidadeDoObjeto(O)), 0,
                 Fundo, Borda, 0, Gradiente);
        return;
    case tvCilindro:
        DrawCylinder(C, Caixa.Left, Caixa.Top + 1, Caixa.Right, Caixa.Bottom,
                     static_cast<int>(ProfundidadeDoObjeto(O)), 0, Fundo, Borda, 0, Gradiente);
        return;
    case tvRetanguloGradiente: {
        const int d = static_cast<int>(ProfundidadeDoObjeto(O));
        GradientRoundRect(C, Caixa.Left, Caixa.Top, Caixa.Right, Caixa.Bottom, d, d, Fundo, Borda, 0, Gradiente);
        return;
    }
    case tvEscala:
        Escala(C, O, Caixa);
        return;
    case tvTexto:
        DesenhaTexto(C, O, Caixa);
        return;
    case tvRetangulo3D:
        // Parametro above zero draws Caixa3D with Parametro - 1 in the first fill colour, whatever
        // the state; zero or below fills only a solid brush and draws a frame.
        if (O.Parametro > 0) {
            C.Brush().SetColor(static_cast<TColor>(O.CorPreenchimento));
            Caixa3D(C, Caixa.Left, Caixa.Top, Caixa.Right, Caixa.Bottom, O.Parametro - 1);
        } else {
            if (C.Brush().Style() == bsSolid)
                C.FillRect(Caixa);
            Moldura3D(C, Caixa.Left, Caixa.Top, Caixa.Right, Caixa.Bottom, 0);
        }
        return;
    case tvRetangulo:
        C.Rectangle(Caixa);
        return;
    case tvBloco3D: case tvRetanguloTexto:
        C.Pen().SetMode(pmCopy);
        // These kinds always take the first fill colour, whatever the shape's state.
        C.Brush().SetColor(static_cast<TColor>(O.CorPreenchimento));
        C.Rectangle(Caixa);
        return;
    case tvBloco:
        if (O.SubTipo != stSeta) {
            DesenhaPortas(C, O, offx, offy, Zoom, Altura_, Largura_);
            return;
        }
        // The arrow writes width 0 into the shape record itself, so later paints of it also skip
        // with the 16-pixel margin.
        O.Espessura = 0;
        C.Pen().SetWidth(0);
        AntialiasWidth = 1;
        if (N > 2) {
            AntialiasPolyline(C, false, P);
        } else {
            SetAntialiasColors(C.Pen().Color(), C.Brush().Color());
            AntialiasMoveTo(C, A.X, A.Y);
            AntialiasLineTo(C, B.X, B.Y);
        }
        // The arrowhead follows the last segment, from the next-to-last point to the last.
        if (N >= 2)
            DrawArrowHead(C, P[N - 2].X, P[N - 2].Y, P[N - 1].X, P[N - 1].Y);
        return;
    default:
        break;
    }
    if (Preenchido(O.Tipo, O.SubTipo, N)) {
        AntialiasPolygon(C, true, P, Fundo, Borda, O.DirecaoGradiente, Gradiente != 0);
        return;
    }
    // A pipe of width 0 is drawn as a plain line; any other width is at least 2 pixels.
    if (O.Tipo == tvPoligono && O.SubTipo == stCano) {
        if (Espessura == 0) {
            AntialiasPolyline(C, false, P);
        } else {
            C.Pen().SetWidth(std::max(2, Espessura));
            DrawPipe(C, P);
        }
        return;
    }
    // A linked end gets a small dot: white when the start is on an exit side or the end on an
    // entry side, green otherwise. The brush is left white.
    if (O.Tipo == tvConector && O.SubTipo == stConector) {
        AntialiasPolyline(C, false, P);
        const TPoint& Z = P[N - 1];
        if (O.LigaInicio != -1) {
            C.Brush().SetColor(O.LadoInicio != ldSaida ? TColor(0x008000) : clWhite);
            C.Brush().SetStyle(bsSolid);
            C.Ellipse(A.X, A.Y - 1, A.X + 3, A.Y + 2);
        }
        if (O.LigaFim != -1) {
            C.Brush().SetColor(O.LadoFim != ldEntrada ? TColor(0x008000) : clWhite);
            C.Brush().SetStyle(bsSolid);
            C.Ellipse(Z.X - 3, Z.Y - 1, Z.X, Z.Y + 2);
        }
        C.Brush().SetColor(clWhite);
        return;
    }
    if (O.Tipo == tvPolilinha || O.Tipo == tvLinhas) {
        AntialiasPolyline(C, false, P);
        return;
    }
    // A two-point 3D line is drawn engraved; with more points it was already filled above.
    if (N == 2 && O.Tipo == tvLinha3D) {
        LinhaGravada(C, A.X, A.Y, B.X, B.Y);
        return;
    }
    if (N == 2) {
        SetAntialiasColors(C.Pen().Color(), C.Brush().Color());
        AntialiasMoveTo(C, A.X, A.Y);
        AntialiasLineTo(C, B.X, B.Y);
        return;
    }
    AntialiasPolyline(C, false, P);
}

// Each port is a solid black triangle 6 pixels tall at its connection height; both kinds point
// right, exit ports touching the right edge and entry ports the left.
void TObjPropy::DesenhaPortas(TCanvas& C, const TObjetoVetorial& O, double offx, double offy,
                              double Zoom, int Altura_, int Largura_) {
    C.Pen().SetColor(clBlack);
    C.Pen().SetWidth(1);
    C.Pen().SetStyle(psSolid);
    C.Brush().SetColor(clBlack);
    C.Brush().SetStyle(bsSolid);
    const TBox B = LimitesDoObjeto(O);
    const int x1 = PxX(std::min(B.x1, B.x2), offx, Zoom, Largura_);
    const int x2 = PxX(std::max(B.x1, B.x2), offx, Zoom, Largura_);
    for (int s = 0; s < PortasDoLado(O, ldSaida); ++s) {
        const int y = PxY(PontoDeConexao(O, ldSaida, s, 0, 0).y, offy, Zoom, Altura_);
        const TPoint T[3] = {{x2 - 1, y}, {x2 - 6, y + 3}, {x2 - 6, y - 3}};
        C.Polygon(T);
    }
    for (int s = 0; s < PortasDoLado(O, ldEntrada); ++s) {
        const int y = PxY(PontoDeConexao(O, ldEntrada, s, 0, 0).y, offy, Zoom, Altura_);
        const TPoint T[3] = {{x1 + 6, y}, {x1, y + 3}, {x1, y - 3}};
        C.Polygon(T);
    }
}
