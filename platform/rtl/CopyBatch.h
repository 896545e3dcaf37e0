// TCopyBatch: many files copied as CopyFile copies one (each written beside its target and
// renamed into place, with the source's modification time and mode, so a target is always
// either the old file or the whole new one), but made durable together: nothing is flushed
// per file, and Finish flushes the file systems the copies went to, once each. A copy killed
// in the middle leaves no temporary behind (it has no name until it is linked in).
#pragma once

#include "platform/rtl/AnsiString.h"

#include <cstdint>
#include <string_view>
#include <vector>

class TCopyBatch {
public:
    // False, with GetLastError, when the copy failed; Target is then as it was.
    bool Copy(std::string_view Source, std::string_view Target);
    // Flushes what the copies wrote; false, with GetLastError, when a flush failed.
    bool Finish();

private:
    struct TDevice {
        std::uint64_t Id;
        std::string Folder; // one folder on it that a copy went to
    };
    std::vector<TDevice> FDevices;
};
