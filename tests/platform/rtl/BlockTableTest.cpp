// The block table: what packed records point to. Freed, stale and foreign handles raise
// EInvalidPointer instead of reaching memory.
#include "platform/rtl/BlockTable.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <string>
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

// A document's blocks made and freed a batch at a time: the same blocks, handles and errors
// as one call each, nil for empty entries, large blocks and the small copy lengths alike.
TEST(BlockTableTest, BatchesAreTheSameAsOneCallEach) {
    TBlockTable Table;
    std::vector<std::vector<unsigned char>> Sources;
    for (const std::size_t Size : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 31u, 32u, 33u, 48u, 63u,
                                   64u, 65u, 200u, 1024u, 1025u, 5000u}) {
        Sources.emplace_back(Size);
        for (std::size_t B = 0; B < Size; ++B)
            Sources.back()[B] = static_cast<unsigned char>(B * 7 + Size);
    }
    std::vector<TBlockCopy> Copies;
    for (const auto& Source : Sources)
        Copies.push_back({Source.data(), Source.size()});
    std::vector<TBlockHandle> Handles(Copies.size(), 0);
    Table.RenewCopies(Handles, Copies); // nil handles: every block is new
    for (std::size_t I = 0; I < Sources.size(); ++I) {
        SCOPED_TRACE(Sources[I].size());
        if (Sources[I].empty()) {
            EXPECT_EQ(Handles[I], 0u) << "no bytes give nil";
            continue;
        }
        ASSERT_EQ(Table.SizeOf(Handles[I]), Sources[I].size());
        EXPECT_EQ(std::memcmp(Table.Resolve(Handles[I]), Sources[I].data(), Sources[I].size()), 0);
    }
    EXPECT_EQ(Table.LiveCount(), Sources.size() - 1);
    const std::size_t Room = Table.Room();
    // A stale handle in the middle: those before it are freed, it raises, the rest stay.
    const TBlockHandle Stale = Handles[3];
    Table.Free(Stale);
    std::vector<TBlockHandle> Mixed{Handles[1], 0, Handles[2], Stale, Handles[4]};
    EXPECT_THROW(Table.FreeMany(Mixed), EInvalidPointer);
    EXPECT_FALSE(Table.IsValid(Handles[1]));
    EXPECT_FALSE(Table.IsValid(Handles[2]));
    EXPECT_TRUE(Table.IsValid(Handles[4]));
    EXPECT_EQ(Table.Room(), Room + 3);
    Handles.erase(Handles.begin() + 1, Handles.begin() + 4);
    Table.FreeMany(Handles);
    EXPECT_EQ(Table.LiveCount(), 0u);
}

// A block given way to new bytes keeps its room when they fill it as the old ones did (the
// same 16-byte step in a chunk, the same size on its own), and moves otherwise; either way
// the old handle is dead and the new one holds the new bytes.
TEST(BlockTableTest, RenewedBlocksKeepTheirRoomOnlyWhenTheNewBytesFitAsTheOldDid) {
    TBlockTable Table;
    struct Case {
        std::size_t Old, New;
        bool SameRoom;
    };
    const Case Cases[] = {{5, 12, true},     {32, 32, true},    {40, 20, false}, {20, 40, false},
                          {2000, 2000, true}, {2000, 1999, false}, {7, 0, false},  {0, 9, false}};
    std::vector<TBlockHandle> Handles;
    std::vector<void*> Rooms;
    for (const Case& C : Cases) {
        Handles.push_back(Table.AllocateCopy(std::string(C.Old, 'o').data(), C.Old));
        Rooms.push_back(Table.Resolve(Handles.back()));
    }
    const std::vector<TBlockHandle> Before = Handles;
    std::vector<std::string> Bytes;
    std::vector<TBlockCopy> Copies;
    for (std::size_t I = 0; I < std::size(Cases); ++I)
        Bytes.push_back(std::string(Cases[I].New, static_cast<char>('a' + I)));
    for (const std::string& B : Bytes)
        Copies.push_back({B.data(), B.size()});
    Table.RenewCopies(Handles, Copies);
    for (std::size_t I = 0; I < std::size(Cases); ++I) {
        const Case& C = Cases[I];
        SCOPED_TRACE(std::to_string(C.Old) + " -> " + std::to_string(C.New));
        if (Before[I] != 0) {
            EXPECT_THROW(Table.Resolve(Before[I]), EInvalidPointer) << "the old handle is dead";
        }
        if (C.New == 0) {
            EXPECT_EQ(Handles[I], 0u);
            continue;
        }
        EXPECT_NE(Handles[I], Before[I]);
        ASSERT_EQ(Table.SizeOf(Handles[I]), C.New);
        EXPECT_EQ(std::string(static_cast<const char*>(Table.Resolve(Handles[I])), C.New),
                  Bytes[I]);
        if (C.SameRoom) {
            EXPECT_EQ(Table.Resolve(Handles[I]), Rooms[I]) << "kept its room";
        }
    }
    EXPECT_EQ(Table.LiveCount(), std::size(Cases) - 1);
    Table.FreeMany(Handles);
    EXPECT_EQ(Table.LiveCount(), 0u);
}

