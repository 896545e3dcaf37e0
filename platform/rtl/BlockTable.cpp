// The block table: 20 bits of slot index, 12 bits of generation. Freed slots are reused in
// the order they were freed, so a stale handle stays detectable for as long as possible, and
// a slot whose generation would wrap is retired. A block renewed in its own room keeps its
// slot under the next generation. Each table mixes its own salt into the
// generation bits, so a handle of another table does not resolve here.
//
// Small blocks are cut from shared chunks: a document of 100,000 shapes holds 200,000 tiny
// blocks, and one heap allocation (and one free) for each of them cost more than reading the
// file. A chunk goes back to the system when its last block is freed (up to 64 emptied chunks
// are kept for the next blocks instead); a small block that is resized moves to its own
// allocation. Under AddressSanitizer every block keeps a poisoned gap after it, so an overrun
// is caught as it would be with separate allocations.
#include "platform/rtl/BlockTable.h"

#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <utility>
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
constexpr std::uint16_t LiveBit = 0x1000;
constexpr std::size_t ChunkSize = 256 * 1024;
constexpr std::size_t SpareChunks = 64; // 16 MB at most kept back
constexpr std::size_t SmallBlock = 1024; // larger blocks get their own allocation
constexpr std::size_t Alignment = 16;
constexpr std::size_t PrefetchAhead = 8; // handles
constexpr std::size_t MostChunks = 0xFFFF; // a slot's chunk number is 16 bits

// A copy of Size bytes; the small blocks of a document (a few points, a name) are copied in
// two overlapping moves instead of a call each.
[[gnu::always_inline]] inline void CopyBytes(std::uint8_t* To, const void* Bytes,
                                             std::size_t Size) {
    const auto* From = static_cast<const std::uint8_t*>(Bytes);
    if (Size >= 8 && Size <= 16) {
        std::memcpy(To, From, 8);
        std::memcpy(To + Size - 8, From + Size - 8, 8);
    } else if (Size > 16 && Size <= 32) {
        std::memcpy(To, From, 16);
        std::memcpy(To + Size - 16, From + Size - 16, 16);
    } else if (Size > 32 && Size <= 64) {
        std::memcpy(To, From, 32);
        std::memcpy(To + Size - 32, From + Size - 32, 32);
    } else {
        std::memcpy(To, From, Size);
    }
}

[[noreturn]] void InvalidPointer() {
    throw EInvalidPointer("Invalid pointer operation");
}

