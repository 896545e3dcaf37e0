// The anti-aliased routines blend straight into the surface's rows: a table of lines,
// polylines, polygon outlines and ellipse rings, drawn over a patterned background, must give
// exactly the pixels of the same blends made one pixel at a time through Pixels and
// SetPixels, on the canvas's edges and inside clip regions of one rectangle and of many.
#include "foundation/drawing/AMGB.h"
#include "foundation/drawing/lantialias.h"
#include "platform/rtl/Rounding.h"

#include "tests/foundation/drawing/DrawingTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// Size of every test bitmap; the pattern and FirstDifference cover exactly this area.
constexpr int W = 64, H = 48;

// The blends of the routines, one canvas read and one canvas write a pixel: Wu's lines with
// their 16-bit accumulator, the wide lines' runs with a blended pixel at each end, and the
// ellipse's sampled rings.
class PerPixel {
public:
    // The line colour is converted by ColorToRGB once, so Blend and Percent mix plain RGB values.
    PerPixel(TCanvas& Canvas, TColor Line) : C(Canvas), Linha(ColorToRGB(Line)) {}

    // Widths above 1, or ForceWide, take the wide path, where a negative width becomes 0. Widths 0
    // and 1 without ForceWide draw thin lines.
    void Line(TPoint A, TPoint B, int Width, bool ForceWide) {
        if (Width > 1 || ForceWide)
            Wide(A, B, std::max(Width, 0));
        else
            Thin(A, B);
    }
    // Consecutive points are joined, and the last point is joined back to the first when Closed. A
    // repeated point gives a zero-length segment, which Thin draws as one full pixel.
    void Outline(const std::vector<TPoint>& P, bool Closed, int Width) {
        for (std::size_t I = 1; I < P.size(); ++I)
            Line(P[I - 1], P[I], Width, false);
        if (Closed)
            Line(P.back(), P.front(), Width, false);
    }
    // AntialiasEllipse's rings for a box given as the routine takes it, no gradient.
    void Rings(int X1, int Y1, int X2, int Y2, int PenWidth) {
        // The box is normalised, then narrowed: left + 1, right - 1 and bottom - 1, with top
        // unchanged. For example, Rect(6,4,58,44) gives L 7, T 4, R 57, B 43, a centre of 32,23.5
        // and radii of 25 and 19.5.
        int L = std::min(X1, X2) + 1, T = std::min(Y1, Y2), R = std::max(X1, X2) - 1, B = std::max(Y1, Y2) - 1;
        const double CX = (L + R) / 2.0, CY = (T + B) / 2.0;
        double RX = (R - L) / 2.0, RY = (B - T) / 2.0;
        // Draws PenWidth rings for pens of 1 or more, each one pixel smaller in both radii, and
        // stops early once either radius is no longer positive. For example, Rect(20,20,23,40)
        // gives RX 0.5, so even pen 4 draws a single ring.
        for (int I = 0; I < std::max(PenWidth - 1, 0) + 1 && RX > 0 && RY > 0; ++I, RX -= 1, RY -= 1)
            Ring(CX, CY, RX, RY);
    }

private:
    void Full(int X, int Y) { C.SetPixels(X, Y, Linha); }
    // A pixel that reads as CLR_INVALID is left alone. Any other pixel is set to CorEntre's mix of
    // Linha and the background for weight Wt on the range 0 to 255.
    void Blend(int X, int Y, unsigned Wt) {
        const TColor Back = C.Pixels(X, Y);
        if (Back != CLR_INVALID)
            C.SetPixels(X, Y, CorEntre(0, 255, static_cast<int>(Wt), Linha, Back));
    }
    // P is the percentage Ring computes for a neighbour pixel; MisturaCor receives its complement,
    // 100 - P.
    void Percent(int X, int Y, int P) {
        const TColor Back = C.Pixels(X, Y);
        if (Back != CLR_INVALID)
            C.SetPixels(X, Y, MisturaCor(Linha, Back, 100 - P));
    }
    // A 16-bit fixed-point accumulator: Step is Minor * 65536 / Major, truncated. Next adds Step
    // with wraparound and reports a carry when the sum wraps, and Level gives the top 8 bits. For
    // example, with Minor 12 and Major 55, Step is 14298; the fifth Next wraps 71490 to 5954 and
    // reports a carry, and Level is then 23.
    struct Error {
        std::uint16_t Step, Value = 0;
        // Minor equal to Major would give 65536, which becomes 0 in 16 bits. Both callers send
        // that case and Major 0 elsewhere: Thin returns early for them, and Wide uses Minor 0 and
        // a Major of at least 1.
        Error(long long Minor, long long Major)
            : Step(static_cast<std::uint16_t>((static_cast<unsigned long long>(Minor) << 16) /
                                              static_cast<unsigned long long>(Major))) {}
        bool Next() {
            const std::uint16_t Before = Value;
            Value = static_cast<std::uint16_t>(Value + Step);
            return Value < Before;
        }
        unsigned Level() const { return Value >> 8; }
    };
    void Thin(TPoint A, TPoint B) {
        // Ordering the ends top to bottom means Y only ever steps by +1; only the X direction
        // varies.
        if (A.Y > B.Y)
            std::swap(A, B);
        const int XDir = B.X >= A.X ? 1 : -1;
        const long long DX = std::llabs(static_cast<long long>(B.X) - A.X), DY = B.Y - A.Y;
        Full(A.X, A.Y);
        // Horizontal, vertical and exact 45-degree lines get full-colour pixels only, with no
        // blending.
        if (DY == 0 || DX == 0 || DX == DY) {
            const int SX = DX == 0 ? 0 : XDir, SY = DY == 0 ? 0 : 1;
            for (long long I = 1; I <= std::max(DX, DY); ++I)
                Full(static_cast<int>(A.X + I * SX), static_cast<int>(A.Y + I * SY));
            return;
        }
        int X = A.X, Y = A.Y;
        // Steep line: Y advances every step and a carry moves X. The loop covers the DY - 1 inner
        // rows; both ends are drawn Full. The pair X and X + XDir get complementary weights, Level
        // and Level ^ 255, which for 8 bits is 255 - Level.
        if (DY > DX) {
            Error E(DX, DY);
            for (long long I = DY - 1; I > 0; --I) {
                X += E.Next() ? XDir : 0;
                ++Y;
                Blend(X, Y, E.Level());
                Blend(X + XDir, Y, E.Level() ^ 255u);
            }
        } else {
            Error E(DY, DX);
            for (long long I = DX - 1; I > 0; --I) {
                Y += E.Next() ? 1 : 0;
                X += XDir;
                Blend(X, Y, E.Level());
                Blend(X, Y + 1, E.Level() ^ 255u);
            }
        }
        Full(B.X, B.Y);
    }
    // Draws Width full pixels centred on X or Y, starting Width / 2 before it. For example, Width
    // 4 at X 10 covers 8..11, and Width 5 covers 8..12.
    void Run(int X, int Y, int Width, bool Horizontal) {
        const int Start = (Horizontal ? X : Y) - Width / 2;
        for (int I = 0; I < Width; ++I)
            Horizontal ? Full(Start + I, Y) : Full(X, Start + I);
    }
    // Lines at least as tall as they are wide draw a horizontal run on each row; flatter lines
    // draw a vertical run in each column.
    void Wide(TPoint A, TPoint B, int Width) {
        if (A.Y > B.Y)
            std::swap(A, B);
        const int XDir = B.X >= A.X ? 1 : -1;
        const long long DX = std::llabs(static_cast<long long>(B.X) - A.X), DY = B.Y - A.Y;
        // Before and After place the blended ends just outside the run. For example, at X 10 with
        // Width 4 the run is 8..11 and the blends go to 7 and 12; with Width 1 the run is 10 alone
        // and the blends go to 9 and 11.
        const int Before = Width / 2 + 1, After = Width - Width / 2;
        if (DY >= DX) {
            // Vertical and exact-diagonal lines move X by whole pixels and draw no blended ends.
            // DY is 0 here only for a single point, which is substituted by 1 so the division has
            // a non-zero divisor.
            const bool Solid = DX == 0 || DX == DY;
            Error E(Solid ? 0 : DX, DY == 0 ? 1 : DY);
            int X = A.X;
            for (long long I = 0; I <= DY; ++I) {
                const int Y = static_cast<int>(A.Y + I);
                if (Solid && I > 0)
                    X += DX == 0 ? 0 : XDir;
                else if (I > 0 && E.Next())
                    X += XDir;
                Run(X, Y, Width, true);
                if (Solid)
                    continue;
                // The two end weights swap sides when the line runs leftward (XDir -1).
                Blend(X - Before, Y, XDir > 0 ? E.Level() : E.Level() ^ 255u);
                Blend(X + After, Y, XDir > 0 ? E.Level() ^ 255u : E.Level());
            }
            return;
        }
        // Y steps on each carry. A horizontal line (DY 0) has a Step of 0 and skips the blends.
        Error E(DY, DX);
        int Y = A.Y;
        for (long long I = 0; I <= DX; ++I) {
            const int X = static_cast<int>(A.X + I * XDir);
            if (I > 0 && DY != 0 && E.Next())
                ++Y;
            Run(X, Y, Width, false);
            if (DY == 0)
                continue;
            Blend(X, Y - Before, E.Level());
            Blend(X, Y + After, E.Level() ^ 255u);
        }
    }
    // Samples the ellipse by angle. For a circle of radius 10, the square root term times 2 is
    // 62.83, the circumference, and with the factor 1.7 that gives about 107 samples, a step of
    // about 0.059 radians.
    void Ring(double CX, double CY, double RX, double RY) {
        constexpr double Pi = std::numbers::pi;
        const double Step = 2 * Pi / (1.7 * (2 * std::sqrt(Pi * Pi * RX * RY + 4 * (RX - RY) * (RX - RY))));
        for (double T = 0; T <= 2 * Pi; T += Step) {
            const double X = CX + RX * std::cos(T), Y = CY + RY * std::sin(T);
            const double PX = std::floor(X), PY = std::floor(Y);
            const int IX = static_cast<int>(PX), IY = static_cast<int>(PY);
            // The sample's floor pixel is drawn full. A fractional X of 32.3 gives IX 32 and E 30,
            // so Percent gets 30 for 33 and 70 for 31; a fractional Y is spread the same way below
            // and above.
            Full(IX, IY);
            if (X != PX) {
                const int E = static_cast<int>(Round((X - PX) * 100));
                Percent(IX + 1, IY, E);
                Percent(IX - 1, IY, 100 - E);
            }
            if (Y != PY) {
                const int E = static_cast<int>(Round((Y - PY) * 100));
                Percent(IX, IY + 1, E);
                Percent(IX, IY - 1, 100 - E);
            }
        }
    }

