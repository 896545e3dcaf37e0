// TObjPropy: the paint sequence, the shapes of every kind, selection marks and group frames.
#include "editor2d/canvas/AObjPropy.h"
#include "editor2d/canvas/Campos_p.h"

#include "foundation/drawing/AMGB.h"
#include "foundation/drawing/lantialias.h"
#include "platform/gfx/Canvas.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Rounding.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

void OitoAlcas(TCanvas& C, const TRect& R, int Lado) {
    const int mx = (R.Left + R.Right) / 2, my = (R.Top + R.Bottom) / 2;
    const int xs[3] = {R.Left, mx, R.Right}, ys[3] = {R.Top, my, R.Bottom};
    const int h = Lado / 2;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (i != 1 || j != 1)
                C.InvertRect(Rect(xs[i] - h, ys[j] - h, xs[i] + h, ys[j] + h));
}

// The same stored point (NaN is never equal: a point that holds one counts as moved).
bool Igual(const TPontoVetorial& A, const TPontoVetorial& B) {
    return A.x == B.x && A.y == B.y;
}

TRect Ordenado(int x1, int y1, int x2, int y2) {
    return Rect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}

} // namespace

void TObjPropy::Pinta(TCanvas& C) {
    if (OnAntesDesenha)
        OnAntesDesenha(this);
    if (OnAplicaAssociacoes)
        OnAplicaAssociacoes(*this);
    C.Brush().SetColor(Color());
    C.Brush().SetStyle(bsSolid);
    C.FillRect(Rect(0, 0, Width(), Height()));
    if (FZoom == 100)
        DesenhaGrade(C);
    DesenhaTudo(C);
    C.Pen().SetStyle(psSolid);
    if (OnDepoisDesenha)
        OnDepoisDesenha(this);
}

void TObjPropy::DesenhaGrade(TCanvas& C) {
    C.Pen().SetWidth(0);
    C.Pen().SetMode(pmCopy);
    C.Pen().SetStyle(psSolid);
    C.Pen().SetColor(SomaCor(Color(), -17, -17, -17));
    // The loop bound compares percent with pixels, as it always has; lines past the control
    // are stopped at its edge instead of being drawn off it.
    if (GradeX > 0)
        for (int k = 0; k * 2 * GradeX <= Width() - 1; ++k) {
            const int x = PxX(k * 2.0 * GradeX, 0, 100, Largura);
            if (x >= Width())
                break;
            C.MoveTo(x, 0);
            C.LineTo(x, Height());
        }
    if (GradeY > 0)
        for (int k = 0; k * 2 * GradeY <= Height() - 1; ++k) {
            const int y = PxY(k * 2.0 * GradeY, 0, 100, Altura);
            if (y >= Height())
                break;
            C.MoveTo(0, y);
            C.LineTo(Width(), y);
        }
}

bool TObjPropy::ColaConector(TObjetoVetorial& O) {
    // Links come from files and from list operations: one that names no shape is left alone.
    const int N = NumeroDeObjetos();
    bool Moveu = false;
    if (O.LigaInicio >= 0 && O.PortaInicio >= 0 && O.LigaInicio < N) {
        const TObjetoVetorial& A = *PegaObjeto(O.LigaInicio);
        if (&A != &O) {
            const TPontoVetorial P = PontoDeConexao(A, O.LadoInicio, O.PortaInicio, 0, 0);
            const TPontoVetorial Antes = LePonto(O, 0);
            PoePonto(0, O, 0, 0, P.x, P.y);
            Moveu = !Igual(LePonto(O, 0), Antes);
        }
    }
    if (O.LigaFim >= 0 && O.PortaFim >= 0 && O.LigaFim < N && O.NumPontos > 0) {
        const TObjetoVetorial& B = *PegaObjeto(O.LigaFim);
        if (&B != &O) {
            const TPontoVetorial P = PontoDeConexao(B, O.LadoFim, O.PortaFim, 0, 0);
            const TPontoVetorial Antes = LePonto(O, O.NumPontos - 1);
            PoePonto(O.NumPontos - 1, O, 0, 0, P.x, P.y);
            Moveu = Moveu || !Igual(LePonto(O, O.NumPontos - 1), Antes);
        }
    }
    return Moveu;
}

