/*
 * Draws and drives the combo-like control. The edit fills the left part, and the button is painted
 * by hand in the strip of FLargura pixels at the right end. A press on the button draws it pressed
 * and focuses the edit. While the press lasts, moves redraw it as the pointer enters or leaves the
 * strip. The release, wherever it falls, draws it raised and drops the list down through dn. The
 * list's line-draw and click callbacks come back through DesenhaLinha and Escolhe to the control's
 * own events.
 */
#include "data/controls/Combarq.h"

#include "data/controls/CombarqLista.h"
#include "platform/gfx/Canvas.h"

#include <algorithm>

// The list window lives in FLista for as long as the control does, and the lambdas below capture
// this, so every line the list draws and every click on it calls back into this control.
TCombarq::TCombarq(TComponent* AOwner) : TCustomControl(AOwner), FLista(std::make_unique<TCombarqLista>(*this)) {
    FEdit = new TLBEditx(this);
    FEdit->SetParent(this);
    FEdit->SetVisible(true);
    FLista->Font().SetName("MS Sans Serif");
    FLista->Font().SetSize(8);
    FLista->OnDesenhaLinha = [this](TObject*, std::int32_t Linha, const TRect& R, bool Selecionado) {
        DesenhaLinha(Linha, R, Selecionado);
    };
    FLista->OnClica = [this](TObject*) { Escolhe(); };
    SetTabStop(true);
    // With the default FLargura of 20, PoeEdit gives the edit 200 - 20 - 2 = 178 pixels of width
    // and 25 - 2 = 23 of height.
    SetBounds(Left(), Top(), 200, 25);
}

TCombarq::~TCombarq() = default;

TJanif& TCombarq::Lista() { return *FLista; }

AnsiString TCombarq::Text() const { return FEdit->Text(); }

void TCombarq::SetText(const AnsiString& Value) {
    FEdit->SetText(Value);
    Invalidate();
}

AnsiString TCombarq::Variavel() const { return FEdit->Variavel; }

void TCombarq::SetVariavel(const AnsiString& Value) { FEdit->Variavel = Value; }

void TCombarq::SetLinha(std::int32_t Value) {
    FLinha = Value;
    Invalidate();
}

void TCombarq::SetLinhas(std::int32_t Value) {
    FLinhas = Value;
    Invalidate();
}

void TCombarq::SetLargura(int Value) {
    FLargura = Value;
    PoeEdit();
    Invalidate();
}

// The edit starts one pixel down and stops two pixels short of the button strip. std::max keeps
// both sizes at zero when the control is narrower than the button: width 15 with FLargura 20 gives
// max(-7, 0) = 0.
void TCombarq::PoeEdit() { FEdit->SetBounds(0, 1, std::max(Width() - FLargura - 2, 0), std::max(Height() - 2, 0)); }

void TCombarq::FocaEdit() {
    if (FEdit->CanFocus())
        FEdit->SetFocus();
}

// The button is the rightmost FLargura columns over the full height: with width 200 and FLargura
// 20 that is X from 180 to 199.
bool TCombarq::NoBotao(int X, int Y) const { return X >= Width() - FLargura && X <= Width() - 1 && Y >= 0 && Y < Height(); }

void TCombarq::BoundsChanged(bool Resized) {
    TCustomControl::BoundsChanged(Resized);
    PoeEdit();
    // Drawing needs a window handle, so before one exists only the edit is placed; Paint draws the
    // button later.
    if (HandleAllocated())
        DesenhaBotao(FDesenhoApertado);
}

void TCombarq::Paint() {
    TCanvas& C = Canvas();
    // The corners the edit and the button leave take the control's colour.
    C.Brush().SetStyle(bsSolid);
    C.Brush().SetColor(Color());
    C.FillRect(ClientRect());
    // The edit is placed again here, so it matches the current size and FLargura before the button
    // is drawn in its remembered state.
    PoeEdit();
    DesenhaBotao(FDesenhoApertado);
}

