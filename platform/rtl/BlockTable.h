// BlockTable: the memory blocks that packed records point to. A record field that held a
// 32-bit pointer holds a 32-bit handle instead: an index into the table and a generation, so
// a freed, stale or foreign handle raises EInvalidPointer instead of reaching memory.
// One table per process, used on the main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

using TBlockHandle = std::uint32_t; // 0 is nil

class TBlockTable {
public:
    TBlockTable();
    ~TBlockTable();
    TBlockTable(const TBlockTable&) = delete;
    TBlockTable& operator=(const TBlockTable&) = delete;

    // The process's table.
    static TBlockTable& Instance();

    // A new block of Size zero bytes (GetMem/AllocMem); Size 0 gives nil.
    TBlockHandle Allocate(std::size_t Size);
    // A new block holding a copy of Size bytes at Bytes (nullptr: left unspecified, for a
    // caller that fills it at once); Size 0 gives nil.
    TBlockHandle AllocateCopy(const void* Bytes, std::size_t Size);
    // ReallocMem: keeps the bytes that fit, zeros the new ones; the handle stays the same,
    // nil allocates and Size 0 frees (and gives nil).
    TBlockHandle Resize(TBlockHandle Handle, std::size_t Size);
    // FreeMem: nil does nothing; a handle freed already raises.
    void Free(TBlockHandle Handle);

    // The block's bytes, valid until it is resized or freed; nullptr for nil.
    void* Resolve(TBlockHandle Handle) const;
    std::size_t SizeOf(TBlockHandle Handle) const; // 0 for nil
    bool IsValid(TBlockHandle Handle) const;       // nil is not
    std::size_t LiveCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> FImpl;
};