// One block renewed again and again in its room: no handle comes back, and at its slot's
// last generation it moves to another slot instead of wrapping.
TEST(BlockTableTest, ARenewedBlockNeverGetsAnOldHandleBack) {
    TBlockTable Table;
    TBlockHandle H = Table.AllocateCopy("x", 1);
    std::set<TBlockHandle> Seen{H};
    for (int I = 0; I < 9000; ++I) {
        const TBlockCopy Copy{"y", 1};
        Table.RenewCopies(std::span(&H, 1), std::span(&Copy, 1));
        ASSERT_TRUE(Seen.insert(H).second)
            << "handle " << H << " came back after " << I << " renewals";
    }
    EXPECT_EQ(Table.LiveCount(), 1u);
    EXPECT_EQ(*static_cast<const char*>(Table.Resolve(H)), 'y');
    Table.Free(H);
}

// A table with room for only some of a batch's new blocks: those made keep their handles,
// the rest stay as they were given, and a block renewed in its own room needs no slot.
TEST(BlockTableTest, AFullTableRefusesTheRestOfABatch) {
    TBlockTable Table;
    std::vector<TBlockHandle> Filler;
    while (Table.Room() > 3)
        Filler.push_back(Table.AllocateCopy("f", 1));
    const TBlockCopy Copies[5] = {{"a", 1}, {"", 0}, {"bc", 2}, {"def", 3}, {"ghij", 4}};
    TBlockHandle Handles[5] = {};
    EXPECT_THROW(Table.RenewCopies(Handles, Copies), EOutOfMemory);
    EXPECT_EQ(Table.Room(), 0u);
    EXPECT_EQ(std::memcmp(Table.Resolve(Handles[0]), "a", 1), 0);
    EXPECT_EQ(Handles[1], 0u);
    EXPECT_EQ(std::memcmp(Table.Resolve(Handles[2]), "bc", 2), 0);
    EXPECT_EQ(std::memcmp(Table.Resolve(Handles[3]), "def", 3), 0);
    EXPECT_EQ(Handles[4], 0u) << "not made";
    Table.RenewCopies(std::span(Handles, 4), std::span(Copies + 1, 4));
    EXPECT_EQ(Table.Room(), 0u) << "the first gave its slot to the second, the others kept theirs";
    EXPECT_EQ(std::memcmp(Table.Resolve(Handles[1]), "bc", 2), 0);
    EXPECT_EQ(std::memcmp(Table.Resolve(Handles[3]), "ghij", 4), 0);
    Table.FreeMany(Handles);
    Table.FreeMany(Filler);
    EXPECT_EQ(Table.LiveCount(), 0u);
    EXPECT_GT(Table.Room(), Filler.size()) << "freed slots can be taken again";
}

} // namespace

