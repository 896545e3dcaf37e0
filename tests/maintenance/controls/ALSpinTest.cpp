// The spin buttons and the spin edit on real forms with real mouse and key events; the
// repeat's timing against a scripted tick count.
#include "maintenance/controls/ALSpin.h"

#include "maintenance/controls/Alspined.h"
#include "platform/gui/Form.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/TickCount.h"
#include "tests/support/TestHome.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ZentTest;

// Counts the repeat timer's ticks, so a test knows one has passed without sleeping.
class TContaSpin : public TLSpin {
public:
    using TLSpin::TLSpin;
    // Raised before the base's Repete runs, so NextTick sees the tick even when that step changes
    // nothing.
    int Ticks = 0;

protected:
    // Counts, then hands over to the spin's own repeat, so the control behaves as it would without
    // the count.
    void Repete() override {
        ++Ticks;
        TLSpin::Repete();
    }
};

class LSpinTest : public testing::Test {
protected:
    void SetUp() override {
        // Every tick count the spin reads now comes from Now, which the tests move by hand, so the
        // repeat delay is tested without waiting. The source in place before is kept in Previous
        // for TearDown.
        Previous = SetTickCountSource([this] { return Now; });
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(40, 40, 200, 200);
        // The spin is 20 x 40: y below 20 is the upper half, y from 20 on is the lower half, and x
        // beyond 20 lies outside it.
        Spin = new TContaSpin(Form.get());
        Spin->SetBounds(10, 10, 20, 40);
        Spin->SetParent(Form.get());
        // The handlers log in the order they fire, so a test can tell that OnCima or OnBaixo comes
        // before OnMuda. std::to_string of a double prints six decimals, as the tests'
        // expectations also do.
        Spin->OnCima = [this](TObject*) { Log.push_back("cima"); };
        Spin->OnBaixo = [this](TObject*) { Log.push_back("baixo"); };
        Spin->OnMuda = [this](TObject*) { Log.push_back("muda " + std::to_string(Spin->Valor)); };
        // An ASSERT in SetUp ends the test before its body when the form cannot be shown and made
        // active.
        ASSERT_TRUE(ShowAndActivate(*Form));
    }
    void TearDown() override { SetTickCountSource(Previous); }

    // Waits for the next tick of the repeat timer.
    void NextTick() {
        const int Was = Spin->Ticks;
        // Timer messages are pumped in real time while the clock the spin reads stays at Now. An
        // ASSERT here leaves only this helper, not the test.
        ASSERT_TRUE(PumpUntil([&] { return Spin->Ticks > Was; }));
    }

    std::uint32_t Now = 5000;
    TTickCountSource Previous;
    std::unique_ptr<TForm> Form;
    TContaSpin* Spin = nullptr;
    std::vector<std::string> Log;
};

TEST_F(LSpinTest, ConstructionDefaults) {
    TLSpin Fresh(nullptr);
    EXPECT_EQ(Fresh.Width(), 200);
    EXPECT_EQ(Fresh.Height(), 150);
    EXPECT_EQ(Fresh.Valor, 0);
    EXPECT_EQ(Fresh.Max, 100);
    EXPECT_EQ(Fresh.Min, 0);
    EXPECT_EQ(Fresh.Passo, 1);
    EXPECT_EQ(Fresh.Tempo, 100);
    EXPECT_FALSE(Fresh.TabStop());
    EXPECT_TRUE(Fresh.ParentFont());
    EXPECT_FALSE(Fresh.UpGlyph().Empty());
    // WM_GETDLGCODE must include DLGC_WANTARROWS so that the dialog manager leaves the arrow keys
    // to the control; the cast matches Perform's result type.
    EXPECT_EQ(Fresh.Perform(WM_GETDLGCODE) & DLGC_WANTARROWS, static_cast<std::intptr_t>(DLGC_WANTARROWS));
}

