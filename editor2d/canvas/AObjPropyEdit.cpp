// TObjPropy: editing with the mouse and the keyboard. Rubber outlines and selection marks are
// drawn on the control's backing store outside paint, in modes that a second pass undoes.
#include "editor2d/canvas/AObjPropy.h"

#include "platform/gfx/Canvas.h"
#include "platform/rtl/DialogHook.h"

#include <algorithm>
#include <cmath>

namespace {

// The kinds in which a right-click inserts a point into the focused shape: polylines, text
// polygons, polygons of two subtypes, plain connectors and arrow blocks.
bool EhEditavelPorPontos(const TObjetoVetorial& O) {
    return O.Tipo == tvPolilinha || O.Tipo == tvPoligonoTexto ||
           (O.Tipo == tvPoligono && (O.SubTipo == stPoligono || O.SubTipo == stCano)) ||
           (O.Tipo == tvConector && O.SubTipo == stConector) || (O.Tipo == tvBloco && O.SubTipo == stSeta);
}

} // namespace

// Template kinds that a second left press finishes through TerminaDesenho. Kind 7 counts except
// for arrows. The other kinds take one point per press until a right-click or a double-click ends
// them.
bool TObjPropy::EhDoisPontos(const TObjetoVetorial& M) const {
    switch (M.Tipo) {
    case 2: case 3: case 4: case 6: case 8: case 9: case 17: case 18: case 27: case 102: case 105:
        return true;
    case 7:
        return M.SubTipo != stSeta;
    default:
        return false;
    }
}

// Resets the link ends (-1 meaning no link), the thickness and the line colour only before the
// first point, so a drawing already in progress keeps any end it has linked.
void TObjPropy::ReiniciaLigacoes() {
    TObjetoVetorial& M = Template();
    if (M.NumPontos > 0)
        return;
    M.LigaInicio = M.LigaFim = M.LadoInicio = M.LadoFim = -1;
    M.Espessura = 1;
    M.CorLinha = 0;
}

// Draws the template as an outline. Callers pair the calls: erase at the old spot, change a point,
// then draw at the new spot.
void TObjPropy::DesenhaModelo() {
    DesenhaObjeto(Canvas(), Template(), ScrollX(), ScrollY(), FZoom, false, true, Altura, Largura);
}

// Selection marks of shape I, drawn in erase and redraw pairs around a move; an index with no
// shape draws nothing.
void TObjPropy::DesenhaMarcasDe(int I) {
    if (TObjetoVetorial* O = PegaObjeto(I))
        DesenhaObjeto(Canvas(), *O, ScrollX(), ScrollY(), FZoom, true, false, Altura, Largura);
}

void TObjPropy::DesenhaElastico() {
    TCanvas& C = Canvas();
    C.Pen().SetMode(pmNot);
    C.Pen().SetStyle(psSolid);
    C.Pen().SetWidth(1);
    C.Brush().SetStyle(bsClear);
    // The same corners drawn a second time erase the rectangle, so a move calls this before and
    // after changing FEx2/FEy2. The pen goes back to pmCopy so later painting is not inverted.
    C.Rectangle(PixelX(FEx1), PixelY(FEy1), PixelX(FEx2), PixelY(FEy2));
    C.Pen().SetMode(pmCopy);
}

void TObjPropy::TerminaDesenho(const Pos& P) {
    // Erases the outline before changing it. The click becomes the last point (index 0 when there
    // are no points yet), the template is added, and the new last object is reported.
    DesenhaModelo();
    TObjetoVetorial& M = Template();
    PoePonto(std::max(0, M.NumPontos - 1), M, 0, 0, P.sx, P.sy);
    AdicionaObjeto();
    ReDesenha();
    FDesenhando = false;
    int erro = 0;
    if (OnAtitudeDoObjetoVetorial)
        OnAtitudeDoObjetoVetorial(this, PegaObjeto(NumeroDeObjetos() - 1), nullptr, nullptr, erro);
}

