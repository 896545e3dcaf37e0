// TRegion over QRegion. Curved regions come from the same aliased scan conversion as the
// canvas's fills, so a shape clipped to its own region loses no pixel.
#include "platform/gfx/Region_p.h"

#include <QPainterPath>
#include <QPolygon>

#include <algorithm>

// Every TRegion owns a non-null Impl. The default region is an empty QRegion.
TRegion::TRegion() : FImpl(std::make_unique<Impl>()) {}
TRegion::~TRegion() = default;
TRegion::TRegion(const TRegion& Other) : FImpl(std::make_unique<Impl>(*Other.FImpl)) {}
// Copy assignment copies the region value into the existing Impl. The self check skips copying an
// object onto itself.
TRegion& TRegion::operator=(const TRegion& Other) {
    if (this != &Other)
        *FImpl = *Other.FImpl;
    return *this;
}
// The moved-from object receives a fresh empty Impl in exchange, so it stays non-null and usable.
TRegion::TRegion(TRegion&& Other) noexcept : FImpl(std::make_unique<Impl>()) {
    std::swap(FImpl, Other.FImpl);
}
TRegion& TRegion::operator=(TRegion&& Other) noexcept {
    // Moving swaps the two Impls: Other ends up holding this object's previous region.
    std::swap(FImpl, Other.FImpl);
    return *this;
}
TRegion::TRegion(std::unique_ptr<Impl> Data) : FImpl(std::move(Data)) {}

namespace {

// Swapped corners are accepted. Right and Bottom are exclusive: {10, 10, 0, 0} becomes QRect(0, 0,
// 10, 10), covering pixels 0..9.
QRect Normalized(const TRect& R) {
    const int L = std::min(R.Left, R.Right), T = std::min(R.Top, R.Bottom);
    const int W = std::abs(R.Right - R.Left), H = std::abs(R.Bottom - R.Top);
    return QRect(L, T, W, H);
}

// The pixels whose centres lie inside Path: the aliased fill rule of the canvas.
QRegion RegionOfPath(const QPainterPath& Path) {
    // toPolygon rounds the flattened outline to integer points before the region is built with the
    // odd-even rule.
    return QRegion(Path.toFillPolygon().toPolygon(), Qt::OddEvenFill);
}

} // namespace

TRegion TRegion::FromRect(const TRect& Rect) {
    auto Data = std::make_unique<Impl>();
    Data->Region = QRegion(Normalized(Rect));
    return TRegion(std::move(Data));
}

TRegion TRegion::FromPolygon(std::span<const TPoint> Points, TFillMode Mode) {
    QPolygon Polygon;
    Polygon.reserve(static_cast<qsizetype>(Points.size()));
    for (const TPoint& P : Points)
        Polygon.append(QPoint(P.X, P.Y));
    auto Data = std::make_unique<Impl>();
    // Fewer than 3 points leave the region empty.
    if (Polygon.size() >= 3)
        Data->Region = QRegion(Polygon, Mode == fmWinding ? Qt::WindingFill : Qt::OddEvenFill);
    return TRegion(std::move(Data));
}

TRegion TRegion::FromRoundRect(const TRect& Rect, int EllipseWidth, int EllipseHeight) {
    const QRect R = Normalized(Rect);
    auto Data = std::make_unique<Impl>();
    if (R.isEmpty())
        return TRegion(std::move(Data));
    QPainterPath Path;
    // EllipseWidth and EllipseHeight are full diameters, so they are clamped to the box and
    // halved. A 100-wide box with EllipseWidth 300 gives RX = 50.
    const double RX = std::min(std::abs(EllipseWidth), R.width()) / 2.0;
    const double RY = std::min(std::abs(EllipseHeight), R.height()) / 2.0;
    Path.addRoundedRect(QRectF(R), RX, RY);
    Data->Region = RegionOfPath(Path);
    return TRegion(std::move(Data));
}

TRegion TRegion::FromEllipse(const TRect& Rect) {
    const QRect R = Normalized(Rect);
    auto Data = std::make_unique<Impl>();
    if (R.isEmpty())
        return TRegion(std::move(Data));
    QPainterPath Path;
    Path.addEllipse(QRectF(R));
    Data->Region = RegionOfPath(Path);
    return TRegion(std::move(Data));
}

// This returns a new region and leaves both operands unchanged. RGN_COPY ignores Other.
TRegion TRegion::Combined(const TRegion& Other, TRegionCombine Mode) const {
    auto Data = std::make_unique<Impl>();
    const QRegion& A = FImpl->Region;
    const QRegion& B = Other.FImpl->Region;
    switch (Mode) {
    case RGN_AND: Data->Region = A.intersected(B); break;
    case RGN_OR: Data->Region = A.united(B); break;
    case RGN_XOR: Data->Region = A.xored(B); break;
    case RGN_DIFF: Data->Region = A.subtracted(B); break;
    case RGN_COPY: Data->Region = A; break;
    }
    return TRegion(std::move(Data));
}

void TRegion::Offset(int DX, int DY) { FImpl->Region.translate(DX, DY); }

bool TRegion::IsEmpty() const { return FImpl->Region.isEmpty(); }

bool TRegion::Contains(int X, int Y) const { return FImpl->Region.contains(QPoint(X, Y)); }

// The inclusive QRect is turned back into exclusive Right and Bottom, so QRect(0, 0, 10, 10) gives
// {0, 0, 10, 10}. An empty region gives an all-zero rectangle.
TRect TRegion::BoundingBox() const {
    const QRect R = FImpl->Region.boundingRect();
    if (R.isEmpty())
        return {};
    return {R.left(), R.top(), R.left() + R.width(), R.top() + R.height()};
}

bool operator==(const TRegion& A, const TRegion& B) { return A.FImpl->Region == B.FImpl->Region; }

namespace RegionPrivate {

// The returned reference lives only as long as Region does.
const QRegion& ToQRegion(const TRegion& Region) { return Region.Data().Region; }

TRegion FromQRegion(const QRegion& Region) {
    auto Data = std::make_unique<TRegion::Impl>();
    Data->Region = Region;
    return TRegion(std::move(Data));
}

} // namespace RegionPrivate
