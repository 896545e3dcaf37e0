// TIMem32: growth and shrinking, gaps, removal, search, the key sort and copying, in heap
// and global mode alike.
#include "foundation/IMem32.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Fixture for both storage modes: the bool parameter is true for heap mode and false for global
// mode. Every TEST_P on it runs once per mode, and the instantiations at the bottom name the two
// runs Heap and Global.
class IMem32Test : public testing::TestWithParam<bool> {
protected:
    // The mode is copied into M before any test body touches it, so M's first allocation already
    // happens in the chosen mode.
    void SetUp() override { M.UsaHeap = GetParam(); }

    // DefineTotal has to come first: PonteiroDe raises EListError for any index outside
    // 0..Total-1. The 4-byte copies assume the default TamElemento of 4.
    void Fill(const std::vector<std::int32_t>& Values) {
        M.DefineTotal(static_cast<int>(Values.size()));
        for (std::size_t I = 0; I < Values.size(); ++I)
            std::memcpy(M.PonteiroDe(static_cast<int>(I)), &Values[I], 4);
    }
    // Reads the Total live elements back through PonteiroDe. memcpy copies each value out, so no
    // alignment of Dados is assumed.
    std::vector<std::int32_t> Ints() const {
        std::vector<std::int32_t> Out(static_cast<std::size_t>(M.Total));
        for (int I = 0; I < M.Total; ++I)
            std::memcpy(&Out[static_cast<std::size_t>(I)], M.PonteiroDe(I), 4);
        return Out;
    }
    // A slot's bytes, read past Total where the edge cases look.
    std::int32_t Slot(int I) const {
        std::int32_t V;
        std::memcpy(&V, M.Dados + I * 4, 4);
        return V;
    }

    // gtest builds a new fixture for each test. Tests that install handlers capturing locals clear
    // them before those locals are destroyed.
    TIMem32 M;
};

TEST_P(IMem32Test, Defaults) {
    // A separate local is used because SetUp has already changed M.UsaHeap. Here UsaHeap reads
    // true in both modes, since that is the default.
    const TIMem32 Fresh;
    EXPECT_EQ(Fresh.TamElemento, 4);
    EXPECT_EQ(Fresh.Crescimento, 10);
    EXPECT_EQ(Fresh.Total, 0);
    EXPECT_EQ(Fresh.Capacidade, 0);
    EXPECT_EQ(Fresh.Dados, nullptr);
    EXPECT_TRUE(Fresh.UsaHeap && Fresh.PodeEncolher && Fresh.DonoDaMemoria);
    EXPECT_FALSE(Fresh.ZeraAoCrescer);
}

