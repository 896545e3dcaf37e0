// The block table: what packed records point to. Freed, stale and foreign handles raise
// EInvalidPointer instead of reaching memory.
#include "platform/rtl/BlockTable.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

namespace {

TEST(BlockTableTest, BlocksAreZeroedAndKeepTheirBytesWhenResized) {
    TBlockTable Table;
    const TBlockHandle H = Table.Allocate(8);
    ASSERT_NE(H, 0u);
    EXPECT_EQ(Table.SizeOf(H), 8u);
    auto* Bytes = static_cast<unsigned char*>(Table.Resolve(H));
    for (int I = 0; I < 8; ++I)
        EXPECT_EQ(Bytes[I], 0);
    std::memcpy(Bytes, "abcdefgh", 8);
    EXPECT_EQ(Table.Resize(H, 12), H) << "the handle stays, the pointer may move";
    Bytes = static_cast<unsigned char*>(Table.Resolve(H));
    EXPECT_EQ(std::memcmp(Bytes, "abcdefgh\0\0\0\0", 12), 0);
    EXPECT_EQ(Table.Resize(H, 3), H);
    EXPECT_EQ(Table.SizeOf(H), 3u);
    EXPECT_EQ(Table.Resize(H, 0), 0u) << "size 0 frees";
    EXPECT_FALSE(Table.IsValid(H));
    const TBlockHandle New = Table.Resize(0, 5);
    EXPECT_EQ(Table.SizeOf(New), 5u) << "nil allocates";
    EXPECT_EQ(Table.LiveCount(), 1u);
}

TEST(BlockTableTest, NilIsNil) {
    TBlockTable Table;
    EXPECT_EQ(Table.Allocate(0), 0u);
    EXPECT_EQ(Table.Resolve(0), nullptr);
    EXPECT_EQ(Table.SizeOf(0), 0u);
    EXPECT_NO_THROW(Table.Free(0)) << "FreeMem(nil) does nothing";
    EXPECT_FALSE(Table.IsValid(0));
}

TEST(BlockTableTest, StaleHandlesRaise) {
    TBlockTable Table;
    const TBlockHandle Old = Table.Allocate(4);
    Table.Free(Old);
    EXPECT_THROW(Table.Resolve(Old), EInvalidPointer);
    EXPECT_THROW(Table.SizeOf(Old), EInvalidPointer);
    EXPECT_THROW(Table.Resize(Old, 8), EInvalidPointer);
    EXPECT_THROW(Table.Free(Old), EInvalidPointer) << "a double free";
    const TBlockHandle Reused = Table.Allocate(4);
    EXPECT_NE(Reused, Old) << "the slot comes back with a new generation";
    EXPECT_THROW(Table.Resolve(Old), EInvalidPointer) << "still stale after its slot is reused";
    EXPECT_NO_THROW(Table.Resolve(Reused));
    try {
        Table.Free(Old);
        FAIL();
    } catch (const EInvalidPointer& E) {
        EXPECT_EQ(E.Message(), "Invalid pointer operation");
    }
}

TEST(BlockTableTest, ForeignHandlesRaise) {
    TBlockTable Table, Other;
    const TBlockHandle Mine = Table.Allocate(4);
    const TBlockHandle Theirs = Other.Allocate(4);
    EXPECT_THROW(Table.Resolve(Theirs), EInvalidPointer) << "a handle of another table";
    struct Case {
        TBlockHandle Handle;
        const char* Why;
    };
    const Case Cases[] = {
        {0xFFFFFFFF, "all bits set"},
        {0xDEADBEEF, "a pointer-looking value"},
        {Mine + 1, "the next slot, never allocated"},
        {Mine ^ 0x00100000, "the right slot with the wrong generation"},
        {0x00000001, "slot 1 with generation bits clear"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        EXPECT_THROW(Table.Resolve(C.Handle), EInvalidPointer);
        EXPECT_THROW(Table.Free(C.Handle), EInvalidPointer);
    }
    EXPECT_EQ(Table.LiveCount(), 1u) << "nothing was freed by a bad handle";
}

TEST(BlockTableTest, NoHandleComesBackWithinManyReuses) {
    TBlockTable Table;
    std::set<TBlockHandle> Seen;
    for (int I = 0; I < 10000; ++I) {
        const TBlockHandle H = Table.Allocate(1);
        EXPECT_TRUE(Seen.insert(H).second) << "handle " << H << " came back after " << I << " reuses";
        Table.Free(H);
    }
    EXPECT_EQ(Table.LiveCount(), 0u);
    EXPECT_EQ(&TBlockTable::Instance(), &TBlockTable::Instance());
}

// A document read after another: its blocks fill chunks that the first one emptied (kept for
// reuse) and chunks of their own, and every block keeps its own bytes; the first document's
// handles stay dead, whichever chunk their bytes lay in.
TEST(BlockTableTest, ChunksEmptiedByOneDocumentHoldTheNext) {
    TBlockTable Table;
    constexpr int Blocks = 30000; // about ten chunks of small blocks, and some large ones
    const auto SizeOf = [](int I) { return static_cast<std::size_t>(I % 97 == 0 ? 1500 + I % 7 : 1 + I % 90); };
    std::vector<TBlockHandle> First, Second;
    for (int I = 0; I < Blocks; ++I)
        First.push_back(Table.Allocate(SizeOf(I)));
    for (int I = 0; I < Blocks; I += 2) // the chunks are emptied out of order
        Table.Free(First[static_cast<std::size_t>(I)]);
    for (int I = 1; I < Blocks; I += 2)
        Table.Free(First[static_cast<std::size_t>(I)]);
    EXPECT_EQ(Table.LiveCount(), 0u);
    for (int I = 0; I < Blocks + Blocks / 2; ++I) {
        const std::size_t Size = SizeOf(I + 5);
        std::vector<unsigned char> Bytes(Size, static_cast<unsigned char>(I * 31));
        Second.push_back(Table.AllocateCopy(Bytes.data(), Size));
    }
    for (int I = 0; I < Blocks + Blocks / 2; ++I) {
        const TBlockHandle H = Second[static_cast<std::size_t>(I)];
        ASSERT_EQ(Table.SizeOf(H), SizeOf(I + 5)) << I;
        const auto* Bytes = static_cast<const unsigned char*>(Table.Resolve(H));
        for (std::size_t B = 0; B < Table.SizeOf(H); ++B)
            ASSERT_EQ(Bytes[B], static_cast<unsigned char>(I * 31)) << I << " byte " << B;
    }
    for (const TBlockHandle H : First)
        ASSERT_THROW(Table.Resolve(H), EInvalidPointer);
    for (const TBlockHandle H : Second)
        Table.Free(H);
    EXPECT_EQ(Table.LiveCount(), 0u);
    EXPECT_THROW(Table.Free(Second.front()), EInvalidPointer) << "a double free still raises";
}

} // namespace
