// The editor's main form as the form tests take it: shown at 800 x 513 with real window events,
// its canvas, and the canvas's percent coordinates in pixels.
#pragma once

#include "apps/panorel/panorel1.h"
#include "editor2d/canvas/AObjPropy.h"
#include "foundation/aleph.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <memory>

class PanorelFixture : public ::testing::Test {
protected:
    void SetUp() override {
        IniciaAleph();
        Form = std::make_unique<TFEditorDeObjetos1>(nullptr);
        Form->SetWindowState(wsNormal);
        Form->SetBounds(0, 0, 800, 513);
        ASSERT_TRUE(ZentTest::ShowAndActivate(*Form));
        C = Form->objs;
    }

    // Percent of the canvas to its pixels (Largura 617, Altura 280, zoom 100).
    int Px(double x) const { return static_cast<int>(x * C->Largura / 100 + 0.5); }
    int Py(double y) const { return static_cast<int>(y * C->Altura / 100 + 0.5); }

    std::unique_ptr<TFEditorDeObjetos1> Form;
    TObjPropy* C = nullptr;
};
