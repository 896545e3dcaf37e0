// TEvent: the class library's event object. SetEvent lets a waiter through: with automatic
// reset one WaitFor (the event is cleared as it lets it go), with manual reset every WaitFor
// until ResetEvent. A set event nobody waits for stays set for the next WaitFor.
#pragma once

#include <cstdint>
#include <memory>

class TEvent {
public:
    static constexpr std::uint32_t Infinite = 0xFFFFFFFF;

    explicit TEvent(bool ManualReset = false, bool InitialState = false);
    ~TEvent();
    TEvent(const TEvent&) = delete;
    TEvent& operator=(const TEvent&) = delete;

    void SetEvent();
    void ResetEvent();
    // True when the event was set within Milliseconds (Infinite: however long it takes).
    bool WaitFor(std::uint32_t Milliseconds = Infinite);

private:
    struct Impl;
    std::unique_ptr<Impl> FImpl;
};
