// The drop-down list window: metrics, painting through the user's line handler, mouse
// tracking with scrolling past the edges, the keys, the scroll bar and the closing rules.
#include "foundation/controls/Janif.h"

#include "platform/gfx/Canvas.h"

#include <algorithm>

TJanif::TJanif(TComponent* AOwner) : TForm(AOwner) {
    SetBorderStyle(bsNone);
    SetCaption("Janif");
    Font().SetName("System");
    Font().SetHeight(-13);
    SetParentFont(true);
    SetVisible(false);
    SetBounds(Left(), Top(), 100, 100);
}

int TJanif::LineHeight() const {
    return std::max(2 - Font().Height(), 1);
}

int TJanif::LinesPerPage() const {
    return ClientHeight() / LineHeight();
}

void TJanif::SetTop(std::int32_t Value) {
    FTopLine = Value;
    SetScrollPos(SB_VERT, FTopLine * LineHeight());
}

void TJanif::SetLinhas(std::int32_t Value) {
    FLinhas = Value;
    FScrolling = Value > 0;
    if (Value != 0) {
        FHighest = std::max(Value - LinesPerPage() + 1, 0);
        // The bar's range is the lines' height; its thumb goes as far as the last page.
        SetScrollRange(SB_VERT, 0, std::max(LineHeight() * Value - ClientHeight(), 0));
        FScrolling = FHighest > 1;
    }
    SetTop(0);
    Repaint();
}

void TJanif::SetValor(std::int32_t Value) {
    // "None" (-1) shows the list from its first line, never from a line before it.
    SetTop(std::clamp(Value, 0, std::max(FHighest, 0)));
    FValor = Value;
    FCurrent = Value;
    Repaint();
}

std::int32_t TJanif::LineAt(int Y) const {
    if (Y < 0)
        return -1;
    const std::int32_t Line = TopLine() + std::max(Y - 1, 0) / LineHeight();
    return Line < FLinhas ? Line : -1;
}

void TJanif::Paint() {
    TForm::Paint();
    TCanvas& C = Canvas();
    C.Font().Assign(Font());
    const int W = ClientWidth();
    const int H = ClientHeight();
    const int Lh = LineHeight();
    int Y = 1;
    for (std::int32_t Line = TopLine(); Line < FLinhas && Y < H; ++Line, Y += Lh) {
        if (OnDesenhaLinha)
            OnDesenhaLinha(this, Line, Rect(1, Y, W - 1, std::min(Y + Lh, H)), Line == FCurrent);
    }
    C.Brush().SetColor(clWindow);
    C.FillRect(Rect(2, Y, W - 2, H));
    C.Brush().SetColor(clWindowFrame);
    C.FrameRect(Rect(0, 0, W, H));
}

void TJanif::TrackTo(int X, int Y) {
    const std::int32_t Lpp = LinesPerPage();
    if (Y < 0) {
        if (FScrolling && FTopLine > 0)
            SetTop(FTopLine - 1);
        FCurrent = TopLine();
    } else if (Y >= ClientHeight()) {
        if (FScrolling && FTopLine < FHighest)
            SetTop(FTopLine + 1);
        FCurrent = TopLine() + Lpp - 1;
    } else {
        FCurrent = LineAt(Y);
        if (FCurrent < 0 && FLinhas > 0)
            FCurrent = FLinhas - 1;
    }
    // The last page can stand one line past the end: no line there to choose.
    FCurrent = std::min(FCurrent, FLinhas - 1);
    if (X < 0 || X >= ClientWidth())
        FCurrent = -1;
}

void TJanif::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    FCurrent = LineAt(Y);
    FTracking = true;
    Repaint();
    TForm::MouseDown(Button, Shift, X, Y);
}

void TJanif::MouseMove(TShiftState Shift, int X, int Y) {
    if (CanFocus())
        SetFocus();
    if (FTracking) {
        TrackTo(X, Y);
        Repaint();
    }
    TForm::MouseMove(Shift, X, Y);
}

void TJanif::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TForm::MouseUp(Button, Shift, X, Y);
    if (!FTracking)
        return;
    TrackTo(X, Y);
    SetValor(FCurrent);
    FTracking = false;
    Choose();
}

// Hides for a choice and tells the user. The focus the window loses on the way is not a
// disappearance: the user hears of one ending, not two.
void TJanif::Choose() {
    FChoosing = true;
    Hide();
    FChoosing = false;
    if (OnClica)
        OnClica(this);
}

void TJanif::Disappear() {
    if (FChoosing || !Visible())
        return;
    FTracking = false;
    Hide();
    if (OnClicaDesaparece)
        OnClicaDesaparece(this);
}

void TJanif::ScrollToCurrent(bool ByLine) {
    const std::int32_t Step = ByLine ? 1 : LinesPerPage();
    const std::int32_t Top = TopLine();
    if (FCurrent > Top + LinesPerPage() - 1 && Top < FHighest - 1)
        SetTop(std::min(Top + Step, FHighest));
    else if (FCurrent < Top && Top > 0)
        SetTop(std::max(Top - Step, 0));
}

void TJanif::KeyDown(std::uint16_t& Key, TShiftState Shift) {
    const std::int32_t Lpp = LinesPerPage();
    switch (Key) {
    case VK_RETURN:
        SetValor(FCurrent);
        Choose();
        return;
    case VK_UP:
        FCurrent = std::max(FCurrent - 1, 0);
        break;
    case VK_DOWN:
        FCurrent = std::min(FCurrent + 1, FLinhas - 1);
        break;
    case VK_PRIOR:
        if (FCurrent < 1)
            break;
        FCurrent = std::max(FCurrent - Lpp, 1);
        break;
    case VK_NEXT:
        // A page down stops at the last line (the limit of the highest top line less one
        // sent a short list to "no line" and moved a long one up).
        if (FCurrent >= FLinhas - 1)
            break;
        FCurrent = std::min(FCurrent + Lpp, FLinhas - 1);
        break;
    default:
        return;
    }
    ScrollToCurrent(Key == VK_UP || Key == VK_DOWN);
    Repaint();
    TForm::KeyDown(Key, Shift);
}

std::uint32_t TJanif::DialogCode() const {
    return DLGC_WANTARROWS;
}

void TJanif::VScroll(int Code, int Pos) {
    const std::int32_t Lpp = LinesPerPage();
    switch (Code) {
    case SB_LINEUP: SetTop(std::clamp(FTopLine - 1, 0, FHighest)); break;
    case SB_LINEDOWN: SetTop(std::clamp(FTopLine + 1, 0, FHighest)); break;
    case SB_PAGEUP: SetTop(std::clamp(FTopLine - Lpp, 0, FHighest)); break;
    case SB_PAGEDOWN: SetTop(std::clamp(FTopLine + Lpp, 0, FHighest)); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: SetTop(std::clamp(Pos / LineHeight(), 0, FHighest)); break;
    default: return;
    }
    Repaint();
}

void TJanif::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_ERASEBKGND:
        Message.Result = 0; // not erased: Paint covers the window
        return;
    case WM_KILLFOCUS:
        Disappear();
        break;
    case CM_CANCELMODE:
        // The class library's notice carries the control it comes from.
        if (Message.LParam != reinterpret_cast<std::intptr_t>(this))
            Disappear();
        break;
    case WM_VSCROLL:
        TForm::WndProc(Message);
        VScroll(static_cast<int>(Message.WParam & 0xFFFF), static_cast<int>((Message.WParam >> 16) & 0xFFFF));
        return;
    default:
        break;
    }
    TForm::WndProc(Message);
}
