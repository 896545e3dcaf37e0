// The Qt side of a windowed control: Qt events become the class library's messages, in its
// order, and the backing store is painted and presented.
#include "platform/gui/WinControl_p.h"

#include "platform/gfx/Canvas_p.h"
#include "platform/gui/Form.h"
#include "platform/gui/GraphicControl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

using namespace GuiPrivate;

ZentWidget::ZentWidget(TWinControl* Control, QWidget* Parent) : QWidget(Parent), Control(Control) {
    // The control draws every pixel itself: Qt erases nothing, and what the backing store
    // holds is what the screen shows.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

void ZentWidget::paintEvent(QPaintEvent* Event) {
    if (Control && Control->Impl())
        Control->Impl()->PaintAndPresent(Event->region(), this);
}

TWinControlImpl::TWinControlImpl(TWinControl* Owner) : Owner(Owner) {}

TWinControlImpl::~TWinControlImpl() {
    if (Canvas)
        CanvasPrivate::Detach(*Canvas);
    if (Handle)
        UnregisterHandle(Handle);
    if (Widget) {
        Widget->removeEventFilter(this);
        if (auto* Plain = dynamic_cast<ZentWidget*>(Widget.data()))
            Plain->Control = nullptr;
        delete Widget.data();
    }
}

void TWinControlImpl::EnsureStore() {
    const QSize Size(std::max(Owner->ClientWidth(), 1), std::max(Owner->ClientHeight(), 1));
    if (FHasStore && FStore.size() == Size)
        return;
    ClaimStore(nullptr);
    QImage Fresh(Size, QImage::Format_RGB32);
    Fresh.fill(CanvasPrivate::ToQColor(Owner->Color()));
    if (FHasStore) {
        QPainter Copy(&Fresh);
        Copy.drawImage(0, 0, FStore);
    }
    FStore = std::move(Fresh);
    FHasStore = true;
    if (Canvas)
        CanvasPrivate::Attach(*Canvas, &FStore);
}

TCanvas& TWinControlImpl::StoreCanvas() {
    EnsureStore();
    if (!Canvas) {
        Canvas = std::make_unique<TCanvas>();
        CanvasPrivate::Attach(*Canvas, &FStore);
        // Drawing outside paint goes straight into the backing store, as on a window's DC;
        // the next turn of the loop shows it, also when the canvas was kept from earlier
        // (an OpenGL view swaps its frames into it from mouse handlers).
        Canvas->Data().BeforeDrawing = [this] {
            ClaimStore(Canvas.get());
            if (!InPaint)
                SchedulePresent();
        };
    }
    ClaimStore(Canvas.get());
    if (!InPaint)
        SchedulePresent();
    return *Canvas;
}

void TWinControlImpl::ClaimStore(TCanvas* User) {
    if (StoreUser && StoreUser != User)
        CanvasPrivate::Flush(*StoreUser);
    StoreUser = User;
}

void TWinControlImpl::SchedulePresent() {
    // One request per turn of the loop: a drawing loop outside paint asks once, not per line.
    // A hidden widget shows its store when it is shown, which paints and clears the flag.
    if (Widget && !PresentPending) {
        PresentPending = true;
        Widget->update();
    }
}

void TWinControlImpl::PaintAndPresent(const QRegion& Region, QWidget* Target) {
    PresentPending = false;
    EnsureStore();
    const QRegion ToPaint = Invalid.intersected(Region);
    if (!ToPaint.isEmpty() && !InPaint) {
        InPaint = true;
        Invalid -= ToPaint;
        const QRect Box = ToPaint.boundingRect();
        Guard([&] {
            TCanvas& C = StoreCanvas();
            CanvasPrivate::Attach(C, &FStore, {}, Box);
            const HWND Self = Handle;
            Owner->Perform(WM_ERASEBKGND);
            if (IsWindow(Self))
                Owner->Perform(WM_PAINT);
            // Then the windowless children, in z-order, each in its own bounds.
            for (int I = 0; IsWindow(Self) && I < Owner->ControlCount(); ++I) {
                auto* Child = dynamic_cast<TGraphicControl*>(Owner->Controls(I));
                if (!Child || !Child->Visible())
                    continue;
                const QRect Bounds(Child->Left(), Child->Top(), Child->Width(), Child->Height());
                if (Bounds.intersects(Box))
                    Child->PaintInto(FStore, Bounds.intersected(Box));
            }
            if (IsWindow(Self) && Canvas)
                CanvasPrivate::Attach(*Canvas, &FStore);
        });
        if (!IsWindow(Handle))
            return;
        InPaint = false;
    }
    ClaimStore(nullptr);
    QPainter Screen(Target);
    for (const QRect& Part : Region)
        Screen.drawImage(Part.topLeft(), FStore, Part);
}

void TWinControl::EraseBackground() {
    if (!FImpl->HasStore())
        return;
    TCanvas& C = FImpl->StoreCanvas();
    C.Brush().SetColor(Color());
    C.Brush().SetStyle(bsSolid);
    C.FillRect(ClientRect());
}

void TWinControlImpl::LayoutScrollBars() {
    if (!Widget)
        return;
    const int Size = TWinControl::ScrollBarSize;
    for (int Bar : {SB_HORZ, SB_VERT}) {
        const bool Shown = Owner->FScrollShown[Bar];
        if (!Shown) {
            if (Bars[Bar])
                Bars[Bar]->hide();
            continue;
        }
        if (!Bars[Bar]) {
            auto* B = new QScrollBar(Bar == SB_HORZ ? Qt::Horizontal : Qt::Vertical, Widget);
            B->setFocusPolicy(Qt::NoFocus);
            Bars[Bar] = B;
            const std::uint32_t Msg = Bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL;
            QObject::connect(B, &QAbstractSlider::actionTriggered, B, [this, B, Bar, Msg](int Action) {
                std::uint32_t Code = SB_ENDSCROLL;
                switch (Action) {
                case QAbstractSlider::SliderSingleStepAdd: Code = SB_LINEDOWN; break;
                case QAbstractSlider::SliderSingleStepSub: Code = SB_LINEUP; break;
                case QAbstractSlider::SliderPageStepAdd: Code = SB_PAGEDOWN; break;
                case QAbstractSlider::SliderPageStepSub: Code = SB_PAGEUP; break;
                case QAbstractSlider::SliderToMinimum: Code = SB_TOP; break;
                case QAbstractSlider::SliderToMaximum: Code = SB_BOTTOM; break;
                case QAbstractSlider::SliderMove: Code = SB_THUMBTRACK; break;
                default: return;
                }
                const int Pos = B->sliderPosition();
                const HWND Self = Handle;
                Guard([&] {
                    Owner->Perform(Msg, (static_cast<std::uintptr_t>(Pos & 0xFFFF) << 16) | Code, 0);
                });
                // A Win32 bar moves only when its window sets the position (thumb tracking
                // aside): put the slider back where the control left it.
                if (IsWindow(Self) && Code != SB_THUMBTRACK)
                    B->setSliderPosition(Owner->FScroll[Bar].Pos);
            });
            QObject::connect(B, &QAbstractSlider::sliderReleased, B, [this, B, Msg] {
                const int Pos = B->sliderPosition();
                const HWND Self = Handle;
                Guard([&] {
                    Owner->Perform(Msg, (static_cast<std::uintptr_t>(Pos & 0xFFFF) << 16) | SB_THUMBPOSITION, 0);
                    if (IsWindow(Self))
                        Owner->Perform(Msg, SB_ENDSCROLL, 0);
                });
            });
        }
        QScrollBar* B = Bars[Bar];
        const auto& Info = Owner->FScroll[Bar];
        const QSignalBlocker Quiet(B);
        B->setRange(Info.Min, Info.Max);
        B->setValue(Info.Pos);
        if (Bar == SB_VERT)
            B->setGeometry(Owner->Width() - Size, 0, Size, Owner->ClientHeight());
        else
            B->setGeometry(0, Owner->Height() - Size, Owner->ClientWidth(), Size);
        B->show();
    }
}
