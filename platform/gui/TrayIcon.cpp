// Shell_NotifyIcon over QSystemTrayIcon. The desktop reports only activations (a click, a
// double click, the context click, a middle click), not the presses, releases and moves
// Windows sends; each activation becomes the Win32 messages of that click, in Win32's order,
// led by a move (the mouse is over the icon when it is clicked):
//   click        WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP
//   double click WM_MOUSEMOVE, WM_LBUTTONDBLCLK, WM_LBUTTONUP (its first click came as a click)
//   context      WM_MOUSEMOVE, WM_RBUTTONDOWN, WM_RBUTTONUP
//   middle       WM_MOUSEMOVE, WM_MBUTTONDOWN, WM_MBUTTONUP
// No desktop reports a right double click or a move alone.
#include "platform/gui/TrayIcon.h"

#include "platform/gui/Icon_p.h"
#include "platform/gui/WinControl_p.h"

#include <QApplication>
#include <QCursor>
#include <QPointer>
#include <QSystemTrayIcon>

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

namespace {

struct TrayEntry {
    QPointer<QSystemTrayIcon> Qt;
    HICON Icon = nullptr;
    AnsiString Tip;
    std::uint32_t CallbackMessage = 0;
    bool Notify = false;
};

using TrayKey = std::pair<HWND, std::uint32_t>;

std::map<TrayKey, TrayEntry>& Entries() {
    static std::map<TrayKey, TrayEntry> Map;
    return Map;
}

std::vector<TrayTesting::TTrayRequest>& RequestLog() {
    static std::vector<TrayTesting::TTrayRequest> Log;
    return Log;
}

AnsiString TipText(const NOTIFYICONDATA& Data) {
    const char* End = static_cast<const char*>(std::memchr(Data.szTip, 0, sizeof Data.szTip));
    return AnsiString(Data.szTip, End ? static_cast<std::size_t>(End - Data.szTip) : sizeof Data.szTip);
}

void Deliver(const TrayKey& Key, std::initializer_list<std::uint32_t> Mouse) {
    const auto It = Entries().find(Key);
    if (It == Entries().end() || !It->second.Notify)
        return;
    for (const std::uint32_t Msg : Mouse)
        PostMessage(Key.first, It->second.CallbackMessage, Key.second, static_cast<std::intptr_t>(Msg));
}

void Activated(const TrayKey& Key, QSystemTrayIcon::ActivationReason Reason) {
    switch (Reason) {
    case QSystemTrayIcon::Trigger: Deliver(Key, {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}); break;
    case QSystemTrayIcon::DoubleClick: Deliver(Key, {WM_MOUSEMOVE, WM_LBUTTONDBLCLK, WM_LBUTTONUP}); break;
    case QSystemTrayIcon::Context: Deliver(Key, {WM_MOUSEMOVE, WM_RBUTTONDOWN, WM_RBUTTONUP}); break;
    case QSystemTrayIcon::MiddleClick: Deliver(Key, {WM_MOUSEMOVE, WM_MBUTTONDOWN, WM_MBUTTONUP}); break;
    default: break;
    }
}

void Apply(TrayEntry& Entry, const NOTIFYICONDATA& Data) {
    if (Data.uFlags & NIF_MESSAGE) {
        Entry.Notify = true;
        Entry.CallbackMessage = Data.uCallbackMessage;
    }
    if (Data.uFlags & NIF_ICON)
        Entry.Icon = Data.hIcon;
    if (Data.uFlags & NIF_TIP)
        Entry.Tip = TipText(Data);
    if (!Entry.Qt)
        return;
    Entry.Qt->setIcon(GuiPrivate::IconFromHandle(Entry.Icon));
    Entry.Qt->setToolTip(GuiPrivate::ToQString(Entry.Tip));
}

bool Add(const TrayKey& Key, const NOTIFYICONDATA& Data) {
    auto& Map = Entries();
    if (Map.contains(Key))
        return false;
    TrayEntry& Entry = Map[Key];
    // Owned by the application object, so no icon outlives it whatever frees the map.
    Entry.Qt = new QSystemTrayIcon(qApp);
    QObject::connect(Entry.Qt, &QSystemTrayIcon::activated, Entry.Qt,
                     [Key](QSystemTrayIcon::ActivationReason Reason) {
                         GuiPrivate::Guard([&] { Activated(Key, Reason); });
                     });
    Apply(Entry, Data);
    // Without a notification area there is nothing to show; the icon is still kept, so the
    // program's calls behave as on a desktop that has one.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        Entry.Qt->show();
    return true;
}

bool Modify(const TrayKey& Key, const NOTIFYICONDATA& Data) {
    const auto It = Entries().find(Key);
    if (It == Entries().end())
        return false;
    Apply(It->second, Data);
    return true;
}

bool Delete(const TrayKey& Key) {
    const auto It = Entries().find(Key);
    if (It == Entries().end())
        return false;
    delete It->second.Qt.data();
    Entries().erase(It);
    return true;
}

} // namespace

bool Shell_NotifyIcon(std::uint32_t Message, const NOTIFYICONDATA& Data) {
    const TrayKey Key{Data.hWnd, Data.uID};
    bool Done = false;
    switch (Message) {
    case NIM_ADD: Done = Add(Key, Data); break;
    case NIM_MODIFY: Done = Modify(Key, Data); break;
    case NIM_DELETE: Done = Delete(Key); break;
    default: break;
    }
    RequestLog().push_back({Message, Data.hWnd, Data.uID, (Data.uFlags & NIF_ICON) ? Data.hIcon : nullptr,
                            TipText(Data), IsWindow(Data.hWnd), Done});
    return Done;
}

bool NotificationAreaAvailable() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

TPoint GetCursorPos() {
    const QPoint Pos = QCursor::pos();
    return {Pos.x(), Pos.y()};
}

namespace TrayTesting {

const std::vector<TTrayRequest>& Requests() {
    return RequestLog();
}

void ClearRequests() {
    RequestLog().clear();
}

std::vector<TShownIcon> ShownIcons() {
    std::vector<TShownIcon> Result;
    for (const auto& [Key, Entry] : Entries())
        Result.push_back({Key.first, Key.second, Entry.Icon, Entry.Tip});
    return Result;
}

bool Act(HWND Window, std::uint32_t ID, TTrayAction Action) {
    const auto It = Entries().find({Window, ID});
    if (It == Entries().end() || !It->second.Qt)
        return false;
    static constexpr QSystemTrayIcon::ActivationReason Reasons[] = {
        QSystemTrayIcon::Trigger, QSystemTrayIcon::DoubleClick, QSystemTrayIcon::Context,
        QSystemTrayIcon::MiddleClick};
    // The signal the desktop's report raises, so the whole path from Qt on runs.
    emit It->second.Qt->activated(Reasons[Action]);
    return true;
}

} // namespace TrayTesting