TEST_F(LSpinTest, StepsAreClampedAndTellWhichWayFirst) {
    const struct {
        double Valor, Passo;
        bool Up;
        double Expected;
        const char* Why;
    } Rows[] = {
        {99.5, 1, true, 100, "clamped to Max, not 100.5"},
        {0.5, 1, false, 0, "clamped to Min"},
        {10, 2.5, true, 12.5, "a fractional step"},
        {10, 2.5, false, 7.5, "down takes the step off"},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Why);
        Log.clear();
        Spin->Valor = Row.Valor;
        Spin->Passo = Row.Passo;
        Spin->Passa(Row.Up);
        // For example, 99.5 + 1 = 100.5 is above Max 100, so Valor becomes 100, and OnMuda reports
        // the clamped value.
        EXPECT_EQ(Spin->Valor, Row.Expected);
        ASSERT_EQ(Log.size(), 2U);
        EXPECT_EQ(Log[0], Row.Up ? "cima" : "baixo");
        EXPECT_EQ(Log[1], "muda " + std::to_string(Row.Expected));
    }
}

TEST_F(LSpinTest, HoldingTheButtonRepeatsAfterTwiceTheInterval) {
    // (10, 5) lies in the upper half, so the press steps up at once, before any repeat.
    MousePress(*Spin, 10, 5);
    EXPECT_EQ(Spin->Valor, 1) << "one step at the press";
    EXPECT_EQ(Spin->Pressionada(), TLSpin::mCima);
    // 150 ms after the press is still under the 200 ms delay (twice Tempo's 100), so two ticks
    // step nothing.
    Now += 150;
    NextTick();
    NextTick();
    EXPECT_EQ(Spin->Valor, 1) << "none before 200 ms";
    // 201 ms in total passes the delay; from then on each tick steps, with Now left where it is.
    Now += 51;
    NextTick();
    EXPECT_EQ(Spin->Valor, 2);
    NextTick();
    EXPECT_EQ(Spin->Valor, 3) << "then one per tick";
    // The pressed half follows the pointer; outside the control nothing is pressed.
    MouseMove(*Spin, 10, 30);
    EXPECT_EQ(Spin->Pressionada(), TLSpin::mBaixo);
    NextTick();
    EXPECT_EQ(Spin->Valor, 2);
    // x = 60 is beyond the 20-pixel width, so the pointer has left the control.
    MouseMove(*Spin, 60, 30);
    EXPECT_EQ(Spin->Pressionada(), TLSpin::mNenhuma);
    NextTick();
    EXPECT_EQ(Spin->Valor, 2);
    MouseRelease(*Spin, 60, 30);
    EXPECT_EQ(Spin->Pressionada(), TLSpin::mNenhuma);
    const double After = Spin->Valor;
    // A new press in the lower half steps down once, straight away.
    MousePress(*Spin, 10, 30);
    EXPECT_EQ(Spin->Valor, After - 1) << "the lower half steps down";
    MouseRelease(*Spin, 10, 30);
}

TEST_F(LSpinTest, ParadeRodarStopsThePressedLookAfterTheNextStep) {
    MousePress(*Spin, 10, 5);
    // Set while the button is held: the next repeat step still happens, then the pressed look ends
    // and the flag goes back to false.
    Spin->ParadeRodar = true;
    Now += 201;
    NextTick();
    EXPECT_EQ(Spin->Valor, 2);
    EXPECT_EQ(Spin->Pressionada(), TLSpin::mNenhuma);
    EXPECT_FALSE(Spin->ParadeRodar);
    NextTick();
    EXPECT_EQ(Spin->Valor, 2) << "with nothing pressed the repeat steps no more";
    MouseRelease(*Spin, 10, 5);
}

// Another window activated while the button is held takes the mouse away: the mouse-up
// never comes, so the repeat must end with the capture or it would step on by itself.
TEST_F(LSpinTest, LosingTheCaptureStopsTheRepeat) {
    MousePress(*Spin, 10, 5);
    Now += 201;
    NextTick();
    ASSERT_EQ(Spin->Valor, 2);
    // Showing and activating another form takes the mouse capture from the held spin.
    TForm Other(nullptr);
    Other.SetBounds(300, 40, 100, 100);
    ASSERT_TRUE(ShowAndActivate(Other));
    EXPECT_EQ(Spin->Pressionada(), TLSpin::mNenhuma);
    // The clock is already past the delay, so any tick of a repeat still running would step; 300
    // ms of real pumping must pass with the value still at 2.
    EXPECT_FALSE(PumpUntil([&] { return Spin->Valor != 2; }, 300ms)) << "no step once the capture is gone";
}

