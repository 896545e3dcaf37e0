// The message box hook.
#include "platform/rtl/DialogHook.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace {

// A function-local static, so the handler exists whenever it is first asked for; it stays empty
// until SetMessageBoxHandler fills it.
TMessageBoxHandler& Installed() {
    static TMessageBoxHandler Handler;
    return Handler;
}

int Ask(TMessageBoxRequest Request) {
    if (const auto& Handler = Installed())
        return Handler(Request);
    // Caption and text become one Windows-1252 line, turned into UTF-8 for the terminal.
    const std::string Utf8 = Cp1252::ToUtf8(Request.Caption + ": " + Request.Text);
    std::fprintf(stderr, "%s\n", Utf8.c_str());
    return DefaultAnswer(Request.Flags);
}

} // namespace

std::vector<int> MessageBoxButtons(std::uint32_t Flags) {
    switch (Flags & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
    }
}

TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler Handler) {
    // std::exchange hands back the handler that was installed before.
    return std::exchange(Installed(), std::move(Handler));
}

int DefaultAnswer(std::uint32_t Flags) {
    const auto List = MessageBoxButtons(Flags);
    // The default-button bits become an index: MB_YESNO | MB_DEFBUTTON2 gives 1 and answers IDNO;
    // an index past the list, as MB_DEFBUTTON3 on MB_YESNO, falls back to the first button.
    const std::size_t Index = (Flags & MB_DEFMASK) >> 8;
    return Index < List.size() ? List[Index] : List.front();
}

int ShowMessageBox(const AnsiString& Text, const AnsiString& Caption, std::uint32_t Flags) {
    return Ask({Text, Caption, Flags, false});
}

void ShowMessage(const AnsiString& Text) {
    Ask({Text, AnsiString(), MB_OK, true});
}
