// TSBM: painting, the mouse state machine, groups and the glyph's background.
#include "foundation/controls/ASBM.h"

#include "foundation/controls/Alhint.h"
#include "platform/gfx/Canvas.h"
#include "platform/gui/StdCtrls.h"
#include "platform/gui/WinControl.h"
#include "platform/rtl/TickCount.h"

namespace {

constexpr TColor CinzaDoGlyph = RGB(192, 192, 192);
constexpr int AtrasoDoHint = 500;

} // namespace

TSBM::TSBM(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetBounds(0, 0, 200, 150);
}

TSBM::~TSBM() = default;

void TSBM::SetTextoAlinhamento(int Value) {
    if (Value == FTextoAlinhamento)
        return;
    FTextoAlinhamento = Value;
    Repaint();
}

void TSBM::SetGlyph(const TBitmap& Value) {
    FGlyph.Assign(Value);
    if (!ComponentState().Contains(csLoading))
        TrocaFundoDoGlyph();
    Repaint();
}

void TSBM::Loaded() {
    TGraphicControl::Loaded();
    TrocaFundoDoGlyph();
}

// Glyphs were drawn on the classic grey face; on any other face colour their grey background
// takes the face's colour so the picture sits on the button as it did there.
void TSBM::TrocaFundoDoGlyph() {
    if (FGlyph.Empty() || ComponentState().Contains(csDesigning))
        return;
    const TColor Face = ColorToRGB(clBtnFace);
    if (Face == CinzaDoGlyph)
        return;
    FGlyph.SetPixelFormat(pf24bit);
    const std::uint8_t FaceB = static_cast<std::uint8_t>((Face >> 16) & 0xFF);
    const std::uint8_t FaceG = static_cast<std::uint8_t>((Face >> 8) & 0xFF);
    const std::uint8_t FaceR = static_cast<std::uint8_t>(Face & 0xFF);
    for (int Y = 0; Y < FGlyph.Height(); ++Y) {
        std::uint8_t* Row = FGlyph.ScanLine(Y);
        for (int X = 0; X < FGlyph.Width(); ++X) {
            std::uint8_t* Px = Row + 3 * X; // B, G, R
            if (Px[0] == 192 && Px[1] == 192 && Px[2] == 192) {
                Px[0] = FaceB;
                Px[1] = FaceG;
                Px[2] = FaceR;
            }
        }
    }
}

void TSBM::SetDown(bool Value) {
    if (FGroupIndex <= 0) {
        FPressionado = false;
        FDown = Value;
        Repaint();
        return;
    }
    // Kept as the suite has always done it: even setting a group button up releases the
    // rest of its group.
    FPressionado = Value;
    SoltaGrupo();
    if (Value != FDown) {
        FDown = Value;
        if (FExecutaEventoDown)
            Click();
    }
    Repaint();
}

void TSBM::SetGroupIndex(int Value) {
    FGroupIndex = Value;
    FPressionado = Value > 0 && FDown;
    Repaint();
}

void TSBM::SetW98(bool Value) {
    if (Value == FW98)
        return;
    FW98 = Value;
    Repaint();
}

void TSBM::FDownaux(bool Value) {
    FDown = Value;
    FPressionado = FGroupIndex > 0 && Value;
    Repaint();
}

// Every other button of this one's parent and group goes up, without events. The original
// told the buttons apart by Name, so two unnamed buttons of one group (made at run time)
// could both be down; they are told apart by identity here.
void TSBM::SoltaGrupo() {
    if (FGroupIndex == 0 || !Parent())
        return;
    TWinControl* Pai = Parent();
    for (int I = 0; I < Pai->ControlCount(); ++I) {
        auto* Outro = dynamic_cast<TSBM*>(Pai->Controls(I));
        if (!Outro || Outro == this || Outro->FGroupIndex != FGroupIndex)
            continue;
        Outro->FDown = false;
        Outro->FPressionado = false;
        Outro->Repaint();
    }
}

bool TSBM::Dentro(int X, int Y) const {
    return X >= 0 && X <= Width() && Y >= 0 && Y <= Height();
}

void TSBM::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button != mbLeft)
        return;
    if (FMostraHint)
        HideHintBubble();
    FUltimoToque = GetTickCount();
    FPressionado = true;
    FRastreando = true;
    Repaint();
    TGraphicControl::MouseDown(Button, Shift, X, Y);
}

void TSBM::MouseMove(TShiftState Shift, int X, int Y) {
    if (!FRastreando)
        return;
    FPressionado = Dentro(X, Y);
    Repaint();
    TGraphicControl::MouseMove(Shift, X, Y);
}

