// TFEditorDeObjetos1: editing in Tela1. A left click picks or inserts, a left drag moves,
// scales or turns the selection along the chosen axis in grid steps, a right drag orbits the
// camera, and the keys do the same in fixed steps.
#include "apps/panorel3D/FEditorDeObjetos1.h"

#include "foundation/drawing/MPanel.h"
#include "platform/gui/CursorPos.h"
#include "platform/gui/ListBox.h"

#include <cmath>

void TFEditorDeObjetos1::InsereComFerramenta() {
    Doc.GuardaDesfazer();
    const int Novo = Doc.NomeAutomatico(Doc.Modelo());
    FFerramenta = 0;
    MostraNasBarras();
    DesmarcaTudo();
    AtualizaListaElementos();
    SelecionaElemento(Novo);
    ReconstroiCena();
}

void TFEditorDeObjetos1::TelaDesce(TMouseButton Button, TShiftState Shift, int X, int Y) {
    FocaTela();
    if (Button == mbLeft && FFerramenta != 0) {
        InsereComFerramenta();
        return;
    }
    if (Button == mbLeft) {
        const TVector3 P = ViewUnProject(*View, X, Y);
        FUltimaEscolha = {X, Y};
        // The ground drag measures each step from the ground point under the press, as it
        // measures the steps after it: from the picked surface point (a box's top face lies
        // far from the ground under it) the first motion threw the element across the scene.
        FReferencia = PontoDoArrastoXZ(ViewPickGround(*View, X, Y), Doc.Passo, View->OrthoMin, View->OrthoMax);
        const int I = ElementoNoPonto(Doc.Elementos(), P);
        // The state before the drag becomes a snapshot only if the drag changes something.
        Doc.IniciaGesto();
        if (I < 0 || !Doc.ElementoSelecionado(I)) {
            if (!Shift.Contains(ssShift))
                DesmarcaTudo();
            if (I >= 0)
                SelecionaElemento(I);
        }
        ReconstroiCena();
        FArrastoEsquerdo = true;
    }
    FUltimaEscolha = {X, Y};
    FPressao = {X, Y};
    FUltimaOrbita = {X, Y};
    FArrastoDireito = Button == mbRight;
}

void TFEditorDeObjetos1::TelaMove(TShiftState, int X, int Y) {
    if (!View)
        return;
    if (FArrastoDireito) {
        if (X != FUltimaOrbita.X)
            ViewOrbit(*View, 0, FUltimaOrbita.X - X, 0);
        if (Y != FUltimaOrbita.Y) {
            const TVector3 Olhar{View->Eye.X - View->Centre.X, View->Eye.Y - View->Centre.Y,
                                 View->Eye.Z - View->Centre.Z};
            const TVector3 Eixo = CrossProduct(View->Up, Olhar);
            ViewRotateAxis(*View, Y - FUltimaOrbita.Y, Eixo.X, Eixo.Y, Eixo.Z);
        }
        FUltimaOrbita = {X, Y};
        ViewLookAt(*View);
        DesenhaCena();
        return;
    }
    if (FArrastoEsquerdo && FFerramenta == 0) {
        if (Doc.TotalSelecionados() > 0)
            ArrastaEsquerdo(X, Y);
        return;
    }
    if (!FArrastoEsquerdo && FFerramenta != 0) {
        const TVector3 Q = ViewPickGround(*View, X, Y);
        Doc.Modelo().X = NaGrade(Q.X, Doc.Passo.X);
        Doc.Modelo().Z = NaGrade(Q.Z, Doc.Passo.Z);
        ReconstroiCena();
    }
}

