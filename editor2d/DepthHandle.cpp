// The depth handle's position and its inverse, on whole numbers.
#include "editor2d/DepthHandle_p.h"

#include "platform/rtl/Rounding.h"

#include <algorithm>
#include <cmath>

namespace {

// A non-finite value gives 0. Other values are rounded and clamped to ±1e9, so the cast to int
// cannot overflow.
int Whole(double V) {
    if (!std::isfinite(V))
        return 0;
    return static_cast<int>(std::clamp(std::nearbyint(V), -1.0e9, 1.0e9));
}

struct IntBox {
    int Left, Top, Width, Height;
};

// The corners may come in any order: (10, 50) and (2, 20) give Left 2, Top 20, Width 8 and Height
// 30.
IntBox Normalise(double x1, double y1, double x2, double y2) {
    const int L = std::min(Whole(x1), Whole(x2)), R = std::max(Whole(x1), Whole(x2));
    const int T = std::min(Whole(y1), Whole(y2)), B = std::max(Whole(y1), Whole(y2));
    return {L, T, R - L, B - T};
}

} // namespace

TIntPoint PointFromPercentInt(double x1, double y1, double x2, double y2, double Percent) {
    const IntBox Box = Normalise(x1, y1, x2, y2);
    // Example: a box 100 wide and 40 tall at 25 percent gives (Left, Top + 10).
    if (Box.Width > Box.Height)
        return {Box.Left, Box.Top + MulDiv(Box.Height, Whole(Percent), 100)};
    return {Box.Left + MulDiv(Box.Width, Whole(Percent), 100), Box.Top};
}

int PercentFromPointInt(double x1, double y1, double x2, double y2, double px, double py) {
    const IntBox Box = Normalise(x1, y1, x2, y2);
    if (Box.Width > Box.Height)
        return Box.Height == 0 ? 30 : MulDiv(Whole(py) - Box.Top, 100, Box.Height);
    return Box.Width == 0 ? 30 : MulDiv(Whole(px) - Box.Left, 100, Box.Width);
}
