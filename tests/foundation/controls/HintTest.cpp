// The hint bubble: shown once after its delay near the cursor, in its colours, sized by its
// text, and gone without a trace when hidden.
#include "foundation/controls/Alhint.h"

#include "platform/gfx/Canvas.h"
#include "platform/gui/CursorPos.h"
#include "platform/gui/Form.h"
#include "platform/gui/Timer.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace ZentTest;

// The fixture's teardown hides the bubble, so neither a bubble nor a pending show from one test
// can carry into the next.
class HintTest : public testing::Test {
protected:
    void TearDown() override { HideHintBubble(); }
};

// Pumps the loop for about Milliseconds, whatever happens meanwhile.
void PumpFor(int Milliseconds) {
    // The timer is a local, so it stops when the helper returns. Done flips on its first tick,
    // which makes PumpUntil return after about one interval. A failed ASSERT here ends only this
    // helper, not the calling test.
    TTimer Clock(nullptr);
    bool Done = false;
    Clock.SetInterval(static_cast<std::uint32_t>(Milliseconds));
    Clock.OnTimer = [&](TObject*) { Done = true; };
    ASSERT_TRUE(PumpUntil([&] { return Done; }));
}

TEST_F(HintTest, HiddenBeforeItsDelayItNeverShows) {
    // Seen only ever turns true: every 10 ms the watch ORs in whether a bubble exists, so a bubble
    // that appears and vanishes within the 200 ms is still caught.
    bool Seen = false;
    ShowHintBubble("Linha3D", 50);
    // The hide comes well inside the 50 ms delay, so it must cancel the pending show. The 200 ms
    // of pumping is four times that delay.
    HideHintBubble();
    TTimer Watch(nullptr);
    Watch.SetInterval(10);
    Watch.OnTimer = [&](TObject*) { Seen = Seen || HintBubbleWindow() != nullptr; };
    PumpFor(200);
    EXPECT_FALSE(Seen);
}

TEST_F(HintTest, ShowsOnceAtTheCursorInItsColours) {
    const auto Start = std::chrono::steady_clock::now();
    ShowHintBubble("Retângulo3D"_a, 100);
    // Straight after the call no window exists yet, because the show waits out the 100 ms delay.
    EXPECT_EQ(HintBubbleWindow(), nullptr);
    ASSERT_TRUE(PumpUntil([] { return HintBubbleWindow() != nullptr; }));
    EXPECT_GE(std::chrono::steady_clock::now() - Start, std::chrono::milliseconds(100)) << "never before its delay";
    // The reference stays valid only until HideHintBubble below; after that HintBubbleWindow
    // returns nullptr.
    TCustomForm& Bubble = *HintBubbleWindow();
    ASSERT_TRUE(PumpUntil([&] { return Bubble.Showing(); }));

    // The bubble's left edge is at the cursor's X and its top is 20 pixels below the cursor's Y.
    const TPoint Cursor = GetCursorPos();
    EXPECT_EQ(Bubble.Left(), Cursor.X);
    EXPECT_EQ(Bubble.Top(), Cursor.Y + 20);
    // This canvas carries the font the bubble is expected to use. Width is the text plus one W
    // plus 1; height is H plus a third of H plus 1, so H = 13 gives 13 + 4 + 1 = 18 with integer
    // division.
    TCanvas Measure;
    Measure.Font().SetName("MS Sans Serif");
    Measure.Font().SetSize(8);
    const int H = Measure.TextHeight("Retângulo3D"_a);
    EXPECT_EQ(Bubble.Width(), Measure.TextWidth("Retângulo3D"_a) + Measure.TextWidth("W") + 1);
    EXPECT_EQ(Bubble.Height(), H + H / 3 + 1);

    const TPicture Shot = Grab(Bubble);
    Shot.SavePng(ArtifactPath("HintTest-bubble.png").string());
    // R and B are the last column and row. Each edge is sampled at its midpoint: light on the top
    // and left, black on the right and bottom, pale yellow inside at (1,1).
    const int R = Shot.Width - 1, B = Shot.Height - 1;
    EXPECT_EQ(Shot.Pixel(R / 2, 0), RGB(251, 251, 251)) << "top edge";
    EXPECT_EQ(Shot.Pixel(0, B / 2), RGB(251, 251, 251)) << "left edge";
    EXPECT_EQ(Shot.Pixel(R, B / 2), clBlack) << "right edge";
    EXPECT_EQ(Shot.Pixel(R / 2, B), clBlack) << "bottom edge";
    EXPECT_EQ(Shot.Pixel(1, 1), RGB(253, 253, 238)) << "inside";
    // Counts black pixels strictly inside the frame. More than 10 shows that text was drawn,
    // without depending on the exact glyphs.
    int Ink = 0;
    for (int Y = 1; Y < B; ++Y)
        for (int X = 1; X < R; ++X)
            Ink += Shot.Pixel(X, Y) == clBlack;
    EXPECT_GT(Ink, 10) << "the text";

    HideHintBubble();
    EXPECT_EQ(HintBubbleWindow(), nullptr);
    // Pumping past the 100 ms delay shows that the hide also stopped the show timer.
    PumpFor(150);
    EXPECT_EQ(HintBubbleWindow(), nullptr) << "shown once: the timer does not come back";
}

TEST_F(HintTest, ANewBubbleReplacesTheOld) {
    ShowHintBubble("Elipse", 10);
    ASSERT_TRUE(PumpUntil([] { return HintBubbleWindow() != nullptr; }));
    const int OldWidth = HintBubbleWindow()->Width();
    // A second show removes the current bubble at once and starts a new delay. Its longer text
    // must give a wider bubble.
    ShowHintBubble("Elipse e mais texto", 10);
    EXPECT_EQ(HintBubbleWindow(), nullptr) << "the old one goes at once";
    ASSERT_TRUE(PumpUntil([] { return HintBubbleWindow() != nullptr; }));
    EXPECT_GT(HintBubbleWindow()->Width(), OldWidth);
}

} // namespace
