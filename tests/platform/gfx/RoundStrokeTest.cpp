// Wide pens on lines, polylines, polygons and rectangles of few points: the canvas lays them
// in the surface's rows from the outline Qt's stroker gives them, and must leave every pixel as
// QPainter's own stroke leaves it (round caps and joins through the pixel centres), for every
// width it takes over, turn, raster mode, clip, surface format and place on the surface.
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Canvas_p.h"
#include "platform/gfx/Region.h"
#include "platform/gfx/Region_p.h"

#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPolygonF>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The surface is 110 x 90. Case coordinate ranges reach past it so shapes cross its edges.
constexpr int W = 110, H = 90;

enum class Shape { Line, Polyline, Polygon, Rectangle };

struct Case {
    const char* Name;
    Shape Kind;
    int Points;      // of a polyline or polygon
    int Low, High;   // the range of the coordinates (canvas coordinates)
    bool Repeats;    // points repeated, lines turned back on themselves, straight runs
    int ClipRects;   // 0: none, 1: one rectangle, more: that many
    QPoint Origin;   // where the canvas lies on the surface (a control's offset)
    QImage::Format Format;
};

// Controls use the premultiplied ARGB format; the others use RGB32.
const Case Cases[] = {
    {"lines", Shape::Line, 2, 0, 100, false, 0, {}, QImage::Format_RGB32},
    {"short lines", Shape::Line, 2, 40, 52, false, 0, {}, QImage::Format_RGB32},
    {"lines across the edges", Shape::Line, 2, -40, 140, false, 1, {}, QImage::Format_RGB32},
    {"polylines", Shape::Polyline, 6, 5, 100, false, 0, {}, QImage::Format_RGB32},
    {"polylines, repeats and turns back", Shape::Polyline, 9, 30, 60, true, 0, {}, QImage::Format_RGB32},
    {"polylines on a control", Shape::Polyline, 5, -20, 100, false, 1, {13, 7}, QImage::Format_ARGB32_Premultiplied},
    {"polygons", Shape::Polygon, 6, 0, 100, false, 0, {}, QImage::Format_RGB32},
    {"small polygons", Shape::Polygon, 4, 45, 53, false, 0, {}, QImage::Format_RGB32},
    {"polygons, repeats and turns back", Shape::Polygon, 8, 20, 70, true, 0, {}, QImage::Format_RGB32},
    {"polygons of many points", Shape::Polygon, 40, -10, 115, false, 0, {}, QImage::Format_RGB32},
    {"polygons in clips of many rectangles", Shape::Polygon, 6, -30, 130, false, 5, {}, QImage::Format_RGB32},
    {"polygons on a control", Shape::Polygon, 6, -20, 110, false, 3, {21, 4}, QImage::Format_ARGB32_Premultiplied},
    {"rectangles", Shape::Rectangle, 2, -10, 110, false, 0, {}, QImage::Format_RGB32},
    {"thin rectangles", Shape::Rectangle, 2, 50, 54, false, 0, {}, QImage::Format_RGB32},
    {"rectangles on a control", Shape::Rectangle, 2, -20, 110, false, 2, {9, 11}, QImage::Format_ARGB32_Premultiplied},
};

void PrintTo(const Case& K, std::ostream* Out) { *Out << K.Name; }

// The raster modes, and the composition QPainter strokes each with.
struct Mode {
    TPenMode Pen;
    QPainter::CompositionMode Composition;
};
// For pmBlack and pmWhite the reference strokes in black or white with SourceOver, ignoring the
// ink (see the colour choice below).
const Mode Modes[] = {
    {pmCopy, QPainter::CompositionMode_SourceOver},   {pmXor, QPainter::RasterOp_SourceXorDestination},
    {pmNotXor, QPainter::RasterOp_NotSourceXorDestination}, {pmNot, QPainter::RasterOp_NotDestination},
    {pmMerge, QPainter::RasterOp_SourceOrDestination}, {pmMaskPenNot, QPainter::RasterOp_SourceAndNotDestination},
    {pmBlack, QPainter::CompositionMode_SourceOver},  {pmWhite, QPainter::CompositionMode_SourceOver},
};

