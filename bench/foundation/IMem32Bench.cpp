// TIMem32 against std::vector doing the same work on 1,000,000 elements: appending, opening
// and closing gaps, and sorting (the Hoare quicksort against std::sort). The goal is to stay
// within 1.5 times the vector's time.
#include "foundation/IMem32.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Elementos is the element count for every benchmark except the record sorts, which take theirs
// from range(0); Gaps is how many gaps each insert/delete pass opens and then closes.
constexpr int Elementos = 1'000'000;
constexpr int Gaps = 100;

// The fixed seed gives every run and both sides of each pair the same keys. Generator outputs of
// 2^31 and above become negative int32 values, so the sorts see both signs.
std::vector<std::int32_t> RandomKeys(int Count) {
    std::mt19937 Random(2026);
    std::vector<std::int32_t> Keys(static_cast<std::size_t>(Count));
    for (auto& K : Keys)
        K = static_cast<std::int32_t>(Random());
    return Keys;
}

// Copies Keys.size() * 4 bytes, so Load fits only a TIMem32 whose elements are 4 bytes. The record
// benchmark sets TamElemento and sizes its array itself instead of calling Load.
void Load(TIMem32& M, const std::vector<std::int32_t>& Keys) {
    M.DefineTotal(static_cast<int>(Keys.size()));
    std::memcpy(M.Dados, Keys.data(), Keys.size() * 4);
}

// Once, before timing: the keys at Offset of Count elements of Size bytes are in order.
template <class Key>
bool InOrder(const char* Data, std::size_t Count, std::size_t Size, std::size_t Offset) {
    // Each key is read through memcpy because offsets inside odd-sized records are unaligned. For
    // example, record 1 of the 211-byte shapes has its key at byte 211 + 17 = 228.
    for (std::size_t I = 1; I < Count; ++I) {
        Key A, B;
        std::memcpy(&A, Data + (I - 1) * Size + Offset, sizeof A);
        std::memcpy(&B, Data + I * Size + Offset, sizeof B);
        if (B < A)
            return false;
    }
    // An empty array counts as not in order, so a benchmark that loaded nothing fails its check.
    // One element passes.
    return Count > 0;
}

// One element at a time, as callers append. They set a large growth step for long arrays
// (the script globals use 2560); the vector doubles.
void BM_AppendIMem32(benchmark::State& State) {
    for (auto _ : State) {
        // A fresh array each pass, so every pass grows it from empty.
        TIMem32 M;
        M.Crescimento = 4096;
        for (std::int32_t I = 0; I < Elementos; ++I) {
            // Grows Total by one, then writes the new last slot through PonteiroDe(Total - 1).
            M.DefineTotal(M.Total + 1);
            std::memcpy(M.PonteiroDe(M.Total - 1), &I, 4);
        }
        benchmark::DoNotOptimize(M.Dados);
        // Last stays -1 unless Total reached Elementos, so a short array and a wrong last value
        // both fail: slot 999,999 must hold 999,999.
        std::int32_t Last = -1;
        if (M.Total == Elementos)
            std::memcpy(&Last, M.PonteiroDe(Elementos - 1), 4);
        if (Last != Elementos - 1) {
            State.SkipWithError("the elements were not appended");
            return;
        }
    }
}

void BM_AppendVector(benchmark::State& State) {
    for (auto _ : State) {
        std::vector<std::int32_t> V;
        for (std::int32_t I = 0; I < Elementos; ++I)
            V.push_back(I);
        benchmark::DoNotOptimize(V.data());
        if (V.size() != Elementos || V.back() != Elementos - 1) {
            State.SkipWithError("the elements were not appended");
            return;
        }
    }
}

// A gap opened near the front and closed again, 100 times: a million-element move each.
void BM_InsertDeleteIMem32(benchmark::State& State) {
    // Loaded once, outside the timing. Each pass must leave the array as it found it, which the
    // check below confirms on the first pass.
    TIMem32 M;
    // Registration passes the growth steps 16 and 256 as range(0).
    M.Crescimento = static_cast<int>(State.range(0));
    const auto Keys = RandomKeys(Elementos);
    Load(M, Keys);
    bool Checked = false;
    for (auto _ : State) {
        for (int I = 0; I < Gaps; ++I) {
            M.AbreEspaco(I, 1, true);
            std::memcpy(M.PonteiroDe(I), &I, 4);
        }
        for (int I = 0; I < Gaps; ++I) {
            // Deletes index 99, then 98, down to 0, removing exactly the values inserted above.
            // Each delete moves the million keys behind it down by one.
            M.Atual = Gaps - 1 - I;
            M.ApagaAtual();
        }
        benchmark::DoNotOptimize(M.Dados);
        // Once: the gaps were opened (the array grew) and closed again over the same keys.
        if (!Checked && (M.Total != Elementos || std::memcmp(M.Dados, Keys.data(), Keys.size() * 4) != 0)) {
            State.SkipWithError("the gaps did not open and close");
            return;
        }
        Checked = true;
    }
}

void BM_InsertDeleteVector(benchmark::State& State) {
    const auto Keys = RandomKeys(Elementos);
    // A copy of Keys, so V != Keys can confirm that the inserts and erases cancelled out.
    auto V = Keys;
    bool Checked = false;
    for (auto _ : State) {
        for (int I = 0; I < Gaps; ++I)
            V.insert(V.begin() + I, I);
        for (int I = 0; I < Gaps; ++I)
            V.erase(V.begin() + (Gaps - 1 - I));
        benchmark::DoNotOptimize(V.data());
        if (!Checked && V != Keys) {
            State.SkipWithError("the gaps did not open and close");
            return;
        }
        Checked = true;
    }
}

