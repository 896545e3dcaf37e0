// Pictures of canvas pixels for the drawing tests.
#include "tests/foundation/drawing/DrawingTestSupport.h"

namespace DrawingTest {

// Fills the whole bitmap in Background, then puts the brush back to clWhite so the fill colour
// does not carry over into the test's own drawing.
void Fill(TBitmap& Bitmap, TColor Background) {
    TCanvas& Canvas = Bitmap.Canvas();
    Canvas.Brush().SetColor(Background);
    Canvas.FillRect(Rect(0, 0, Bitmap.Width(), Bitmap.Height()));
    Canvas.Brush().SetColor(clWhite);
}

std::string Picture(const TCanvas& Canvas, const std::vector<Key>& Legend) {
    const TSize Size = Canvas.Size();
    std::string Text;
    for (int Y = 0; Y < Size.cy; ++Y) {
        for (int X = 0; X < Size.cx; ++X) {
            const TColor Pixel = Canvas.Pixels(X, Y);
            char Symbol = '?';
            // Every legend entry is checked and the last match wins, so a colour listed twice
            // takes the later symbol; each entry goes through ColorToDisplayRGB before it is
            // compared with the pixel.
            for (const Key& Entry : Legend)
                if (ColorToDisplayRGB(Entry.Color) == Pixel)
                    Symbol = Entry.Symbol;
            Text.push_back(Symbol);
        }
        Text.push_back('\n');
    }
    return Text;
}

int Grey(const TCanvas& Canvas, int X, int Y) {
    const TColor Pixel = Canvas.Pixels(X, Y);
    // For example RGB(128,128,128) gives 128, while RGB(128,128,129) gives -1.
    if (GetRValue(Pixel) != GetGValue(Pixel) || GetGValue(Pixel) != GetBValue(Pixel))
        return -1;
    return GetRValue(Pixel);
}

} // namespace DrawingTest