// Links an end of K to the port under (x, y) on shape a; with no port there it returns false. The
// first end is always taken as the start. For a later end, an output takes the start and moves the
// old start to the end, and an input becomes the end. Two outputs, two inputs or the same shape at
// both ends are refused. Example: press on B's input, then on A's output, and the result is start
// A/output, end B/input.
bool TObjPropy::LigaConector(TObjetoVetorial& K, int a, double y, double x) {
    const TObjetoVetorial* Alvo = PegaObjeto(a);
    if (!Alvo)
        return false;
    int Lado = -1, Slot = -1;
    AchaConexao(*Alvo, y, x, ScrollX(), ScrollY(), Lado, Slot);
    if (Lado < 0)
        return false;
    if (K.NumPontos == 0) {
        K.LigaInicio = a;
        K.PortaInicio = Slot;
        K.LadoInicio = Lado;
    } else if (Lado == ldSaida) {
        if (K.LadoInicio == ldSaida || a == K.LigaInicio)
            return false;
        K.LigaFim = K.LigaInicio;
        K.PortaFim = K.PortaInicio;
        K.LadoFim = K.LadoInicio;
        K.LigaInicio = a;
        K.PortaInicio = Slot;
        K.LadoInicio = ldSaida;
    } else {
        if (K.LadoInicio == ldEntrada || a == K.LigaInicio)
            return false;
        K.LigaFim = a;
        K.PortaFim = Slot;
        K.LadoFim = Lado;
    }
    // Outside drawing, as when MouseUp drops a connector's end, only the link fields are updated.
    if (!FDesenhando)
        return false;
    if (K.LadoInicio == ldSaida && K.LadoFim == ldSaida) {
        K.LigaFim = K.PortaFim = K.LadoFim = -1;
        return false;
    }
    // The first link while drawing starts the outline with two points at the last press, so moves
    // can drag the second one.
    if (K.NumPontos == 0) {
        PoePonto(0, K, 0, 0, FUltima.sx, FUltima.sy);
        PoePonto(1, K, 0, 0, FUltima.sx, FUltima.sy);
        DesenhaModelo();
    }
    // Returns true only when both ends are linked and the connector has been added, which also
    // ends drawing mode.
    if (K.LigaInicio == -1 || K.LigaFim == -1)
        return false;
    AdicionaObjeto();
    ReDesenha();
    FDesenhando = false;
    int erro = 0;
    if (OnAtitudeDoObjetoVetorial)
        OnAtitudeDoObjetoVetorial(this, &Template(), nullptr, nullptr, erro);
    return true;
}

// Turns the template into a connector whose first end is at P. With Regras (a right-click on a
// block's port) the drawing continues only if that end is an output; otherwise the template is
// cleared and drawing stops.
void TObjPropy::IniciaConector(const Pos& P, bool Regras) {
    TObjetoVetorial& M = Template();
    LiberaBlocos(M);
    M.Tipo = tvConector;
    M.SubTipo = stConector;
    ReiniciaLigacoes();
    FDesenhando = true;
    LigaConector(M, AchaNoPonto(P.y, P.x), P.y, P.x);
    if (!Regras || M.LadoInicio == ldSaida)
        return;
    LiberaBlocos(M);
    FDesenhando = false;
    ReDesenha();
}

