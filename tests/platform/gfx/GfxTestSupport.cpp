// Pictures of canvas pixels for the graphics tests.
#include "tests/platform/gfx/GfxTestSupport.h"

#include <algorithm>

namespace GfxTest {

// Sets the brush style to solid as well as the colour, so callers that had chosen bsClear must set
// it again afterwards.
void Fill(TBitmap& Bitmap, TColor Background) {
    TCanvas& Canvas = Bitmap.Canvas();
    Canvas.Brush().SetColor(Background);
    Canvas.Brush().SetStyle(bsSolid);
    Canvas.FillRect(Rect(0, 0, Bitmap.Width(), Bitmap.Height()));
}

// Each pixel is compared with the display RGB of every legend colour, so a system colour in the
// legend matches its resolved value. The last matching entry wins, and a pixel matching none shows
// as '?'.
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

// Every row, the last one included, ends with a newline, which is the form the expected pictures
// are written in.
std::string Joined(const std::vector<std::string>& Rows) {
    std::string Text;
    for (const std::string& Row : Rows)
        Text += Row + "\n";
    return Text;
}

// The box starts inverted, with Right and Bottom at -1, so an image without ink comes back with
// Right still -1. Right and Bottom are exclusive: one past the last ink pixel.
TRect InkBox(TBitmap& Bitmap, TColor Background) {
    TRect Box{1000, 1000, -1, -1};
    for (int Y = 0; Y < Bitmap.Height(); ++Y)
        for (int X = 0; X < Bitmap.Width(); ++X)
            if (Bitmap.Canvas().Pixels(X, Y) != Background) {
                Box.Left = std::min(Box.Left, X);
                Box.Top = std::min(Box.Top, Y);
                Box.Right = std::max(Box.Right, X + 1);
                Box.Bottom = std::max(Box.Bottom, Y + 1);
            }
    return Box;
}

} // namespace GfxTest

#include "tests/support/FileBytes.h"
#include "tests/support/TestHome.h"

#include <cstdio>
#include <sys/wait.h>

namespace GfxTest {

namespace {

// Wraps the text in single quotes for the shell. Each quote inside becomes '\'' (close, escaped
// quote, reopen), so it's turns into 'it'\''s'.
std::string Quoted(const std::string& Text) {
    std::string Result = "'";
    for (const char C : Text)
        Result += C == '\'' ? std::string("'\\''") : std::string(1, C);
    return Result + "'";
}

} // namespace

// Writes the script to script.py in the test home, replacing any earlier one, runs it with python3
// and collects what it prints. Only standard output is read. Returns the exit code, or -1 when
// popen fails or the process does not exit normally.
int RunPython(const std::string& Script, const std::vector<std::string>& Args, std::string& Output) {
    const std::string ScriptFile = HomeFile("script.py");
    WriteFile(ScriptFile, std::vector<std::uint8_t>(Script.begin(), Script.end()));
    std::string Command = "/usr/bin/python3 " + Quoted(ScriptFile);
    for (const std::string& Arg : Args)
        Command += " " + Quoted(Arg);
    Output.clear();
    FILE* Pipe = ::popen(Command.c_str(), "r");
    if (!Pipe)
        return -1;
    char Buffer[4096];
    std::size_t N = 0;
    // fread returns 0 at the end of the output, which ends the loop, and pclose then waits for the
    // process.
    while ((N = std::fread(Buffer, 1, sizeof Buffer, Pipe)) > 0)
        Output.append(Buffer, N);
    const int Status = ::pclose(Pipe);
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

std::string HomeFile(const std::string& Name) { return (ZentTest::TestHome() / Name).string(); }

// ReadFile and WriteFile convert between byte vectors and the string form that the ZentTest file
// helpers take.
std::vector<std::uint8_t> ReadFile(const std::string& Path) {
    const std::string Bytes = ZentTest::ReadFileBytes(Path);
    return std::vector<std::uint8_t>(Bytes.begin(), Bytes.end());
}

void WriteFile(const std::string& Path, const std::vector<std::uint8_t>& Bytes) {
    ZentTest::WriteFileBytes(Path, std::string_view(reinterpret_cast<const char*>(Bytes.data()), Bytes.size()));
}

} // namespace GfxTest
