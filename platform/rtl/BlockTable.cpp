// The block table: 20 bits of slot index, 12 bits of generation. Freed slots are reused in
// the order they were freed, so a stale handle stays detectable for as long as possible, and
// a slot whose generation would wrap is retired. Each table mixes its own salt into the
// generation bits, so a handle of another table does not resolve here.
//
// Small blocks are cut from shared chunks: a document of 100,000 shapes holds 200,000 tiny
// blocks, and one heap allocation (and one free) for each of them cost more than reading the
// file. A chunk goes back to the system when its last block is freed; a small block that is
// resized moves to its own allocation. Under AddressSanitizer every block keeps a poisoned
// gap after it, so an overrun is caught as it would be with separate allocations.
#include "platform/rtl/BlockTable.h"

#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define ZENT_POISON(At, Size) ASAN_POISON_MEMORY_REGION(At, Size)
#define ZENT_UNPOISON(At, Size) ASAN_UNPOISON_MEMORY_REGION(At, Size)
constexpr std::size_t RedZone = 16;
#else
#define ZENT_POISON(At, Size) ((void)(At), (void)(Size))
#define ZENT_UNPOISON(At, Size) ((void)(At), (void)(Size))
constexpr std::size_t RedZone = 0;
#endif

namespace {

constexpr unsigned IndexBits = 20;
constexpr std::uint32_t IndexMask = (1u << IndexBits) - 1;
constexpr std::uint32_t GenerationMask = 0xFFF;
constexpr std::size_t ChunkSize = 256 * 1024;
constexpr std::size_t SmallBlock = 1024; // larger blocks get their own allocation
constexpr std::size_t Alignment = 16;

[[noreturn]] void InvalidPointer() {
    throw EInvalidPointer("Invalid pointer operation");
}

std::size_t Aligned(std::size_t Size) {
    return (Size + Alignment - 1) / Alignment * Alignment;
}

} // namespace

struct TBlockTable::Impl {
    struct TChunk {
        std::unique_ptr<std::uint8_t[]> Memory{new std::uint8_t[ChunkSize]};
        std::size_t Used = 0;
        std::size_t Blocks = 0; // live blocks cut from it
        TChunk() = default;
        TChunk(const TChunk&) = delete;
        TChunk& operator=(const TChunk&) = delete;
        ~TChunk() { ZENT_UNPOISON(Memory.get(), ChunkSize); }
    };
    struct TSlot {
        std::uint8_t* Data = nullptr;
        std::size_t Size = 0;
        TChunk* Chunk = nullptr;              // where Data lies, or nil for its own allocation
        std::unique_ptr<std::uint8_t[]> Own; // Data when Chunk is nil
        std::uint32_t Generation = 0;        // 1 .. 4095 while live
        bool Live = false;
    };
    std::vector<TSlot> Slots{1}; // slot 0 stands for nil
    std::deque<std::uint32_t> FreeSlots;
    std::vector<std::unique_ptr<TChunk>> Chunks; // the last one is cut from
    std::uint32_t Salt = 0;
    std::size_t Live = 0;

    TBlockHandle Encode(std::uint32_t Index, std::uint32_t Generation) const {
        return (((Generation ^ Salt) & GenerationMask) << IndexBits) | Index;
    }

    TSlot* Find(TBlockHandle Handle) {
        const std::uint32_t Index = Handle & IndexMask;
        if (Index == 0 || Index >= Slots.size())
            return nullptr;
        TSlot& Slot = Slots[Index];
        const std::uint32_t Generation = ((Handle >> IndexBits) ^ Salt) & GenerationMask;
        return Slot.Live && Slot.Generation == Generation ? &Slot : nullptr;
    }

    TSlot& Check(TBlockHandle Handle) {
        TSlot* const Slot = Find(Handle);
        if (!Slot)
            InvalidPointer();
        return *Slot;
    }

    // Size bytes of unspecified content for Slot.
    void Place(TSlot& Slot, std::size_t Size) {
        Slot.Size = Size;
        const std::size_t Step = Aligned(Size + RedZone);
        if (Size > SmallBlock) {
            Slot.Own.reset(new std::uint8_t[Size]);
            Slot.Data = Slot.Own.get();
            Slot.Chunk = nullptr;
            return;
        }
        if (Chunks.empty() || ChunkSize - Chunks.back()->Used < Step) {
            Chunks.push_back(std::make_unique<TChunk>());
            ZENT_POISON(Chunks.back()->Memory.get(), ChunkSize);
        }
        TChunk& Chunk = *Chunks.back();
        Slot.Data = Chunk.Memory.get() + Chunk.Used;
        Slot.Chunk = &Chunk;
        Chunk.Used += Step;
        ++Chunk.Blocks;
        ZENT_UNPOISON(Slot.Data, Size);
    }

