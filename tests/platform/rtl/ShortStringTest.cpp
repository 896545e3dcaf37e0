// Short strings inside packed records: byte-exact, truncating, and keeping their spare bytes.
#include "platform/rtl/ShortString.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <type_traits>

namespace {

#pragma pack(push, 1)
// Packed to one-byte alignment, so there is no padding: Code takes bytes 0–3, Name bytes 4–14 and
// Flags bytes 15–16, as the asserts below check.
struct SampleRecord {
    std::int32_t Code;
    ShortString<10> Name;
    std::uint16_t Flags;
};
#pragma pack(pop)

static_assert(sizeof(ShortString<10>) == 11);
static_assert(sizeof(SampleRecord) == 17);
static_assert(offsetof(SampleRecord, Name) == 4);
static_assert(offsetof(SampleRecord, Flags) == 15);
static_assert(std::is_trivially_copyable_v<SampleRecord>);

TEST(ShortStringTest, AssignWritesLengthAndTextOnly) {
    SampleRecord R;
    // The 0xEE fill makes every byte the assignment touches stand out.
    std::memset(&R, 0xEE, sizeof R);
    R.Name = "abc";
    EXPECT_EQ(R.Name.Len, 3);
    EXPECT_EQ(R.Name.Str(), "abc");
    const auto* Bytes = reinterpret_cast<const unsigned char*>(&R);
    EXPECT_EQ(Bytes[4], 3);
    EXPECT_EQ(std::memcmp(Bytes + 5, "abc", 3), 0);
    // Name's length byte is at 4 and "abc" fills 5–7, so bytes 8–14 are its unused text bytes and
    // must keep the fill.
    for (std::size_t I = 8; I < 15; ++I)
        EXPECT_EQ(Bytes[I], 0xEE) << "spare byte " << I << " was overwritten";
}

TEST(ShortStringTest, TruncatesAndToleratesADamagedLength) {
    SampleRecord R{};
    R.Name = "0123456789ABC";
    EXPECT_EQ(R.Name.Str(), "0123456789");
    // Str() is expected to read at most the 10 bytes of capacity, even when Len is larger.
    R.Name.Len = 200; // as read from a damaged file
    EXPECT_EQ(R.Name.Str(), "0123456789");
    R.Name = "";
    EXPECT_EQ(R.Name.Str(), "");
}

} // namespace
