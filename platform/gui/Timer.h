// TTimer: OnTimer every Interval milliseconds while Enabled, from the message loop.
#pragma once

#include "platform/gui/Component.h"
#include "platform/gfx/Types.h"

#include <cstdint>
#include <memory>

class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    // 0 stops the timer, as the class library's does.
    std::uint32_t Interval() const { return FInterval; }
    void SetInterval(std::uint32_t Value);

    // Assigning a handler to a running timer takes effect at the next tick.
    TNotifyEvent OnTimer;

protected:
    virtual void Timer();

private:
    void UpdateTimer();
    struct Impl;
    std::unique_ptr<Impl> FImpl;
    bool FEnabled = true;
    std::uint32_t FInterval = 1000;
};
