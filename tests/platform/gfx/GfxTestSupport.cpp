// Pictures of canvas pixels for the graphics tests.
#include "tests/platform/gfx/GfxTestSupport.h"

namespace GfxTest {

void Fill(TBitmap& Bitmap, TColor Background) {
    TCanvas& Canvas = Bitmap.Canvas();
    Canvas.Brush().SetColor(Background);
    Canvas.Brush().SetStyle(bsSolid);
    Canvas.FillRect(Rect(0, 0, Bitmap.Width(), Bitmap.Height()));
}

std::vector<std::string> Picture(TCanvas& Canvas, const std::vector<Key>& Legend, int Width, int Height) {
    std::vector<std::string> Rows;
    for (int Y = 0; Y < Height; ++Y) {
        std::string Row;
        for (int X = 0; X < Width; ++X) {
            const TColor Pixel = Canvas.Pixels(X, Y);
            char Symbol = '?';
            for (const Key& Entry : Legend)
                if (ColorToDisplayRGB(Entry.Color) == Pixel)
                    Symbol = Entry.Symbol;
            Row.push_back(Symbol);
        }
        Rows.push_back(Row);
    }
    return Rows;
}

std::string Joined(const std::vector<std::string>& Rows) {
    std::string Text;
    for (const std::string& Row : Rows)
        Text += Row + "\n";
    return Text;
}

} // namespace GfxTest