namespace {

constexpr TBlockHandle SlotBits = 0xFFFFF; // a handle's slot index; the generation lies above

// Blocks of Sizes made one call each or as a batch of nil handles, each filled with its own
// byte (1 + its place), in order.
std::vector<TBlockHandle> MakeBlocks(TBlockTable& Table, const std::vector<std::size_t>& Sizes,
                                     bool Batch, std::vector<std::string>& Bytes) {
    Bytes.clear();
    for (std::size_t I = 0; I < Sizes.size(); ++I)
        Bytes.emplace_back(Sizes[I], static_cast<char>(1 + I % 250));
    std::vector<TBlockHandle> Handles(Sizes.size(), 0);
    if (Batch) {
        std::vector<TBlockCopy> Copies;
        for (const std::string& B : Bytes)
            Copies.push_back({B.data(), B.size()});
        Table.RenewCopies(Handles, Copies);
    } else {
        for (std::size_t I = 0; I < Sizes.size(); ++I)
            Handles[I] = Table.AllocateCopy(Bytes[I].data(), Bytes[I].size());
    }
    return Handles;
}

// A document's blocks freed in one batch, in the orders a document's list holds them: every
// freed handle is dead at once, nil entries are skipped, and the slots come back to the next
// blocks (made one by one or as a batch) in the order they were freed, each under a new
// handle, so a stale handle stays detectable for as long as possible.
TEST(BlockTableTest, BatchFreesKillEveryHandleAndGiveTheSlotsBackInTheirOrder) {
    enum class Order { AsMade, Reversed, Interleaved, WithNils };
    struct Case {
        const char* Why;
        std::size_t Blocks;
        std::size_t Large; // every Large-th block has memory of its own (0: none)
        Order How;
        bool BatchMade, BatchRemade;
    };
    const Case Cases[] = {
        {"a run in one chunk", 100, 0, Order::AsMade, true, true},
        {"runs over several chunks", 20000, 0, Order::AsMade, true, false},
        {"runs over several chunks, remade as a batch", 20000, 0, Order::AsMade, false, true},
        {"large blocks among the small", 3000, 7, Order::AsMade, true, true},
        {"the list walked backwards", 20000, 0, Order::Reversed, true, true},
        {"two documents' blocks in turn", 20000, 0, Order::Interleaved, true, true},
        {"nil entries between them", 5000, 11, Order::WithNils, false, true},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Why);
        TBlockTable Table;
        std::vector<std::size_t> Sizes;
        for (std::size_t I = 0; I < C.Blocks; ++I)
            Sizes.push_back(C.Large != 0 && I % C.Large == 0 ? 1500 + I % 5 : 1 + I % 60);
        std::vector<std::string> Bytes;
        std::vector<TBlockHandle> Made = MakeBlocks(Table, Sizes, C.BatchMade, Bytes);
        std::vector<TBlockHandle> Freed;
        switch (C.How) {
        case Order::AsMade:
            Freed = Made;
            break;
        case Order::Reversed:
            Freed.assign(Made.rbegin(), Made.rend());
            break;
        case Order::Interleaved: // the even blocks, then the odd ones
            for (std::size_t Start : {0u, 1u})
                for (std::size_t I = Start; I < Made.size(); I += 2)
                    Freed.push_back(Made[I]);
            break;
        case Order::WithNils:
            for (const TBlockHandle H : Made) {
                Freed.push_back(0);
                Freed.push_back(H);
            }
            break;
        }
        Table.FreeMany(Freed);
        EXPECT_EQ(Table.LiveCount(), 0u);
        for (std::size_t I = 0; I < Made.size(); ++I) {
            ASSERT_FALSE(Table.IsValid(Made[I])) << I;
            if (I % 97 == 0) {
                ASSERT_THROW(Table.Resolve(Made[I]), EInvalidPointer) << I;
            }
        }
        EXPECT_THROW(Table.Free(Made[Made.size() / 2]), EInvalidPointer) << "a double free";
        std::vector<TBlockHandle> Order;
        for (const TBlockHandle H : Freed)
            if (H != 0)
                Order.push_back(H & SlotBits);
        std::vector<std::string> NewBytes;
        std::vector<std::size_t> NewSizes(Sizes.rbegin(), Sizes.rend());
        const std::vector<TBlockHandle> Remade = MakeBlocks(Table, NewSizes, C.BatchRemade, NewBytes);
        for (std::size_t I = 0; I < Remade.size(); ++I) {
            ASSERT_EQ(Remade[I] & SlotBits, Order[I]) << "block " << I << " took another slot";
            ASSERT_EQ(Table.SizeOf(Remade[I]), NewSizes[I]);
            ASSERT_EQ(std::string(static_cast<const char*>(Table.Resolve(Remade[I])), NewSizes[I]),
                      NewBytes[I]);
        }
        for (const TBlockHandle H : Made)
            ASSERT_FALSE(Table.IsValid(H)) << "a stale handle came back to life in its reused slot";
        Table.FreeMany(Remade);
        EXPECT_EQ(Table.LiveCount(), 0u);
    }
}

