// Icons: handles that copies share and a new image changes, never reused; files that hold no
// picture refused with the icon left as it was.
#include "platform/gfx/Bitmap.h"
#include "platform/gui/Icon.h"
#include "platform/rtl/Streams.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Serializes a blank square bitmap of Size by Size pixels. It serves both as a valid image and as
// the base for the corrupted inputs.
std::vector<std::uint8_t> BitmapBytes(int Size) {
    TBitmap Picture(Size, Size);
    return Picture.SaveToBytes();
}

TEST(IconTest, HandlesFollowTheImage) {
    TIcon Icon;
    EXPECT_TRUE(Icon.Empty());
    EXPECT_EQ(Icon.Handle(), nullptr);
    Icon.LoadFromBytes(BitmapBytes(16));
    EXPECT_EQ(Icon.Width(), 16);
    const HICON First = Icon.Handle();
    ASSERT_NE(First, nullptr);
    TIcon Copy(Icon);
    EXPECT_EQ(Copy.Handle(), First) << "a copy shares the image";
    // Seen starts with First, so a reload that handed back the first handle would fail too. Each
    // of the three reloads must add a new handle.
    std::set<HICON> Seen{First};
    for (int I = 0; I < 3; ++I) {
        Icon.LoadFromBytes(BitmapBytes(16));
        EXPECT_TRUE(Seen.insert(Icon.Handle()).second) << "a new image gets a handle never used";
    }
    // The copy keeps the first handle although the original was reloaded three times.
    EXPECT_EQ(Copy.Handle(), First);
    int Changes = 0;
    Copy.OnChange = [&](TObject*) { ++Changes; };
    // Clearing a loaded icon fires OnChange; clearing it again when it is already empty does not,
    // so Changes must be 1.
    Copy.Clear();
    EXPECT_EQ(Copy.Handle(), nullptr);
    Copy.Clear();
    EXPECT_EQ(Changes, 1);
}

TEST(IconTest, CorruptFilesAreRefusedAndLoseNothing) {
    std::vector<std::uint8_t> Truncated = BitmapBytes(16);
    // Only the first 20 bytes are kept, cutting the file inside its header.
    Truncated.resize(20);
    std::vector<std::uint8_t> BadHeader = BitmapBytes(16);
    BadHeader[0] = 'X';
    const struct {
        std::vector<std::uint8_t> Bytes;
        const char* Why;
    } Rows[] = {
        {{}, "empty"},
        {{'B', 'M'}, "only a signature"},
        {Truncated, "a bitmap cut in its header"},
        {BadHeader, "no known signature"},
        {std::vector<std::uint8_t>(4096, 0xFF), "noise"},
    };
    TIcon Icon;
    // A 32-pixel icon is loaded first, so after each refused load the same handle and width 32
    // must remain.
    Icon.LoadFromBytes(BitmapBytes(32));
    const HICON Before = Icon.Handle();
    for (const auto& R : Rows) {
        SCOPED_TRACE(R.Why);
        EXPECT_THROW(Icon.LoadFromBytes(R.Bytes), EInvalidGraphic);
        EXPECT_EQ(Icon.Handle(), Before);
        EXPECT_EQ(Icon.Width(), 32);
    }
    const AnsiString Missing = ZentTest::TestHome().string() + "/nada.ico";
    // Any exception passes here: the test fixes only that the icon keeps its handle.
    EXPECT_ANY_THROW(Icon.LoadFromFile(Missing));
    EXPECT_EQ(Icon.Handle(), Before);
}

TEST(IconTest, LoadsAnIconFileFromDisk) {
    const std::vector<std::uint8_t> Bytes = BitmapBytes(24);
    TMemoryStream Stream;
    // The bytes are saved as a .bmp file so LoadFromFile reads the same image from disk.
    Stream.WriteBuffer({reinterpret_cast<const char*>(Bytes.data()), Bytes.size()});
    const AnsiString Name = ZentTest::TestHome().string() + "/tray.bmp";
    Stream.SaveToFile(Name);
    TIcon Icon;
    Icon.LoadFromFile(Name);
    EXPECT_EQ(Icon.Width(), 24);
    EXPECT_EQ(Icon.Height(), 24);
}

} // namespace
