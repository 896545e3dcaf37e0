// TTimer over a QTimer.
#include "platform/gui/Timer.h"

#include "platform/gui/WinControl_p.h"

#include <QTimer>

struct TTimer::Impl {
    QTimer Qt;
};

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner), FImpl(std::make_unique<Impl>()) {
    // The class library's timer never ticks early (the n-th tick comes n intervals after the
    // start at the soonest); Qt's default, coarse, timer may come up to 5 % early.
    FImpl->Qt.setTimerType(Qt::PreciseTimer);
    QObject::connect(&FImpl->Qt, &QTimer::timeout, &FImpl->Qt, [this] { GuiPrivate::Guard([this] { Timer(); }); });
    UpdateTimer();
}

TTimer::~TTimer() {
    FImpl->Qt.stop();
}

void TTimer::SetEnabled(bool Value) {
    if (Value == FEnabled)
        return;
    FEnabled = Value;
    UpdateTimer();
}

void TTimer::SetInterval(std::uint32_t Value) {
    if (Value == FInterval)
        return;
    FInterval = Value;
    UpdateTimer();
}

void TTimer::UpdateTimer() {
    FImpl->Qt.stop();
    // Like SetTimer, a timer without a handler or interval is not started at all.
    if (FEnabled && FInterval != 0)
        FImpl->Qt.start(static_cast<int>(std::min<std::uint32_t>(FInterval, 0x7FFFFFFF)));
}

void TTimer::Timer() {
    if (OnTimer && CanFire())
        OnTimer(this);
}