// With Repeats, choices 0 to 3 add, in turn: a repeated point, a return to the point before, a
// step of -3 to 3 along the row, or a continuation of the last step. Choices 4 and 5 fall through
// to a random point. Example: before (10, 10) and last (13, 12) continue to (16, 14).
std::vector<TPoint> RandomPoints(const Case& K, std::mt19937& Gen) {
    std::uniform_int_distribution<int> Coordinate(K.Low, K.High), Choice(0, 5), Step(-3, 3);
    std::vector<TPoint> Points;
    for (int I = 0; I < K.Points; ++I) {
        if (K.Repeats && I > 0) {
            const TPoint Last = Points.back();
            switch (Choice(Gen)) {
            case 0: Points.push_back(Last); continue;                                       // repeated
            // Going back needs two earlier points. At I == 1 this case falls through to a random
            // point, and so does case 3.
            case 1: if (I > 1) { Points.push_back(Points[Points.size() - 2]); continue; } break; // back
            case 2: Points.push_back({Last.X + Step(Gen), Last.Y}); continue;               // along a row
            case 3: if (I > 1) { // straight on
                        const TPoint Before = Points[Points.size() - 2];
                        Points.push_back({2 * Last.X - Before.X, 2 * Last.Y - Before.Y});
                        continue;
                    }
                    break;
            default: break;
            }
        }
        Points.push_back({Coordinate(Gen), Coordinate(Gen)});
    }
    return Points;
}

TRegion ClipOf(const Case& K, std::mt19937& Gen) {
    // Corners from -5 to 80 and sides from 8 to 60 let clip rectangles overlap and cross the 110 x
    // 90 surface.
    std::uniform_int_distribution<int> Corner(-5, 80), Side(8, 60);
    TRegion Region;
    for (int I = 0; I < K.ClipRects; ++I) {
        const int X = Corner(Gen), Y = Corner(Gen);
        const TRegion Part = TRegion::FromRect(Rect(X, Y, X + Side(Gen), Y + Side(Gen)));
        Region = I == 0 ? Part : Region.Combined(Part, RGN_OR);
    }
    return Region;
}

QImage Background(QImage::Format Format) {
    QImage Image(W, H, Format);
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X)
            Image.setPixel(X, Y, qRgb((X * 7) & 0xFF, (Y * 11) & 0xFF, ((X + Y) * 5) & 0xFF));
    return Image;
}

// Only the low 24 bits are compared, ignoring alpha. The result is empty when the images match,
// otherwise the count and first position.
std::string FirstDifference(const QImage& A, const QImage& B) {
    int Count = 0;
    std::ostringstream First;
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X)
            if ((A.pixel(X, Y) & 0xFFFFFF) != (B.pixel(X, Y) & 0xFFFFFF) && Count++ == 0)
                First << "(" << X << ", " << Y << ")";
    return Count == 0 ? std::string() : std::to_string(Count) + " pixels differ, first " + First.str();
}

class RoundStrokeTest : public testing::TestWithParam<Case> {};

