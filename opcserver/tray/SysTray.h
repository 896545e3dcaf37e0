// TSystemTrayIcon: a non-visual component that shows an icon in the notification area and
// turns the icon's mouse messages into events.
#pragma once

#include "platform/gui/Component.h"
#include "platform/gui/Icon.h"
#include "platform/gui/Messages.h"
#include "platform/gui/TrayIcon.h"

#include <functional>
#include <memory>

using TTrayMouseEvent = std::function<void(TObject* Sender, TMouseButton Button)>;
using TTrayMouseMoveEvent = std::function<void(TObject* Sender, int X, int Y)>;

class TSystemTrayIcon : public TComponent {
public:
    explicit TSystemTrayIcon(TComponent* AOwner);
    ~TSystemTrayIcon() override;

    void Loaded() override;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    const TIcon& Icon() const { return FIcon; }
    void SetIcon(const TIcon& Value);
    const TIcon& DisabledIcon() const { return FDisabledIcon; }
    void SetDisabledIcon(const TIcon& Value);
    // Fewer than 64 characters; a longer text is ignored and the old one stays.
    AnsiString Hint() const;
    void SetHint(const AnsiString& Value);

    TTrayMouseEvent OnMouseDown;
    TTrayMouseEvent OnMouseUp;
    TTrayMouseEvent OnDblClick;
    TTrayMouseMoveEvent OnMouseMove;

    // The hidden window the icon's messages come to, and the icon's number in the shell.
    HWND WindowHandle() const { return FData.hWnd; }
    std::uint32_t ID() const { return FData.uID; }

    // The window message that carries the icon's mouse messages (WM_USER + 1000).
    static constexpr std::uint32_t CallbackMessage = WM_USER + 1000;

private:
    class TMessageWindow;
    void WndProc(TMessage& Message);
    void TrayMessage(std::uint32_t Mouse);
    void Show(HICON Handle);

    std::unique_ptr<TMessageWindow> FWindow;
    NOTIFYICONDATA FData;
    TIcon FIcon;
    TIcon FDisabledIcon;
    bool FEnabled = true;
};