// A block made and freed as a batch again and again: no handle comes back, and at its slot's
// last generation the slot is retired instead of wrapping.
TEST(BlockTableTest, BatchesNeverGiveAnOldHandleBack) {
    TBlockTable Table;
    std::set<TBlockHandle> Seen;
    const TBlockCopy Copy{"z", 1};
    for (int I = 0; I < 9000; ++I) {
        TBlockHandle H = 0;
        Table.RenewCopies(std::span(&H, 1), std::span(&Copy, 1));
        ASSERT_TRUE(Seen.insert(H).second) << "handle " << H << " came back after " << I << " rounds";
        Table.FreeMany(std::span(&H, 1));
        ASSERT_FALSE(Table.IsValid(H)) << "round " << I;
        // A sample raises: under AddressSanitizer each exception leaves frames on its fake
        // stack that every later call searches past, and 9000 of them made this test forty
        // times slower (over a minute on a loaded machine).
        if (I % 97 == 0) {
            ASSERT_THROW(Table.Resolve(H), EInvalidPointer) << "round " << I;
        }
    }
    EXPECT_EQ(Table.LiveCount(), 0u);
}

// Small blocks are cut one after another from a chunk, until the table takes the next one.
// Appends 16-byte blocks to Handles up to the first one of the next chunk, and gives that
// one's index.
std::size_t FillChunk(TBlockTable& Table, std::vector<TBlockHandle>& Handles) {
    Handles.push_back(Table.AllocateCopy("0123456789abcdef", 16));
    const std::size_t Held = Table.ChunksHeld();
    while (true) {
        Handles.push_back(Table.AllocateCopy("0123456789abcdef", 16));
        if (Table.ChunksHeld() != Held)
            return Handles.size() - 1;
    }
}