    TCanvas& C;
    TColor Linha;
};

// Every channel differs from its neighbours', so a blend off by one pixel shows.
class Patterned : public DrawingTest::Fixture {
protected:
    // The pattern is fixed, so both bitmaps of a comparison start out identical. For example,
    // pixel 1,0 is RGB(37, 13, 7).
    Patterned() {
        for (int Y = 0; Y < H; ++Y)
            for (int X = 0; X < W; ++X)
                FPattern.Canvas().SetPixels(X, Y, RGB((X * 37 + Y * 11) & 255, (X * 13 ^ Y * 29) & 255, (X + Y) * 7 & 255));
    }
    // Assign copies the pattern built once for the fixture into the given bitmap.
    void Pattern(TBitmap& Bitmap) const { Bitmap.Assign(FPattern); }

private:
    TBitmap FPattern{W, H};
};

struct Clip {
    const char* Name;
    std::function<void(TCanvas&)> Apply;
};

// Built once and shared by both tests. TheClipsHideWhatTheyCover indexes Drawn in the same order
// as this table.
const std::vector<Clip>& Clips() {
    static const std::vector<Clip> All = {
        {"no clip", [](TCanvas&) {}},
        {"one rectangle", [](TCanvas& C) { C.IntersectClipRect(Rect(5, 4, 51, 37)); }},
        {"an ellipse and a rectangle",
         [](TCanvas& C) {
             // RGN_OR unites an ellipse with a rectangle, giving a region made of many rectangles.
             C.SetClipRegion(TRegion::FromEllipse(Rect(4, 6, 46, 44)).Combined(TRegion::FromRect(Rect(30, 0, 64, 18)), RGN_OR));
         }},
    };
    return All;
}

