// TJanif (unit Janif): the drop-down list window of the suite's list controls. A borderless
// pop-up with a vertical scroll bar that shows Linhas lines it does not know: its user draws
// each visible line (OnDesenhaLinha) and hears of the choice (OnClica, Valor) or of the list
// closing without one (OnClicaDesaparece).
#pragma once

#include "platform/gfx/Types.h"
#include "platform/gui/Form.h"

#include <cstdint>
#include <functional>

using TDesenhaLinhaEvent =
    std::function<void(TObject* Sender, std::int32_t Linha, const TRect& Rect, bool Selecionado)>;

class TJanif : public TForm {
public:
    explicit TJanif(TComponent* AOwner);

    std::int32_t Linhas() const { return FLinhas; }
    void SetLinhas(std::int32_t Value);
    // The chosen line, -1 for none.
    std::int32_t Valor() const { return FValor; }
    void SetValor(std::int32_t Value);

    // 2 - the font height: 15 pixels for the window's font of 13.
    int LineHeight() const;
    int LinesPerPage() const;
    // The highlighted line (-1 none) and the first visible line.
    std::int32_t Current() const { return FCurrent; }
    std::int32_t TopLine() const { return FScrolling ? FTopLine : 0; }
    // The line at a client point: line k from the top covers k * height to (k + 1) * height,
    // both included; -1 where there is none.
    std::int32_t LineAt(int Y) const;

    TDesenhaLinhaEvent OnDesenhaLinha;
    TNotifyEvent OnClica;
    TNotifyEvent OnClicaDesaparece;

    void WndProc(TMessage& Message) override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
    std::uint32_t DialogCode() const override;

private:
    void TrackTo(int X, int Y);
    void Choose();
    void Disappear();
    void ScrollToCurrent(bool ByLine);
    void SetTop(std::int32_t Value);
    void VScroll(int Code, int Pos);

    std::int32_t FLinhas = 0;
    std::int32_t FValor = -1;
    std::int32_t FCurrent = -1;
    std::int32_t FTopLine = 0;
    std::int32_t FHighest = 100; // until the first Linhas
    bool FScrolling = false;
    bool FTracking = false;
    bool FChoosing = false; // hiding for a choice: the focus it loses is no disappearance
};
