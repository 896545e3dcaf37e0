// The depth handle of cubes, cylinders and kind 6: a position along the shorter side of the
// box, in whole-number percent, as the anti-aliased drawing unit places it.
#pragma once

struct TIntPoint {
    int X = 0, Y = 0;
};

// Along the height when the box is wider than tall, else along the width; the other
// coordinate is the box's left (or top).
TIntPoint PointFromPercentInt(double x1, double y1, double x2, double y2, double Percent);
// The inverse; 30 when that side is 0.
int PercentFromPointInt(double x1, double y1, double x2, double y2, double px, double py);