void TObjPropy::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    // Presses with Shift and Ctrl together, and presses outside editing, are ignored.
    // FIgnoraProximo swallows the first press after a double-click.
    if ((Shift.Contains(ssShift) && Shift.Contains(ssCtrl)) || !Editing())
        return;
    FMoveu = false;
    if (FIgnoraProximo) {
        FIgnoraProximo = false;
        return;
    }
    const Pos P = Posicao(X, Y);
    FUltima = P;
    TObjetoVetorial& M = Template();
    // Right button. While drawing, it first tries to close a connector, then finishes a
    // multi-point drawing. Otherwise it starts a connector from a block's port, or inserts a point
    // into the focused shape.
    if (Button != mbLeft) {
        if (FDesenhando) {
            ReiniciaLigacoes();
            if (LigaConector(M, AchaNoPonto(P.y, P.x), P.y, P.x))
                return;
            if (M.NumPontos > 0)
                TerminaDesenho(P);
            return;
        }
        const int g = AchaNoPonto(P.y, P.x);
        if (const TObjetoVetorial* O = PegaObjeto(g); O && O->Tipo == tvBloco) {
            int Lado = -1, Slot = -1;
            AchaConexao(*O, P.y, P.x, ScrollX(), ScrollY(), Lado, Slot);
            if (Lado >= 0) {
                IniciaConector(P, true);
                return;
            }
        }
        if (TObjetoVetorial* F = PegaObjeto(ShapeModel::Focused()); F && EhEditavelPorPontos(*F)) {
            InserePonto(*F, ScrollX(), ScrollY(), P.y, P.x);
            ReDesenha();
        }
        return;
    }
    // A left press while drawing: two-point kinds finish, connectors try to link, and other kinds
    // gain a point (erase, add, redraw).
    if (FDesenhando && M.NumPontos > 0) {
        if (EhDoisPontos(M)) {
            TerminaDesenho(P);
            return;
        }
        if (LigaConector(M, AchaNoPonto(P.y, P.x), P.y, P.x))
            return;
        DesenhaModelo();
        PoePonto(M.NumPontos, M, 0, 0, P.sx, P.sy);
        DesenhaModelo();
        return;
    }
    // Erases the marks of the old focus before the focus changes.
    if (ShapeModel::Focused() >= 0)
        DesenhaMarcasDe(ShapeModel::Focused());
    if (FDesenhando && M.Tipo == tvBloco) {
        SetFocused(-1);
    } else {
        SetPreviousFocus(ShapeModel::Focused());
        const int g = AchaNoPonto(P.y, P.x);
        const int f = AchaNoPontoAbaixo(ShapeModel::Focused(), P.y, P.x);
        // A press that hits the focused shape keeps it focused even when another shape is also hit
        // there.
        const int Novo = f == ShapeModel::Focused() && f >= 0 ? f : g;
        // Hit tests set the handle code; it must be that of the shape that keeps the focus.
        if (Novo == f && f >= 0)
            AchaNoPontoAbaixo(ShapeModel::Focused(), P.y, P.x);
        else
            AchaNoPonto(P.y, P.x);
        SetFocused(Novo);
    }
    if (HandleCode() >= haPorta) {
        IniciaConector(P, false);
        return;
    }
    const int Foco = ShapeModel::Focused();
    // A press on a grouped shape replaces the selection with its whole group, and the focus is
    // then set back to the pressed shape.
    if (const TObjetoVetorial* O = PegaObjeto(Foco); O && O->Bloco >= 1) {
        LimpaSelecao();
        SelecionaGrupo(O->Bloco);
        SetFocused(Foco);
    }
    if (Foco >= 0) {
        // Without Shift, a press on an unselected shape clears the selection first, and the hit's
        // handle code is carried across the clear.
        if (!Shift.Contains(ssShift) && !EstaSelecionado(Foco)) {
            const int Codigo = HandleCode();
            LimpaSelecao();
            SetHandleCode(Codigo);
        }
        Seleciona(Foco);
    }
    if (OnFocou)
        OnFocou(this, Foco);
    // A press on empty space while not drawing starts a rubber band, drawn once here so the moves
    // can erase it.
    if (Foco < 0 && !FDesenhando) {
        FElastico = true;
        FEx1 = FEx2 = P.x;
        FEy1 = FEy2 = P.y;
        DesenhaElastico();
        return;
    }
    if (FDesenhando) {
        ReiniciaLigacoes();
        if (LigaConector(M, Foco, P.y, P.x))
            return;
        if (M.Tipo == tvBloco3D || M.Tipo == tvRetanguloTexto) {
            // The second corner lies one percent unit right and down from the first at the current
            // zoom. For example, Largura 640 at zoom 100 gives 6 pixels.
            const Pos Q = Posicao(X + PixelX(1) - PixelX(0), Y + PixelY(1) - PixelY(0));
            PoePonto(0, M, 0, 0, P.sx, P.sy);
            PoePonto(1, M, 0, 0, Q.sx, Q.sy);
            AdicionaObjeto();
            FDesenhando = false;
            AbreAtributos();
            ReDesenha();
            ReDesenha();
            FIgnoraProximo = false;
            int erro = 0;
            if (OnAtitudeDoObjetoVetorial)
                OnAtitudeDoObjetoVetorial(this, nullptr, nullptr, nullptr, erro);
            return;
        }
        if (M.Tipo == tvBloco && M.SubTipo != stBlocoGeral7 && M.SubTipo != stBlocoGeral8 &&
            M.SubTipo != stSeta) {
            SetFocused(-1);
            // The block's second corner is snapped from (x+1.5, y+1). Example: GradeX 1 and P.x
            // 10.2 give trunc(11.7) = 11, less ScrollX.
            const double gx = GradeX == 0 ? 1 : GradeX, gy = GradeY == 0 ? 1 : GradeY;
            PoePonto(0, M, 0, 0, P.sx, P.sy);
            PoePonto(1, M, 0, 0, std::trunc((P.x + 1.5) / gx) * gx - ScrollX(),
                     std::trunc((P.y + 1) / gy) * gy - ScrollY());
            AdicionaObjeto();
            const int Novo = NumeroDeObjetos() - 1;
            int erro = 0;
            if (OnAtitudeDoObjetoVetorial)
                OnAtitudeDoObjetoVetorial(this, PegaObjeto(Novo), nullptr, nullptr, erro);
            if (!Shift.Contains(ssShift))
                LimpaSelecao();
            Seleciona(Novo);
            if (OnFocou)
                OnFocou(this, ShapeModel::Focused());
            ReDesenha();
            FDesenhando = false;
            return;
        }
    }
    if (Foco >= 0) {
        // The anchor is kept in unscrolled coordinates (scroll added back), so each move's step
        // does not depend on scrolling.
        FArrastando = !FDesenhando;
        FAncoraX = ScrollX() + P.sx;
        FAncoraY = ScrollY() + P.sy;
        return;
    }
    // The first press of a multi-point drawing puts two points on the same spot; the moves then
    // drag the second.
    if (FDesenhando) {
        PoePonto(0, M, 0, 0, P.sx, P.sy);
        PoePonto(1, M, 0, 0, P.sx, P.sy);
        DesenhaModelo();
    }
}

