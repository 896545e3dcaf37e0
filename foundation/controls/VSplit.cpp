// TVSplit: pane layout, the sunken border and the bar drag with its inverted line.
#include "foundation/controls/VSplit.h"

#include "platform/gfx/Canvas.h"
#include "platform/gui/Panel.h"
#include "platform/gui/ScreenOverlay.h"
#include "platform/rtl/Rounding.h"

#include <algorithm>
#include <cstdlib>

TVSplit::TVSplit(TComponent* AOwner) : TCustomControl(AOwner) {
    ControlStyle.Include(csAcceptsControls);
    SetParentFont(true);
    SetBounds(Left(), Top(), 300, 150);
}

TVSplit::~TVSplit() = default;

void TVSplit::SetPosic(int Value) {
    if (FPercentual)
        return;
    FPosic = Value;
    Relayout();
    DrawBorder();
}

void TVSplit::SetPosicPercentual(double Value) {
    if (!FPercentual)
        return;
    FPosicPercentual = Value;
    ComputePercentPosition();
    Relayout();
    DrawBorder();
}

void TVSplit::SetHorizontal(bool Value) {
    FHorizontal = Value;
    DrawBorder();
    // The panes turn with the bar: a laid-out splitter would otherwise keep the old
    // direction until its next resize.
    Relayout();
}

void TVSplit::SetLargura(int Value) {
    FLargura = Value;
    FBarra = Value + 2;
    FMinimo = Value + 2;
}

void TVSplit::ComputePercentPosition() {
    const double Percent = FContrario ? 100.0 - FPosicPercentual : FPosicPercentual;
    FPosic = static_cast<int>(Round((Extent() - FBarra - 1) * Percent / 100.0));
}

void TVSplit::Relayout() {
    FLayoutDone = false;
    Layout();
}

void TVSplit::Layout() {
    if (FLayoutDone)
        return;
    if (FPosic < FMinimo)
        FPosic = FMinimo;
    if (FPercentual)
        ComputePercentPosition();
    if (ControlCount() != 2)
        return;
    const int E = Extent();
    int C = FPosic;
    if (FContrario) {
        C = std::abs(E - FPosic);
        if (!FHorizontal && FPosic > E)
            C = FBarra;
    }
    TControl* First = Controls(0);
    TControl* Second = Controls(1);
    if (First->Tag == 2 || Second->Tag == 2)
        return;
    if (First->Tag == 1)
        std::swap(First, Second);
    const int I = Fr3d ? 1 : 0;
    const int HalfBar = FBarra / 2;
    // Child sizes that come out negative (a splitter smaller than its position) are taken
    // as 0 by SetBounds.
    if (FHorizontal) {
        First->SetBounds(I, I, C - I - 2, Height() - 2 * I);
        Second->SetBounds(C + HalfBar, I, Width() - C - HalfBar - I, Height() - 2 * I);
    } else {
        First->SetBounds(I, I, Width() - 2 * I, C - HalfBar);
        Second->SetBounds(I, C + HalfBar - I + 1, Width() - 2 * I, Height() - C - HalfBar - I);
    }
    FLayoutDone = true;
}

void TVSplit::DrawBorder() {
    // Before the window exists there is nothing to draw on; the first paint draws it.
    if (!Fr3d || !HandleAllocated())
        return;
    TRect R = ClientRect();
    Frame3D(Canvas(), R, clBtnShadow, clBtnHighlight, 1);
}

void TVSplit::Paint() {
    TCustomControl::Paint();
    Layout();
    DrawBorder();
}

void TVSplit::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_SIZE:
        FLayoutDone = false;
        TCustomControl::WndProc(Message);
        return;
    case WM_CANCELMODE:
    case CM_CANCELMODE:
        // A drag cut short (a box, another form, the focus elsewhere) takes its line away
        // and leaves the bar where it was; the release that cancel mode sends then finds no
        // drag. Taking the release's point (-1, -1) would throw the bar to its minimum.
        CancelDrag();
        TCustomControl::WndProc(Message);
        return;
    case WM_ERASEBKGND:
        // The bar between the panes is the splitter's own colour.
        EraseBackground();
        Message.Result = 0;
        return;
    default:
        TCustomControl::WndProc(Message);
    }
}

bool TVSplit::NearBar(int Coordinate) const {
    return std::abs(Coordinate - BarPosition()) < FBarra;
}

void TVSplit::MouseDown(TMouseButton, TShiftState, int X, int Y) {
    if (FBloqueado) {
        FArrastando = false;
        return;
    }
    const int Coordinate = FHorizontal ? X : Y;
    if (!NearBar(Coordinate))
        return;
    FArrastando = true;
    FUltimaPosicao = Coordinate;
    InvertDragLine(Coordinate);
}

void TVSplit::MouseMove(TShiftState, int X, int Y) {
    if (FBloqueado) {
        FArrastando = false;
        return;
    }
    const int Coordinate = FHorizontal ? X : Y;
    if (!FArrastando) {
        SetCursor(NearBar(Coordinate) ? SplitCursor() : TCursor{crDefault});
        return;
    }
    InvertDragLine(FUltimaPosicao);
    const int Position = std::clamp(Coordinate, FBarra, std::max(FBarra, Extent() - FBarra));
    InvertDragLine(Position);
    FUltimaPosicao = Position;
    SetCursor(SplitCursor());
}

void TVSplit::MouseUp(TMouseButton, TShiftState, int X, int Y) {
    if (FBloqueado) {
        FArrastando = false;
        return;
    }
    SetCursor(crDefault);
    if (FArrastando) {
        InvertDragLine(FUltimaPosicao);
        const int E = Extent();
        const int Position = std::clamp(FHorizontal ? X : Y, 0, std::max(E, 0));
        SetPosic(FContrario ? E - Position : Position);
        if (FPercentual) {
            const int Divisor = E - FBarra - 1;
            SetPosicPercentual(Divisor > 0 ? Position * 100.0 / Divisor : 50.0);
        }
        DrawBorder();
        FArrastando = false;
    }
    Relayout();
    if (Altera)
        Altera(this);
}

void TVSplit::CancelDrag() {
    if (!FArrastando)
        return;
    FArrastando = false;
    FInverted.clear();
    // Hidden, not freed: cancel mode may come while Qt is still telling of the overlay.
    if (FOverlay)
        FOverlay->Hide();
    SetCursor(crDefault);
}

void TVSplit::InvertDragLine(int Position) {
    const TPoint Origin = ClientToScreen(Point(0, 0));
    const int HalfBar = FBarra / 2;
    const int H = std::min(HalfBar, 4);
    const TRect Line = FHorizontal
        ? Rect(Origin.X + Position - HalfBar - 1, Origin.Y + 1, Origin.X + Position + H - 2,
               Origin.Y + Height() - 1)
        : Rect(Origin.X + 1, Origin.Y + Position - H - 2, Origin.X + Width() - 1,
               Origin.Y + Position + H - 2);
    // XOR on the screen: the same rectangle inverted twice is gone.
    if (const auto It = std::find(FInverted.begin(), FInverted.end(), Line); It != FInverted.end())
        FInverted.erase(It);
    else
        FInverted.push_back(Line);
    if (FInverted.empty()) {
        FOverlay.reset();
        return;
    }
    if (!FOverlay)
        FOverlay = std::make_unique<TScreenOverlay>();
    FOverlay->ShowBars(FInverted);
}

TRect TVSplit::DragLine() const {
    return FOverlay ? FOverlay->Bounds() : TRect{};
}
