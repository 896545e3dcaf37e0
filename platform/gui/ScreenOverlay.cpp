// The overlay: a frameless, input-transparent tool window painting the shapes with the
// half-tone pattern the class library's splitter dragged with.
#include "platform/gui/ScreenOverlay.h"

#include <QApplication>
#include <QBitmap>
#include <QPointer>
#include <QBrush>
#include <QPainter>
#include <QRegion>
#include <QWidget>

namespace {

class OverlayWidget : public QWidget {
public:
    OverlayWidget()
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
    }
    std::vector<QRect> Shapes; // widget coordinates
    QPointer<QWidget> Previous; // the window that was active when the overlay came up

protected:
    bool event(QEvent* Event) override {
        // A platform that activates every window it shows is answered by handing the
        // activation straight back.
        if (Event->type() == QEvent::WindowActivate && Previous && Previous != this)
            Previous->activateWindow();
        return QWidget::event(Event);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter P(this);
        P.setCompositionMode(QPainter::CompositionMode_Source);
        P.fillRect(rect(), Qt::transparent);
        // The 50% dither of the drag pattern: every other pixel dark, in a checkerboard.
        QImage Pattern(2, 2, QImage::Format_ARGB32);
        Pattern.fill(Qt::transparent);
        Pattern.setPixel(0, 0, qRgba(0, 0, 0, 255));
        Pattern.setPixel(1, 1, qRgba(0, 0, 0, 255));
        const QBrush Half(Pattern);
        for (const QRect& Each : Shapes)
            P.fillRect(Each, Half);
    }
};

} // namespace

struct TScreenOverlay::Impl {
    OverlayWidget Widget;
};

TScreenOverlay::TScreenOverlay() : FImpl(std::make_unique<Impl>()) {}

TScreenOverlay::~TScreenOverlay() = default;

void TScreenOverlay::ShowBars(const std::vector<TRect>& Bars) {
    QRegion All;
    for (const TRect& R : Bars)
        if (!R.IsEmpty())
            All += QRect(R.Left, R.Top, R.Width(), R.Height());
    if (All.isEmpty()) {
        Hide();
        return;
    }
    const QRect Box = All.boundingRect();
    auto& W = FImpl->Widget;
    W.Shapes.clear();
    for (const QRect& Each : All)
        W.Shapes.push_back(Each.translated(-Box.topLeft()));
    W.setGeometry(Box);
    if (!W.isVisible())
        W.Previous = QApplication::activeWindow();
    W.show();
    W.update();
}

void TScreenOverlay::ShowFrame(const TRect& Outline, int Width) {
    const int W = std::max(Width, 1);
    if (Outline.Width() <= 2 * W || Outline.Height() <= 2 * W) {
        ShowBars({Outline});
        return;
    }
    ShowBars({Rect(Outline.Left, Outline.Top, Outline.Right, Outline.Top + W),
              Rect(Outline.Left, Outline.Bottom - W, Outline.Right, Outline.Bottom),
              Rect(Outline.Left, Outline.Top + W, Outline.Left + W, Outline.Bottom - W),
              Rect(Outline.Right - W, Outline.Top + W, Outline.Right, Outline.Bottom - W)});
}

void TScreenOverlay::Hide() {
    FImpl->Widget.hide();
}

bool TScreenOverlay::Visible() const {
    return FImpl->Widget.isVisible();
}

TRect TScreenOverlay::Bounds() const {
    if (!Visible())
        return {};
    const QRect G = FImpl->Widget.geometry();
    return Rect(G.left(), G.top(), G.left() + G.width(), G.top() + G.height());
}