// The first pixel that differs, or "" when none does.
std::string FirstDifference(TCanvas& A, TCanvas& B) {
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X)
            if (A.Pixels(X, Y) != B.Pixels(X, Y))
                return "pixel " + std::to_string(X) + "," + std::to_string(Y) + ": " + std::to_string(A.Pixels(X, Y)) +
                       " against " + std::to_string(B.Pixels(X, Y)) + " one pixel at a time";
    return {};
}

struct Shape {
    std::string Name;
    std::function<void(TCanvas&)> Rows;     // the routine under test
    std::function<void(TCanvas&)> PerPixel; // the same blends through Pixels and SetPixels
};

std::vector<Shape> Shapes() {
    std::vector<Shape> All;
    // Includes ends off the canvas, a horizontal line, a vertical line and an exact diagonal, so
    // every branch of Thin and Wide is reached.
    const std::pair<TPoint, TPoint> Lines[] = {
        {{3, 5}, {58, 17}},   {{60, 2}, {9, 44}},  {{31, 1}, {36, 46}},  {{2, 30}, {61, 30}}, {{12, 3}, {12, 40}},
        {{5, 5}, {40, 40}},   {{-9, 20}, {30, 52}}, {{50, -7}, {70, 30}}, {{-20, -5}, {80, 60}}, {{20, 47}, {63, 40}},
    };
    // 5 widths by 10 lines make 50 cases; the colour changes with the width, for example RGB(60,
    // 110, 90) for width 3.
    for (int Width = 1; Width <= 5; ++Width)
        for (const auto& Line : Lines) {
            const TPoint A = Line.first, B = Line.second; // lambdas of clang 14 take no structured bindings
            const TColor Color = RGB(20 * Width, 200 - 30 * Width, 90);
            All.push_back({"line " + std::to_string(A.X) + "," + std::to_string(A.Y) + " to " + std::to_string(B.X) + "," +
                               std::to_string(B.Y) + " width " + std::to_string(Width),
                           [=](TCanvas& C) {
                               // Colours and width are global antialias state; the test resets it
                               // before each shape so one case's settings cannot reach the next.
                               SetAntialiasColors(Color, clWhite);
                               AntialiasWidth = Width;
                               AntialiasMoveTo(C, A.X, A.Y);
                               AntialiasLineTo(C, B.X, B.Y);
                           },
                           [=](TCanvas& C) { PerPixel(C, Color).Line(A, B, Width, false); }});
        }
    // ForceWide is set only around this one line, then cleared. The expected pixels come from Wide
    // with Width 1: one full pixel per step with blends on both sides.
    All.push_back({"thin line forced wide",
                   [](TCanvas& C) {
                       SetAntialiasColors(clNavy, clWhite);
                       AntialiasForceWide = true;
                       AntialiasMoveTo(C, 2, 40);
                       AntialiasLineTo(C, 62, 9);
                       AntialiasForceWide = false;
                   },
                   [](TCanvas& C) { PerPixel(C, clNavy).Line({2, 40}, {62, 9}, 1, true); }});

    const std::vector<TPoint> Zigzag = {{-4, 10}, {20, 3}, {25, 40}, {44, 8}, {70, 33}, {50, 52}};
    const std::vector<TPoint> Star = {{32, -3}, {38, 18}, {66, 20}, {42, 31}, {52, 52},
                                      {32, 38}, {10, 50}, {22, 30}, {-2, 18}, {26, 17}};
    // Pen widths 1, 3 and 5 are used for the zigzag, the star outline and the filled star.
    for (int Width = 1; Width <= 5; Width += 2) {
        All.push_back({"polyline width " + std::to_string(Width),
                       [=](TCanvas& C) {
                           C.Pen().SetColor(clMaroon);
                           C.Pen().SetWidth(Width);
                           AntialiasPolyline(C, false, Zigzag);
                       },
                       [=](TCanvas& C) { PerPixel(C, clMaroon).Outline(Zigzag, false, Width); }});
        All.push_back({"closed polyline width " + std::to_string(Width),
                       [=](TCanvas& C) {
                           C.Pen().SetColor(clTeal);
                           C.Pen().SetWidth(Width);
                           AntialiasPolyline(C, true, Star);
                       },
                       [=](TCanvas& C) { PerPixel(C, clTeal).Outline(Star, true, Width); }});
        All.push_back({"filled polygon width " + std::to_string(Width),
                       [=](TCanvas& C) {
                           C.Pen().SetColor(clPurple);
                           C.Pen().SetWidth(Width);
                           C.Brush().SetColor(clYellow);
                           // Expected as a plain Polygon fill with no pen, followed by the outline
                           // in the pen colour at the pen's width over that fill.
                           AntialiasPolygon(C, true, Star, clRed, clBlue, 0, false);
                       },
                       [=](TCanvas& C) {
                           C.Pen().SetStyle(psClear);
                           C.Brush().SetColor(clYellow);
                           C.Polygon(Star);
                           PerPixel(C, clPurple).Outline(Star, true, Width);
                       }});
    }
    // With a clear pen, the expected edge is a thin line in the brush colour over the fill, even
    // though the pen width is 3.
    All.push_back({"polygon without a pen: its fill's edge",
                   [=](TCanvas& C) {
                       C.Pen().SetStyle(psClear);
                       C.Pen().SetWidth(3);
                       C.Brush().SetColor(clGreen);
                       AntialiasPolygon(C, true, Star, clRed, clBlue, 0, false);
                   },
                   [=](TCanvas& C) {
                       C.Pen().SetStyle(psClear);
                       C.Brush().SetColor(clGreen);
                       C.Polygon(Star);
                       PerPixel(C, clGreen).Outline(Star, true, 0);
                   }});

    // Outlines of many points cross the same pixels again and again: their thin lines pass
    // over the blocks that already hold nothing but the line colour.
    std::mt19937 Gen(5);
    std::uniform_int_distribution<int> Inside(0, 63), Beyond(-40, 100);
    std::vector<TPoint> Many, Wide;
    for (int I = 0; I < 600; ++I) {
        // Many keeps X in 0..63 and scales Y by 3/4 into 0..47, inside the canvas; Wide ranges
        // from -40 to 100 on both axes.
        Many.push_back({Inside(Gen), Inside(Gen) * 3 / 4});
        Wide.push_back({Beyond(Gen), Beyond(Gen)});
    }
    // Each point set gives three cases: an open polyline, a filled polygon with a pen, and a
    // filled polygon without one.
    for (const auto& Entry : {std::pair{"600 points", Many}, std::pair{"600 points beyond the canvas", Wide}}) {
        const char* const Name = Entry.first;
        const std::vector<TPoint>& Points = Entry.second;
        All.push_back({std::string("polyline of ") + Name,
                       [=](TCanvas& C) {
                           C.Pen().SetColor(clMaroon);
                           AntialiasPolyline(C, false, Points);
                       },
                       [=](TCanvas& C) { PerPixel(C, clMaroon).Outline(Points, false, 1); }});
        All.push_back({std::string("filled polygon of ") + Name,
                       [=](TCanvas& C) {
                           C.Pen().SetColor(clPurple);
                           C.Brush().SetColor(clYellow);
                           AntialiasPolygon(C, true, Points, clRed, clBlue, 0, false);
                       },
                       [=](TCanvas& C) {
                           C.Pen().SetStyle(psClear);
                           C.Brush().SetColor(clYellow);
                           C.Polygon(Points);
                           PerPixel(C, clPurple).Outline(Points, true, 1);
                       }});
        All.push_back({std::string("polygon of ") + Name + " without a pen",
                       [=](TCanvas& C) {
                           C.Pen().SetStyle(psClear);
                           C.Brush().SetColor(clGreen);
                           AntialiasPolygon(C, true, Points, clRed, clBlue, 0, false);
                       },
                       [=](TCanvas& C) {
                           C.Pen().SetStyle(psClear);
                           C.Brush().SetColor(clGreen);
                           C.Polygon(Points);
                           PerPixel(C, clGreen).Outline(Points, true, 0);
                       }});
    }

    // Wide outlines of many points pass over the steps whose runs and blended ends already
    // hold the line colour; outlines whose points come in runs on one pixel (a recorded trend)
    // draw each run's line from the pixel to itself once. Both must leave every pixel as the
    // outline drawn line by line.
    std::vector<TPoint> Runs;
    // A walk from -6,20 that repeats each point 1 to 9 times. X then advances by abs(Step) % 3,
    // that is 0, 1 or 2, and Y moves by -3..3, clamped to -6..54, until X reaches 72.
    std::uniform_int_distribution<int> RunLength(1, 9), Step(-3, 3);
    TPoint At{-6, 20};
    while (At.X < 72) {
        for (int K = RunLength(Gen); K > 0; --K)
            Runs.push_back(At);
        At = {At.X + std::abs(Step(Gen)) % 3, std::clamp(At.Y + Step(Gen), -6, 54)};
    }
    // Pens 0 and 1 take the thin path in PerPixel; pens 2 to 5 take the wide path.
    for (int Width = 0; Width <= 5; ++Width) {
        const std::string Pen = " pen " + std::to_string(Width);
        All.push_back({"polyline of 600 points" + Pen,
                       [=](TCanvas& C) {
                           C.Pen().SetColor(clNavy);
                           C.Pen().SetWidth(Width);
                           AntialiasPolyline(C, false, Many);
                       },
                       [=](TCanvas& C) { PerPixel(C, clNavy).Outline(Many, false, Width); }});
        All.push_back({"polyline of 600 points beyond the canvas" + Pen,
                       [=](TCanvas& C) {
                           C.Pen().SetColor(clNavy);
                           C.Pen().SetWidth(Width);
                           // This outline is closed, matching Outline(Wide, true, ...) on the
                           // per-pixel side.
                           AntialiasPolyline(C, true, Wide);
                       },
                       [=](TCanvas& C) { PerPixel(C, clNavy).Outline(Wide, true, Width); }});
        All.push_back({"polyline with runs of points on one pixel" + Pen,
                       [=](TCanvas& C) {
                           C.Pen().SetColor(clMaroon);
                           C.Pen().SetWidth(Width);
                           AntialiasPolyline(C, false, Runs);
                       },
                       [=](TCanvas& C) { PerPixel(C, clMaroon).Outline(Runs, false, Width); }});
        All.push_back({"filled polygon with runs of points on one pixel" + Pen,
                       [=](TCanvas& C) {
                           C.Pen().SetColor(clPurple);
                           C.Pen().SetWidth(Width);
                           C.Brush().SetColor(clYellow);
                           AntialiasPolygon(C, true, Runs, clRed, clBlue, 0, false);
                       },
                       [=](TCanvas& C) {
                           C.Pen().SetStyle(psClear);
                           C.Brush().SetColor(clYellow);
                           C.Polygon(Runs);
                           PerPixel(C, clPurple).Outline(Runs, true, Width);
                       }});
    }

    // The boxes are: inside the canvas, off its left and bottom edges, off its top and right
    // edges, and a box only 3 pixels wide.
    const TRect Boxes[] = {Rect(6, 4, 58, 44), Rect(-15, 10, 30, 60), Rect(40, -8, 90, 30), Rect(20, 20, 23, 40)};
    for (int Pen = 1; Pen <= 4; ++Pen)
        for (const TRect& Box : Boxes)
            All.push_back({"ellipse " + std::to_string(Box.Left) + "," + std::to_string(Box.Top) + " pen " + std::to_string(Pen),
                           [=](TCanvas& C) {
                               // A clear brush leaves the inside unfilled, matching Rings, which
                               // draws only the rings.
                               C.Brush().SetStyle(bsClear);
                               C.Pen().SetColor(clOlive);
                               C.Pen().SetWidth(Pen);
                               AntialiasEllipse(C, Box.Left, Box.Top, Box.Right, Box.Bottom, 0, 0, clRed, clBlue, 0, 0);
                           },
                           [=](TCanvas& C) { PerPixel(C, clOlive).Rings(Box.Left, Box.Top, Box.Right, Box.Bottom, Pen); }});
    return All;
}