void TObjPropy::MouseMove(TShiftState Shift, int X, int Y) {
    // A set cancelamouse drops the band and drag flags on the next move, once, without drawing
    // anything.
    if (cancelamouse) {
        cancelamouse = false;
        FElastico = false;
        FArrastando = false;
        TCustomControl::MouseMove(Shift, X, Y);
        return;
    }
    if (!Editing()) {
        TCustomControl::MouseMove(Shift, X, Y);
        return;
    }
    const Pos P = Posicao(X, Y);
    FUltima = P;
    if (FElastico) {
        DesenhaElastico();
        FEx2 = P.sx;
        FEy2 = P.sy;
        DesenhaElastico();
        return;
    }
    TObjetoVetorial& M = Template();
    if (!FArrastando) {
        if (FDesenhando) {
            SetCursor(8);
        } else {
            // Chooses the cursor from a hover hit test's handle code: 1..8 give the sizing cursors
            // in pairs, 9..1000 a cross, 1001..3000 cursor 7, and anything else depends on whether
            // a shape is under the mouse.
            const int Codigo = HandleCode();
            const int g = AchaNoPonto(P.y, P.x);
            const int c = HandleCode();
            SetHandleCode(Codigo); // the cursor's hit test must not change the drag's code
            if (c == 1 || c == 3) SetCursor(crSizeNWSE);
            else if (c == 2 || c == 4) SetCursor(crSizeNESW);
            else if (c == 5 || c == 8) SetCursor(crSizeWE);
            else if (c == 6 || c == 7) SetCursor(crSizeNS);
            else if (c >= 9 && c <= 1000) SetCursor(crCross);
            else if (c >= 1001 && c <= 3000) SetCursor(7);
            else SetCursor(g >= 0 ? 5 : 6);
        }
    }
    // The outline's last point follows the cursor, with an erase and redraw pair around the
    // change.
    if (FDesenhando && M.NumPontos > 0) {
        DesenhaModelo();
        PoePonto(M.NumPontos - 1, M, 0, 0, P.sx, P.sy);
        DesenhaModelo();
    }
    if (FArrastando) {
        // Applies only the step since the last move, then moves the anchor. Example: anchor 20, no
        // scroll, P.sx 23 gives a move of 3 and a new anchor of 23.
        MoveSelecionados(ScrollY() + P.sy - FAncoraY, ScrollX() + P.sx - FAncoraX);
        FAncoraX = ScrollX() + P.sx;
        FAncoraY = ScrollY() + P.sy;
        FMoveu = true;
    }
    if (ShapeModel::Focused() < 0)
        return;
    TCustomControl::MouseMove(Shift, X, Y);
}