    // Gives Slot's bytes back; a chunk with no block left goes, the one being cut from is
    // cut again from its start.
    void Release(TSlot& Slot) {
        if (TChunk* const Chunk = Slot.Chunk) {
            ZENT_POISON(Slot.Data, Slot.Size);
            if (--Chunk->Blocks == 0) {
                if (Chunk == Chunks.back().get()) {
                    Chunk->Used = 0;
                } else {
                    const auto It = std::find_if(Chunks.begin(), Chunks.end(),
                                                 [Chunk](const auto& C) { return C.get() == Chunk; });
                    Chunks.erase(It);
                }
            }
        }
        Slot.Own.reset();
        Slot.Data = nullptr;
        Slot.Chunk = nullptr;
        Slot.Size = 0;
    }

    std::uint32_t TakeSlot() {
        if (!FreeSlots.empty()) {
            const std::uint32_t Index = FreeSlots.front();
            FreeSlots.pop_front();
            return Index;
        }
        if (Slots.size() > IndexMask)
            throw EOutOfMemory("Out of memory");
        Slots.emplace_back();
        return static_cast<std::uint32_t>(Slots.size() - 1);
    }
};

TBlockTable::TBlockTable() : FImpl(std::make_unique<Impl>()) {
    static std::atomic<std::uint32_t> Tables{0};
    FImpl->Salt = (Tables++ * 0x9E5u + 0x5A3u) & GenerationMask;
}

TBlockTable::~TBlockTable() = default;

TBlockTable& TBlockTable::Instance() {
    static TBlockTable Table;
    return Table;
}

TBlockHandle TBlockTable::Allocate(std::size_t Size) {
    const TBlockHandle Handle = AllocateCopy(nullptr, Size);
    if (Handle != 0)
        std::memset(Resolve(Handle), 0, Size);
    return Handle;
}

TBlockHandle TBlockTable::AllocateCopy(const void* Bytes, std::size_t Size) {
    if (Size == 0)
        return 0;
    const std::uint32_t Index = FImpl->TakeSlot();
    auto& Slot = FImpl->Slots[Index];
    FImpl->Place(Slot, Size);
    if (Bytes)
        std::memcpy(Slot.Data, Bytes, Size);
    Slot.Generation = Slot.Generation % GenerationMask + 1;
    Slot.Live = true;
    ++FImpl->Live;
    return FImpl->Encode(Index, Slot.Generation);
}

TBlockHandle TBlockTable::Resize(TBlockHandle Handle, std::size_t Size) {
    if (Handle == 0)
        return Allocate(Size);
    if (Size == 0) {
        Free(Handle);
        return 0;
    }
    auto& Slot = FImpl->Check(Handle);
    if (Size == Slot.Size)
        return Handle;
    std::unique_ptr<std::uint8_t[]> Bytes(new std::uint8_t[Size]);
    const std::size_t Kept = std::min(Size, Slot.Size);
    std::memcpy(Bytes.get(), Slot.Data, Kept);
    std::memset(Bytes.get() + Kept, 0, Size - Kept);
    FImpl->Release(Slot);
    Slot.Own = std::move(Bytes);
    Slot.Data = Slot.Own.get();
    Slot.Size = Size;
    return Handle;
}

void TBlockTable::Free(TBlockHandle Handle) {
    if (Handle == 0)
        return;
    auto& Slot = FImpl->Check(Handle);
    Slot.Live = false;
    FImpl->Release(Slot);
    --FImpl->Live;
    if (Slot.Generation < GenerationMask)
        FImpl->FreeSlots.push_back(Handle & IndexMask);
}

void* TBlockTable::Resolve(TBlockHandle Handle) const {
    if (Handle == 0)
        return nullptr;
    return FImpl->Check(Handle).Data;
}

std::size_t TBlockTable::SizeOf(TBlockHandle Handle) const {
    if (Handle == 0)
        return 0;
    return FImpl->Check(Handle).Size;
}

bool TBlockTable::IsValid(TBlockHandle Handle) const {
    return Handle != 0 && FImpl->Find(Handle) != nullptr;
}

std::size_t TBlockTable::LiveCount() const {
    return FImpl->Live;
}
