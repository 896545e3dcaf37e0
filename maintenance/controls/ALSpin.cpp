// TLSpin: the step, the repeat timer and the drawing of the two buttons.
#include "maintenance/controls/ALSpin.h"

#include "platform/gfx/Canvas.h"
#include "platform/gui/Timer.h"
#include "platform/rtl/TickCount.h"

#include <algorithm>
#include <array>

namespace {

// The arrows of the original's "UG" and "DG" resources: a black triangle on the button face,
// which is the transparent colour. It is named, not taken from the bottom-left pixel: the up
// arrow's base covers that pixel, which would make the triangle itself transparent.
void DesenhaSeta(TBitmap& Glyph, bool ParaCima) {
    Glyph.SetSize(7, 4);
    TCanvas& C = Glyph.Canvas();
    C.Brush().SetColor(clBtnFace);
    C.FillRect(Rect(0, 0, 7, 4));
    C.Pen().SetColor(clBlack);
    for (int Linha = 0; Linha < 4; ++Linha) {
        const int Y = ParaCima ? 3 - Linha : Linha;
        C.MoveTo(Linha, Y);
        C.LineTo(7 - Linha, Y);
    }
    Glyph.SetTransparentColor(clBtnFace);
    Glyph.SetTransparent(true);
}

void Moldura(TCanvas& C, const TRect& R, bool Pressionado) {
    C.Pen().SetColor(Pressionado ? clBtnShadow : clBtnHighlight);
    C.MoveTo(R.Left, R.Bottom - 1);
    C.LineTo(R.Left, R.Top);
    C.LineTo(R.Right - 1, R.Top);
    C.Pen().SetColor(Pressionado ? clBtnHighlight : clBtnShadow);
    C.LineTo(R.Right - 1, R.Bottom - 1);
    C.LineTo(R.Left - 1, R.Bottom - 1);
}

} // namespace

TLSpin::TLSpin(TComponent* AOwner) : TCustomControl(AOwner) {
    SetBounds(0, 0, 200, 150);
    SetParentFont(true);
    SetTabStop(false);
    DesenhaSeta(FUpGlyph, true);
    DesenhaSeta(FDownGlyph, false);
    FTimer = new TTimer(this);
    FTimer->SetEnabled(false);
    FTimer->SetInterval(0);
    FTimer->OnTimer = [this](TObject*) { Repete(); };
}

TLSpin::~TLSpin() = default;

void TLSpin::SetUpGlyph(const TBitmap& Value) {
    FUpGlyph.Assign(Value);
    Invalidate();
}

void TLSpin::SetDownGlyph(const TBitmap& Value) {
    FDownGlyph.Assign(Value);
    Invalidate();
}

TLSpin::TMetade TLSpin::MetadeEm(int X, int Y) const {
    if (X < 0 || Y < 0 || X >= Width() || Y >= Height())
        return mNenhuma;
    return Y < Height() / 2 ? mCima : mBaixo;
}

void TLSpin::Pressiona(TMetade Metade) {
    if (Metade == FPressionada)
        return;
    FPressionada = Metade;
    Invalidate();
}

void TLSpin::Passa(bool ParaCima) {
    // Max first, then Min: limits out of order leave the value at Min.
    Valor = ParaCima ? Valor + Passo : Valor - Passo;
    if (Valor > Max)
        Valor = Max;
    if (Valor < Min)
        Valor = Min;
    if (ParaCima && OnCima)
        OnCima(this);
    if (!ParaCima && OnBaixo)
        OnBaixo(this);
    if (OnMuda)
        OnMuda(this);
    if (ParadeRodar) {
        FPressionada = mNenhuma;
        Invalidate();
        ParadeRodar = false;
    }
}

void TLSpin::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft)
        return;
    const TMetade Metade = MetadeEm(X, Y);
    if (Metade == mNenhuma)
        return;
    SetMouseCapture(true);
    FSegurando = true;
    Pressiona(Metade);
    FInicio = GetTickCount();
    Passa(Metade == mCima);
    FTimer->SetInterval(static_cast<std::uint32_t>(std::max(Tempo, 1)));
    FTimer->SetEnabled(true);
}

void TLSpin::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomControl::MouseMove(Shift, X, Y);
    if (FSegurando)
        Pressiona(MetadeEm(X, Y));
}

void TLSpin::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    const bool Segurava = FSegurando;
    ParaTimer();
    if (Segurava)
        SetMouseCapture(false);
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TLSpin::DesligaRepeticao() {
    FTimer->SetInterval(0);
    FTimer->SetEnabled(false);
}

void TLSpin::ParaTimer() {
    DesligaRepeticao();
    FSegurando = false;
    FPressionada = mNenhuma;
    Invalidate();
}

// Repeating starts once twice the interval has passed since the press, then follows every
// tick; the half under the pointer decides the direction.
void TLSpin::Repete() {
    if (GetTickCount() - FInicio <= 2 * static_cast<std::uint32_t>(std::max(Tempo, 0)))
        return;
    if (FPressionada != mNenhuma)
        Passa(FPressionada == mCima);
}

void TLSpin::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_GETDLGCODE:
        Message.Result = DLGC_WANTARROWS;
        return;
    case WM_CANCELMODE:
        // The capture went elsewhere (a box, another window): the repeat must not go on.
        ParaTimer();
        TCustomControl::WndProc(Message);
        return;
    default:
        TCustomControl::WndProc(Message);
    }
}

void TLSpin::Paint() {
    const int W = Width(), H = Height();
    if (W <= 0 || H <= 0)
        return;
    TBitmap Fundo(W, H);
    TCanvas& C = Fundo.Canvas();
    C.Brush().SetColor(clBtnFace);
    C.FillRect(Rect(0, 0, W, H));
    const int Meio = H / 2;
    const std::array<std::pair<TRect, TBitmap*>, 2> Botoes = {{
        {Rect(0, 0, W, Meio), &FUpGlyph},
        {Rect(0, Meio, W, H), &FDownGlyph},
    }};
    for (std::size_t I = 0; I < Botoes.size(); ++I) {
        const auto& [R, Glyph] = Botoes[I];
        const bool Pressionado = FPressionada == (I == 0 ? mCima : mBaixo);
        const int Desvio = Pressionado ? 1 : 0;
        const int CentroY = I == 0 ? H / 4 : 3 * H / 4;
        if (!Glyph->Empty())
            C.Draw((W - Glyph->Width()) / 2 + Desvio, CentroY - Glyph->Height() / 2 + Desvio, *Glyph);
        Moldura(C, R, Pressionado);
    }
    Canvas().Draw(0, 0, Fundo);
}
