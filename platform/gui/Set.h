// TSet: the class library's small `set of` an enumeration, as a bit mask.
#pragma once

#include <cstdint>
#include <initializer_list>

// A set is one 32-bit mask, bit n standing for the enumerator whose value is n; a default set is
// empty, and two sets are equal when their masks are.
template <class E>
class TSet {
public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> Items) {
        for (const E Item : Items)
            FBits |= Bit(Item);
    }
    constexpr bool Contains(E Item) const { return (FBits & Bit(Item)) != 0; }
    constexpr TSet& Include(E Item) { FBits |= Bit(Item); return *this; }
    constexpr TSet& Exclude(E Item) { FBits &= ~Bit(Item); return *this; }
    // On adds Item and off removes it, so the same call can switch a flag either way.
    constexpr void Set(E Item, bool On) { On ? Include(Item) : Exclude(Item); }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr TSet operator|(TSet Other) const { TSet R; R.FBits = FBits | Other.FBits; return R; }
    constexpr TSet operator&(TSet Other) const { TSet R; R.FBits = FBits & Other.FBits; return R; }
    constexpr bool operator==(const TSet&) const = default;

private:
    // The shift is by the enumerator's value, so every enumerator used with a set must lie below
    // 32; a shift of 32 or more is undefined.
    static constexpr std::uint32_t Bit(E Item) { return std::uint32_t(1) << static_cast<unsigned>(Item); }
    std::uint32_t FBits = 0;
};
