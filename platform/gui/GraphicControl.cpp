// Windowless controls: their paint and their canvas live in the parent's backing store.
#include "platform/gui/GraphicControl.h"

#include "platform/gfx/Canvas_p.h"
#include "platform/gui/WinControl_p.h"

TGraphicControl::TGraphicControl(TComponent* AOwner)
    : TControl(AOwner), FCanvas(std::make_unique<TCanvas>()) {
    // A canvas kept from an earlier Canvas() call still shares the parent's store with the
    // parent's own canvas, and its drawing outside paint must still be shown.
    FCanvas->Data().BeforeDrawing = [this] {
        TWinControl* Host = Parent();
        if (FInPaint || !Host || !Host->Impl())
            return;
        Host->Impl()->ClaimStore(FCanvas.get());
        Host->Impl()->SchedulePresent();
    };
}

TGraphicControl::~TGraphicControl() {
    if (Parent() && Parent()->Impl() && Parent()->Impl()->StoreUser == FCanvas.get())
        Parent()->Impl()->StoreUser = nullptr;
    CanvasPrivate::Detach(*FCanvas);
}

TCanvas& TGraphicControl::Canvas() {
    if (FInPaint)
        return *FCanvas;
    TWinControl* Host = Parent();
    if (!Host) {
        CanvasPrivate::Detach(*FCanvas);
        return *FCanvas;
    }
    Host->HandleNeeded();
    TWinControlImpl* HostImpl = Host->Impl();
    QImage& Store = HostImpl->Store();
    HostImpl->ClaimStore(FCanvas.get());
    // Outside paint the drawing lands in the parent's store, inside this control's bounds,
    // and is shown at the next turn of the loop.
    CanvasPrivate::Attach(*FCanvas, &Store, QPoint(Left(), Top()), QRect(Left(), Top(), Width(), Height()));
    HostImpl->SchedulePresent();
    return *FCanvas;
}

void TGraphicControl::PaintInto(QImage& Store, const QRect& Clip) {
    Parent()->Impl()->ClaimStore(FCanvas.get());
    CanvasPrivate::Attach(*FCanvas, &Store, QPoint(Left(), Top()), Clip);
    FInPaint = true;
    Perform(WM_PAINT);
    FInPaint = false;
}

void TGraphicControl::WndProc(TMessage& Message) {
    if (Message.Msg == WM_PAINT) {
        Paint();
        return;
    }
    TControl::WndProc(Message);
}
