// RegularFile: a file opened for reading only when it is a regular file. A FIFO, a device or
// a socket found where a file is expected would keep a plain open (or its first read) waiting
// for a writer, for ever on a FIFO nobody writes: such a name is refused at once instead.
#pragma once

#include "platform/rtl/Streams.h"

#include <string_view>

// Opens FileName read-only, sharing everything (as fmOpenRead | fmShareDenyNone), when it is
// a regular file; a symbolic link is followed only when FollowLinks says so. The handle is for
// THandleStream and FileClose. -1 with GetLastError otherwise: 5 (access denied) for what is
// not a regular file, 1921 for a link not followed, the open's own error else. Never waits:
// the open does not block, and the type is the open file's own, not a name looked up before.
int FileOpenRegular(std::string_view FileName, bool FollowLinks);

// A stream over such a file, closed with it. Raises EFOpenError ("Cannot open file ...", the
// error as FileOpenRegular gives it) when the file cannot be opened or is not a regular file.
class TRegularFileStream : public THandleStream {
public:
    TRegularFileStream(std::string_view FileName, bool FollowLinks);
    ~TRegularFileStream() override;
    TRegularFileStream(const TRegularFileStream&) = delete;
    TRegularFileStream& operator=(const TRegularFileStream&) = delete;
};
