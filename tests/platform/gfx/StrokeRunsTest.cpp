// Wide pens on paths whose points come in runs on one pixel (a recorded trend, a pipe of
// millions of points) and on paths that wander far off the surface: the canvas passes over
// the repeated points and the parts nowhere near the clip, and must leave every pixel as Qt's
// own stroker leaves it for the whole path (round caps and joins through the pixel centres,
// as the canvas realises a wide pen), in every raster mode, inside clips.
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Canvas_p.h"
#include "platform/gfx/Region.h"
#include "tests/platform/gfx/GfxTestSupport.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int W = 90, H = 70;

struct Case {
    const char* Name;
    bool Closed;
    int Spread;      // points within this far of the surface's middle
    int MaxRun;      // each point repeated 1 to MaxRun times
    TPenMode Mode;
    bool Clipped;    // a clip rectangle inside the surface
};

std::vector<TPoint> RandomPath(std::mt19937& Gen, const Case& K, int Count) {
    std::uniform_int_distribution<int> Pos(-K.Spread, K.Spread), Run(1, K.MaxRun), Step(-4, 4);
    std::vector<TPoint> Points;
    TPoint At{W / 2 + Pos(Gen), H / 2 + Pos(Gen)};
    for (int I = 0; I < Count; ++I) {
        for (int R = Run(Gen); R > 0; --R)
            Points.push_back(At);
        if (I % 9 == 0)
            At = {W / 2 + Pos(Gen), H / 2 + Pos(Gen)};
        else
            At = {At.X + Step(Gen), At.Y + Step(Gen)};
    }
    return Points;
}

