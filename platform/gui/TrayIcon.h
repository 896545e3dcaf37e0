// TrayIcon: the notification area as the shell's Shell_NotifyIcon gives it, over
// QSystemTrayIcon. An icon is named by its window and number; the user's clicks on it come
// back to that window as its callback message, with the number in WParam and the Win32 mouse
// message in LParam, posted as the shell posts them.
#pragma once

#include "platform/gfx/Types.h"
#include "platform/gui/Icon.h"
#include "platform/gui/Messages.h"
#include "platform/rtl/AnsiString.h"

#include <cstdint>
#include <vector>

enum : std::uint32_t { NIM_ADD = 0, NIM_MODIFY = 1, NIM_DELETE = 2 };
enum : std::uint32_t { NIF_MESSAGE = 1, NIF_ICON = 2, NIF_TIP = 4 };

// The shell's record; cbSize holds Windows' size of it (88 bytes on 32-bit Windows).
struct NOTIFYICONDATA {
    std::uint32_t cbSize = 0;
    HWND hWnd = nullptr;
    std::uint32_t uID = 0;
    std::uint32_t uFlags = 0;
    std::uint32_t uCallbackMessage = 0;
    HICON hIcon = nullptr;
    char szTip[64] = {};
};
constexpr std::uint32_t NotifyIconDataSize = 88;

// NIM_ADD fails for an icon already there, NIM_MODIFY and NIM_DELETE for one that is not.
// Only the fields uFlags names are taken.
bool Shell_NotifyIcon(std::uint32_t Message, const NOTIFYICONDATA& Data);

// Whether the desktop has a notification area (many Linux desktops, Xvfb and the offscreen
// platform have none); a program that would start hidden there shows itself minimised.
bool NotificationAreaAvailable();

// The mouse cursor's position on the screen.
TPoint GetCursorPos();

// For tests: the icons the back end holds, what it was asked, and the user's actions on an
// icon, delivered through the same path as the desktop's.
namespace TrayTesting {

struct TTrayRequest {
    std::uint32_t Message;
    HWND Window;
    std::uint32_t ID;
    HICON Icon;
    AnsiString Tip;
    bool WindowAlive; // the window still existed when the shell was asked
    bool Done;        // what Shell_NotifyIcon returned
};

struct TShownIcon {
    HWND Window;
    std::uint32_t ID;
    HICON Icon;
    AnsiString Tip;
};

const std::vector<TTrayRequest>& Requests();
void ClearRequests();
std::vector<TShownIcon> ShownIcons();

// The desktop's reports of a click (Trigger), a double click, the context click (right
// button) and a middle click.
enum TTrayAction : std::uint8_t { taClick, taDoubleClick, taContext, taMiddleClick };
// False when no such icon is shown.
bool Act(HWND Window, std::uint32_t ID, TTrayAction Action);

} // namespace TrayTesting