using AntialiasRowsTest = Patterned;

// For each clip and shape, two patterned bitmaps are clipped alike, the routine draws on one and
// PerPixel on the other, and the clips are removed so every pixel can be compared.
TEST_F(AntialiasRowsTest, EveryShapeGivesThePixelsOfTheBlendsOneAtATime) {
    for (const Clip& Clipping : Clips())
        for (const Shape& S : Shapes()) {
            SCOPED_TRACE(S.Name + ", " + Clipping.Name);
            // Clears the state the previous shape set, such as AntialiasWidth or the colours.
            AntialiasResetState();
            TBitmap Rows(W, H), Single(W, H);
            for (TBitmap* B : {&Rows, &Single}) {
                Pattern(*B);
                Clipping.Apply(B->Canvas());
            }
            S.Rows(Rows.Canvas());
            S.PerPixel(Single.Canvas());
            for (TBitmap* B : {&Rows, &Single})
                B->Canvas().ClearClipRegion();
            EXPECT_EQ(FirstDifference(Rows.Canvas(), Single.Canvas()), "");
        }
}

// The clips of the table do clip: a line across the canvas reaches only what each leaves.
TEST_F(AntialiasRowsTest, TheClipsHideWhatTheyCover) {
    // Each case gives an x on row 10 and whether the black line is expected there under each clip,
    // in the order of Clips().
    const struct {
        int X;
        bool Drawn[3]; // no clip, one rectangle, the ellipse and the rectangle
    } Cases[] = {{2, {true, false, false}}, {8, {true, true, false}}, {20, {true, true, true}},
                 {42, {true, true, true}},  {55, {true, false, true}}};
    for (std::size_t I = 0; I < Clips().size(); ++I) {
        SCOPED_TRACE(Clips()[I].Name);
        TBitmap B(W, H);
        Pattern(B);
        Clips()[I].Apply(B.Canvas());
        SetAntialiasColors(clBlack, clWhite);
        AntialiasMoveTo(B.Canvas(), 0, 10);
        AntialiasLineTo(B.Canvas(), 63, 10);
        B.Canvas().ClearClipRegion();
        for (const auto& C : Cases)
            EXPECT_EQ(B.Canvas().Pixels(C.X, 10) == clBlack, C.Drawn[I]) << "x " << C.X;
    }
}

} // namespace