// Size, when a slot can hold it (32 bits, as the records' own pointers could address).
std::size_t Fitting(std::size_t Size) {
    if (Size > std::numeric_limits<std::uint32_t>::max())
        throw EOutOfMemory("Out of memory");
    return Size;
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
    // 16 bytes, four to a cache line: a document's hundreds of thousands of slots are
    // walked on every read and free, long after they left the cache.
    struct TSlot {
        std::uint8_t* Data = nullptr; // owned by the slot itself when Chunk is 0
        std::uint32_t Size = 0;
        std::uint16_t Chunk = 0; // 1 + the index in Chunks of the chunk Data lies in
        // The generation (1 .. 4095 while live) and LiveBit, read and written whole: a
        // store of one part then a load of the other would wait for the slot's cache miss.
        std::uint16_t State = 0;
        bool Live() const { return (State & LiveBit) != 0; }
        std::uint32_t Generation() const { return State & GenerationMask; }
    };
    static_assert(sizeof(TSlot) == 16);
    std::vector<TSlot> Slots{1}; // slot 0 stands for nil
    // Freed slots, oldest first from FreeHead.
    std::vector<std::uint32_t> FreeSlots;
    std::size_t FreeHead = 0;
    std::vector<std::unique_ptr<TChunk>> Chunks; // a gone chunk leaves a null entry
    std::vector<std::uint32_t> FreeChunks;       // entries of Chunks to use again
    // Emptied chunks kept for the next ones: a document read after another one would
    // otherwise get every chunk as new memory from the system, page by page.
    std::vector<std::unique_ptr<TChunk>> Spare;
    std::uint32_t Current = 0;                   // the chunk being cut from, 1-based; 0: none
    TChunk* Cutting = nullptr;                   // that chunk
    std::uint32_t Salt = 0;
    std::size_t Live = 0;

    ~Impl() {
        for (const TSlot& Slot : Slots)
            if (Slot.Live() && Slot.Chunk == 0)
                delete[] Slot.Data;
    }

    TBlockHandle Encode(std::uint32_t Index, std::uint32_t Generation) const {
        return (((Generation ^ Salt) & GenerationMask) << IndexBits) | Index;
    }

    TSlot* Find(TBlockHandle Handle) {
        const std::uint32_t Index = Handle & IndexMask;
        if (Index == 0 || Index >= Slots.size())
            return nullptr;
        TSlot& Slot = Slots[Index];
        const std::uint32_t Generation = ((Handle >> IndexBits) ^ Salt) & GenerationMask;
        return Slot.State == (Generation | LiveBit) ? &Slot : nullptr;
    }

    TSlot& Check(TBlockHandle Handle) {
        TSlot* const Slot = Find(Handle);
        if (!Slot)
            InvalidPointer();
        return *Slot;
    }

    // The chunk to cut from next; nullptr when every chunk number is taken.
    [[gnu::noinline]] TChunk* NewChunk() {
        if (FreeChunks.empty() && Chunks.size() >= MostChunks)
            return nullptr;
        std::unique_ptr<TChunk> Chunk;
        if (!Spare.empty()) {
            Chunk = std::move(Spare.back());
            Spare.pop_back();
            Chunk->Used = 0;
        } else {
            Chunk = std::make_unique<TChunk>();
        }
        if (!FreeChunks.empty()) {
            Current = FreeChunks.back();
            FreeChunks.pop_back();
            Chunks[Current - 1] = std::move(Chunk);
        } else {
            Chunks.push_back(std::move(Chunk));
            Current = static_cast<std::uint32_t>(Chunks.size());
        }
        Cutting = Chunks[Current - 1].get();
        ZENT_POISON(Cutting->Memory.get(), ChunkSize);
        return Cutting;
    }

    // Count of chunk Index (1-based) blocks are gone from it; a chunk with no block left
    // goes, the one being cut from is cut again from its start.
    void Leave(std::uint32_t Index, std::size_t Count) {
        TChunk& Chunk = *Chunks[Index - 1];
        Chunk.Blocks -= Count;
        if (Chunk.Blocks != 0)
            return;
        if (Index == Current) {
            Chunk.Used = 0;
            return;
        }
        if (Spare.size() < SpareChunks)
            Spare.push_back(std::move(Chunks[Index - 1]));
        Chunks[Index - 1].reset();
        FreeChunks.push_back(Index);
    }

    // Slot's bytes are given back, save the count of a chunk they lay in (Leave's).
    static void Clear(TSlot& Slot) {
        if (Slot.Chunk == 0)
            delete[] Slot.Data;
        else
            ZENT_POISON(Slot.Data, Slot.Size);
        Slot.Data = nullptr;
        Slot.Chunk = 0;
        Slot.Size = 0;
    }

    void Release(TSlot& Slot) {
        const std::uint32_t Chunk = Slot.Chunk;
        Clear(Slot);
        if (Chunk != 0)
            Leave(Chunk, 1);
    }

    [[gnu::always_inline]] std::uint32_t TakeSlot() {
        if (FreeHead < FreeSlots.size()) [[likely]] {
            const std::uint32_t Index = FreeSlots[FreeHead++];
            if (FreeHead == FreeSlots.size()) {
                FreeSlots.clear();
                FreeHead = 0;
            }
            return Index;
        }
        if (Slots.size() > IndexMask)
            throw EOutOfMemory("Out of memory");
        Slots.emplace_back();
        return static_cast<std::uint32_t>(Slots.size() - 1);
    }

    // The slots taken from the front are let go before the array grows far past them.
    void TrimFreeSlots() {
        if (FreeHead >= 4096 && FreeHead * 2 >= FreeSlots.size()) {
            FreeSlots.erase(FreeSlots.begin(),
                            FreeSlots.begin() + static_cast<std::ptrdiff_t>(FreeHead));
            FreeHead = 0;
        }
    }

    void GiveSlot(std::uint32_t Index) {
        TrimFreeSlots();
        FreeSlots.push_back(Index);
    }

    // A live block of Size (above 0) bytes, copied from Bytes unless that is nullptr. A
    // document's blocks come this way by the hundred thousand: inlined, with a new chunk and
    // a large block the only calls. The memory is had before the slot, so a lack of either
    // takes nothing.
    [[gnu::always_inline]] TBlockHandle Make(const void* Bytes, std::size_t Size) {
        if (Size > SmallBlock) [[unlikely]]
            return MakeOwn(Bytes, Size);
        const std::size_t Step = Aligned(Size + RedZone);
        TChunk* Chunk = Cutting;
        if (!Chunk || ChunkSize - Chunk->Used < Step) [[unlikely]] {
            Chunk = NewChunk();
            if (!Chunk)
                return MakeOwn(Bytes, Size);
        }
        const std::uint32_t Index = TakeSlot();
        TSlot& Slot = Slots[Index];
        Slot.Data = Chunk->Memory.get() + Chunk->Used;
        Slot.Size = static_cast<std::uint32_t>(Size);
        Slot.Chunk = static_cast<std::uint16_t>(Current);
        Chunk->Used += Step;
        ++Chunk->Blocks;
        ZENT_UNPOISON(Slot.Data, Size);
        if (Bytes)
            CopyBytes(Slot.Data, Bytes, Size);
        return Enliven(Index, Slot);
    }

    // Make for a block in an allocation of its own.
    [[gnu::noinline]] TBlockHandle MakeOwn(const void* Bytes, std::size_t Size) {
        std::unique_ptr<std::uint8_t[]> Data(new std::uint8_t[Fitting(Size)]);
        if (Bytes)
            std::memcpy(Data.get(), Bytes, Size);
        const std::uint32_t Index = TakeSlot();
        TSlot& Slot = Slots[Index];
        Slot.Data = Data.release();
        Slot.Size = static_cast<std::uint32_t>(Size);
        Slot.Chunk = 0;
        return Enliven(Index, Slot);
    }

    // The blocks of the nil entries of Handles from First on, up to the first entry that is
    // not nil; gives that entry's index. Make of each, with the table's counts kept in
    // registers while the blocks are cut from the chunk and their slots taken from the free
    // ones (a store into a block's bytes could otherwise be any of them): a document read
    // after another makes all its blocks so.
    std::size_t MakeFresh(std::span<TBlockHandle> Handles, std::span<const TBlockCopy> Copies,
                          std::size_t First) {
        std::size_t I = First;
        while (I < Handles.size() && Handles[I] == 0) {
            TChunk* const Chunk = Cutting;
            const std::size_t Free = FreeSlots.size();
            std::size_t Head = FreeHead, Used = Chunk ? Chunk->Used : ChunkSize, Made = 0;
            std::uint8_t* const Memory = Chunk ? Chunk->Memory.get() : nullptr;
            const std::uint32_t* const Taken = FreeSlots.data();
            TSlot* const Table = Slots.data();
            const auto ChunkNumber = static_cast<std::uint16_t>(Current);
            for (; I < Handles.size() && Handles[I] == 0; ++I) {
                const std::size_t Size = Copies[I].Size;
                const std::size_t Step = Aligned(Size + RedZone);
                if (Size == 0)
                    continue;
                if (Size > SmallBlock || ChunkSize - Used < Step || Head == Free) [[unlikely]]
                    break;
                if (Head + PrefetchAhead < Free)
                    __builtin_prefetch(Table + Taken[Head + PrefetchAhead], 1);
                const std::uint32_t Index = Taken[Head++];
                TSlot& Slot = Table[Index];
                std::uint8_t* const Data = Memory + Used;
                Used += Step;
                ++Made;
                Slot.Data = Data;
                Slot.Size = static_cast<std::uint32_t>(Size);
                Slot.Chunk = ChunkNumber;
                ZENT_UNPOISON(Data, Size);
                if (Copies[I].Bytes)
                    CopyBytes(Data, Copies[I].Bytes, Size);
                const std::uint32_t Generation = Slot.Generation() + 1;
                Slot.State = static_cast<std::uint16_t>(Generation | LiveBit);
                Handles[I] = Encode(Index, Generation);
            }
            if (Made != 0) {
                Chunk->Used = Used;
                Chunk->Blocks += Made;
                Live += Made;
                FreeHead = Head;
                if (FreeHead == Free) {
                    FreeSlots.clear();
                    FreeHead = 0;
                }
            }
            // A block that needs a new chunk, a slot of its own or memory of its own.
            if (I < Handles.size() && Handles[I] == 0) {
                Handles[I] = Copies[I].Size == 0 ? 0 : Make(Copies[I].Bytes, Copies[I].Size);
                ++I;
            }
        }
        return I;
    }

    // A slot that was free (its generation below the last, which retires it) goes live.
    TBlockHandle Enliven(std::uint32_t Index, TSlot& Slot) {
        const std::uint32_t Generation = Slot.Generation() + 1;
        Slot.State = static_cast<std::uint16_t>(Generation | LiveBit);
        ++Live;
        return Encode(Index, Generation);
    }

    // Handle's block (live, or nil) gives way to Size bytes from Bytes: in its own room when
    // they take as much of it, under the slot's next generation; else it is freed and a new
    // block made. A chunk's small blocks fit by their step, a block of its own by its size.
    TBlockHandle Renew(TBlockHandle Handle, const void* Bytes, std::size_t Size) {
        if (Handle == 0)
            return Size == 0 ? 0 : Make(Bytes, Size);
        TSlot& Slot = Check(Handle);
        const bool Fits = Slot.Chunk != 0
                              ? Size != 0 && Size <= SmallBlock &&
                                    Aligned(Size + RedZone) == Aligned(Slot.Size + RedZone)
                              : Size == Slot.Size;
        if (!Fits || Slot.Generation() >= GenerationMask) {
            Drop(Handle);
            return Size == 0 ? 0 : Make(Bytes, Size);
        }
        ZENT_POISON(Slot.Data, Slot.Size);
        ZENT_UNPOISON(Slot.Data, Size);
        Slot.Size = static_cast<std::uint32_t>(Size);
        if (Bytes)
            CopyBytes(Slot.Data, Bytes, Size);
        ++Slot.State; // below the last generation: the live bit stays
        return Encode(Handle & IndexMask, Slot.Generation());
    }

    // A document's slots have long left the cache when its blocks go: each is asked for a
    // few handles ahead.
    void PrefetchSlot(TBlockHandle Handle) const {
        if (const std::size_t Index = Handle & IndexMask; Index < Slots.size())
            __builtin_prefetch(Slots.data() + Index);
    }

    // The slot of the live block of Handle (not nil) goes free; any other handle raises.
    [[gnu::always_inline]] TSlot& Unlive(TBlockHandle Handle) {
        TSlot& Slot = Check(Handle);
        const std::uint16_t State = Slot.State;
        Slot.State = static_cast<std::uint16_t>(State & ~LiveBit);
        --Live;
        if ((State & GenerationMask) < GenerationMask)
            GiveSlot(Handle & IndexMask);
        return Slot;
    }

    // Frees the live block of Handle (not nil); any other handle raises.
    void Drop(TBlockHandle Handle) {
        Release(Unlive(Handle));
    }

    // Drop of each of Handles (nil skipped), the first that raises stopping it. A document's
    // blocks were cut one after another from a few chunks: a run of them from one chunk
    // updates its count once, so no block waits on the one before it, and the table's
    // counts stay in registers (the free list has room for all beforehand). A freed slot's
    // other fields are left as they were: nothing reads them before it is live again.
    void DropMany(std::span<const TBlockHandle> Handles) {
        TrimFreeSlots();
        if (const std::size_t Needed = FreeSlots.size() + Handles.size(); Needed > FreeSlots.capacity())
            FreeSlots.reserve(std::max(Needed, 2 * FreeSlots.capacity())); // grown as push_back would
        TSlot* const Table = Slots.data();
        const std::size_t Count = Slots.size();
        std::uint32_t Run = 0; // the chunk of the run, 0: none
        std::size_t InRun = 0, Freed = 0;
        const auto Settle = [&] {
            Live -= Freed;
            if (InRun != 0)
                Leave(Run, InRun);
        };
        for (std::size_t I = 0; I < Handles.size(); ++I) {
            if (I + PrefetchAhead < Handles.size())
                PrefetchSlot(Handles[I + PrefetchAhead]);
            const TBlockHandle Handle = Handles[I];
            if (Handle == 0)
                continue;
            const std::uint32_t Index = Handle & IndexMask;
            const std::uint32_t Generation = ((Handle >> IndexBits) ^ Salt) & GenerationMask;
            if (Index == 0 || Index >= Count || Table[Index].State != (Generation | LiveBit))
                [[unlikely]] {
                Settle();
                InvalidPointer();
            }
            TSlot& Slot = Table[Index];
            Slot.State = static_cast<std::uint16_t>(Generation);
            ++Freed;
            if (Generation < GenerationMask)
                FreeSlots.push_back(Index);
            if (Slot.Chunk != Run) {
                Live -= std::exchange(Freed, 0);
                if (InRun != 0)
                    Leave(Run, std::exchange(InRun, 0));
                Run = Slot.Chunk;
            }
            if (Run == 0) {
                delete[] Slot.Data;
                Slot.Data = nullptr;
            } else {
                ++InRun;
                ZENT_POISON(Slot.Data, Slot.Size);
            }
        }
        Settle();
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
    return Size == 0 ? 0 : FImpl->Make(Bytes, Size);
}

void TBlockTable::RenewCopies(std::span<TBlockHandle> Handles, std::span<const TBlockCopy> Copies) {
    Impl& Table = *FImpl;
    for (std::size_t I = 0; I < Handles.size(); ++I) {
        if (Handles[I] == 0) {
            I = Table.MakeFresh(Handles, Copies, I);
            if (I == Handles.size())
                break;
        }
        if (I + PrefetchAhead < Handles.size())
            Table.PrefetchSlot(Handles[I + PrefetchAhead]);
        const TBlockHandle Old = std::exchange(Handles[I], 0);
        Handles[I] = Table.Renew(Old, Copies[I].Bytes, Copies[I].Size);
    }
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
    std::unique_ptr<std::uint8_t[]> Bytes(new std::uint8_t[Fitting(Size)]);
    const std::size_t Kept = std::min<std::size_t>(Size, Slot.Size);
    std::memcpy(Bytes.get(), Slot.Data, Kept);
    std::memset(Bytes.get() + Kept, 0, Size - Kept);
    FImpl->Release(Slot);
    Slot.Data = Bytes.release();
    Slot.Size = static_cast<std::uint32_t>(Size);
    return Handle;
}

void TBlockTable::Free(TBlockHandle Handle) {
    if (Handle != 0)
        FImpl->Drop(Handle);
}

void TBlockTable::FreeMany(std::span<const TBlockHandle> Handles) {
    FImpl->DropMany(Handles);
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

std::size_t TBlockTable::Room() const {
    return FImpl->FreeSlots.size() - FImpl->FreeHead + (IndexMask + 1 - FImpl->Slots.size());
}

std::size_t TBlockTable::ChunksHeld() const {
    return FImpl->Chunks.size() - FImpl->FreeChunks.size();
}
