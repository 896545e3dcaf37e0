// TCopyBatch: many files copied as CopyFile copies one (each written beside its target and
// renamed into place, with the source's modification time and mode, so a target is always
// either the old file or the whole new one), but made durable together: nothing is flushed
// per file, and Finish flushes the file systems the copies went to, once each. Meanwhile a
// thread of the batch asks the disk to start writing the copies in place, a few dozen at a
// time, so that the flush waits for little more than the last ones. A copy killed in the middle
// leaves no temporary behind while it has no name; one killed between naming it and renaming it
// over the target does, and the next batch that copies into that folder removes it once its
// writer is gone (StaleTemporary). Targets resolve as every name of the layer does (an
// existing file of another case is replaced).
#pragma once

#include "platform/rtl/AnsiString.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class TCopyBatch {
public:
    TCopyBatch();
    ~TCopyBatch();
    TCopyBatch(const TCopyBatch&) = delete;
    TCopyBatch& operator=(const TCopyBatch&) = delete;

    // False, with GetLastError, when the copy failed; Target is then as it was.
    bool Copy(std::string_view Source, std::string_view Target);
    // Flushes what the copies wrote; false, with GetLastError, when a flush failed.
    bool Finish();

private:
    // The target's folder as the OS names it, worked out once per folder: a name that is not
    // there as given is looked up without regard to case in one listing of the folder.
    bool Resolve(std::string_view Target, std::string& Host, bool& Exists);
    void ListFolder();
    // The source opened for reading into Fd; false, with GetLastError, when it cannot be.
    bool OpenSource(std::string_view Source, int& Fd);

    AnsiString FFolder;
    std::string FHostFolder;
    bool FListed = false;
    std::unordered_map<AnsiString, std::string> FNames; // upper-case name -> the name on disk
    std::unordered_set<std::string> FOnDisk;             // the folder's names as they are on disk
    AnsiString FSourceFolder;
    std::string FSourceHostFolder; // empty: the sources' folder does not resolve

    struct TDevice {
        std::uint64_t Id;
        std::string Folder; // one folder on it that a copy went to
    };
    std::vector<TDevice> FDevices;

    class TWriteback;
    std::unique_ptr<TWriteback> FWriteback;
    // Copies in place whose writeback is still to be asked for (their descriptors), and their
    // bytes; a batch goes once it holds BatchFiles files or BatchBytes bytes.
    static constexpr std::size_t BatchFiles = 64;
    static constexpr std::uint64_t BatchBytes = 8 << 20;
    void HandOver();
    std::vector<int> FReady;
    std::uint64_t FReadyBytes = 0;
};