void TObjPropy::DesenhaTudo(TCanvas& C) {
    const int N = NumeroDeObjetos();
    if (N == 0)
        return;
    if (!Editing())
        SetFocused(-1);
    const double ox = ScrollX(), oy = ScrollY();
    std::optional<std::unordered_map<std::int32_t, TBox>> Grupos;
    for (int I = 0; I < NumeroDeObjetos(); ++I) {
        TObjetoVetorial& O = *PegaObjeto(I);
        if (O.Pagina != CurrentPage())
            continue;
        try {
            if (O.Tipo == tvConector && O.SubTipo == stConector && ColaConector(O) && O.Bloco >= 1)
                Grupos.reset(); // the glued connector moved its group's box
            if (!(FVisaoDeExecucao && O.Visivel.Str() == "0"))
                DesenhaObjeto(C, O, ox, oy, FZoom, false, false, Altura, Largura);
            if ((O.Tipo == tvPoligonoTexto || O.Tipo == tvRetanguloTexto) && O.TamTexto > 0) {
                // A grouped shape's text is centred on its group, whose box is asked of the
                // list once per paint, not once per shape.
                if (O.Bloco >= 1 && !Grupos)
                    Grupos = LimitesDosGrupos();
                DesenhaTextoDoPoligono(C, O, O.Bloco >= 1 ? Grupos->at(+O.Bloco) : LimitesDoObjeto(O));
            }
        } catch (const Exception&) {
            // A shape whose numbers no raster can hold (a NaN from a file) is left out; the
            // rest of the document still paints.
        }
        if (OnDesenhaObjetoVetorial) {
            int erro = 0;
            const TPontoVetorial P0 = PontoDoObjeto(0, O, 0, 0), P1 = PontoDoObjeto(1, O, 0, 0);
            OnDesenhaObjetoVetorial(&C, 1, &O, nullptr, nullptr, PxX(P0.x, ox, FZoom, Largura),
                                    PxY(P0.y, oy, FZoom, Altura), PxX(P1.x, ox, FZoom, Largura),
                                    PxY(P1.y, oy, FZoom, Altura), &C, erro);
        }
    }
    if (!Editing())
        return;
    if (const auto* Sel = Selecao()) {
        for (const std::int32_t I : *Sel)
            if (TObjetoVetorial* O = PegaObjeto(I); O && O->Pagina == CurrentPage())
                DesenhaObjeto(C, *O, ox, oy, FZoom, true, false, Altura, Largura);
    } else if (TObjetoVetorial* O = PegaObjeto(ShapeModel::Focused()); O && O->Pagina == CurrentPage()) {
        DesenhaObjeto(C, *O, ox, oy, FZoom, true, false, Altura, Largura);
    }
    DesenhaMoldurasDosGrupos(C);
}

void TObjPropy::DesenhaMoldurasDosGrupos(TCanvas& C) {
    const auto* Sel = Selecao();
    if (!Sel || !Editing())
        return;
    // One frame per group with a selected shape. The groups' boxes come from one pass over the
    // list: asked group by group, each cost a pass, and 100,000 selected shapes in pairs took
    // forty seconds a paint.
    std::unordered_set<std::int32_t> Feitos;
    std::vector<std::int32_t> Grupos;
    for (const std::int32_t I : *Sel) {
        const TObjetoVetorial* O = PegaObjeto(I);
        if (!O || O->Bloco < 1 || O->Pagina != CurrentPage())
            continue;
        const std::int32_t Bloco = O->Bloco; // the record is packed: no reference into it
        if (Feitos.insert(Bloco).second)
            Grupos.push_back(Bloco);
    }
    if (Grupos.empty())
        return;
    const auto Caixas = LimitesDosGrupos();
    for (const std::int32_t G : Grupos)
        DesenhaMolduraDoGrupo(C, Caixas.at(G));
}

void TObjPropy::DesenhaMolduraDoGrupo(TCanvas& C, const TBox& B) {
    const double ox = ScrollX(), oy = ScrollY();
    const TRect R = Rect(PxX(B.x1, ox, FZoom, Largura), PxY(B.y1, oy, FZoom, Altura),
                         PxX(B.x2, ox, FZoom, Largura), PxY(B.y2, oy, FZoom, Altura));
    // The handles reach 3 pixels past the box's corners: a frame wholly off the canvas
    // inverts nothing.
    const TRect Clip = C.ClipRect();
    if (std::max(R.Left, R.Right) + 3 < Clip.Left || std::min(R.Left, R.Right) - 3 >= Clip.Right ||
        std::max(R.Top, R.Bottom) + 3 < Clip.Top || std::min(R.Top, R.Bottom) - 3 >= Clip.Bottom)
        return;
    OitoAlcas(C, R, 6);
}

void TObjPropy::DesenhaTextoDoPoligono(TCanvas& C, const TObjetoVetorial& O, const TBox& B) {
    const AnsiString T = TextoDoObjeto(O);
    const double ox = ScrollX(), oy = ScrollY();
    const TRect R = Ordenado(PxX(B.x1, ox, FZoom, Largura), PxY(B.y1, oy, FZoom, Altura),
                             PxX(B.x2, ox, FZoom, Largura), PxY(B.y2, oy, FZoom, Altura));
    C.Font().SetName("Arial");
    C.Font().SetSize(std::max<int>(1, static_cast<int>(Round(std::clamp(FZoom * 7 / 100, 0.0, 1000.0)))));
    C.Font().SetStyle({});
    C.Font().SetColor(clBlack);
    C.Brush().SetStyle(bsClear);
    const TSize S = C.TextExtent(T);
    C.TextOut((R.Left + R.Right - S.cx) / 2, (R.Top + R.Bottom - S.cy) / 2, T);
}
