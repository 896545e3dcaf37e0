// MemorySink: an archive in memory that can be told to fail, for the entry writer's tests.
#pragma once

#include "maintenance/backup/gzioext.h"

#include <cstring>
#include <memory>
#include <string>

namespace ZipTest {

// The sink keeps this state by reference (52), so the test can read it after the sink is gone. A
// test changes the budget and FailClose to make Write or Close fail.
struct TMemoryFile {
    std::string Bytes;
    std::size_t WriteBudget = std::string::npos; // bytes that can still be written
    bool FailClose = false;
    bool Closed = false;
};

class TMemorySink : public TZipSink {
public:
    explicit TMemorySink(TMemoryFile& File) : FFile(File) {}

    std::int64_t Size() override { return static_cast<std::int64_t>(FFile.Bytes.size()); }
    bool Seek(std::int64_t Position) override {
        if (Position < 0 || Position > Size())
            return false;
        FPosition = static_cast<std::size_t>(Position);
        return true;
    }
    bool Write(std::span<const std::uint8_t> Data) override {
        // A write larger than the budget fails whole, with no bytes written and the budget
        // unchanged. For example, with a budget of 10, a 12-byte write fails, a 10-byte write
        // succeeds and leaves 0, and after that only empty writes succeed.
        if (Data.size() > FFile.WriteBudget)
            return false;
        if (FFile.WriteBudget != std::string::npos)
            FFile.WriteBudget -= Data.size();
        // Seek keeps the position at most Size(), so growing here only ever extends the string
        // from its current end.
        if (FPosition + Data.size() > FFile.Bytes.size())
            FFile.Bytes.resize(FPosition + Data.size());
        std::memcpy(FFile.Bytes.data() + FPosition, Data.data(), Data.size());
        FPosition += Data.size();
        return true;
    }
    bool Truncate(std::int64_t Length) override {
        // The resize can also grow the file with zero bytes. The position then moves to the new
        // end.
        FFile.Bytes.resize(static_cast<std::size_t>(Length));
        return Seek(Length);
    }
    bool Close() override {
        // Closed is set even when the close is made to fail, so a test can check that Close was
        // called in both cases.
        FFile.Closed = true;
        return !FFile.FailClose;
    }

private:
    TMemoryFile& FFile;
    std::size_t FPosition = 0;
};

// The sink is handed out as the base type, while the caller keeps the TMemoryFile to inspect what
// was written.
inline std::unique_ptr<TZipSink> SinkOf(TMemoryFile& File) {
    return std::make_unique<TMemorySink>(File);
}

} // namespace ZipTest
