// TLabel: text drawn with DrawText in the parent's store; auto-size measures the same way.
#include "platform/gui/Label.h"

#include "platform/gfx/Canvas.h"
#include "platform/gui/WinControl.h"

// The label starts opaque. The 65 by 17 starting size is replaced by the measured one once
// AdjustBounds runs with AutoSize on.
TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
    ControlStyle.Include(csOpaque);
    SetBounds(0, 0, 65, 17);
}

void TLabel::SetAlignment(TAlignment Value) {
    if (Value == FAlignment)
        return;
    FAlignment = Value;
    Invalidate();
}

void TLabel::SetLayout(TTextLayout Value) {
    if (Value == FLayout)
        return;
    FLayout = Value;
    Invalidate();
}

void TLabel::SetAutoSize(bool Value) {
    if (Value == FAutoSize)
        return;
    // Turning AutoSize on resizes at once; turning it off keeps the current bounds.
    FAutoSize = Value;
    AdjustBounds();
}

void TLabel::SetWordWrap(bool Value) {
    if (Value == FWordWrap)
        return;
    FWordWrap = Value;
    AdjustBounds();
    Invalidate();
}

void TLabel::SetTransparent(bool Value) {
    if (Value == FTransparent)
        return;
    FTransparent = Value;
    // csOpaque is kept in step with Transparent, and Paint fills the background only when
    // FTransparent is false.
    Value ? ControlStyle.Exclude(csOpaque) : ControlStyle.Include(csOpaque);
    Invalidate();
}

void TLabel::SetShowAccelChar(bool Value) {
    if (Value == FShowAccelChar)
        return;
    FShowAccelChar = Value;
    AdjustBounds();
    Invalidate();
}

std::uint32_t TLabel::DrawFlags() const {
    // Indexed by FAlignment, so the order must follow TAlignment's: left, right, center.
    static constexpr std::uint32_t Align[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    std::uint32_t Flags = DT_EXPANDTABS | Align[FAlignment];
    if (FWordWrap)
        Flags |= DT_WORDBREAK;
    if (!FShowAccelChar)
        Flags |= DT_NOPREFIX;
    return Flags;
}

void TLabel::AdjustBounds() {
    // Skipped while loading, so the stored bounds are not replaced by a measurement taken before
    // all properties are read.
    if (!FAutoSize || ComponentState().Contains(csLoading))
        return;
    // Measured on a canvas of our own: the label may have no parent yet.
    TCanvas Measure;
    Measure.Font().Assign(Font());
    // A width of 0 lets DT_CALCRECT grow the rectangle to the single-line width. With WordWrap the
    // current width stays and only the height is computed.
    TRect R = Rect(0, 0, FWordWrap ? Width() : 0, 0);
    // An empty caption is measured as one space, so the label keeps one line's height.
    const AnsiString Text = Caption().empty() ? AnsiString(" ") : Caption();
    Measure.DrawText(Text, R, DrawFlags() | DT_CALCRECT);
    int X = Left();
    // A right-aligned label keeps its right edge when it grows, as the class library's does.
    if (FAlignment == taRightJustify && !FWordWrap)
        X = Left() + Width() - R.Width();
    SetBounds(X, Top(), R.Width(), R.Height());
}

void TLabel::Paint() {
    TCanvas& C = Canvas();
    TRect R = ClientRect();
    if (!FTransparent) {
        C.Brush().SetColor(Color());
        C.Brush().SetStyle(bsSolid);
        C.FillRect(R);
    }
    C.Brush().SetStyle(bsClear);
    C.Font().Assign(Font());
    const std::uint32_t Flags = DrawFlags();
    if (FLayout != tlTop) {
        TRect Measured = R;
        C.DrawText(Caption(), Measured, Flags | DT_CALCRECT);
        // The client height minus the text height: with 40 and 16, tlCenter moves the text down 12
        // and tlBottom moves it down 24.
        const int Offset = R.Height() - Measured.Height();
        R.Top += FLayout == tlCenter ? Offset / 2 : Offset;
    }
    if (!Enabled()) {
        // Disabled text: embossed in highlight, then the shadow colour over it.
        TRect Lit = R;
        // One pixel down and right, so the shadow pass drawn last at R leaves a highlight edge
        // showing.
        Lit.Left += 1; Lit.Top += 1; Lit.Right += 1; Lit.Bottom += 1;
        C.Font().SetColor(clBtnHighlight);
        C.DrawText(Caption(), Lit, Flags);
        C.Font().SetColor(clBtnShadow);
    }
    C.DrawText(Caption(), R, Flags);
}

void TLabel::WndProc(TMessage& Message) {
    // Only the dialog's accelerator message is handled here; every other message goes to the base
    // class. Result 1 marks the key as taken.
    if (Message.Msg == CM_DIALOGCHAR) {
        if (FocusControl && Enabled() && FShowAccelChar &&
            IsAccel(static_cast<char>(Message.WParam), Caption()) && FocusControl->CanFocus()) {
            FocusControl->SetFocus();
            Message.Result = 1;
        }
        return;
    }
    TGraphicControl::WndProc(Message);
}

void TLabel::Notification(TComponent* AComponent, TOperation Operation) {
    TGraphicControl::Notification(AComponent, Operation);
    // Drops the pointer when the focus target is removed, so no later accelerator reaches a freed
    // control.
    if (Operation == opRemove && AComponent == FocusControl)
        FocusControl = nullptr;
}