void TObjPropy::MoveSelecionados(double dy, double dx) {
    const int Codigo = HandleCode();
    const auto* Sel = Selecao();
    // With no selection, the focused shape is moved or resized by its handle, with its marks
    // erased before and redrawn after.
    if (!Sel) {
        TObjetoVetorial* O = PegaObjeto(ShapeModel::Focused());
        if (!O)
            return;
        DesenhaMarcasDe(ShapeModel::Focused());
        MoveBorda(*O, ScrollX(), ScrollY(), true, dy, dx, Codigo);
        DesenhaMarcasDe(ShapeModel::Focused());
        return;
    }
    // Handles 1..8 resize the selection's bounding box and map every point from the old box to the
    // new; other codes move each selected shape.
    const bool Redimensiona = Codigo >= 1 && Codigo <= 8;
    TBox Velho{}, Novo{};
    if (Redimensiona) {
        Velho = LimitesDaSelecao();
        SetHandleCode(Codigo);
        // A box with all four coordinates at zero, or a step of zero, changes nothing.
        if ((Velho.x1 == 0 && Velho.y1 == 0 && Velho.x2 == 0 && Velho.y2 == 0) || (dx == 0 && dy == 0))
            return;
        Novo = Velho;
        switch (Codigo) {
        case haCantoSupEsq: Novo.x1 += dx; Novo.y1 += dy; break;
        case haCantoInfEsq: Novo.x1 += dx; Novo.y2 += dy; break;
        case haCantoInfDir: Novo.x2 += dx; Novo.y2 += dy; break;
        case haCantoSupDir: Novo.x2 += dx; Novo.y1 += dy; break;
        case haMeioEsq: Novo.x1 += dx; break;
        case haMeioInf: Novo.y2 += dy; break;
        case haMeioSup: Novo.y1 += dy; break;
        case haMeioDir: Novo.x2 += dx; break;
        default: break;
        }
        // A box narrower than half a grid cell refuses the whole step. Example: GradeX 2, x1 10
        // and x2 10.5 gives 10.5 - 1 < 10, so it returns. Otherwise the box is clamped to 0..100
        // and widened to one cell if the clamp collapsed it.
        if (Novo.x2 - GradeX / 2.0 < Novo.x1 || Novo.y1 + GradeY / 2.0 > Novo.y2)
            return;
        Novo.x2 = std::min(Novo.x2, 100.0);
        Novo.y2 = std::min(Novo.y2, 100.0);
        Novo.x1 = std::max(Novo.x1, 0.0);
        Novo.y1 = std::max(Novo.y1, 0.0);
        if (Novo.x1 >= Novo.x2) Novo.x2 = Novo.x1 + GradeX;
        if (Novo.y1 >= Novo.y2) Novo.y2 = Novo.y1 + GradeY;
    }
    TCanvas& C = Canvas();
    // Group frames and marks are drawn before and after the change, so the first pass erases what
    // the second redraws.
    DesenhaMoldurasDosGrupos(C);
    // Iterates a copy of the selection, so a change to the selection while shapes move cannot
    // upset the loop.
    const std::vector<std::int32_t> Lista = *Sel;
    for (const std::int32_t I : Lista) {
        TObjetoVetorial* O = PegaObjeto(I);
        if (!O)
            continue;
        DesenhaMarcasDe(I);
        if (Redimensiona) {
            const int Ultimo = O->Tipo == tvCubo ? O->NumPontos - 1 : O->NumPontos;
            for (int k = 0; k < Ultimo; ++k) {
                TPontoVetorial Q = LePonto(*O, k);
                Q.x = InterpolaLinear(Velho.x1, Novo.x1, Velho.x2, Novo.x2, Q.x);
                Q.y = InterpolaLinear(Velho.y1, Novo.y1, Velho.y2, Novo.y2, Q.y);
                GravaPonto(*O, k, Q);
            }
        } else {
            MoveBorda(*O, ScrollX(), ScrollY(), true, dy, dx, Codigo);
        }
        DesenhaMarcasDe(I);
    }
    DesenhaMoldurasDosGrupos(C);
    SetHandleCode(Codigo);
}

