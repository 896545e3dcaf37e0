// The layer's own side of the canvas (Canvas_p.h): a canvas over a control's image, with an
// origin and a device clip as a windowless control gets; change events; locking.
#include "platform/gfx/Canvas_p.h"
#include "tests/platform/gfx/GfxTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Attach makes the canvas draw straight into the caller's QImage, so HandleAllocated goes from
// false to true and Size reports the image's 6 x 4. Image must hand back that same QImage, not a
// copy, or the pixel checks on Backing would see nothing. After Detach the canvas has no image,
// and the full-size fill leaves (4, 0) white.
TEST(CanvasAccessTest, DrawsIntoAnExistingImage) {
    QImage Backing(6, 4, QImage::Format_ARGB32_Premultiplied);
    Backing.fill(0xFFFFFFFFu);
    TCanvas Canvas;
    EXPECT_FALSE(Canvas.HandleAllocated());
    CanvasPrivate::Attach(Canvas, &Backing);
    EXPECT_TRUE(Canvas.HandleAllocated());
    EXPECT_EQ(Canvas.Size(), (TSize{6, 4}));
    Canvas.Brush().SetColor(clRed);
    // The fill covers pixels 0 and 1 in each direction, so (1, 1) is its last red pixel.
    Canvas.FillRect(Rect(0, 0, 2, 2));
    QImage* Image = CanvasPrivate::Image(Canvas);
    ASSERT_EQ(Image, &Backing);
    EXPECT_EQ(Backing.pixel(1, 1), qRgb(255, 0, 0)) << "the drawing is in the image once flushed";
    Canvas.SetPixels(5, 3, clBlue);
    EXPECT_EQ(Backing.pixel(5, 3), qRgb(0, 0, 255));
    CanvasPrivate::Detach(Canvas);
    Canvas.FillRect(Rect(0, 0, 6, 4)); // draws nowhere
    EXPECT_EQ(Backing.pixel(4, 0), qRgb(255, 255, 255));
}

TEST(CanvasAccessTest, AWindowlessControlDrawsWithinItsBoundsOfItsParent) {
    QImage Parent(10, 10, QImage::Format_RGB32);
    Parent.fill(0xFFFFFFFFu);
    TCanvas Control;
    // A 4 x 3 control at (5, 2) of its parent.
    CanvasPrivate::Attach(Control, &Parent, QPoint(5, 2), QRect(5, 2, 4, 3));
    EXPECT_EQ(Control.Size(), (TSize{4, 3}));
    EXPECT_EQ(Control.ClipRect(), Rect(0, 0, 4, 3));
    Control.Brush().SetColor(clRed);
    // The rectangle reaches far past the control on every side, so only the device clip keeps it
    // in. Flush comes before Parent is read directly.
    Control.FillRect(Rect(-5, -5, 20, 20));
    CanvasPrivate::Flush(Control);
    EXPECT_EQ(Parent.pixel(5, 2), qRgb(255, 0, 0));
    EXPECT_EQ(Parent.pixel(8, 4), qRgb(255, 0, 0));
    EXPECT_EQ(Parent.pixel(9, 4), qRgb(255, 255, 255)) << "clipped to the control";
    EXPECT_EQ(Parent.pixel(5, 5), qRgb(255, 255, 255));
    EXPECT_EQ(Control.Pixels(0, 0), clRed) << "control coordinates";
    EXPECT_EQ(Control.Pixels(4, 0), CLR_INVALID) << "outside the control";
    // Region (0, 0, 1, 1) lands on parent (5, 2) alone, and the rest of the control keeps the red
    // of the first fill.
    Control.SetClipRegion(TRegion::FromRect(Rect(0, 0, 1, 1)));
    Control.Brush().SetColor(clBlue);
    Control.FillRect(Rect(0, 0, 4, 3));
    CanvasPrivate::Flush(Control);
    EXPECT_EQ(Parent.pixel(5, 2), qRgb(0, 0, 255)) << "a clip region is in control coordinates";
    EXPECT_EQ(Parent.pixel(6, 2), qRgb(255, 0, 0));
    // Clearing the region leaves the device clip in force. The line from control x 0 to 10 on
    // control row 1, which is parent row 3, therefore stops at parent column 8.
    Control.ClearClipRegion();
    Control.MoveTo(0, 1);
    Control.LineTo(10, 1);
    CanvasPrivate::Flush(Control);
    EXPECT_EQ(Parent.pixel(8, 3), qRgb(0, 0, 0));
    EXPECT_EQ(Parent.pixel(9, 3), qRgb(255, 255, 255)) << "lines are clipped too";
}

// The control starts at parent column 3. Black at parent column 8 and white at parent column 3 pin
// the vertical hatch's phase to the parent's coordinates.
TEST(CanvasAccessTest, HatchesLineUpWithTheParentNotTheControl) {
    QImage Parent(16, 4, QImage::Format_RGB32);
    Parent.fill(0xFFFFFFFFu);
    TCanvas Control;
    CanvasPrivate::Attach(Control, &Parent, QPoint(3, 0), QRect(3, 0, 10, 4));
    Control.Brush().SetColor(clBlack);
    Control.Brush().SetStyle(bsVertical);
    Control.FillRect(Rect(0, 0, 10, 4));
    CanvasPrivate::Flush(Control);
    EXPECT_EQ(Parent.pixel(8, 1), qRgb(0, 0, 0)) << "column 8 of the parent";
    EXPECT_EQ(Parent.pixel(3, 1), qRgb(255, 255, 255)) << "not the control's own column 0";
}