void TFEditorDeObjetos1::ArrastaEsquerdo(int X, int Y) {
    TPassosArrasto P;
    if (FEixo == eixoXZ) {
        const TVector3 Q = PontoDoArrastoXZ(ViewPickGround(*View, X, Y), Doc.Passo, View->OrthoMin, View->OrthoMax);
        P = PassosXZ(FReferencia, Q);
    } else {
        const TPoint X1 = ViewProject(*View, View->OrthoMin.X, 0, 0);
        const TPoint X2 = ViewProject(*View, View->OrthoMax.X, 0, 0);
        const TPoint Y1 = ViewProject(*View, 0, View->OrthoMin.Y, 0);
        const TPoint Y2 = ViewProject(*View, 0, View->OrthoMax.Y, 0);
        P = PassosEixo(std::abs(X1.X - X2.X), std::abs(Y1.Y - Y2.Y), FUltimaEscolha.X - X, FUltimaEscolha.Y - Y,
                       Doc.Passo);
        if (P.Avanca)
            FUltimaEscolha = {X, Y};
    }
    if (P.A == 0 && P.B == 0 && P.C == 0)
        return; // no whole step yet: nothing changes, nothing to draw again
    for (int I : Doc.IndicesSelecionados())
        AjustaArrasto(Doc.Elemento(I), FMovimento, FEixo, P, Doc.Passo);
    MostraSelecionado();
    Doc.GestoMudou();
    // The rest of the scene stays as it is while the drag lasts: compiled once, apart from
    // the selection, each step compiles only the elements it moves.
    Doc.Cena.AlturaTela = Tela1->Height();
    if (!Doc.Cena.SelecaoSeparada) {
        Doc.Cena.SelecaoSeparada = true;
        ::ReconstroiCena(Doc.Cena);
    } else {
        ::ReconstroiSelecao(Doc.Cena);
    }
}

void TFEditorDeObjetos1::TelaSobe(TMouseButton, TShiftState, int, int) {
    if (FArrastoDireito)
        FPonteiroDevolvido = SetCursorPos(Tela1->ClientToScreen(FPressao));
    CancelaArrastos();
}

// A drag cut short keeps what it did so far (one undo step, as a release would) and changes
// nothing more; the pointer is not put back after an orbit, as it may be over another window.
void TFEditorDeObjetos1::CancelaArrastos() {
    FArrastoDireito = false;
    FArrastoEsquerdo = false;
    Doc.TerminaGesto();
    if (Doc.Cena.SelecaoSeparada) {
        Doc.Cena.SelecaoSeparada = false; // one list again, in the elements' order
        ReconstroiCena();
    }
}

void TFEditorDeObjetos1::Tecla(std::uint16_t& Key, TShiftState Shift) {
    if (!View || !Tela1->Focused())
        return;
    switch (Key) {
    case 'X':
    case 'Y':
    case 'Z':
        if (Key == 'Z' && Shift.Contains(ssCtrl)) {
            Desfazer();
            return;
        }
        EscolheEixo(Key - 'X');
        break;
    case 'G': EscolheMovimento(movMover); break;
    case 'S': EscolheMovimento(movEscalar); break;
    case 'R': EscolheMovimento(movRotacionar); break;
    case '1':
    case '2':
    case '3':
    case '4': EscolheCamera(Key - '1'); return;
    case VK_ADD:
    case VK_SUBTRACT:
        Aproxima(*View, Key == VK_ADD ? 0.5 : -0.5);
        ViewLookAt(*View);
        break;
    case VK_RETURN:
        if (FFerramenta != 0)
            InsereComFerramenta();
        break;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: Seta(Key, Shift); return;
    default: return;
    }
    DesenhaCena();
}

void TFEditorDeObjetos1::Seta(std::uint16_t Key, TShiftState Shift) {
    const bool Vertical = Key == VK_UP || Key == VK_DOWN;
    const int S = (Key == VK_LEFT || Key == VK_UP) ? 1 : -1;
    const double G = Doc.Passo.Y;
    if (!Vertical && Shift.Contains(ssAlt)) {
        ViewOrbit(*View, 0, 5 * S, 0);
    } else if (Shift.Contains(ssCtrl)) {
        double& Centro = Vertical ? View->Centre.Y : View->Centre.X;
        double& Olho = Vertical ? View->Eye.Y : View->Eye.X;
        Centro += S * G;
        Olho += S * G;
    } else if (Vertical && Shift.Contains(ssAlt)) {
        const TVector3 Olhar{View->Eye.X - View->Centre.X, View->Eye.Y - View->Centre.Y, View->Eye.Z - View->Centre.Z};
        const TVector3 Eixo = CrossProduct(View->Up, Olhar);
        ViewRotateAxis(*View, 5 * S, Eixo.X, Eixo.Y, Eixo.Z);
    } else {
        if (FFerramenta != 0) {
            AjustaTecla(Doc.Modelo(), FMovimento, FEixo, Vertical, S, G);
        } else {
            const std::vector<int> Indices = Doc.IndicesSelecionados();
            Doc.Altera(Indices, [&](TElemento3D& E) { AjustaTecla(E, FMovimento, FEixo, Vertical, S, G); });
            MostraSelecionado();
        }
        ReconstroiCena();
        return;
    }
    ViewLookAt(*View);
    DesenhaCena();
}
