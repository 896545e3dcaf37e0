// The fill of polygons of many points, which the canvas makes in the surface's rows: every
// pixel must be the one QPainter's own aliased fill gives for the same polygon, brush and clip.
#include "platform/gfx/Canvas_p.h"
#include "platform/gfx/Region_p.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <cctype>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

// One parameterised case. The test draws four random polygons per case (seeds 1 to 4) and compares
// each with Qt's fill.
struct FillCase {
    const char* Name;
    int Points;
    int Low, High;     // the range of the coordinates, canvas coordinates
    bool Winding;
    QPoint Origin;     // where the canvas lies on the surface
    int ClipRects;     // 0: none, 1: one rectangle, more: that many rectangles
    bool Shallow;      // successive points on nearly the same row
    QImage::Format Format;
};

// The ranges reach up to ±40000, far outside the 230 x 210 surface, so most edges must be cut at
// the surface's bounds before rows are filled.
const FillCase FillCases[] = {
    {"random inside, alternate", 2000, 0, 199, false, {}, 0, false, QImage::Format_RGB32},
    {"random inside, winding", 2000, 0, 199, true, {}, 0, false, QImage::Format_RGB32},
    {"few points", 300, 10, 190, false, {}, 0, false, QImage::Format_RGB32},
    {"far beyond every edge", 1500, -3000, 3200, false, {}, 0, false, QImage::Format_RGB32},
    {"near Qt's coordinate limit", 1500, -31900, 31900, true, {}, 0, false, QImage::Format_RGB32},
    {"past Qt's coordinate limit", 1500, -40000, 40000, false, {}, 0, false, QImage::Format_RGB32},
    {"beyond the edges, winding", 1500, -400, 600, true, {}, 0, false, QImage::Format_RGB32},
    {"shallow edges across the box", 1200, -500, 700, false, {}, 0, true, QImage::Format_RGB32},
    {"on a control of the surface", 1000, -50, 150, false, {30, 20}, 1, false, QImage::Format_ARGB32_Premultiplied},
    {"clip of one rectangle", 2000, -20, 220, true, {}, 1, false, QImage::Format_RGB32},
    {"clip of many rectangles", 2000, -20, 220, false, {}, 7, false, QImage::Format_RGB32},
    {"many rectangles, shallow", 1500, -300, 500, true, {5, 3}, 5, true, QImage::Format_ARGB32_Premultiplied},
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const FillCase& Case, std::ostream* Out) { *Out << Case.Name; }

class PolygonFillTest : public testing::TestWithParam<FillCase> {};

std::vector<TPoint> RandomPoints(const FillCase& Case, std::mt19937& Gen) {
    std::uniform_int_distribution<int> Coordinate(Case.Low, Case.High), Small(-2, 2);
    std::vector<TPoint> Points;
    for (int I = 0; I < Case.Points; ++I) {
        // In shallow mode, three points of every four keep the previous Y within ±2, giving long,
        // nearly horizontal edges. Points where I % 4 == 0 are fully random.
        if (Case.Shallow && !Points.empty() && I % 4 != 0)
            Points.push_back({Coordinate(Gen), Points.back().Y + Small(Gen)});
        else if (I % 97 == 5 && !Points.empty()) // vertical and horizontal edges too
            Points.push_back(I % 2 ? TPoint{Points.back().X, Coordinate(Gen)} : TPoint{Coordinate(Gen), Points.back().Y});
        else
            Points.push_back({Coordinate(Gen), Coordinate(Gen)});
    }
    return Points;
}

// Rectangles of the canvas (canvas coordinates), some touching and some overlapping.
TRegion ClipOf(const FillCase& Case, std::mt19937& Gen) {
    // Corners from -10 to 180 and sides from 5 to 90 let rectangles stick out past the canvas and
    // overlap one another. The first rectangle is taken as it is; later ones are OR-ed in.
    std::uniform_int_distribution<int> Corner(-10, 180), Side(5, 90);
    TRegion Region;
    for (int I = 0; I < Case.ClipRects; ++I) {
        const int X = Corner(Gen), Y = Corner(Gen);
        const TRegion Part = TRegion::FromRect(Rect(X, Y, X + Side(Gen), Y + Side(Gen)));
        Region = I == 0 ? Part : Region.Combined(Part, RGN_OR);
    }
    return Region;
}