// Only calls that draw fire the pair. FillRect and SetPixels each give changing then change, and
// MoveTo gives nothing, so exactly four events arrive in that order.
TEST(CanvasAccessTest, ChangeEventsComeAroundEveryDrawingCall) {
    TBitmap Bitmap(4, 4);
    TCanvas& C = Bitmap.Canvas();
    std::vector<std::string> Events;
    C.OnChanging = [&](TObject* Sender) {
        EXPECT_EQ(Sender, &C);
        Events.push_back("changing");
    };
    // The bitmap's canvas comes with an OnChange handler of its own. It is saved here and put back
    // at the end, so the canvas leaves with the handler it had.
    const TNotifyEvent BitmapHook = C.OnChange;
    C.OnChange = [&](TObject*) { Events.push_back("change"); };
    C.FillRect(Rect(0, 0, 2, 2));
    C.SetPixels(3, 3, clRed);
    C.MoveTo(0, 0); // moves only
    EXPECT_EQ(Events, (std::vector<std::string>{"changing", "change", "changing", "change"}));
    C.OnChange = BitmapHook;
}

// Lock counts recursively on the owning thread, so two Locks give a count of two and need two
// Unlocks. Taken starts true, so a false can only come from TryLock. The second thread unlocks
// what it took, so the canvas is not left locked.
TEST(CanvasAccessTest, LockExcludesOtherThreads) {
    TCanvas Canvas;
    Canvas.Lock();
    Canvas.Lock();
    EXPECT_EQ(Canvas.LockCount(), 2);
    bool Taken = true;
    std::thread Other([&] { Taken = Canvas.TryLock(); });
    Other.join();
    EXPECT_FALSE(Taken);
    Canvas.Unlock();
    Canvas.Unlock();
    EXPECT_EQ(Canvas.LockCount(), 0);
    std::thread Again([&] {
        Taken = Canvas.TryLock();
        if (Taken)
            Canvas.Unlock();
    });
    Again.join();
    EXPECT_TRUE(Taken);
}

// Refresh must realise the same font again, so the text width is unchanged. A pen changed before
// Refresh is the one the next LineTo uses: (1, 0) lies on the line from (0, 0) to (5, 0).
TEST(CanvasAccessTest, RefreshRealisesFontAndPenAgain) {
    TBitmap Bitmap(40, 20);
    TCanvas& C = Bitmap.Canvas();
    const int Before = C.TextWidth("Sample");
    C.Refresh();
    EXPECT_EQ(C.TextWidth("Sample"), Before);
    C.Pen().SetColor(clRed);
    C.Refresh();
    C.MoveTo(0, 0);
    C.LineTo(5, 0);
    EXPECT_EQ(C.Pixels(1, 0), clRed);
}

TEST(CanvasAccessTest, FontNamesMapToInstalledFaces) {
    const struct {
        const char* Windows;
        const char* Installed;
    } Cases[] = {
        {"MS Sans Serif", "Liberation Sans"}, {"Arial", "Liberation Sans"},
        {"arial", "Liberation Sans"},         {"Courier New", "Liberation Mono"},
        {"Times New Roman", "Liberation Serif"}, {"Tahoma", "Liberation Sans"},
        {"No Such Face", "Liberation Sans"},  {"DejaVu Sans", "DejaVu Sans"},
    };
    // MapFontFamily matches names regardless of case, sends unknown names to Liberation Sans and
    // keeps an installed name as it is.
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Windows);
        EXPECT_EQ(CanvasPrivate::MapFontFamily(Case.Windows).toStdString(), Case.Installed);
    }
    TFont Font;
    Font.SetName("Arial");
    // A negative height is the character height, so -13 gives a pixel size of 13. A positive
    // height is the cell height, checked below as ascent plus descent within one pixel.
    Font.SetHeight(-13);
    Font.SetStyle({fsBold, fsUnderline});
    const QFont Q = CanvasPrivate::ToQFont(Font);
    EXPECT_EQ(Q.pixelSize(), 13);
    EXPECT_TRUE(Q.bold());
    EXPECT_TRUE(Q.underline());
    EXPECT_FALSE(Q.italic());
    Font.SetHeight(16); // a cell height
    const QFontMetrics Cell(CanvasPrivate::ToQFont(Font));
    EXPECT_NEAR(Cell.ascent() + Cell.descent(), 16, 1);
    Font.SetHeight(-13);
    const int Natural = QFontMetrics(CanvasPrivate::ToQFont(Font)).averageCharWidth();
    // A width of twice the natural average must double the average character width, within two
    // pixels.
    Font.SetWidth(Natural * 2);
    EXPECT_NEAR(QFontMetrics(CanvasPrivate::ToQFont(Font)).averageCharWidth(), Natural * 2, 2)
        << "an explicit average width stretches the face";
}

} // namespace