void TObjPropy::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (!Editing())
        return;
    const Pos P = Posicao(X, Y);
    if (FElastico) {
        // Erases the band and orders its corners. With Ctrl or Shift the corners are truncated to
        // the grid: FEx 30 and 12.7 with GradeX 5 give 10..30. Ctrl inserts space, Shift removes
        // space after a confirmation, and neither selects the region.
        FElastico = false;
        DesenhaElastico();
        double x1 = std::min(FEx1, FEx2), x2 = std::max(FEx1, FEx2);
        double y1 = std::min(FEy1, FEy2), y2 = std::max(FEy1, FEy2);
        const auto Ajusta = [](double v, int g) { return g == 0 ? v : std::trunc(v / g) * g; };
        if (Shift.Contains(ssCtrl) || Shift.Contains(ssShift)) {
            x1 = Ajusta(x1, GradeX); x2 = Ajusta(x2, GradeX);
            y1 = Ajusta(y1, GradeY); y2 = Ajusta(y2, GradeY);
        }
        if (Shift.Contains(ssCtrl))
            InsereEspaco(x1, y1, x2, y2);
        else if (Shift.Contains(ssShift)) {
            if (ShowMessageBox("Deseja mesmo eliminar espaço?"_a, "CONFIRMAÇÃO"_a,
                               MB_YESNO | MB_ICONQUESTION) == IDYES)
                EliminaEspaco(x1, y1, x2, y2);
        } else
            SelecionaRegiao(x1, y1, x2, y2);
        ReDesenha();
        return;
    }
    if (!FArrastando)
        return;
    // The release position's step is applied as a last move.
    MoveSelecionados(ScrollY() + P.sy - FAncoraY, ScrollX() + P.sx - FAncoraX);
    const int Foco = ShapeModel::Focused();
    // A focus outside the selection drops the selection. With no selection, a connector dragged by
    // its end handle (code 9 plus its point count) is relinked to the port under the release.
    if (const auto* Sel = Selecao(); Sel && !EstaSelecionado(Foco)) {
        LimpaSelecao();
        SetFocused(Foco);
    } else if (!Sel) {
        if (TObjetoVetorial* K = PegaObjeto(Foco); K && K->Tipo == tvConector && HandleCode() == 9 + K->NumPontos)
            LigaConector(*K, AchaNoPonto(P.y, P.x), P.y, P.x);
    }
    // A click that did not move, with an earlier focus, re-focuses through AchaNoPontoAbaixo from
    // the focused index less one and selects the result, added to the selection with Shift.
    if (!FMoveu && PreviousFocus() >= 0) {
        const int f = AchaNoPontoAbaixo(ShapeModel::Focused() - 1, P.y, P.x);
        SetFocused(f);
        if (f >= 0) {
            if (!Shift.Contains(ssShift) && !EstaSelecionado(f))
                LimpaSelecao();
            Seleciona(f);
        }
        if (OnFocou)
            OnFocou(this, ShapeModel::Focused());
    }
    ReDesenha();
    FArrastando = false;
}

