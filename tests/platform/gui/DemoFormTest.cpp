// A demonstration form with every control of the layer, the native ones (edit, combo box,
// buttons, check box, radio buttons) beside the suite's own (labels, panels, group box, list
// box), saved as a PNG under the build folder (test-artifacts/) and checked for a sound PNG
// file of the form's client size.
#include "platform/gui/Button.h"
#include "platform/gui/CheckBox.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/Label.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/Panel.h"
#include "platform/gui/RadioButton.h"
#include "platform/rtl/StringList.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>

namespace {

using namespace ZentTest;

// Builds a 32-bit value from four bytes, most significant first, as PNG stores integers. For
// example, bytes 00 00 01 D6 give 256 + 214 = 470. P must point at four readable bytes.
std::uint32_t BigEndian(const unsigned char* P) {
    return (std::uint32_t(P[0]) << 24) | (std::uint32_t(P[1]) << 16) | (std::uint32_t(P[2]) << 8) | P[3];
}

// Builds the form, shows it, captures it into a picture and saves that as PNG. It then reads the
// file's first bytes back to check the header against the form's client size.
TEST(DemoFormTest, TheDemonstrationFormIsSavedAsPng) {
    TForm Form(nullptr);
    Form.SetCaption("Demonstração"_a);
    Form.SetBounds(40, 40, 470, 300);
    auto* Top = new TPanel(&Form);
    Top->SetAlign(alTop);
    Top->SetHeight(36);
    Top->SetCaption("Painel com bisel"_a);
    Top->SetParent(&Form);
    auto* Name = new TLabel(&Form);
    Name->SetCaption("&Nome:");
    // A width and height of 0 leave the label to size itself; the check after showing expects a
    // width above 0.
    Name->SetBounds(12, 52, 0, 0);
    Name->SetParent(&Form);
    auto* Edit = new TEdit(&Form);
    Edit->SetBounds(70, 48, 160, 21);
    Edit->SetText("Tanque de água"_a);
    Edit->SetParent(&Form);
    Name->FocusControl = Edit;
    auto* Check = new TCheckBox(&Form);
    Check->SetCaption("Salvar ao sair");
    Check->SetBounds(12, 80, 150, 17);
    Check->SetParent(&Form);
    Check->SetChecked(true);
    // Note below is owned by the form but parented to Inner. The owner frees it, while the parent
    // decides where it is drawn, so its 8,8 is inside the panel.
    auto* Inner = new TPanel(&Form);
    Inner->SetBevelOuter(bvLowered);
    Inner->SetBounds(12, 106, 200, 60);
    Inner->SetParent(&Form);
    auto* Note = new TLabel(&Form);
    Note->SetCaption("Rótulo sobre o painel"_a);
    Note->SetBounds(8, 8, 0, 0);
    Note->SetParent(Inner);
    auto* Kind = new TLabel(&Form);
    Kind->SetCaption("Tipo:");
    Kind->SetBounds(240, 52, 0, 0);
    Kind->SetParent(&Form);
    auto* Combo = new TComboBox(&Form);
    Combo->SetBounds(276, 48, 180, 21);
    Combo->SetParent(&Form);
    Combo->Items().Add("Válvula automática"_a);
    Combo->SetItemIndex(0);
    auto* Group = new TGroupBox(&Form);
    Group->SetCaption("Modo");
    Group->SetBounds(240, 80, 216, 86);
    Group->SetParent(&Form);
    const AnsiString Modes[] = {"Automático"_a, "Manual", "Cancelar ao parar"};
    // The radio buttons sit 21 pixels apart from y 18 in the group, at 18, 39 and 60; only the
    // first is checked.
    for (int I = 0; I < 3; ++I) {
        auto* Mode = new TRadioButton(&Form);
        Mode->SetCaption(Modes[I]);
        Mode->SetBounds(10, 18 + 21 * I, 190, 17);
        Mode->SetParent(Group);
        Mode->SetChecked(I == 0);
    }
    auto* List = new TListBox(&Form);
    List->SetBounds(12, 176, 160, 72);
    List->SetParent(&Form);
    for (const char* Line : {"Tanque 1", "Tanque 2", "Bomba de recalque"})
        List->Items().Add(Line);
    List->SetItemIndex(1);
    auto* Ok = new TButton(&Form);
    Ok->SetCaption("OK");
    Ok->SetBounds(300, 230, 75, 25);
    Ok->SetDefault(true);
    Ok->SetParent(&Form);
    auto* Cancel = new TButton(&Form);
    Cancel->SetCaption("Cancelar");
    Cancel->SetBounds(382, 230, 75, 25);
    Cancel->SetParent(&Form);
    // Alignment and label sizing are checked only after the form is shown and active.
    ASSERT_TRUE(ShowAndActivate(Form));
    EXPECT_EQ(Top->Width(), Form.ClientWidth()) << "aligned to the top, full width";
    EXPECT_GT(Name->Width(), 0) << "the label sized itself to its caption";

    const auto Path = ArtifactPath("DemoForm.png");
    const TPicture Shown = Grab(Form);
    ASSERT_TRUE(Shown.SavePng(Path.string()));
    // The button face of the classic scheme under the panel's caption line.
    EXPECT_EQ(Shown.Pixel(Top->Width() - 5, 10), RGB(212, 208, 200));

    // The file is read back rather than relying only on SavePng's result. 24 bytes cover the
    // eight-byte PNG signature, the first chunk's length and type, and the IHDR width and height
    // fields.
    std::ifstream File(Path, std::ios::binary);
    std::array<unsigned char, 24> Head{};
    File.read(reinterpret_cast<char*>(Head.data()), Head.size());
    // The stream tests false if fewer than 24 bytes could be read, for example from a missing or
    // truncated file.
    ASSERT_TRUE(File);
    const unsigned char Signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(std::equal(std::begin(Signature), std::end(Signature), Head.begin()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&Head[12]), 4), "IHDR");
    // Width and height must match the form's client size, which shows the capture covered exactly
    // the client area.
    EXPECT_EQ(BigEndian(&Head[16]), static_cast<std::uint32_t>(Form.ClientWidth()));
    EXPECT_EQ(BigEndian(&Head[20]), static_cast<std::uint32_t>(Form.ClientHeight()));
}

} // namespace