// A chunk whose last block a batch free takes goes back (the table holds one chunk less, and
// the next chunk it needs is that memory again), a chunk with a block left stays, and the chunk being cut from is cut
// again from its start once it is empty; the order of the handles in the batch, and their
// runs of one chunk, make no difference.
TEST(BlockTableTest, ABatchFreeGivesBackEachChunkItEmpties) {
    enum class Free { FirstChunk, FirstChunkButOne, FirstChunkInTurnWithSecond, CurrentChunk };
    struct Case {
        const char* Why;
        Free What;
        bool Released; // the first chunk's memory is cut from next
        std::size_t Gone; // chunks the table no longer holds
    };
    const Case Cases[] = {
        {"the first chunk whole", Free::FirstChunk, true, 1},
        {"all of the first chunk but one block", Free::FirstChunkButOne, false, 0},
        {"the first chunk a block at a time between blocks of the second", Free::FirstChunkInTurnWithSecond, true, 1},
        {"every block of the chunk being cut from", Free::CurrentChunk, true, 0},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Why);
        TBlockTable Table;
        std::vector<TBlockHandle> Handles;
        const std::size_t Second = FillChunk(Table, Handles);
        const std::size_t Third = FillChunk(Table, Handles);
        for (int I = 0; I < 10; ++I) // the chunk being cut from holds a few
            Handles.push_back(Table.AllocateCopy("0123456789abcdef", 16));
        std::vector<TBlockHandle> Batch;
        const char* Expected = nullptr; // where the block after the batch should lie
        switch (C.What) {
        case Free::FirstChunk:
        case Free::FirstChunkButOne:
            Batch.assign(Handles.begin() + (C.What == Free::FirstChunkButOne), Handles.begin() + Second);
            Expected = static_cast<const char*>(Table.Resolve(Handles[0]));
            break;
        case Free::FirstChunkInTurnWithSecond:
            for (std::size_t I = 0; I < Second; ++I) {
                Batch.push_back(Handles[I]);
                if (Second + I < Third - 1)
                    Batch.push_back(Handles[Second + I]);
            }
            Expected = static_cast<const char*>(Table.Resolve(Handles[0]));
            break;
        case Free::CurrentChunk:
            Batch.assign(Handles.begin() + Third, Handles.end());
            Expected = static_cast<const char*>(Table.Resolve(Handles[Third]));
            break;
        }
        const std::size_t Live = Table.LiveCount();
        const std::size_t Held = Table.ChunksHeld();
        ASSERT_EQ(Held, 3u);
        Table.FreeMany(Batch);
        ASSERT_EQ(Table.LiveCount(), Live - Batch.size());
        EXPECT_EQ(Table.ChunksHeld(), Held - C.Gone) << "the one being cut from is held still";
        // The blocks go on into the chunk being cut from; the first one past it shows which
        // chunk came next.
        const char* Next = nullptr;
        if (C.What == Free::CurrentChunk) {
            Next = static_cast<const char*>(Table.Resolve(Table.AllocateCopy("x", 1)));
        } else {
            std::vector<TBlockHandle> More{Handles.back()};
            Next = static_cast<const char*>(Table.Resolve(More[FillChunk(Table, More)]));
        }
        EXPECT_EQ(Next == Expected, C.Released);
        if (C.What == Free::FirstChunkButOne) {
            EXPECT_EQ(std::string(static_cast<const char*>(Table.Resolve(Handles[0])), 16),
                      "0123456789abcdef") << "the block left keeps its bytes";
        }
    }
}

// No block holds more bytes than a 32-bit size: a larger one raises EOutOfMemory in every
// call that makes one, before any memory or slot is taken, and a resized block stays as it was.
TEST(BlockTableTest, ABlockTooLargeForASlotRaisesAndTakesNothing) {
    TBlockTable Table;
    const TBlockHandle Kept = Table.AllocateCopy("kept", 4);
    const std::size_t Room = Table.Room();
    const std::size_t TooLarge = std::size_t{1} << 32;
    EXPECT_THROW(Table.Allocate(TooLarge), EOutOfMemory);
    EXPECT_THROW(Table.AllocateCopy(nullptr, TooLarge), EOutOfMemory);
    TBlockHandle Handles[2] = {};
    const TBlockCopy Copies[2] = {{"a", 1}, {nullptr, TooLarge}};
    EXPECT_THROW(Table.RenewCopies(Handles, Copies), EOutOfMemory);
    EXPECT_EQ(std::memcmp(Table.Resolve(Handles[0]), "a", 1), 0) << "the entry before it is made";
    EXPECT_EQ(Handles[1], 0u);
    EXPECT_THROW(Table.Resize(Kept, TooLarge), EOutOfMemory);
    EXPECT_EQ(Table.SizeOf(Kept), 4u);
    EXPECT_EQ(std::memcmp(Table.Resolve(Kept), "kept", 4), 0);
    EXPECT_EQ(Table.Room(), Room - 1) << "only the block made took a slot";
    EXPECT_EQ(Table.LiveCount(), 2u);
}

} // namespace