TEST_P(PolygonFillTest, GivesQtsPixels) {
    const FillCase& Case = GetParam();
    int Filled = 0;
    for (int Seed = 1; Seed <= 4; ++Seed) {
        SCOPED_TRACE(std::string(Case.Name) + ", seed " + std::to_string(Seed));
        // The seed depends only on the case and the round, so a failure repeats exactly. For
        // example, seed 1 with 2000 points gives 1 * 7919 + 2000 = 9919.
        std::mt19937 Gen(static_cast<unsigned>(Seed * 7919 + Case.Points));
        const std::vector<TPoint> Points = RandomPoints(Case, Gen);
        const TRegion Clip = ClipOf(Case, Gen);
        // Every pixel gets its own mixture of X, Y and X * Y, so a write to a wrong pixel shows as
        // a difference. X and Y stay under 256.
        QImage Background(230, 210, Case.Format);
        for (int Y = 0; Y < Background.height(); ++Y)
            for (int X = 0; X < Background.width(); ++X)
                Background.setPixel(X, Y, qRgb(X, Y, (X * Y) & 0xFF));
        // A different fill colour for each seed.
        const TColor Fill = static_cast<TColor>(0x2080E0 + Seed);

        // Through the canvas: into the rows.
        QImage Ours = Background.copy();
        {
            TCanvas Canvas;
            // With a non-zero origin, the canvas is confined to a 180 x 170 area at that origin,
            // as a control on the surface would be. With no origin, the canvas is unbounded.
            CanvasPrivate::Attach(Canvas, &Ours, Case.Origin,
                                  Case.Origin.isNull() ? std::nullopt
                                                       : std::optional<QRect>(QRect(Case.Origin, QSize(180, 170))));
            if (Case.ClipRects > 0)
                Canvas.SetClipRegion(Clip);
            Canvas.SetPolyFillMode(Case.Winding ? fmWinding : fmAlternate);
            // A clear pen leaves only the fill, matching Qt::NoPen on the reference side.
            Canvas.Pen().SetStyle(psClear);
            Canvas.Brush().SetColor(Fill);
            Canvas.Polygon(Points);
            // Flush writes out pending drawing before the canvas is destroyed and the images are
            // compared.
            CanvasPrivate::Flush(Canvas);
        }

        // Qt's own fill with the same clip, origin and brush.
        QImage Theirs = Background.copy();
        {
            QPainter P(&Theirs);
            // The reference clip is the whole image, or the 180 x 170 control area intersected
            // with the image. The canvas-coordinate clip is moved by the origin into surface
            // coordinates.
            QRegion Device(Case.Origin.isNull() ? Theirs.rect() : QRect(Case.Origin, QSize(180, 170)) & Theirs.rect());
            if (Case.ClipRects > 0)
                Device &= RegionPrivate::ToQRegion(Clip).translated(Case.Origin);
            // A clip is set only when one exists. With no rectangles and a zero origin, the
            // painter draws unclipped.
            if (Case.ClipRects > 0 || !Case.Origin.isNull())
                P.setClipRegion(Device);
            // Translating lets the same canvas-coordinate points be passed to Qt.
            P.translate(Case.Origin);
            P.setPen(Qt::NoPen);
            P.setBrush(CanvasPrivate::ToQColor(Fill));
            QPolygon Shape;
            for (const TPoint& Point : Points)
                Shape << QPoint(Point.X, Point.Y);
            // fmWinding corresponds to Qt::WindingFill and fmAlternate to Qt::OddEvenFill.
            P.drawPolygon(Shape, Case.Winding ? Qt::WindingFill : Qt::OddEvenFill);
        }

        int Differ = 0;
        QPoint First(-1, -1);
        for (int Y = 0; Y < Ours.height(); ++Y)
            for (int X = 0; X < Ours.width(); ++X) {
                // Filled counts pixels Qt changed over all four seeds. It guards against cases
                // where both sides pass simply by drawing nothing.
                Filled += Theirs.pixel(X, Y) != Background.pixel(X, Y);
                // The post-increment records only the first differing position, but every
                // difference is still counted.
                if (Ours.pixel(X, Y) != Theirs.pixel(X, Y) && Differ++ == 0)
                    First = QPoint(X, Y);
            }
        EXPECT_EQ(Differ, 0) << "first at " << First.x() << ", " << First.y();
    }
    EXPECT_GT(Filled, 1000) << "the polygons covered part of the surface";
}

// Test names allow only letters, digits and underscores, so "few points" becomes "few_points" and
// ", " becomes "__".
INSTANTIATE_TEST_SUITE_P(Cases, PolygonFillTest, testing::ValuesIn(FillCases),
                         [](const testing::TestParamInfo<FillCase>& Info) {
                             std::string Name;
                             for (const char* C = Info.param.Name; *C; ++C)
                                 Name += std::isalnum(static_cast<unsigned char>(*C)) ? *C : '_';
                             return Name;
                         });

} // namespace