// The left button's release, before the layer's own handling fires the click.
void TSBM::BotaoSolto(int X, int Y) {
    if (FRastreando) {
        FRastreando = false;
        if (!Dentro(X, Y)) {
            FPressionado = FGroupIndex > 0 && FDown;
        } else if (FGroupIndex > 0) {
            FDown = FAllowAllUp ? !FDown : true;
            FPressionado = FDown;
            SoltaGrupo();
        } else {
            FPressionado = false;
        }
        if (FEstadoDuplo && Dentro(X, Y))
            FPressionado = FDown;
        Repaint();
    }
    if (FMostraHint && X > 0 && X < Width() && Y > 0 && Y < Height())
        ShowHintBubble(Hint(), AtrasoDoHint);
}

void TSBM::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_ERASEBKGND:
        Message.Result = 0;
        return;
    case WM_LBUTTONUP:
        BotaoSolto(XFromLParam(Message.LParam), YFromLParam(Message.LParam));
        break;
    case WM_CANCELMODE:
    case CM_CANCELMODE:
        // The press is forgotten (focus moved, a modal box came up): nothing stays sunken.
        if (FRastreando) {
            FRastreando = false;
            FPressionado = FGroupIndex > 0 && FDown;
            Repaint();
        }
        break;
    case CM_TEXTCHANGED:
        Repaint();
        return;
    case CM_DIALOGCHAR:
        if (Enabled() && IsAccel(static_cast<char>(Message.WParam), Caption())) {
            Click();
            Message.Result = 1;
        }
        return;
    case CM_MOUSEENTER:
        FSobre = true;
        if (FW98)
            Repaint();
        if (FMostraHint)
            ShowHintBubble(Hint(), AtrasoDoHint);
        break;
    case CM_MOUSELEAVE:
        FSobre = false;
        if (FW98)
            Repaint();
        if (FMostraHint)
            HideHintBubble();
        break;
    default:
        break;
    }
    TGraphicControl::WndProc(Message);
}

void TSBM::Paint() {
    if (Visible())
        PaintOn(Canvas());
}

void TSBM::PaintOn(TCanvas& C) {
    const TRect Cliente = ClientRect();
    C.Brush().SetStyle(bsSolid);
    C.Brush().SetColor(clBtnFace);
    C.FillRect(Cliente);
    C.Font().Assign(Font());

    const int Linha = C.TextHeight("W");
    TRect R = Cliente;
    R.Top = (Cliente.Height() - Linha) / 2;
    R.Left += FPressionado ? 5 : 3;
    if (FPressionado)
        R.Top += 1;

    if (!FGlyph.Empty()) {
        const int D = FPressionado ? 1 : 0;
        const int GW = FGlyph.Width();
        const int GH = FGlyph.Height();
        if (FTextoAlinhamento == 1) {
            C.Draw(R.Left + D, (Cliente.Height() - GH) / 2 + D, FGlyph);
            R.Left = GW + 2 * R.Left;
        } else if (FTextoAlinhamento == 3) {
            const int Y = (Cliente.Height() - GH) / 2 - Linha / 2 + D;
            C.Draw((Cliente.Width() - GW) / 2 + D, Y, FGlyph);
            R.Top = Y + GH;
        } else {
            C.Draw((Cliente.Width() - GW) / 2 + D, (Cliente.Height() - GH) / 2 + D, FGlyph);
        }
    }

    std::uint32_t Flags = DT_EXPANDTABS | DT_VCENTER;
    Flags |= FTextoAlinhamento == 1 ? DT_LEFT : FTextoAlinhamento == 2 ? DT_RIGHT : DT_CENTER;
    if (FTextoAlinhamento == 3 && Font().Name() == "Arial" && Font().Size() == 7) {
        R.Top += 4;
        R.Bottom += 4;
    }
    C.Brush().SetStyle(bsClear);
    // The original drew a copy cut to 255 characters; the whole caption is drawn here.
    C.DrawText(Caption(), R, Flags);

    if (FW98 && !FSobre && !FPressionado)
        return;
    const int Direita = Cliente.Width() - 1;
    const int Baixo = Cliente.Height() - 1;
    C.Pen().SetStyle(psSolid);
    C.Pen().SetWidth(1);
    C.Pen().SetColor(FPressionado ? clBtnHighlight : clBtnShadow);
    C.MoveTo(Direita, 0);
    C.LineTo(Direita, Baixo);
    C.LineTo(-1, Baixo);
    C.Pen().SetColor(FPressionado ? clBtnShadow : clBtnHighlight);
    C.MoveTo(0, Baixo - 1);
    C.LineTo(0, 0);
    C.LineTo(Direita, 0);
}