TEST_P(RoundStrokeTest, LeavesThePixelsOfQtsStroke) {
    const Case& K = GetParam();
    // A fixed seed from the case's fields. For "lines": 7919 * 2 + 100 - 0 + 0 = 15938.
    std::mt19937 Gen(static_cast<unsigned>(7919 * K.Points + K.High - K.Low + static_cast<int>(K.Kind)));
    const QSize Control(90, 80);
    int Drawn = 0;
    // Widths cycle through 2 to 8 while the mode changes every 7 rounds. So 280 = 7 * 8 * 5 rounds
    // pair each of the 8 modes with every width five times.
    for (int Round = 0; Round < 280; ++Round) {
        const int Width = 2 + Round % 7;
        const Mode& M = Modes[Round / 7 % std::size(Modes)];
        // The ink's green channel varies from 40 to 189, so successive rounds use different
        // colours.
        const TColor Ink = RGB(200, 40 + Round % 150, 120);
        std::vector<TPoint> Points = RandomPoints(K, Gen);
        const TRegion Clip = ClipOf(K, Gen);
        std::ostringstream Trace;
        Trace << "round " << Round << ", pen " << Width << ", mode " << static_cast<int>(M.Pen) << ", points";
        for (const TPoint& P : Points)
            Trace << " " << P.X << "," << P.Y;
        SCOPED_TRACE(Trace.str());
        const QImage Start = Background(K.Format);

        QImage Ours = Start.copy();
        {
            TCanvas C;
            CanvasPrivate::Attach(C, &Ours, K.Origin,
                                  K.Origin.isNull() ? std::nullopt : std::optional<QRect>(QRect(K.Origin, Control)));
            if (K.ClipRects > 0)
                C.SetClipRegion(Clip);
            C.Pen().SetColor(Ink);
            C.Pen().SetWidth(Width);
            C.Pen().SetMode(M.Pen);
            // The reference always strokes solid, so every fifth round checks that a wide dashed
            // pen draws exactly like a solid one.
            C.Pen().SetStyle(Round % 5 == 0 ? psDash : psSolid); // wide pens draw solid whatever their style
            // A clear brush keeps polygons and rectangles as outlines, matching Qt::NoBrush.
            C.Brush().SetStyle(bsClear);
            switch (K.Kind) {
            case Shape::Line:
                C.MoveTo(Points[0].X, Points[0].Y);
                C.LineTo(Points[1].X, Points[1].Y);
                break;
            case Shape::Polyline: C.Polyline(Points); break;
            case Shape::Polygon: C.Polygon(Points); break;
            case Shape::Rectangle: C.Rectangle(Points[0].X, Points[0].Y, Points[1].X, Points[1].Y); break;
            }
            // Flush writes out the drawing before the canvas goes and the images are compared.
            CanvasPrivate::Flush(C);
        }

        QImage Theirs = Start.copy();
        {
            QPainter P(&Theirs);
            // Same clip construction as the canvas side: the 90 x 80 control area, intersected
            // with the clip moved by the origin.
            QRegion Device(K.Origin.isNull() ? Theirs.rect() : QRect(K.Origin, Control) & Theirs.rect());
            if (K.ClipRects > 0)
                Device &= RegionPrivate::ToQRegion(Clip).translated(K.Origin);
            if (K.ClipRects > 0 || !K.Origin.isNull())
                P.setClipRegion(Device);
            P.translate(K.Origin);
            const QColor Color = M.Pen == pmBlack ? QColor(0, 0, 0)
                                 : M.Pen == pmWhite ? QColor(255, 255, 255)
                                                    : CanvasPrivate::ToQColor(Ink);
            P.setPen(QPen(Color, Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            P.setBrush(Qt::NoBrush);
            P.setCompositionMode(M.Composition);
            QPolygonF Path;
            for (const TPoint& Point : Points)
                Path << QPointF(Point.X + 0.5, Point.Y + 0.5);
            switch (K.Kind) {
            case Shape::Line:
                // A line whose two points coincide is expected to leave the surface as it was.
                if (Path[0] != Path[1])
                    P.drawLine(Path[0], Path[1]);
                break;
            case Shape::Polyline: P.drawPolyline(Path); break;
            case Shape::Polygon: P.drawPolygon(Path); break;
            case Shape::Rectangle: {
                // Corners in any order, right and bottom exclusive; the outline runs through the
                // first and last pixels.
                const int L = std::min(Points[0].X, Points[1].X), T = std::min(Points[0].Y, Points[1].Y);
                // Example: corners (15, 22) and (10, 20) give L = 10, T = 20, RW = 5, RH = 2. That
                // yields QRectF(10.5, 20.5, 4, 1), through the centres of columns 10 to 14 and
                // rows 20 to 21. A zero width or height is expected to draw nothing.
                const int RW = std::abs(Points[1].X - Points[0].X), RH = std::abs(Points[1].Y - Points[0].Y);
                if (RW > 0 && RH > 0)
                    P.drawRect(QRectF(L + 0.5, T + 0.5, RW - 1, RH - 1));
                break;
            }
            }
        }
        const std::string Difference = FirstDifference(Ours, Theirs);
        EXPECT_EQ(Difference, "");
        // Counts rounds in which the canvas changed anything. Clips and edges can hide a whole
        // shape.
        Drawn += Ours != Start;
    }
    EXPECT_GT(Drawn, 50) << "the shapes reached the surface";
}

// Non-alphanumeric characters in case names become '_' to form valid test names.
INSTANTIATE_TEST_SUITE_P(Cases, RoundStrokeTest, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<Case>& Info) {
                             std::string Name;
                             for (const char* C = Info.param.Name; *C; ++C)
                                 Name += std::isalnum(static_cast<unsigned char>(*C)) ? *C : '_';
                             return Name;
                         });

} // namespace
