// Accelerator characters.
#include "platform/gui/StdCtrls.h"

#include "platform/rtl/TextCompare.h"

bool IsAccel(char Key, const AnsiString& Caption) {
    for (std::size_t I = 0; I + 1 < Caption.size(); ++I) {
        if (Caption[I] != '&')
            continue;
        // "&&" is a literal ampersand, not a marker.
        if (Caption[I + 1] == '&') {
            ++I;
            continue;
        }
        return AnsiUpperChar(Caption[I + 1]) == AnsiUpperChar(Key);
    }
    return false;
}
