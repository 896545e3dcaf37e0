// TSystemTrayIcon: the shell's notify-icon record kept filled, shown through Shell_NotifyIcon,
// and the hidden window that receives the icon's callback message.
#include "opcserver/tray/SysTray.h"

#include "platform/gui/WinControl.h"

#include <cstring>

namespace {

// Live tray icons of the process; a new one takes the new count as its number, so numbers
// repeat after a free (harmless: each icon has a window of its own).
int InstanceCount = 0;

} // namespace

// The hidden message window: a control never shown, whose messages go to the component's
// handler.
class TSystemTrayIcon::TMessageWindow : public TWinControl {
public:
    explicit TMessageWindow(TSystemTrayIcon& Tray) : TWinControl(nullptr), FTray(Tray) {}
    void WndProc(TMessage& Message) override { FTray.WndProc(Message); }
    void DefaultProc(TMessage& Message) { TWinControl::WndProc(Message); }

private:
    TSystemTrayIcon& FTray;
};

TSystemTrayIcon::TSystemTrayIcon(TComponent* AOwner)
    : TComponent(AOwner), FWindow(std::make_unique<TMessageWindow>(*this)) {
    ++InstanceCount;
    FData.cbSize = NotifyIconDataSize;
    FData.hWnd = FWindow->Handle();
    FData.uID = static_cast<std::uint32_t>(InstanceCount);
    FData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    FData.uCallbackMessage = CallbackMessage;
    FData.hIcon = nullptr;
}

TSystemTrayIcon::~TSystemTrayIcon() {
    FWindow.reset();
    FData.hIcon = nullptr;
    Shell_NotifyIcon(NIM_DELETE, FData);
    --InstanceCount;
}

void TSystemTrayIcon::Loaded() {
    TComponent::Loaded();
    SetEnabled(FEnabled);
}

void TSystemTrayIcon::Show(HICON Handle) {
    if (!Handle) {
        FData.hIcon = nullptr;
        Shell_NotifyIcon(NIM_DELETE, FData);
        return;
    }
    const bool Shown = FData.hIcon != nullptr;
    FData.hIcon = Handle;
    Shell_NotifyIcon(Shown ? NIM_MODIFY : NIM_ADD, FData);
}

void TSystemTrayIcon::SetEnabled(bool Value) {
    Show(Value ? FIcon.Handle() : FDisabledIcon.Handle());
    FEnabled = Value;
}

void TSystemTrayIcon::SetIcon(const TIcon& Value) {
    FIcon.Assign(Value);
    SetEnabled(FEnabled);
}

void TSystemTrayIcon::SetDisabledIcon(const TIcon& Value) {
    FDisabledIcon.Assign(Value);
    SetEnabled(FEnabled);
}

AnsiString TSystemTrayIcon::Hint() const {
    return AnsiString(FData.szTip, strnlen(FData.szTip, sizeof FData.szTip));
}

void TSystemTrayIcon::SetHint(const AnsiString& Value) {
    if (Value.size() >= sizeof FData.szTip)
        return;
    std::memset(FData.szTip, 0, sizeof FData.szTip);
    std::memcpy(FData.szTip, Value.data(), Value.size());
    if (FData.hIcon)
        Shell_NotifyIcon(NIM_MODIFY, FData);
}

void TSystemTrayIcon::WndProc(TMessage& Message) {
    // The shell puts the icon's number in WParam and the mouse message in LParam.
    if (Message.WParam == FData.uID) {
        TrayMessage(static_cast<std::uint32_t>(Message.LParam));
        return;
    }
    FWindow->DefaultProc(Message);
}

void TSystemTrayIcon::TrayMessage(std::uint32_t Mouse) {
    if (!CanFire())
        return;
    switch (Mouse) {
    case WM_MOUSEMOVE:
        if (OnMouseMove) {
            const TPoint Pos = GetCursorPos();
            OnMouseMove(this, Pos.X, Pos.Y);
        }
        break;
    case WM_LBUTTONDOWN: if (OnMouseDown) OnMouseDown(this, mbLeft); break;
    case WM_LBUTTONUP: if (OnMouseUp) OnMouseUp(this, mbLeft); break;
    case WM_LBUTTONDBLCLK: if (OnDblClick) OnDblClick(this, mbLeft); break;
    case WM_RBUTTONDOWN: if (OnMouseDown) OnMouseDown(this, mbRight); break;
    case WM_RBUTTONUP: if (OnMouseUp) OnMouseUp(this, mbRight); break;
    case WM_RBUTTONDBLCLK: if (OnDblClick) OnDblClick(this, mbRight); break;
    default: break;
    }
}
