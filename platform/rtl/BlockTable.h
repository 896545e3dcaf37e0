// BlockTable: the memory blocks that packed records point to. A record field that held a
// 32-bit pointer holds a 32-bit handle instead: an index into the table and a generation, so
// a freed, stale or foreign handle raises EInvalidPointer instead of reaching memory.
// One table per process, used on the main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

using TBlockHandle = std::uint32_t; // 0 is nil

// One block for RenewCopies to make: Size bytes copied from Bytes (nullptr: left
// unspecified); Size 0 gives nil.
struct TBlockCopy {
    const void* Bytes;
    std::size_t Size;
};

class TBlockTable {
public:
    TBlockTable();
    ~TBlockTable();
    TBlockTable(const TBlockTable&) = delete;
    TBlockTable& operator=(const TBlockTable&) = delete;

    // The process's table.
    static TBlockTable& Instance();

    // A new block of Size zero bytes (GetMem/AllocMem); Size 0 gives nil. No block holds
    // more than 4 GiB - 1 bytes (as a 32-bit pointer could reach): a larger one raises
    // EOutOfMemory, here and in the calls below.
    TBlockHandle Allocate(std::size_t Size);
    // A new block holding a copy of Size bytes at Bytes (nullptr: left unspecified, for a
    // caller that fills it at once); Size 0 gives nil.
    TBlockHandle AllocateCopy(const void* Bytes, std::size_t Size);
    // Each of Handles (nil or a live block) gives way to a block copied from the same entry of
    // Copies (as many), and takes its handle: Free, then AllocateCopy, save that a block
    // whose room the new bytes fill as they did is reused, under a new handle, instead of
    // freed. A document read over another costs far less so. When one raises, the handles
    // before it are the new blocks', its own is nil and those after it are as they were.
    void RenewCopies(std::span<TBlockHandle> Handles, std::span<const TBlockCopy> Copies);
    // ReallocMem: keeps the bytes that fit, zeros the new ones; the handle stays the same,
    // nil allocates and Size 0 frees (and gives nil).
    TBlockHandle Resize(TBlockHandle Handle, std::size_t Size);
    // FreeMem: nil does nothing; a handle freed already raises.
    void Free(TBlockHandle Handle);
    // Free of each handle in turn (nil ones skipped); the first that raises stops it.
    void FreeMany(std::span<const TBlockHandle> Handles);

    // The block's bytes, valid until it is resized or freed; nullptr for nil.
    void* Resolve(TBlockHandle Handle) const;
    std::size_t SizeOf(TBlockHandle Handle) const; // 0 for nil
    bool IsValid(TBlockHandle Handle) const;       // nil is not
    std::size_t LiveCount() const;
    // How many more blocks the table can hold at most (each live block takes a slot).
    std::size_t Room() const;
    // The shared chunks small blocks are cut from that the table holds for them: each one
    // with a live block, and the one being cut from (emptied ones kept aside do not count).
    std::size_t ChunksHeld() const;

private:
    struct Impl;
    std::unique_ptr<Impl> FImpl;
};