// The band is erased by a second inverted pass. A drag just stops with a repaint, leaving shapes
// where the last move put them.
void TObjPropy::CancelaArrasto() {
    if (FElastico) {
        FElastico = false;
        DesenhaElastico();
    }
    if (FArrastando) {
        FArrastando = false;
        ReDesenha();
    }
}

// Skips connectors, blocks and a missing callback. After a confirmed dialog on a grouped shape,
// its text is copied to every other shape of the same group.
void TObjPropy::AbreAtributos() {
    const int Foco = ShapeModel::Focused();
    TObjetoVetorial* O = PegaObjeto(Foco);
    if (!O || O->Tipo == tvConector || O->Tipo == tvBloco || !EditaAtributos)
        return;
    if (!EditaAtributos(this, Foco, O) || O->Bloco < 1)
        return;
    const AnsiString BufferDeTexto = TextoDoObjeto(*O);
    for (int I = 0; I < NumeroDeObjetos(); ++I)
        if (I != Foco && PegaObjeto(I)->Bloco == O->Bloco)
            DefineTextoDoObjeto(*PegaObjeto(I), BufferDeTexto);
}

void TObjPropy::DblClick() {
    if (!Editing()) {
        TCustomControl::DblClick();
        return;
    }
    // A double-click ends a multi-point drawing. An arrow block with more than two points gives up
    // its last point and takes the line colour 0x800000; the template is then added and reported.
    if (FDesenhando) {
        TObjetoVetorial& M = Template();
        if (M.Tipo == tvBloco && M.SubTipo == stSeta && M.NumPontos > 2) {
            M.CorLinha = 0x800000;
            DefineNumPontos(M, M.NumPontos - 1);
            ReDesenha();
        }
        AdicionaObjeto();
        FDesenhando = false;
        int erro = 0;
        if (OnAtitudeDoObjetoVetorial)
            OnAtitudeDoObjetoVetorial(this, PegaObjeto(NumeroDeObjetos() - 1), nullptr, nullptr, erro);
        Refresh();
        FIgnoraProximo = true;
        return;
    }
    const int Foco = ShapeModel::Focused();
    // With no focus, OnDbClique gets -1 only when nothing is selected.
    if (Foco < 0) {
        if ((!Selecao() || Selecao()->empty()) && OnDbClique)
            OnDbClique(this, -1);
        return;
    }
    if (OnDbClique) {
        OnDbClique(this, Foco);
        FArrastando = false;
        FIgnoraProximo = true;
    }
    // The drag is cleared and the next press swallowed, so the double-click does not start a move.
    AbreAtributos();
    FArrastando = false;
    FIgnoraProximo = true;
    ReDesenha();
}

void TObjPropy::KeyDown(std::uint16_t& Key, TShiftState Shift) {
    // Delete removes the selection and still goes on to the base handler.
    if (Key == VK_DELETE && Editing())
        ApagaSelecionados();
    // Esc in the middle of a press lets go of it as any cancel mode does.
    if (Key == VK_ESCAPE && (FElastico || FArrastando)) {
        Perform(WM_CANCELMODE);
        Key = 0;
        return;
    }
    TCustomControl::KeyDown(Key, Shift);
}