TEST_F(LSpinTest, LimitsOutOfOrderLeaveTheValueAtMin) {
    Spin->Min = 60;
    Spin->Max = 50;
    Spin->Valor = 55;
    // 55 + 1 = 56 lies above Max 50 and below Min 60; the expected 60 means Min is the bound that
    // holds last.
    Spin->Passa(true);
    EXPECT_EQ(Spin->Valor, 60);
}

// Both arrows are black triangles of 7 x 4 pixels, centred in their halves (the control is
// 20 x 40: the up arrow's rows 8 to 11, the down arrow's rows 28 to 31, columns 6 to 12).
TEST_F(LSpinTest, BothArrowsAreDrawn) {
    const TPicture P = Grab(*Spin);
    struct TCaso {
        const char* Seta;
        int Base, Ponta; // the rows of the triangle's 7-pixel base and of its 1-pixel tip
    };
    // The up arrow's base is its lowest row with the tip above it; the down arrow is the mirror
    // image.
    for (const TCaso& Caso : {TCaso{"up", 11, 8}, TCaso{"down", 28, 31}}) {
        SCOPED_TRACE(Caso.Seta);
        for (int X = 6; X <= 12; ++X)
            EXPECT_EQ(P.Pixel(X, Caso.Base), ColorToRGB(clBlack)) << "base, column " << X;
        EXPECT_EQ(P.Pixel(9, Caso.Ponta), ColorToRGB(clBlack)) << "tip";
        EXPECT_EQ(P.Pixel(8, Caso.Ponta), ColorToRGB(clBtnFace)) << "beside the tip";
        EXPECT_EQ(P.Pixel(5, Caso.Base), ColorToRGB(clBtnFace)) << "left of the base";
        EXPECT_EQ(P.Pixel(13, Caso.Base), ColorToRGB(clBtnFace)) << "right of the base";
    }
}

TEST_F(LSpinTest, ThePressedHalfIsDrawnSunken) {
    const TPicture Up = Grab(*Spin);
    // Raised, the top-left is highlight and the bottom-right of the upper half is shadow; pressed,
    // the upper half swaps them.
    EXPECT_EQ(Up.Pixel(0, 0), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(Up.Pixel(19, 19), ColorToRGB(clBtnShadow));
    MousePress(*Spin, 10, 5);
    const TPicture Down = Grab(*Spin);
    EXPECT_EQ(Down.Pixel(0, 0), ColorToRGB(clBtnShadow));
    // (0, 20) is the top-left of the lower half, which stays raised while only the upper one is
    // held.
    EXPECT_EQ(Down.Pixel(0, 20), ColorToRGB(clBtnHighlight)) << "the lower half stays raised";
    MouseRelease(*Spin, 10, 5);
    EXPECT_EQ(Grab(*Spin).Pixel(0, 0), ColorToRGB(clBtnHighlight));
    // The saved picture is the pressed one, grabbed before the release.
    Down.SavePng(ArtifactPath("maintenance-controls-spin-pressed.png").string());
}

class LSpinEditTest : public testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(40, 40, 300, 200);
        Edit = new TLSpinEdit(Form.get());
        Edit->SetBounds(10, 10, 80, 25);
        Edit->SetParent(Form.get());
        Edit->OnChange = [this](TObject*) { Log.push_back("change " + std::to_string(Edit->Value())); };
        Edit->OnChangeUser = [this](TObject*) { Log.push_back("user"); };
        // Loaded() is called as the form load would call it. Before it no events fire (see
        // NoEventsBeforeTheFormIsLoaded), and with EventoLogodeCara the first change fires here,
        // as TheLoadedFormAppliesTheValueOnce expects.
        Edit->Loaded();
    }

    // Waits until the inner edit has the focus, so the keys typed afterwards reach it.
    void Focus() {
        ASSERT_TRUE(ShowAndActivate(*Form));
        Edit->Edit().SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return Edit->Edit().Focused(); }));
    }
    void Type(const AnsiString& Text) {
        // Clearing first makes every call start from empty text.
        Edit->Edit().Clear();
        TypeText(Text);
    }

    std::unique_ptr<TForm> Form;
    TLSpinEdit* Edit = nullptr;
    std::vector<std::string> Log;
};