void BM_SortIMem32(benchmark::State& State) {
    const auto Keys = RandomKeys(Elementos);
    TIMem32 M;
    Load(M, Keys);
    bool Checked = false;
    for (auto _ : State) {
        // Only the sort is timed. Reloading the unsorted keys every pass keeps later passes from
        // sorting data that is already in order.
        State.PauseTiming();
        std::memcpy(M.Dados, Keys.data(), Keys.size() * 4);
        State.ResumeTiming();
        // Sorts ascending on the int32 at byte offset 0 of each element, the same offset the check
        // reads.
        M.Ordena(0, ordInteiroCrescente);
        benchmark::DoNotOptimize(M.Dados);
        if (!Checked && !InOrder<std::int32_t>(reinterpret_cast<const char*>(M.Dados), Keys.size(), 4, 0)) {
            State.SkipWithError("the keys were not sorted");
            return;
        }
        Checked = true;
    }
}

void BM_SortVector(benchmark::State& State) {
    const auto Keys = RandomKeys(Elementos);
    std::vector<std::int32_t> V;
    bool Checked = false;
    for (auto _ : State) {
        State.PauseTiming();
        V = Keys;
        State.ResumeTiming();
        std::sort(V.begin(), V.end());
        benchmark::DoNotOptimize(V.data());
        if (!Checked && !std::is_sorted(V.begin(), V.end())) {
            State.SkipWithError("the keys were not sorted");
            return;
        }
        Checked = true;
    }
}

// The 2D editor's shape records are 211 bytes; a key at an offset inside them.
struct Shape {
    // At 211 bytes, most records start at addresses that are not multiples of 4.
    char Bytes[211];
};

std::vector<Shape> RandomShapes(int Count) {
    const auto Keys = RandomKeys(Count);
    std::vector<Shape> Shapes(static_cast<std::size_t>(Count));
    for (std::size_t I = 0; I < Shapes.size(); ++I) {
        // memset takes the index as an unsigned char, so record 300 is filled with 44. The records
        // therefore differ outside the key, and the key then overwrites bytes 17 to 20.
        std::memset(Shapes[I].Bytes, static_cast<int>(I), sizeof(Shape));
        std::memcpy(Shapes[I].Bytes + 17, &Keys[I], 4);
    }
    return Shapes;
}

std::int32_t ShapeKey(const Shape& S) {
    std::int32_t K;
    std::memcpy(&K, S.Bytes + 17, 4);
    return K;
}

void BM_SortRecordsIMem32(benchmark::State& State) {
    const auto Shapes = RandomShapes(static_cast<int>(State.range(0)));
    TIMem32 M;
    // The memcpy below copies Shapes.size() * 211 bytes into Dados, so M must count 211-byte
    // elements before DefineTotal sizes it.
    M.TamElemento = sizeof(Shape);
    M.DefineTotal(static_cast<int>(Shapes.size()));
    bool Checked = false;
    for (auto _ : State) {
        State.PauseTiming();
        std::memcpy(M.Dados, Shapes.data(), Shapes.size() * sizeof(Shape));
        State.ResumeTiming();
        // Sorts on the int32 at offset 17, where RandomShapes put the key.
        M.Ordena(17, ordInteiroCrescente);
        benchmark::DoNotOptimize(M.Dados);
        if (!Checked &&
            !InOrder<std::int32_t>(reinterpret_cast<const char*>(M.Dados), Shapes.size(), sizeof(Shape), 17)) {
            State.SkipWithError("the records were not sorted");
            return;
        }
        Checked = true;
    }
}

void BM_SortRecordsVector(benchmark::State& State) {
    const auto Shapes = RandomShapes(static_cast<int>(State.range(0)));
    std::vector<Shape> V;
    bool Checked = false;
    for (auto _ : State) {
        State.PauseTiming();
        V = Shapes;
        State.ResumeTiming();
        // The comparator reads keys through ShapeKey's memcpy for the same alignment reason as
        // InOrder.
        std::sort(V.begin(), V.end(), [](const Shape& A, const Shape& B) { return ShapeKey(A) < ShapeKey(B); });
        benchmark::DoNotOptimize(V.data());
        // The vector is contiguous, so the first record's bytes serve as the base pointer for the
        // whole array.
        if (!Checked && !InOrder<std::int32_t>(V.front().Bytes, V.size(), sizeof(Shape), 17)) {
            State.SkipWithError("the records were not sorted");
            return;
        }
        Checked = true;
    }
}

} // namespace

BENCHMARK(BM_AppendIMem32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendVector)->Unit(benchmark::kMillisecond);
// Growth steps of 16 and 256 for the same gap work, against one vector run.
BENCHMARK(BM_InsertDeleteIMem32)->Arg(16)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertDeleteVector)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortIMem32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortVector)->Unit(benchmark::kMillisecond);
// 100,000 records are about 21 MB per copy.
BENCHMARK(BM_SortRecordsIMem32)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortRecordsVector)->Arg(100'000)->Unit(benchmark::kMillisecond);
