// TMPanel: the picture or the bevelled face, and children kept inside the bevels.
#include "foundation/drawing/MPanel.h"

#include "platform/gfx/Canvas.h"

namespace {

// The lines of a frame on the pixels of R (right and bottom inside): TopLeft on the left and
// top edges, BottomRight on the right and bottom, which own the top-right and bottom-left
// corners, as the class library's bevels are drawn.
void Moldura(TCanvas& Canvas, TRect R, TColor TopLeft, TColor BottomRight, int Width) {
    // Each ring moves one pixel inward. The loop stops once the rectangle is used up, even before
    // Width rings.
    for (int I = 0; I < Width && R.Left <= R.Right && R.Top <= R.Bottom; ++I) {
        Canvas.Pen().SetColor(TopLeft);
        Canvas.MoveTo(R.Left, R.Bottom);
        Canvas.LineTo(R.Left, R.Top);
        Canvas.LineTo(R.Right, R.Top);
        Canvas.Pen().SetColor(BottomRight);
        Canvas.MoveTo(R.Right, R.Top);
        Canvas.LineTo(R.Right, R.Bottom);
        // GDI leaves the end point out, so the bottom edge ends at R.Left - 1 to cover the pixel
        // at R.Left.
        Canvas.LineTo(R.Left - 1, R.Bottom);
        R = Rect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
    }
}

void Bevel(TCanvas& Canvas, const TRect& R, TPanelBevel Kind, int Width) {
    if (Kind == bvRaised)
        Moldura(Canvas, R, clBtnHighlight, clBtnShadow, Width);
    else if (Kind == bvLowered)
        Moldura(Canvas, R, clBtnShadow, clBtnHighlight, Width);
}

} // namespace

TMPanel::TMPanel(TComponent* AOwner) : TCustomControl(AOwner) {
    // Children can be dropped onto the panel, and the panel paints every pixel of its own area.
    ControlStyle.Include(csAcceptsControls);
    ControlStyle.Include(csOpaque);
    SetBounds(0, 0, 200, 150);
}

TMPanel::~TMPanel() = default;

void TMPanel::SetFigura(const TBitmap& Value) {
    // Copies the picture and repaints with no equality check. Tipo likewise only repaints, because
    // neither moves the children.
    FFigura.Assign(Value);
    Invalidate();
}

void TMPanel::SetTipo(TGBTipo Value) {
    if (Value == FTipo)
        return;
    FTipo = Value;
    Invalidate();
}

void TMPanel::SetBevelInner(TPanelBevel Value) {
    if (Value == FBevelInner)
        return;
    FBevelInner = Value;
    // AlignControls' inset depends on this value, so the children are realigned as well as the
    // face repainted.
    Changed();
}

void TMPanel::SetBevelOuter(TPanelBevel Value) {
    if (Value == FBevelOuter)
        return;
    FBevelOuter = Value;
    Changed();
}

void TMPanel::SetBevelWidth(int Value) {
    if (Value == FBevelWidth)
        return;
    FBevelWidth = Value;
    Changed();
}

void TMPanel::SetBorderWidth(int Value) {
    if (Value == FBorderWidth)
        return;
    FBorderWidth = Value;
    Changed();
}

void TMPanel::SetTracoBtn(bool Value) {
    if (Value == FTracoBtn)
        return;
    FTracoBtn = Value;
    Changed();
}

void TMPanel::Changed() {
    Realign();
    Invalidate();
}

void TMPanel::Repaint() {
    // The original called only OnPaint here, so a panel without one kept a stale face.
    if (OnPaint) {
        OnPaint(this);
        return;
    }
    TCustomControl::Repaint();
}

void TMPanel::WndProc(TMessage& Message) {
    if (Message.Msg == WM_ERASEBKGND) {
        Message.Result = 0; // nothing erased: Paint covers every pixel
        return;
    }
    TCustomControl::WndProc(Message);
}

void TMPanel::AlignControls(TControl* AControl, TRect& R) {
    // The room the children lose on each side. Border 2, both bevels set with width 1, and
    // TracoBtn give 2 + 1 + 2 + 1 = 6.
    int Inset = FBorderWidth;
    if (FBevelOuter != bvNone)
        Inset += FBevelWidth;
    if (FBevelInner != bvNone)
        Inset += 2 * FBevelWidth;
    if (FTracoBtn)
        Inset += 1;
    R = Rect(R.Left + Inset, R.Top + Inset, R.Right - Inset, R.Bottom - Inset);
    TCustomControl::AlignControls(AControl, R);
}

void TMPanel::Paint() {
    if (OnPaint) {
        OnPaint(this);
        return;
    }
    TCanvas& C = Canvas();
    if (FFigura.Empty())
        PaintPanel(C);
    else
        PaintFigura(C);
}

void TMPanel::PaintPanel(TCanvas& C) {
    const int W = Width(), H = Height();
    C.Pen().SetMode(pmCopy);
    C.Pen().SetWidth(1);
    C.Brush().SetColor(Color());
    C.Brush().SetStyle(bsSolid);
    C.FillRect(ClientRect());
    C.Pen().SetStyle(BordaTracejada ? psDash : psSolid);
    // Inclusive pixel bounds: on a 200 x 150 panel the outer bevel runs over 0..199 and 0..149.
    const TRect Edge = Rect(0, 0, W - 1, H - 1);
    Bevel(C, Edge, FBevelOuter, FBevelWidth);
    // With border 0 the inner bevel starts one pixel inside the outer one, at 1..198.
    const int In = FBorderWidth + 1;
    Bevel(C, Rect(Edge.Left + In, Edge.Top + In, Edge.Right - In, Edge.Bottom - In), FBevelInner, FBevelWidth);
    C.Pen().SetStyle(psSolid);
    if (FTracoBtn) {
        // Black down the left side and across the top at pixel 1, then button face across the
        // right and bottom, each LineTo going on from the last point.
        C.Pen().SetColor(clBlack);
        C.MoveTo(1, H - 2);
        C.LineTo(1, 1);
        C.LineTo(W - 2, 1);
        C.Pen().SetColor(clBtnFace);
        C.LineTo(W - 2, H - 2);
        C.LineTo(0, H - 2);
    }
    C.Font().Assign(Font());
    C.Brush().SetStyle(bsClear);
    TRect Area = ClientRect();
    C.DrawText(Caption(), Area, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void TMPanel::PaintFigura(TCanvas& C) {
    const int W = Width(), H = Height();
    const int FW = FFigura.Width(), FH = FFigura.Height();
    switch (FTipo) {
    case tpNormal:
        C.Draw(0, 0, FFigura);
        C.Brush().SetColor(Color());
        C.Brush().SetStyle(bsSolid);
        // Fills the strip right of the picture and the strip below it. A 50 x 40 picture on 200 x
        // 150 fills (50, 0)-(200, 150) and (0, 40)-(50, 150).
        C.FillRect(Rect(FW, 0, W, H));
        C.FillRect(Rect(0, FH, FW, H));
        break;
    case tpStretch:
        C.StretchDraw(ClientRect(), FFigura);
        break;
    case tpLadoaLado:
        // One extra tile on each axis reaches past the edge: 150 / 40 + 1 = 4 rows end at 160.
        for (int Linha = 0; Linha < H / FH + 1; ++Linha)
            for (int Coluna = 0; Coluna < W / FW + 1; ++Coluna)
                C.Draw(Coluna * FW, Linha * FH, FFigura);
        break;
    }
}
