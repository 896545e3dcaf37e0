// Runs an action from inside a modal loop once a form is up: a timer of the loop polls for
// the condition, so the test drives the dialog while Executa waits for it.
#pragma once

#include "platform/gui/Timer.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class TQuando {
public:
    // Action runs once, the first time Pronto holds; a deadline stops a test that never opens.
    void operator()(std::function<bool()> Pronto, std::function<void()> Acao) {
        auto T = std::make_unique<TTimer>(nullptr);
        TTimer* P = T.get();
        const auto Prazo = std::chrono::steady_clock::now() + ZentTest::GuiTimeout;
        P->SetInterval(5);
        P->OnTimer = [P, Pronto, Acao, Prazo](TObject*) {
            if (Pronto()) {
                P->SetEnabled(false);
                Acao();
            } else if (std::chrono::steady_clock::now() > Prazo) {
                P->SetEnabled(false);
                ADD_FAILURE() << "the form never came up";
            }
        };
        FTimers.push_back(std::move(T));
    }

private:
    std::vector<std::unique_ptr<TTimer>> FTimers;
};
