// Clipboard text through QClipboard: Windows-1252 <-> Unicode at this boundary only.
#include "platform/gui/Clipboard.h"

#include "platform/gui/WinControl_p.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

// LF alone and CR alone become CR LF; CR LF stays.
AnsiString WithCrLf(const AnsiString& Text) {
    AnsiString Out;
    // The reserve allows one added CR for every 16 characters, so most texts never reallocate.
    Out.reserve(Text.size() + Text.size() / 16);
    for (std::size_t I = 0; I < Text.size(); ++I) {
        const char C = Text[I];
        if (C == '\r') {
            Out += "\r\n";
            // For example, "a\r\nb" writes CR LF and skips the LF, giving "a\r\nb" again, while
            // "a\rb" and "a\nb" both become "a\r\nb".
            if (I + 1 < Text.size() && Text[I + 1] == '\n')
                ++I;
        } else if (C == '\n') {
            Out += "\r\n";
        } else {
            Out += C;
        }
    }
    return Out;
}

} // namespace

AnsiString TClipboard::AsText() const {
    // The text is converted from Unicode first and then has its line ends normalised; text written
    // by SetAsText goes out as given.
    return WithCrLf(GuiPrivate::FromQString(QGuiApplication::clipboard()->text()));
}

void TClipboard::SetAsText(const AnsiString& Value) {
    QGuiApplication::clipboard()->setText(GuiPrivate::ToQString(Value));
}

bool TClipboard::HasText() const {
    const QMimeData* Data = QGuiApplication::clipboard()->mimeData();
    return Data && Data->hasText();
}

void TClipboard::Clear() {
    QGuiApplication::clipboard()->clear();
}

TClipboard* Clipboard() {
    // This is a function-local static, made on the first call and shared by every caller after
    // that.
    static TClipboard Instance;
    return &Instance;
}