void TCombarq::DesenhaBotao(bool Apertado) {
    // The drawn state is recorded so that MouseMove redraws only when the pointer crosses the
    // strip's edge, and so Paint and BoundsChanged can repeat it.
    FDesenhoApertado = Apertado;
    TCanvas& C = Canvas();
    const int W = Width();
    const int H = Height();
    const int X0 = W - FLargura - 2;
    auto Linha = [&](TColor Cor, int X1, int Y1, int X2, int Y2) {
        C.Pen().SetColor(Cor);
        C.MoveTo(X1, Y1);
        C.LineTo(X2, Y2);
    };
    Linha(clBtnShadow, X0, 0, W, 0);
    Linha(clWindowText, X0, 1, W, 1);
    Linha(clBtnFace, X0, H - 2, W, H - 2);
    Linha(clBtnHighlight, X0, H - 1, W, H - 1);
    Linha(clBtnHighlight, W - 1, 0, W - 1, H);
    Linha(clBtnFace, W - 2, 1, W - 2, H - 2);
    // The face, from (W - Largura, 2) to (W - 3, H - 3) both included.
    const int L = W - FLargura, T = 2, R = W - 3, B = H - 3;
    // A control too small for a face gets only its frame lines: height 4 gives B = 1 < T = 2.
    if (R < L || B < T)
        return;
    C.Brush().SetStyle(bsSolid);
    C.Brush().SetColor(clBtnFace);
    C.FillRect(Rect(L, T, R + 1, B + 1));
    const TColor Claro = Apertado ? clWindowText : clBtnHighlight;
    const TColor Escuro = Apertado ? clWindowText : clBtnShadow;
    Linha(Claro, L, B, L, T);
    Linha(Claro, L, T, R + 1, T);
    Linha(Escuro, R, T, R, B + 1);
    Linha(Escuro, L, B, R + 1, B);
    // The arrow: rows of 6, 4 and 2 pixels centred on the face, one pixel down and right
    // while pressed.
    const int D = Apertado ? 1 : 0;
    // With width 200, height 25 and FLargura 20, the face spans L = 180 to R = 197 and T = 2 to B
    // = 22. Raised, this gives Cx = 189 and Cy = 11, so the rows fall at y 10, 11 and 12.
    const int Cx = (L + R + 1) / 2 + D;
    const int Cy = (T + B + 1) / 2 - 1 + D;
    for (int K = 0; K < 3; ++K) {
        const int Meia = 3 - K;
        Linha(clWindowText, Cx - Meia, Cy - 1 + K, Cx + Meia, Cy - 1 + K);
    }
}

void TCombarq::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (NoBotao(X, Y)) {
        FApertado = true;
        DesenhaBotao(true);
        PoeEdit();
        // The focus goes to a part of this control: the press goes on (the layer ends
        // whatever the capture's holder tracks when the focus moves elsewhere).
        FFocandoNaPressao = true;
        FocaEdit();
        FFocandoNaPressao = false;
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCombarq::MouseMove(TShiftState Shift, int X, int Y) {
    // Redraws only during a press, and only when the pointer is now on the other side of the
    // strip's edge from the last drawing.
    if (FApertado && NoBotao(X, Y) != FDesenhoApertado)
        DesenhaBotao(NoBotao(X, Y));
    TCustomControl::MouseMove(Shift, X, Y);
}

void TCombarq::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // The base handler always runs first; only a release that ends a press on the button goes on.
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (!FApertado)
        return;
    FApertado = false;
    DesenhaBotao(false);
    // A release outside the strip still drops the list down, but only a release inside it
    // refocuses the edit first.
    if (NoBotao(X, Y)) {
        PoeEdit();
        FocaEdit();
    }
    dn();
}

void TCombarq::DropDown() {
    if (OnDropDown)
        OnDropDown(this);
}

// The list under the control, as wide as the control less 4 pixels, placed through the
// control's own place on the screen.
void TCombarq::dn() {
    // OnDropDown fires before the list is sized and given FLinhas and FLinha, so a handler that
    // changes Linha or Linhas is seen here.
    DropDown();
    TJanif& L = *FLista;
    L.Canvas().Font().Assign(Font());
    const TPoint Canto = ClientToScreen(TPoint{0, Height() - 2});
    // For width 200 the list is 196 wide, and a font Height of -11 makes it 50 + 110 = 160 high;
    // the width never goes below 1.
    L.SetBounds(Canto.X, Canto.Y, std::max(Width() - 4, 1), 50 - 10 * L.Font().Height());
    L.SetLinhas(FLinhas);
    L.SetValor(FLinha);
    L.Show();
    if (L.CanFocus())
        L.SetFocus();
    Canvas().Font().Assign(Font());
}

void TCombarq::DesenhaLinha(std::int32_t Linha, const TRect& R, bool Selecionado) {
    if (OnDesenhaLinha)
        OnDesenhaLinha(this, Linha, R, Selecionado);
}

void TCombarq::Escolhe() {
    if (OnEscolhe)
        OnEscolhe(this);
    // The edit is focused after a choice whether or not OnEscolhe is set.
    FocaEdit();
}

void TCombarq::WndProc(TMessage& Message) {
    // Cancel-mode messages are swallowed only while MouseDown is focusing the edit; at any other
    // time they reach the base class.
    if ((Message.Msg == WM_CANCELMODE || Message.Msg == CM_CANCELMODE) && FFocandoNaPressao)
        return;
    if (Message.Msg == WM_ERASEBKGND) {
        Message.Result = 0; // Paint covers the control
        return;
    }
    TCustomControl::WndProc(Message);
}
