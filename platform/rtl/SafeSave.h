// SafeSave: the one way the suite replaces a file. The new content goes into a temporary file
// beside the target (beside the file a symbolic link points to, so the link stays a link), is
// flushed to the disk, takes the old file's mode, and is renamed over the old file, whose
// folder is then flushed too. Until the rename the old file is untouched: a failure at any step
// leaves it as it was and removes the temporary file.
#pragma once

#include "platform/rtl/Streams.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

// A stream over the temporary file; Commit puts it in place. Destroyed without Commit, it
// removes the temporary file and the target stays as it was.
class TSafeSaveStream : public THandleStream {
public:
    explicit TSafeSaveStream(std::string_view FileName); // EFCreateError
    ~TSafeSaveStream() override;
    TSafeSaveStream(const TSafeSaveStream&) = delete;
    TSafeSaveStream& operator=(const TSafeSaveStream&) = delete;

    std::int32_t Write(const void* Buffer, std::int32_t Count) override;
    void Commit(); // EWriteError, naming the file and the cause

private:
    struct Impl;
    std::unique_ptr<Impl> FImpl;
};

// The whole new content of FileName; raises EFCreateError or EWriteError (old file intact).
void SaveFileSafely(std::string_view FileName, std::string_view Bytes);
// The same without raising: false and the message in Error.
[[nodiscard]] bool TrySaveFileSafely(std::string_view FileName, std::string_view Bytes,
                                     AnsiString* Error = nullptr);

// A new file FileName holding Bytes, made only where no file has the name: written whole and
// flushed beside it, then linked in without ever replacing a file (two programs creating it at
// once make one file, and neither empties the other's). False when it was not made: with
// GetLastError 80 (file exists) when a file had the name, which stays as it is, or with the
// cause.
[[nodiscard]] bool TryCreateFileSafely(std::string_view FileName, std::string_view Bytes);

// Several files that only make sense together (a document of two files): each new content is
// written beside its file and flushed; only once all of them are ready are they renamed into
// place, and when a rename fails the files already replaced get their old content back. So
// either every file is replaced or none is. The writer holds the document for the whole save
// by a lock on its record, ".<first file's name>.pair" beside the first file, which the kernel
// lets go when the writer dies; once every new content is ready the record lists, by their
// names in that folder alone, each file, the name its new content waits under and the second
// name of its old file, with the identity of each. A writer killed between the renames leaves
// the record: the next save or open finishes the replacement from it, so the files always come
// from one save (files in more than one folder, through links, get no such record).
// FilesTogether.cpp.
struct TFileContent {
    AnsiString FileName;
    std::string_view Bytes;
};
struct TSaveFailure {
    AnsiString FileName; // the file that could not be written
    int Error = 0;       // the OS's error number (EISDIR: a folder has the file's name)
    std::uint32_t WinError = 0; // the same as GetLastError gives it
};
[[nodiscard]] bool SaveFilesTogether(std::span<const TFileContent> Files, TSaveFailure* Failure = nullptr);

// What a program that opens files saved together reads: Names holds, for each file it gave,
// the name to read it from. That is the file's own name, unless a save of them was cut off and
// could not be finished here (the folder may not be written, its record's lock could not be
// had): then Names give the files of one whole save, as the record tells them, untouched on
// disk, and Unfinished says so, with the reason in Error (as GetLastError gives it).
struct TFilesToRead {
    std::vector<AnsiString> Names;
    bool Unfinished = false;
    std::uint32_t Error = 0;
};
// Called with the names of all of a document's files before it reads them. A save of them
// whose writer is gone is finished from its record (every new content put in place), or, when
// the record is not one of a whole save of these very files (damaged, naming other files, or
// the files changed since), dropped with the leftovers of that writer; the files then read as
// they are. Only the document's own files and the save's own temporaries are ever touched.
// False only for names that cannot be files.
[[nodiscard]] bool FinishFilesTogether(std::span<const AnsiString> FileNames, TFilesToRead& Read,
                                       TSaveFailure* Failure = nullptr);

// The steps at which a save can fail, for the fault-injection hook.
enum class TSafeSaveStep { CreateTemporary, Write, Sync, Rename, SyncFolder };

// Test hook: asked before each step; a non-zero errno value makes that step fail with it.
// Returns the hook it replaces.
using TSafeSaveFault = std::function<int(TSafeSaveStep)>;
TSafeSaveFault SetSafeSaveFault(TSafeSaveFault Fault);