TEST_F(LSpinEditTest, ConstructionDefaultsAndLayout) {
    TLSpinEdit Fresh(nullptr);
    EXPECT_EQ(Fresh.Width(), 80);
    EXPECT_EQ(Fresh.Height(), 40);
    EXPECT_EQ(Fresh.MaxValue(), 100);
    EXPECT_EQ(Fresh.MinValue(), 0);
    EXPECT_EQ(Fresh.Largura(), 15);
    EXPECT_EQ(Fresh.Tempo(), 100);
    EXPECT_EQ(Fresh.Passo(), 1);
    EXPECT_TRUE(Fresh.UsaTeclas);
    EXPECT_FALSE(Fresh.ForcaMaxMin);
    EXPECT_FALSE(Fresh.PermiteEvento);
    EXPECT_TRUE(Fresh.EventoLogodeCara);
    EXPECT_EQ(Fresh.Edit().Tag, 1777);
    EXPECT_FALSE(Fresh.Edit().AutoSize());
    // The spin's left edge is width - Largura - 1 and its bottom is height - 1 (80 - 15 - 1 = 64,
    // 40 - 1 = 39). The edit ends one pixel before the spin and two above the spin's bottom: 63
    // and 37.
    EXPECT_EQ(Fresh.Spin().BoundsRect(), Rect(64, 0, 79, 39));
    EXPECT_EQ(Fresh.Edit().BoundsRect(), Rect(0, 1, 63, 37));
    Fresh.SetBounds(0, 0, 100, 30);
    Fresh.SetLargura(20);
    // The same rule on 100 x 30 with Largura 20 gives 100 - 20 - 1 = 79, an edit right edge of 78,
    // and bottoms of 29 and 27.
    EXPECT_EQ(Fresh.Spin().BoundsRect(), Rect(79, 0, 99, 29));
    EXPECT_EQ(Fresh.Edit().BoundsRect(), Rect(0, 1, 78, 27));
}

TEST_F(LSpinEditTest, TheLoadedFormAppliesTheValueOnce) {
    EXPECT_EQ(Log, std::vector<std::string>{"change 0"}) << "EventoLogodeCara: the first change fires";
    EXPECT_EQ(Edit->Text(), "0");
    Log.clear();
    Edit->SetValue(0);
    EXPECT_TRUE(Log.empty()) << "an equal value changes nothing after the first change";
    Edit->SetValue(150);
    EXPECT_EQ(Edit->Value(), 100) << "clamped to MaxValue";
    EXPECT_EQ(Edit->Text(), "100");
    EXPECT_EQ(Edit->Spin().Valor, 100);
    EXPECT_EQ(Log, std::vector<std::string>{"change 100"});
}

TEST_F(LSpinEditTest, NoEventsBeforeTheFormIsLoaded) {
    TLSpinEdit Fresh(Form.get());
    int Changes = 0;
    Fresh.OnChange = [&](TObject*) { ++Changes; };
    Fresh.SetValue(5);
    EXPECT_EQ(Fresh.Value(), 5);
    EXPECT_EQ(Changes, 0);
}