// The table shows that each new block gets Capacidade = N + Crescimento. For example, 5 elements
// growing to 16 give 16 + 10 = 26. Growing within the room, as 5 to 9 with room 15, changes only
// the count.
TEST_P(IMem32Test, DefineTotalStates) {
    struct Case {
        int Before;     // Total filled first (0: never allocated)
        bool Shrink;    // PodeEncolher
        int N;
        int Total, Capacity;
        const char* Why;
    };
    const Case Cases[] = {
        {0, true, 3, 3, 13, "first allocation: Aloca(n)"},
        {5, true, 5, 5, 15, "same count: nothing"},
        {5, true, 16, 16, 26, "beyond the room: a new block, growth step ahead"},
        {5, true, 9, 9, 15, "within the room: only the count"},
        {5, true, 0, 0, 10, "to 0 with PodeEncolher: block for Crescimento elements"},
        {5, true, 2, 2, 12, "shrinking reallocates"},
        {5, false, 2, 5, 15, "PodeEncolher off: the count does not go down"},
        {5, false, 20, 20, 30, "PodeEncolher off still grows"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        TIMem32 A;
        A.UsaHeap = GetParam();
        // A Before of 0 skips the prefill, so the array reaches the second DefineTotal with Dados
        // still null.
        if (C.Before)
            A.DefineTotal(C.Before);
        // PodeEncolher is set after the prefill, so only the second DefineTotal sees the case's
        // value.
        A.PodeEncolher = C.Shrink;
        A.DefineTotal(C.N);
        EXPECT_EQ(A.Total, C.Total);
        EXPECT_EQ(A.Capacidade, C.Capacity);
        // HMem is non-zero exactly when the run is in global mode and a block exists.
        EXPECT_EQ(A.HMem != 0, !GetParam() && A.Dados) << "global mode keeps a handle";
    }
}

// With Crescimento 2, each reallocation makes room for N + 2. Reallocations happen at counts 1, 4,
// 7, and so on up to 100 (1 + 3 × 33). Each one must carry all earlier elements across.
TEST_P(IMem32Test, GrowthKeepsContents) {
    M.Crescimento = 2;
    std::vector<std::int32_t> Want;
    for (int I = 0; I < 100; ++I) {
        M.DefineTotal(M.Total + 1);
        // Total - 1 becomes a valid index only after DefineTotal has raised the count.
        std::memcpy(M.PonteiroDe(M.Total - 1), &I, 4);
        Want.push_back(I);
    }
    EXPECT_EQ(Ints(), Want);
    EXPECT_EQ(M.Capacidade, 102) << "the last reallocation, at 100, made room for 102";
}

// Three elements take room 3 + 10 = 13. Removing one leaves room 2 + 10 = 12. The removal shifts 2
// and 3 down, but slot 2 keeps its copy of 3, and growing back within the room leaves that copy in
// place.
TEST_P(IMem32Test, GrowingWithinTheRoomKeepsStaleBytes) {
    Fill({1, 2, 3});
    M.Atual = 0;
    M.ApagaAtual();
    EXPECT_EQ(Ints(), (std::vector<std::int32_t>{2, 3}));
    EXPECT_EQ(M.Capacidade, 12) << "removal lowers the room too";
    M.DefineTotal(M.Total + 1);
    EXPECT_EQ(Ints(), (std::vector<std::int32_t>{2, 3, 3})) << "the old last element shows";
}

// A block the caller fills at once (a file's records) is not zeroed first; the room after
// its elements still is, so growing into it shows zeros as from a zeroed block.
TEST_P(IMem32Test, AllocatingForACopyZeroesOnlyTheRoomPastTheElements) {
    // Aloca(3, false) sets Total to 3 and the room to 3 + 4 = 7 at once. The test writes all three
    // elements itself before growing into slots 3..6.
    M.Crescimento = 4;
    M.Aloca(3, false);
    EXPECT_EQ(M.Total, 3);
    EXPECT_EQ(M.Capacidade, 7);
    for (int I = 0; I < 3; ++I)
        std::memcpy(M.PonteiroDe(I), &I, 4);
    M.DefineTotal(7);
    EXPECT_EQ(Ints(), (std::vector<std::int32_t>{0, 1, 2, 0, 0, 0, 0}));
    // Aloca(0, false) leaves an empty array with room 0 + 4 = 4, and all four slots must read
    // zero.
    M.Aloca(0, false);
    EXPECT_EQ(M.Total, 0);
    EXPECT_EQ(M.Capacidade, 4);
    M.DefineTotal(4);
    EXPECT_EQ(Ints(), (std::vector<std::int32_t>{0, 0, 0, 0}));
}

TEST_P(IMem32Test, ZeraAoCrescerZeroesEverySlotThatComesIn) {
    // This is the opposite of the previous test's stale 3: with ZeraAoCrescer on, a slot coming
    // back into use within the room is zeroed.
    M.ZeraAoCrescer = true;
    Fill({1, 2, 3});
    M.Atual = 0;
    M.ApagaAtual();
    M.DefineTotal(3);
    EXPECT_EQ(Ints(), (std::vector<std::int32_t>{2, 3, 0})) << "within the room";
    M.Atual = 0;
    M.ApagaAtual();
    // 40 is past the room, so this DefineTotal reallocates. Slots 2..39 are then read raw with
    // Slot, and every one must be zero.
    M.DefineTotal(40);
    EXPECT_EQ(Slot(2), 0) << "reallocated: the stale slot is zero as well";
    for (int I = 2; I < 40; ++I)
        ASSERT_EQ(Slot(I), 0) << I;
}

TEST_P(IMem32Test, Gaps) {
    struct Case {
        std::vector<std::int32_t> Before;
        int I, N;
        bool Adjust;
        std::vector<std::int32_t> After; // -1 marks gap slots, whose bytes are the caller's
        const char* Why;
    };
    const Case Cases[] = {
        {{1, 2, 3, 4}, 3, 1, true, {1, 2, 3, -1, 4}, "before the last: only the last moves"},
        {{1, 2, 3, 4}, 0, 2, true, {-1, -1, 1, 2, 3, 4}, "at the front"},
        {{1, 2, 3, 4}, 4, 2, true, {1, 2, 3, 4, -1, -1}, "at the end: nothing moves"},
        {{1, 2, 3, 4}, 1, 2, false, {1, -1, -1, 2}, "without adjusting the last two fall off"},
        {{}, 0, 3, true, {-1, -1, -1}, "into an empty array"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        // Limpa resets M between cases, so each case starts from Fill on an empty array.
        M.Limpa();
        Fill(C.Before);
        M.AbreEspaco(C.I, C.N, C.Adjust);
        const auto Got = Ints();
        ASSERT_EQ(Got.size(), C.After.size());
        for (std::size_t K = 0; K < Got.size(); ++K) {
            // Only the slots the case specifies are compared. Gap slots may hold any bytes.
            if (C.After[K] != -1) {
                EXPECT_EQ(Got[K], C.After[K]) << K;
            }
        }
    }
}

// ApagaFaixa(I, N, Adjust) removes N elements starting at I, so {1,2,3,4,5} minus 1..2 is {1,4,5}.
// Without Adjust the tail is copied down but Total stays 5, which leaves 4 and 5 twice. N of 0
// leaves the array as it was.
TEST_P(IMem32Test, RangeRemoval) {
    struct Case {
        int I, N;
        bool Adjust;
        std::vector<std::int32_t> After;
        const char* Why;
    };
    const Case Cases[] = {
        {1, 2, true, {1, 4, 5}, "the middle"},
        {0, 5, true, {}, "everything"},
        {3, 2, true, {1, 2, 3}, "the end"},
        {1, 2, false, {1, 4, 5, 4, 5}, "not adjusted: the tail is copied down, the count stays"},
        {2, 0, true, {1, 2, 3, 4, 5}, "nothing"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        M.Limpa();
        Fill({1, 2, 3, 4, 5});
        M.ApagaFaixa(C.I, C.N, C.Adjust);
        EXPECT_EQ(Ints(), C.After);
    }
}

TEST_P(IMem32Test, ApagaAtualTellsWhichElementGoes) {
    std::vector<std::pair<int, int>> Told;
    Fill({10, 20, 30});
    // The Sender check shows that the event passes the array itself. First and Last bound the
    // removed range.
    M.OnApaga = [&](TObject* Sender, int First, int Last) {
        EXPECT_EQ(Sender, &M);
        Told.emplace_back(First, Last);
    };
    M.Atual = 1;
    M.ApagaAtual();
    EXPECT_EQ(Ints(), (std::vector<std::int32_t>{10, 30}));
    EXPECT_EQ(M.Atual, 1) << "Atual now names the element that followed";
    // Atual 7 with Total 2 removes the last element, index 1. Index 1 is what OnApaga receives,
    // not 7.
    M.Atual = 7;
    M.ApagaAtual();
    EXPECT_EQ(Ints(), (std::vector<std::int32_t>{10})) << "past the end: the last goes";
    EXPECT_EQ(Told, (std::vector<std::pair<int, int>>{{1, 1}, {1, 1}}))
        << "the handler hears of the element really removed, never an index past the end";
    M.OnApaga = nullptr; // Told goes before the fixture's array
    M.Limpa();
    M.ApagaAtual(); // empty: nothing happens
    EXPECT_EQ(M.Total, 0);
}

// The expected order is: OnAntesDeLimpar while Total is still 3, then OnApaga once for the whole
// range 0..Total-1 while Dados is still allocated, and only then the block is freed.
TEST_P(IMem32Test, LimpaFiresBeforeReleasing) {
    std::vector<std::string> Heard;
    Fill({1, 2, 3});
    M.OnAntesDeLimpar = [&](TObject*) { Heard.push_back("antes " + std::to_string(M.Total)); };
    M.OnApaga = [&](TObject*, int First, int Last) {
        Heard.push_back("apaga " + std::to_string(First) + ".." + std::to_string(Last));
        EXPECT_NE(M.Dados, nullptr) << "the elements are still there to be freed";
    };
    M.Limpa();
    M.OnAntesDeLimpar = nullptr; // Heard goes before the fixture's array
    M.OnApaga = nullptr;
    EXPECT_EQ(Heard, (std::vector<std::string>{"antes 3", "apaga 0..2"}));
    EXPECT_EQ(M.Dados, nullptr);
    EXPECT_EQ(M.HMem, 0);
    EXPECT_EQ(M.Capacidade, 0);
}

TEST_P(IMem32Test, IndexesOutsideTheArrayRaise) {
    Fill({1, 2, 3});
    EXPECT_THROW(M.PonteiroDe(3), EListError);
    EXPECT_THROW(M.PonteiroDe(-1), EListError);
    EXPECT_THROW(M.AbreEspaco(4, 1, true), EListError) << "past the end";
    EXPECT_THROW(M.AbreEspaco(2, 2, false), EListError) << "the gap would run past the end";
    EXPECT_THROW(M.AbreEspaco(-1, 1, true), EListError);
    EXPECT_THROW(M.ApagaFaixa(2, 2, true), EListError);
    EXPECT_THROW(M.ApagaFaixa(0, -1, true), EListError);
    EXPECT_THROW(M.DefineTotal(-1), EListError);
    M.Atual = -1;
    EXPECT_THROW(M.ApagaAtual(), EListError);
    EXPECT_THROW(M.OrdenaFaixa(0, 3), EListError);
    EXPECT_EQ(Ints(), (std::vector<std::int32_t>{1, 2, 3})) << "nothing was touched";
}

TEST_P(IMem32Test, OversizedBlocksRaiseAndKeepTheArray) {
    Fill({1, 2, 3});
    M.TamElemento = 4;
    // (2^31 - 6) elements of 4 bytes are far more than a 32-bit size can hold. The failure must
    // raise EOutOfMemory before the old block is touched, so the three elements and the room of 3
    // + 10 = 13 survive.
    EXPECT_THROW(M.DefineTotal(std::numeric_limits<std::int32_t>::max() - 5), EOutOfMemory);
    EXPECT_EQ(Ints(), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(M.Capacidade, 13);
    TIMem32 Big;
    Big.UsaHeap = GetParam();
    // 4096 elements of 1 MiB each are exactly 2^32 bytes, one past the largest 32-bit size. Heap
    // mode leaves HMem at 0, while global mode sets it to -1 after the failure.
    Big.TamElemento = 1 << 20;
    EXPECT_THROW(Big.Aloca(4096), EOutOfMemory) << "4 GB in 32-bit size arithmetic";
    EXPECT_EQ(Big.Total, 0);
    EXPECT_EQ(Big.Dados, nullptr);
    EXPECT_EQ(Big.HMem, GetParam() ? 0 : -1) << "global mode marks the failed allocation";
}

// AchaInteiro returns the index of the first element equal to the value, or -1 when there is none,
// including when the array is empty. With 1-byte elements, only that one byte is compared.
TEST_P(IMem32Test, AchaInteiro) {
    EXPECT_EQ(M.AchaInteiro(0), -1) << "empty";
    Fill({5, -7, 5});
    EXPECT_EQ(M.AchaInteiro(5), 0) << "the first match";
    EXPECT_EQ(M.AchaInteiro(-7), 1);
    EXPECT_EQ(M.AchaInteiro(8), -1);
    TIMem32 Bytes;
    Bytes.UsaHeap = GetParam();
    Bytes.TamElemento = 1;
    Bytes.DefineTotal(3);
    *static_cast<std::uint8_t*>(Bytes.PonteiroDe(2)) = 200;
    EXPECT_EQ(Bytes.AchaInteiro(200), 2) << "a 1-byte element is its own key, never past the block";
}

// Each case gives the elements, the sort kind passed to Ordena, and the expected result. The key
// offset is 0, so each whole int is the key.
struct SortCase {
    std::vector<std::int32_t> Before;
    int Kind;
    std::vector<std::int32_t> After;
    const char* Why;
};

// The signed-extremes case needs ascending order to compare as signed 32-bit values, so INT32_MIN
// comes first and INT32_MAX last.
TEST_P(IMem32Test, OrdenaIntegers) {
    const SortCase Cases[] = {
        {{3, 9, 1, 9}, ordInteiroDecrescente, {9, 9, 3, 1}, "kind 0: descending"},
        {{3, 9, 1, 9}, ordInteiroCrescente, {1, 3, 9, 9}, "kind 77: ascending"},
        {{}, ordInteiroCrescente, {}, "empty: nothing happens"},
        {{4}, ordInteiroDecrescente, {4}, "one element"},
        {{-2147483647 - 1, 2147483647, 0, -1}, ordInteiroCrescente,
         {-2147483647 - 1, -1, 0, 2147483647}, "signed extremes"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        M.Limpa();
        Fill(C.Before);
        M.Ordena(0, C.Kind);
        EXPECT_EQ(Ints(), C.After);
    }
}

// Ordena must return without touching the block both when Dados was never allocated and when Total
// is 0. The two DefineTotal calls leave a block allocated with no elements.
TEST_P(IMem32Test, OrdenaNeverTouchesAnEmptyBlock) {
    M.Ordena(0, ordInteiroDecrescente); // never allocated: Dados is null
    M.DefineTotal(3);
    M.DefineTotal(0);
    M.Ordena(0, ordTextoDecrescente);
    EXPECT_EQ(M.Total, 0);
}

#pragma pack(push, 1)
// A packed 20-byte element (1 + 4 + 8 + 1 + 6 bytes). The fields sit at offsets 1, 5, 13 and 14,
// so the double key at 5 and the length-prefixed text at 13 are both unaligned.
struct Record {
    char Tag;
    std::int32_t Order; // the original order, to see where equal keys end
    double Value;
    std::uint8_t Len;
    char Text[6];
};
#pragma pack(pop)
static_assert(sizeof(Record) == 20);

// Uses the same mode parameter as IMem32Test, but M holds Record elements instead of ints.
class RecordSort : public IMem32Test {
protected:
    void Put(const std::vector<Record>& Records) {
        // TamElemento must change before DefineTotal, because the block size is derived from it.
        M.TamElemento = sizeof(Record);
        M.DefineTotal(static_cast<int>(Records.size()));
        for (std::size_t I = 0; I < Records.size(); ++I)
            std::memcpy(M.PonteiroDe(static_cast<int>(I)), &Records[I], sizeof(Record));
    }
    std::vector<std::int32_t> Orders() const {
        std::vector<std::int32_t> Out;
        for (int I = 0; I < M.Total; ++I) {
            Record R;
            std::memcpy(&R, M.PonteiroDe(I), sizeof R);
            const std::int32_t Order = R.Order; // never bind a reference to a packed field
            Out.push_back(Order);
        }
        return Out;
    }
    // Record{} zeroes every byte, so unused Text bytes are 0. Len defaults to the text's length
    // but can be given apart from it, and Text keeps at most 6 bytes.
    static Record Rec(std::int32_t Order, double Value, const char* Text, int Len = -1) {
        Record R{};
        R.Tag = 'r';
        R.Order = Order;
        R.Value = Value;
        R.Len = static_cast<std::uint8_t>(Len < 0 ? std::strlen(Text) : Len);
        std::memcpy(R.Text, Text, std::min<std::size_t>(std::strlen(Text), 6));
        return R;
    }
};

TEST_P(RecordSort, DoublesDescendingWithNaNLast) {
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    Put({Rec(0, 1.5, ""), Rec(1, NaN, ""), Rec(2, -3, ""), Rec(3, 1e300, ""), Rec(4, NaN, ""),
         Rec(5, 0, "")});
    // Keyed on the double at offset 5 in descending order: 1e300, 1.5, 0, -3. Both NaN keys end up
    // after every number.
    M.Ordena(5, ordRealDecrescente);
    const auto Got = Orders();
    EXPECT_EQ(std::vector<std::int32_t>(Got.begin(), Got.begin() + 4),
              (std::vector<std::int32_t>{3, 0, 5, 2}));
    // The two NaN records have no order between themselves, so either arrangement passes.
    EXPECT_TRUE((Got[4] == 1 && Got[5] == 4) || (Got[4] == 4 && Got[5] == 1));
}

// Keyed on the length byte at 13 and the text after it, compared as unsigned bytes in descending
// order. 0xE9 sorts above every ASCII letter, so that record comes before "zzzzzz".
TEST_P(RecordSort, ShortStringsDescendingByUnsignedBytes) {
    Put({Rec(0, 0, "ab"), Rec(1, 0, "abc"), Rec(2, 0, "\xE9"), Rec(3, 0, "b"), Rec(4, 0, ""),
         Rec(5, 0, "zzzzzz", 200)});
    // Element 5 claims 200 characters; only its 6 bytes are compared.
    M.Ordena(13, ordTextoDecrescente);
    EXPECT_EQ(Orders(), (std::vector<std::int32_t>{2, 5, 3, 1, 0, 4}))
        << "0xE9 above ASCII; a proper prefix is the smaller";
}

// Expected result: keys 2 come out as records 3 then 1, and keys 1 as 4, 0, 2. Ordena also leaves
// Atual at 3, the index of its last pivot.
TEST_P(RecordSort, EqualKeysEndWhereTheHoarePartitionPutsThem) {
    // Worked by hand through the partition (middle pivot, equal keys exchanged): the
    // original order of equal keys is not kept, and callers saw exactly this order.
    Put({Rec(0, 1, ""), Rec(1, 2, ""), Rec(2, 1, ""), Rec(3, 2, ""), Rec(4, 1, "")});
    M.Ordena(5, ordRealDecrescente);
    EXPECT_EQ(Orders(), (std::vector<std::int32_t>{3, 1, 4, 0, 2}));
    EXPECT_EQ(M.Atual, 3) << "the last pivot";
}

TEST_P(RecordSort, BadKeysRaise) {
    Put({Rec(0, 1, ""), Rec(1, 2, "")});
    // 3 is not one of the kinds. An integer key at offset 17 of a 20-byte element would end at
    // byte 21. Neither rejected call may reorder the records.
    EXPECT_THROW(M.Ordena(0, 3), EListError) << "unknown kind";
    EXPECT_THROW(M.Ordena(17, ordInteiroCrescente), EListError) << "key past the element";
    EXPECT_THROW(M.Ordena(-1, ordInteiroCrescente), EListError);
    EXPECT_EQ(Orders(), (std::vector<std::int32_t>{0, 1}));
}

// 5000 keys drawn from only 101 values give many equal keys. The fixed seed makes the run repeat
// exactly, and the result must equal std::sort's.
TEST_P(IMem32Test, OrdenaMatchesAReferenceSortOnRandomKeys) {
    std::mt19937 Random(77);
    std::uniform_int_distribution<std::int32_t> Key(-50, 50);
    std::vector<std::int32_t> Values(5000);
    for (auto& V : Values)
        V = Key(Random);
    Fill(Values);
    M.Ordena(0, ordInteiroCrescente);
    std::sort(Values.begin(), Values.end());
    EXPECT_EQ(Ints(), Values);
}

// OrdenaFaixa, with the caller's OnCompara scan and OnTroca exchange, must produce byte for byte
// what Ordena produces, and leave the same Atual.
TEST_P(IMem32Test, OrdenaFaixaThroughTheEventsMatchesOrdena) {
    std::mt19937 Random(5);
    std::vector<std::int32_t> Values(300);
    for (auto& V : Values)
        V = static_cast<std::int32_t>(Random() % 20);
    Fill(Values);
    TIMem32 Same;
    Same.UsaHeap = GetParam();
    // CopiaDe gives Same its own copy of the same 300 values, so both sorts start from identical
    // input.
    Same.CopiaDe(M);
    M.Ordena(0, ordInteiroDecrescente);
    // Someone's own scan and exchange, as the grid sorts do.
    int Compares = 0;
    Same.OnCompara = [&](TObject*, const void* Pivo, int& I, int& J) {
        ++Compares;
        std::int32_t P;
        std::memcpy(&P, Pivo, 4);
        const auto K = [&](int X) {
            std::int32_t V;
            std::memcpy(&V, Same.PonteiroDe(X), 4);
            return V;
        };
        while (K(I) > P)
            ++I;
        while (K(J) < P)
            --J;
    };
    Same.OnTroca = [&](TObject* Sender, int I, int J) { Same.Troca(Sender, I, J); };
    Same.OrdenaFaixa(0, Same.Total - 1);
    EXPECT_GT(Compares, 0);
    EXPECT_EQ(std::memcmp(M.Dados, Same.Dados, 300 * 4), 0) << "the same partition steps";
    EXPECT_EQ(M.Atual, Same.Atual);
}

// The original index at offset 0 makes the memcmp catch any difference in the order of equal keys,
// not only in the keys.
TEST_P(IMem32Test, EightByteElementsTakeTheSameSteps) {
    // 8-byte elements: the original order at 0, the key at 4; sorted by Ordena and by the
    // events' path, which must agree element for element.
    std::mt19937 Random(8);
    M.TamElemento = 8;
    M.DefineTotal(2000);
    for (std::int32_t I = 0; I < M.Total; ++I) {
        const std::int32_t Key = static_cast<std::int32_t>(Random() % 50) - 25;
        std::memcpy(static_cast<std::uint8_t*>(M.PonteiroDe(I)), &I, 4);
        std::memcpy(static_cast<std::uint8_t*>(M.PonteiroDe(I)) + 4, &Key, 4);
    }
    TIMem32 Same;
    Same.UsaHeap = GetParam();
    Same.CopiaDe(M);
    M.Ordena(4, ordInteiroCrescente);
    const auto Key = [&Same](int X) {
        std::int32_t V;
        std::memcpy(&V, static_cast<std::uint8_t*>(Same.PonteiroDe(X)) + 4, 4);
        return V;
    };
    Same.OnCompara = [&](TObject*, const void* Pivo, int& I, int& J) {
        std::int32_t P;
        std::memcpy(&P, static_cast<const std::uint8_t*>(Pivo) + 4, 4);
        while (Key(I) < P)
            ++I;
        while (Key(J) > P)
            --J;
    };
    Same.OnTroca = [&](TObject* Sender, int I, int J) { Same.Troca(Sender, I, J); };
    Same.OrdenaFaixa(0, Same.Total - 1);
    EXPECT_EQ(std::memcmp(M.Dados, Same.Dados, 2000 * 8), 0);
    // Beyond matching Ordena, Same's keys must also be ascending from start to end.
    for (int I = 1; I < Same.Total; ++I)
        ASSERT_LE(Key(I - 1), Key(I)) << I;
}

// Ordena sorts with its own compare and exchange. The caller's OnTroca is never called during the
// sort but is installed again afterwards, and OnCompara, unset before the sort, stays unset.
TEST_P(IMem32Test, OrdenaPutsTheCallersEventsBack) {
    int Calls = 0;
    M.OnTroca = [&](TObject*, int, int) { ++Calls; };
    Fill({3, 1, 2});
    M.Ordena(0, ordInteiroCrescente);
    EXPECT_EQ(Ints(), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(Calls, 0) << "Ordena exchanges by itself";
    ASSERT_TRUE(M.OnTroca);
    M.OnTroca(&M, 0, 1);
    EXPECT_EQ(Calls, 1);
    EXPECT_FALSE(M.OnCompara);
}

// CopiaDe copies TamElemento, ZeraAoCrescer, the count and the bytes into a block of its own, with
// room 3 + 5 = 8 from the source's Crescimento. It resets Atual to 0 in both arrays and leaves the
// target's UsaHeap alone.
TEST_P(IMem32Test, CopiaDe) {
    TIMem32 Source;
    // 211 bytes is an odd size, so the elements are not 4-byte multiples and the copy cannot rely
    // on that.
    Source.TamElemento = 211;
    Source.Crescimento = 5;
    Source.ZeraAoCrescer = true;
    Source.DefineTotal(3);
    for (int I = 0; I < 3; ++I)
        std::memset(Source.PonteiroDe(I), 'a' + I, 211);
    Source.Atual = 2;
    M.Atual = 1;
    M.CopiaDe(Source);
    EXPECT_EQ(M.Total, 3);
    EXPECT_EQ(M.Capacidade, 3 + 5);
    EXPECT_EQ(M.TamElemento, 211);
    EXPECT_TRUE(M.ZeraAoCrescer);
    EXPECT_EQ(M.Atual, 0);
    EXPECT_EQ(Source.Atual, 0) << "the source's Atual is reset too";
    EXPECT_EQ(std::memcmp(M.Dados, Source.Dados, 3 * 211), 0);
    EXPECT_NE(M.Dados, Source.Dados) << "a copy, not a share";
    EXPECT_EQ(M.UsaHeap, GetParam()) << "the mode is not copied";
    // Copying onto itself must keep the data: after the call there are still 3 elements, and the
    // last byte of element 2 is still 'c'.
    M.CopiaDe(M);
    EXPECT_EQ(M.Total, 3) << "copying itself keeps its elements";
    EXPECT_EQ(static_cast<std::uint8_t*>(M.PonteiroDe(2))[210], 'c');
}

// The lambda names each instance by its mode, so failures show as Heap or Global.
INSTANTIATE_TEST_SUITE_P(Modes, IMem32Test, testing::Values(true, false),
                         [](const auto& Info) { return Info.param ? "Heap" : "Global"; });
INSTANTIATE_TEST_SUITE_P(Modes, RecordSort, testing::Values(true, false),
                         [](const auto& Info) { return Info.param ? "Heap" : "Global"; });

} // namespace

namespace {

// Expected behaviour: BufferDeTexto stores a text in a block-table handle plus a size, and
// replacing the text frees the old block. An empty text frees the block and sets both handle and
// size to 0. TextoDeBuffer reads at most the block's own size and returns empty for handle 0.
// LiveCount must end where it began.
TEST(BufferDeTextoTest, RoundTripAndRelease) {
    TBlockTable& Table = TBlockTable::Instance();
    const std::size_t Live = Table.LiveCount();
    TBlockHandle Buffer = 0;
    // Size starts at -1 so the test can see BufferDeTexto overwrite it.
    std::int32_t Size = -1;
    BufferDeTexto(Buffer, Size, "abc");
    EXPECT_NE(Buffer, 0u);
    EXPECT_EQ(Size, 3);
    EXPECT_EQ(Table.SizeOf(Buffer), 3u) << "exactly the text, no terminator";
    EXPECT_EQ(TextoDeBuffer(Buffer, Size), "abc");
    EXPECT_EQ(TextoDeBuffer(Buffer, 2), "ab");
    EXPECT_EQ(TextoDeBuffer(Buffer, 300), "abc") << "a damaged count reads only the block";
    EXPECT_EQ(TextoDeBuffer(Buffer, 0), "");
    EXPECT_EQ(TextoDeBuffer(0, 5), "") << "nil";
    const TBlockHandle Old = Buffer;
    BufferDeTexto(Buffer, Size, std::string(1000, 'x'));
    EXPECT_FALSE(Table.IsValid(Old)) << "the old block is freed";
    EXPECT_EQ(TextoDeBuffer(Buffer, Size), std::string(1000, 'x'));
    BufferDeTexto(Buffer, Size, "");
    EXPECT_EQ(Buffer, 0u);
    EXPECT_EQ(Size, 0);
    EXPECT_EQ(Table.LiveCount(), Live) << "nothing leaks";
    LiberaPonteiro(Buffer); // nil: nothing happens
}

TEST(BufferDeTextoTest, ACopiedHandleFreedTwiceRaises) {
    // A record copied with its handle, as the original copied pointers; the second free is
    // caught instead of corrupting the heap.
    TBlockHandle First = 0;
    std::int32_t Size = 0;
    BufferDeTexto(First, Size, "shape");
    TBlockHandle Copy = First;
    // LiberaPonteiro zeroes First, but Copy still holds the same handle value. The table no longer
    // knows that handle, so freeing or reading it raises EInvalidPointer.
    LiberaPonteiro(First);
    EXPECT_EQ(First, 0u);
    EXPECT_THROW(LiberaPonteiro(Copy), EInvalidPointer);
    EXPECT_THROW(TextoDeBuffer(Copy, Size), EInvalidPointer);
}

} // namespace
