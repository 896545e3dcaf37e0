// TVSplit: a container of two panes, side by side or stacked, separated by a bar the user drags.
// The splitter places its two child controls itself from one position, in pixels or percent,
// measured from the near or the far edge; the drag shows an inverted line on the screen.
#pragma once

#include "platform/gui/CustomControl.h"

#include <memory>
#include <vector>

class TScreenOverlay;

class TVSplit : public TCustomControl {
public:
    explicit TVSplit(TComponent* AOwner);
    ~TVSplit() override;

    // Pixels along the split direction. Ignored while Percentual.
    int Posic() const { return FPosic; }
    void SetPosic(int Value);
    // Posic is measured from the far edge (right or bottom).
    bool Contrario() const { return FContrario; }
    void SetContrario(bool Value) { FContrario = Value; }
    // True: panes side by side (a vertical bar); false: stacked.
    bool Horizontal() const { return FHorizontal; }
    void SetHorizontal(bool Value);
    // The nominal bar width: the bar and the smallest position become Largura + 2.
    int Largura() const { return FLargura; }
    void SetLargura(int Value);
    // A one-pixel sunken border, the panes inset by 1.
    bool r3d() const { return Fr3d; }
    void Setr3d(bool Value) { Fr3d = Value; }
    // The position follows PosicPercentual.
    bool Percentual() const { return FPercentual; }
    void SetPercentual(bool Value) { FPercentual = Value; }
    double PosicPercentual() const { return FPosicPercentual; }
    void SetPosicPercentual(double Value);
    // The bar cannot be dragged.
    bool Bloqueado() const { return FBloqueado; }
    void SetBloqueado(bool Value) { FBloqueado = Value; }

    // Where the drag line is on the screen now (screen coordinates; empty when none).
    TRect DragLine() const;

    // After every mouse release on the splitter, dragged or not (never while Bloqueado).
    TNotifyEvent Altera;

    void WndProc(TMessage& Message) override;

protected:
    void Paint() override;
    std::uint32_t DialogCode() const override { return DLGC_WANTARROWS; }
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    // The splitter reports no key events.
    void KeyDown(std::uint16_t&, TShiftState) override {}
    void KeyUp(std::uint16_t&, TShiftState) override {}
    void KeyPress(char&) override {}

private:
    int Extent() const { return FHorizontal ? Width() : Height(); }
    int BarPosition() const { return FContrario ? Extent() - FPosic : FPosic; }
    bool NearBar(int Coordinate) const;
    TCursor SplitCursor() const { return FHorizontal ? crHSplit : crVSplit; }
    void ComputePercentPosition();
    void Relayout();
    void Layout();
    void DrawBorder();
    // Inverts the drag line at Position: a second call at the same place takes it away.
    void InvertDragLine(int Position);
    // Ends a drag without moving the bar: the line goes, the bar stays.
    void CancelDrag();

    int FPosic = 150;
    bool FContrario = false;
    bool FHorizontal = false;
    int FLargura = 5;
    bool Fr3d = true;
    bool FPercentual = false;
    double FPosicPercentual = 50.0;
    bool FBloqueado = false;

    int FBarra = 8;  // bar thickness B
    int FMinimo = 8; // smallest Posic
    bool FLayoutDone = false;
    bool FArrastando = false;
    int FUltimaPosicao = 0; // where the drag line was drawn last
    std::unique_ptr<TScreenOverlay> FOverlay;
    std::vector<TRect> FInverted; // screen rectangles inverted now
};