TEST_F(LSpinEditTest, TypedNumbersBeyondTheLimits) {
    Edit->SetMaxValue(200);
    Edit->SetValue(10);
    Focus();
    Log.clear();
    // The keys arrive one by one. "2" and "25" are within 0..200 and become the value; "250" is
    // not, and only turns the text maroon.
    Type("250");
    EXPECT_EQ(Edit->Text(), "250");
    EXPECT_EQ(Edit->Edit().Font().Color(), clMaroon) << "shown in maroon";
    EXPECT_EQ(Edit->Value(), 25) << "the value of \"25\", typed before the 0, is kept";
    Type("20");
    EXPECT_EQ(Edit->Edit().Font().Color(), clWindowText);
    EXPECT_EQ(Edit->Value(), 20);
    Edit->ForcaMaxMin = true;
    // With ForcaMaxMin, a number out of range is replaced by the limit it passes, shown in the
    // normal colour.
    Type("250");
    EXPECT_EQ(Edit->Text(), "200") << "the limit replaces the number";
    EXPECT_EQ(Edit->Value(), 200);
    EXPECT_EQ(Edit->Edit().Font().Color(), clWindowText);
}

TEST_F(LSpinEditTest, OnlyDigitsAndALeadingMinusAreTyped) {
    Edit->SetMinValue(-50);
    Focus();
    // The letter, the dot and the second minus are dropped, since a minus is taken only in first
    // place: "-1a2.-3" becomes "-123".
    Type("-1a2.-3");
    EXPECT_EQ(Edit->Text(), "-123");
    EXPECT_EQ(Edit->Edit().Font().Color(), clMaroon) << "-123 is below the minimum";
    Type("-");
    EXPECT_EQ(Edit->Text(), "-");
    EXPECT_EQ(Edit->Edit().Font().Color(), clMaroon) << "a lone minus is no integer";
    // Backspace removes the lone minus, leaving '4' as the whole text.
    KeyClick(VK_BACK);
    KeyClick('4');
    EXPECT_EQ(Edit->Text(), "4");
    EXPECT_EQ(Edit->Value(), 4);
}

TEST_F(LSpinEditTest, UpAndDownStepTheValueWithinTheLimits) {
    Edit->SetMaxValue(2);
    Focus();
    Log.clear();
    // With MaxValue 2, the first two presses step from 0 to 1 to 2 and the third stays at 2, so
    // the third logs only "user".
    KeyClick(VK_UP);
    KeyClick(VK_UP);
    KeyClick(VK_UP);
    EXPECT_EQ(Edit->Value(), 2);
    EXPECT_EQ(Edit->Text(), "2");
    EXPECT_EQ(Log, (std::vector<std::string>{"change 1", "user", "change 2", "user", "user"}))
        << "each key release is a change by the user";
    std::vector<std::uint16_t> Seen;
    Edit->OnKeyDown = [&](TObject*, std::uint16_t& Key, TShiftState) {
        Seen.push_back(Key);
        // Setting Key to 0 takes the key away, so the control never steps.
        if (Key == VK_DOWN)
            Key = 0;
    };
    KeyClick(VK_DOWN);
    EXPECT_EQ(Seen, std::vector<std::uint16_t>{VK_DOWN}) << "OnKeyDown sees the key first";
    EXPECT_EQ(Edit->Value(), 2) << "and can take it";
    Edit->UsaTeclas = false;
    Edit->OnKeyDown = nullptr;
    // With UsaTeclas off the arrow no longer steps, even with no handler taking it.
    KeyClick(VK_DOWN);
    EXPECT_EQ(Edit->Value(), 2);
}

TEST_F(LSpinEditTest, ASpinClickIsAChangeByTheUser) {
    ASSERT_TRUE(ShowAndActivate(*Form));
    Log.clear();
    // (5, 3) is near the top of the spin, in its upper half; (5, 20) below it is in the lower half
    // and steps back to 0.
    MouseClick(Edit->Spin(), 5, 3);
    EXPECT_EQ(Edit->Value(), 1);
    EXPECT_EQ(Edit->Text(), "1");
    EXPECT_EQ(Log, (std::vector<std::string>{"change 1", "user"}));
    MouseClick(Edit->Spin(), 5, 20);
    EXPECT_EQ(Edit->Value(), 0);
}

