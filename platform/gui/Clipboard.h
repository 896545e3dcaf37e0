// The clipboard's text, Windows-1252 on our side. Line ends read back as CR LF, whatever the
// program that put the text there used, as CF_TEXT gives them.
#pragma once

#include "platform/rtl/AnsiString.h"

class TClipboard {
public:
    AnsiString AsText() const;
    void SetAsText(const AnsiString& Value);
    bool HasText() const;
    void Clear();
};

// The class library's Clipboard() function: the one clipboard object.
TClipboard* Clipboard();
