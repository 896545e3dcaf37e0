// The block table: 20 bits of slot index, 12 bits of generation. Freed slots are reused in
// the order they were freed, so a stale handle stays detectable for as long as possible, and
// a slot whose generation would wrap is retired. Each table mixes its own salt into the
// generation bits, so a handle of another table does not resolve here.
#include "platform/rtl/BlockTable.h"

#include "platform/rtl/Exceptions.h"

#include <atomic>
#include <deque>
#include <vector>

namespace {

constexpr unsigned IndexBits = 20;
constexpr std::uint32_t IndexMask = (1u << IndexBits) - 1;
constexpr std::uint32_t GenerationMask = 0xFFF;

[[noreturn]] void InvalidPointer() {
    throw EInvalidPointer("Invalid pointer operation");
}

} // namespace

struct TBlockTable::Impl {
    struct TSlot {
        std::vector<std::uint8_t> Bytes;
        std::uint32_t Generation = 0; // 1 .. 4095 while live
        bool Live = false;
    };
    std::vector<TSlot> Slots{1}; // slot 0 stands for nil
    std::deque<std::uint32_t> FreeSlots;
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
    if (Size == 0)
        return 0;
    std::uint32_t Index = 0;
    if (!FImpl->FreeSlots.empty()) {
        Index = FImpl->FreeSlots.front();
        FImpl->FreeSlots.pop_front();
    } else {
        if (FImpl->Slots.size() > IndexMask)
            throw EOutOfMemory("Out of memory");
        Index = static_cast<std::uint32_t>(FImpl->Slots.size());
        FImpl->Slots.emplace_back();
    }
    auto& Slot = FImpl->Slots[Index];
    Slot.Bytes.assign(Size, 0);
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
    FImpl->Check(Handle).Bytes.resize(Size, 0);
    return Handle;
}

void TBlockTable::Free(TBlockHandle Handle) {
    if (Handle == 0)
        return;
    auto& Slot = FImpl->Check(Handle);
    Slot.Live = false;
    std::vector<std::uint8_t>().swap(Slot.Bytes);
    --FImpl->Live;
    if (Slot.Generation < GenerationMask)
        FImpl->FreeSlots.push_back(Handle & IndexMask);
}

void* TBlockTable::Resolve(TBlockHandle Handle) const {
    if (Handle == 0)
        return nullptr;
    return FImpl->Check(Handle).Bytes.data();
}

std::size_t TBlockTable::SizeOf(TBlockHandle Handle) const {
    if (Handle == 0)
        return 0;
    return FImpl->Check(Handle).Bytes.size();
}

bool TBlockTable::IsValid(TBlockHandle Handle) const {
    return Handle != 0 && FImpl->Find(Handle) != nullptr;
}

std::size_t TBlockTable::LiveCount() const {
    return FImpl->Live;
}