TEST_F(LSpinEditTest, OnChangeAntesCanKeepTheOldValue) {
    Edit->SetValue(5);
    double StepSeen = -1;
    Edit->OnChangeAntes = [&](TObject*, bool& Cancela) {
        StepSeen = Edit->Spin().Passo;
        Cancela = true;
    };
    ASSERT_TRUE(ShowAndActivate(*Form));
    Log.clear();
    // The press steps the spin, which asks OnChangeAntes first; cancelling puts the old value 5
    // back into both the edit and the spin.
    MousePress(Edit->Spin(), 5, 3);
    EXPECT_EQ(StepSeen, 0) << "the spin's step is 0 while the handler runs";
    EXPECT_EQ(Edit->Spin().Passo, 1) << "and restored after";
    EXPECT_EQ(Edit->Value(), 5);
    EXPECT_EQ(Edit->Text(), "5");
    EXPECT_EQ(Edit->Spin().Valor, 5) << "edit and spin show the old value again";
    EXPECT_EQ(Edit->Spin().Pressionada(), TLSpin::mNenhuma) << "ParadeRodar ended the pressed look";
    EXPECT_FALSE(Edit->Spin().ParadeRodar);
    MouseRelease(Edit->Spin(), 5, 3);
    // The cancelled step logs no change, but the release still counts as a change by the user.
    EXPECT_EQ(Log, std::vector<std::string>{"user"});
    // A handler that leaves Cancela alone lets SetValue(6) through.
    Edit->OnChangeAntes = [](TObject*, bool&) {};
    Edit->SetValue(6);
    EXPECT_EQ(Edit->Value(), 6);
}

TEST_F(LSpinEditTest, LimitsPullTheSpinAndAnInvertedPairLeavesItsNotificationsOn) {
    Edit->SetValue(80);
    Edit->SetMaxValue(50);
    EXPECT_EQ(Edit->Spin().Valor, 50) << "the spin's value is pulled into the limits";
    EXPECT_EQ(Edit->Value(), 80) << "the control's value waits for the next change";
    // MinValue 60 above MaxValue 50 is kept as given; neither limit is moved to match the other.
    Edit->SetMinValue(60);
    EXPECT_EQ(Edit->MinValue(), 60);
    EXPECT_EQ(Edit->MaxValue(), 50);
    Edit->SetMinValue(0);
    ASSERT_TRUE(ShowAndActivate(*Form));
    Log.clear();
    // The lower half steps the spin from 50 to 49, and the control takes that value.
    MouseClick(Edit->Spin(), 5, 20);
    EXPECT_EQ(Edit->Value(), 49) << "the spin still tells the control of its steps";
}

TEST_F(LSpinEditTest, TheLoadCopiesTheBindingIntoTheInnerEdit) {
    // The value file is made at TestHome()/app/Editor.ini, where the control is expected to find
    // %APP%Editor.ini.
    const auto File = ZentTest::TestHome() / "app" / "Editor.ini";
    std::filesystem::create_directories(File.parent_path());
    TIniFile(File.string()).WriteString("CAMPOS", "Chanfro", "42");
    TLSpinEdit Bound(Form.get());
    Bound.SetParent(Form.get());
    Bound.IniFile = "%APP%Editor.ini";
    Bound.IniVariavel = "Chanfro";
    Bound.IniAutoload = true;
    std::vector<bool> Allowed;
    // Records PermiteEvento at each OnChange, so any change fired during the load would show up as
    // an entry.
    Bound.OnChange = [&](TObject*) { Allowed.push_back(Bound.PermiteEvento); };
    Bound.Loaded();
    EXPECT_EQ(Bound.Edit().IniFile, "%APP%Editor.ini");
    EXPECT_EQ(Bound.Edit().IniCampo, "CAMPOS");
    EXPECT_TRUE(Bound.Edit().IniAutoload);
    EXPECT_EQ(Bound.Value(), 42);
    EXPECT_EQ(Bound.Text(), "42");
    EXPECT_TRUE(Allowed.empty()) << "the stored value arrives while events are off";
    // Events are on again once the load has finished.
    EXPECT_TRUE(Bound.PermiteEvento);
}

} // namespace
