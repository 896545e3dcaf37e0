// A demonstration form with every control of the layer, saved as a PNG under the build
// folder (test-artifacts/) and checked for a sound PNG file of the form's client size.
#include "platform/gui/Button.h"
#include "platform/gui/CheckBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/Label.h"
#include "platform/gui/Panel.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>

namespace {

using namespace ZentTest;

std::uint32_t BigEndian(const unsigned char* P) {
    return (std::uint32_t(P[0]) << 24) | (std::uint32_t(P[1]) << 16) | (std::uint32_t(P[2]) << 8) | P[3];
}

TEST(DemoFormTest, TheDemonstrationFormIsSavedAsPng) {
    TForm Form(nullptr);
    Form.SetCaption("Demonstração"_a);
    Form.SetBounds(40, 40, 360, 260);
    auto* Top = new TPanel(&Form);
    Top->SetAlign(alTop);
    Top->SetHeight(36);
    Top->SetCaption("Painel com bisel"_a);
    Top->SetParent(&Form);
    auto* Name = new TLabel(&Form);
    Name->SetCaption("&Nome:");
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
    auto* Inner = new TPanel(&Form);
    Inner->SetBevelOuter(bvLowered);
    Inner->SetBounds(12, 106, 200, 60);
    Inner->SetParent(&Form);
    auto* Note = new TLabel(&Form);
    Note->SetCaption("Rótulo sobre o painel"_a);
    Note->SetBounds(8, 8, 0, 0);
    Note->SetParent(Inner);
    auto* Ok = new TButton(&Form);
    Ok->SetCaption("OK");
    Ok->SetBounds(180, 190, 75, 25);
    Ok->SetDefault(true);
    Ok->SetParent(&Form);
    auto* Cancel = new TButton(&Form);
    Cancel->SetCaption("Cancelar");
    Cancel->SetBounds(262, 190, 75, 25);
    Cancel->SetParent(&Form);
    ASSERT_TRUE(ShowAndActivate(Form));
    EXPECT_EQ(Top->Width(), Form.ClientWidth()) << "aligned to the top, full width";
    EXPECT_GT(Name->Width(), 0) << "the label sized itself to its caption";

    const auto Path = ArtifactPath("DemoForm.png");
    const TPicture Shown = Grab(Form);
    ASSERT_TRUE(Shown.SavePng(Path.string()));
    // The button face of the classic scheme under the panel's caption line.
    EXPECT_EQ(Shown.Pixel(Top->Width() - 5, 10), RGB(212, 208, 200));

    std::ifstream File(Path, std::ios::binary);
    std::array<unsigned char, 24> Head{};
    File.read(reinterpret_cast<char*>(Head.data()), Head.size());
    ASSERT_TRUE(File);
    const unsigned char Signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(std::equal(std::begin(Signature), std::end(Signature), Head.begin()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&Head[12]), 4), "IHDR");
    EXPECT_EQ(BigEndian(&Head[16]), static_cast<std::uint32_t>(Form.ClientWidth()));
    EXPECT_EQ(BigEndian(&Head[20]), static_cast<std::uint32_t>(Form.ClientHeight()));
}

} // namespace