// The pixels of the surface as Qt draws the whole path: the pen the canvas realises for a
// width above 1, the path through the pixel centres.
QImage Reference(const QImage& Background, const std::vector<TPoint>& Points, bool Closed, int Width,
                 QRgb Ink, TPenMode Mode, const QRect* Clip) {
    QImage Image = Background.copy();
    QPainter P(&Image);
    if (Clip)
        P.setClipRect(*Clip);
    P.setPen(QPen(QColor::fromRgb(Ink), Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    P.setBrush(Qt::NoBrush);
    P.setCompositionMode(Mode == pmXor ? QPainter::RasterOp_SourceXorDestination
                                       : QPainter::CompositionMode_SourceOver);
    QPolygonF Polygon;
    for (const TPoint& Point : Points)
        Polygon << QPointF(Point.X + 0.5, Point.Y + 0.5);
    if (Closed)
        P.drawPolygon(Polygon);
    else
        P.drawPolyline(Polygon);
    return Image;
}

std::string FirstDifference(const QImage& A, const QImage& B) {
    int Count = 0;
    std::ostringstream First;
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X)
            if ((A.pixel(X, Y) & 0xFFFFFF) != (B.pixel(X, Y) & 0xFFFFFF) && Count++ == 0)
                First << "(" << X << ", " << Y << ")";
    return Count == 0 ? std::string() : std::to_string(Count) + " pixels differ, first " + First.str();
}

TEST(StrokeRunsTest, RepeatedPointsAndFarPartsLeaveThePixelsOfTheWholePath) {
    const Case Cases[] = {
        {"polyline, runs", false, 30, 6, pmCopy, false},
        {"polygon, runs", true, 30, 6, pmCopy, false},
        {"polyline, runs, xor", false, 30, 4, pmXor, false},
        {"polygon, runs, xor", true, 30, 4, pmXor, false},
        {"polyline far beyond the surface", false, 400, 3, pmCopy, false},
        {"polygon far beyond the surface", true, 400, 3, pmCopy, false},
        {"polyline beyond the surface, xor", false, 150, 3, pmXor, false},
        {"polyline, runs, clipped", false, 40, 5, pmCopy, true},
        {"polygon beyond a clip, xor", true, 120, 3, pmXor, true},
    };
    std::mt19937 Gen(31);
    const QRect ClipBox(12, 9, 50, 41);
    for (const Case& K : Cases)
        for (int Width = 2; Width <= 6; ++Width)
            for (int Round = 0; Round < 6; ++Round) {
                SCOPED_TRACE(std::string(K.Name) + ", pen " + std::to_string(Width) + ", path " +
                             std::to_string(Round));
                const std::vector<TPoint> Points = RandomPath(Gen, K, Round % 3 == 0 ? 3 : 60);
                TBitmap Bitmap(W, H);
                TCanvas& C = Bitmap.Canvas();
                // A background of bands, so that a raster mode has something to combine with.
                for (int Y = 0; Y < H; Y += 7) {
                    C.Brush().SetColor(RGB(40 * (Y % 5), 255 - 3 * Y, 90));
                    C.FillRect(Rect(0, Y, W, Y + 7));
                }
                const QImage Background = CanvasPrivate::Image(C)->copy();
                const QRgb Ink = qRgb(200, 30, 120);
                if (K.Clipped)
                    C.IntersectClipRect(Rect(ClipBox.left(), ClipBox.top(), ClipBox.right() + 1,
                                             ClipBox.bottom() + 1));
                C.Pen().SetColor(RGB(200, 30, 120));
                C.Pen().SetWidth(Width);
                C.Pen().SetMode(K.Mode);
                C.Brush().SetStyle(bsClear);
                if (K.Closed)
                    C.Polygon(Points);
                else
                    C.Polyline(Points);
                const QImage Drawn = CanvasPrivate::Image(C)->copy();
                EXPECT_EQ(FirstDifference(Drawn, Reference(Background, Points, K.Closed, Width, Ink,
                                                           K.Mode, K.Clipped ? &ClipBox : nullptr)),
                          "");
            }
}

// A wide pen's rectangle is laid in the surface's rows from the runs Qt's stroker gives a
// large one: every pixel must be Qt's for boxes of every size, pens of 2 to 9 pixels, boxes
// across the surface's edges, raster modes, fills, and clips of one and of two rectangles.
TEST(StrokeRunsTest, WidePenRectanglesLeaveThePixelsOfQtsStroke) {
    std::mt19937 Gen(41);
    std::uniform_int_distribution<int> Pos(-30, W + 10), Size(1, 95);
    const TPenMode Modes[] = {pmCopy, pmXor, pmNot, pmMerge, pmMaskNotPen, pmBlack};
    const QPainter::CompositionMode Compositions[] = {
        QPainter::CompositionMode_SourceOver, QPainter::RasterOp_SourceXorDestination,
        QPainter::RasterOp_NotDestination, QPainter::RasterOp_SourceOrDestination,
        QPainter::RasterOp_NotSourceAndDestination, QPainter::CompositionMode_SourceOver};
    int Checked = 0;
    for (int Round = 0; Round < 3000; ++Round) {
        const int Width = 2 + Round % 8, Which = Round / 8 % 6, Clip = Round / 48 % 3;
        const bool Filled = Which == 0 && Round % 2 == 0;
        const QRect R(Pos(Gen), Pos(Gen), Size(Gen), Size(Gen));
        SCOPED_TRACE("box " + std::to_string(R.x()) + "," + std::to_string(R.y()) + " " +
                     std::to_string(R.width()) + "x" + std::to_string(R.height()) + ", pen " +
                     std::to_string(Width) + ", mode " + std::to_string(Which) + ", clip " +
                     std::to_string(Clip) + (Filled ? ", filled" : ""));
        TBitmap Bitmap(W, H);
        TCanvas& C = Bitmap.Canvas();
        for (int Y = 0; Y < H; Y += 5) {
            C.Brush().SetColor(RGB(37 * (Y % 7), 250 - 3 * Y, 60 + Y));
            C.FillRect(Rect(0, Y, W, Y + 5));
        }
        QImage Expected = CanvasPrivate::Image(C)->copy();
        const QRect ClipA(8, 6, 60, 40), ClipB(50, 30, 35, 36);
        if (Clip >= 1)
            C.IntersectClipRect(Rect(ClipA.left(), ClipA.top(), ClipA.right() + 1, ClipA.bottom() + 1));
        if (Clip == 2) {
            TRegion Two = TRegion::FromRect(Rect(ClipA.left(), ClipA.top(), ClipA.right() + 1, ClipA.bottom() + 1));
            Two = Two.Combined(TRegion::FromRect(Rect(ClipB.left(), ClipB.top(), ClipB.right() + 1, ClipB.bottom() + 1)), RGN_OR);
            C.SetClipRegion(Two);
        }
        C.Pen().SetColor(RGB(30, 160, 220));
        C.Pen().SetWidth(Width);
        C.Pen().SetMode(Modes[Which]);
        C.Brush().SetColor(RGB(250, 240, 10));
        C.Brush().SetStyle(Filled ? bsSolid : bsClear);
        C.Rectangle(R.left(), R.top(), R.left() + R.width(), R.top() + R.height());
        const QImage Drawn = CanvasPrivate::Image(C)->copy();
        {
            QPainter P(&Expected);
            if (Clip >= 1) {
                QRegion Region(ClipA);
                if (Clip == 2)
                    Region += ClipB;
                P.setClipRegion(Region);
            }
            if (Filled) {
                P.setPen(Qt::NoPen);
                P.setBrush(QColor(250, 240, 10));
                P.drawRect(R.adjusted(1, 1, -1, -1));
            }
            P.setCompositionMode(Compositions[Which]);
            P.setPen(QPen(Modes[Which] == pmBlack ? QColor(0, 0, 0) : QColor(30, 160, 220), Width,
                          Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            P.setBrush(Qt::NoBrush);
            P.drawRect(QRectF(R.left() + 0.5, R.top() + 0.5, R.width() - 1, R.height() - 1));
        }
        const std::string Difference = FirstDifference(Drawn, Expected);
        EXPECT_EQ(Difference, "");
        Checked += Difference.empty();
    }
    EXPECT_GT(Checked, 2000);
}

} // namespace
