// The cost of the file services the programs call in loops: the case-insensitive name lookup,
// INI reads (one stat each while the file is unchanged), sorted string lists, folder listings,
// block resolution, and a document's blocks made and freed.
#include "platform/rtl/BlockTable.h"
#include "platform/rtl/FileFind.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StringList.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A folder of 500 files "Arquivo<n>.DAT", made once per process and removed at its end.
struct TBenchFolder {
    // The random number in the name keeps runs that share the temporary folder apart.
    TBenchFolder() : Path(fs::temp_directory_path() / ("zent-bench-" + std::to_string(std::random_device{}()))) {
        fs::create_directories(Path / "Objs");
        for (int I = 0; I < 500; ++I)
            std::ofstream(Path / "Objs" / ("Arquivo" + std::to_string(I) + ".DAT")) << I;
    }
    ~TBenchFolder() {
        std::error_code Ignored;
        fs::remove_all(Path, Ignored);
    }
    fs::path Path;
};

// The argument is not used; the static local makes the folder on the first call and removes it
// when the process exits.
const fs::path& Folder(int) {
    static const TBenchFolder Dir;
    return Dir.Path;
}

void BM_HostPathExact(benchmark::State& State) {
    const std::string Name = (Folder(500) / "Objs" / "Arquivo250.DAT").string();
    // Checked once before the loop, so the timing covers a lookup that succeeds.
    if (HostPath(Name) != Name) {
        State.SkipWithError("the exact name was not found");
        return;
    }
    for (auto _ : State)
        benchmark::DoNotOptimize(HostPath(Name));
}
BENCHMARK(BM_HostPathExact);

void BM_HostPathOtherCase(benchmark::State& State) {
    // Both the folder and the file differ in case from the disk, so this lookup must match each
    // part of the path in a case-insensitive way.
    const std::string Name = (Folder(500) / "OBJS" / "arquivo250.dat").string();
    if (HostPath(Name) != (Folder(500) / "Objs" / "Arquivo250.DAT").string()) {
        State.SkipWithError("the name in another case was not found");
        return;
    }
    for (auto _ : State)
        benchmark::DoNotOptimize(HostPath(Name));
}
BENCHMARK(BM_HostPathOtherCase);

void BM_FindFirstAll(benchmark::State& State) {
    // The mask is in lower case while the files end in ".DAT", so the 500-file count passes only
    // when the match ignores case.
    const std::string Mask = (Folder(500) / "Objs" / "*.dat").string();
    for (auto _ : State) {
        TSearchRec F;
        int Count = 0;
        for (int R = FindFirst(Mask, faAnyFile, F); R == 0; R = FindNext(F))
            ++Count;
        FindClose(F);
        benchmark::DoNotOptimize(Count);
        if (Count != 500) {
            State.SkipWithError("the listing did not find the 500 files");
            return;
        }
    }
}
BENCHMARK(BM_FindFirstAll);

void BM_IniReadString(benchmark::State& State) {
    const fs::path File = Folder(500) / "grande.ini";
    {
        std::ofstream Out(File, std::ios::binary);
        // 10 sections of 30 keys with CRLF endings; the key read is the last key of the last
        // section, asked for in another case than the file's.
        for (int S = 0; S < 10; ++S) {
            Out << "[Secao" << S << "]\r\n";
            for (int K = 0; K < 30; ++K)
                Out << "Chave" << K << "=valor " << K << "\r\n";
        }
    }
    const TIniFile Ini(File.string());
    if (Ini.ReadString("SECAO9", "chave29", "") != "valor 29") {
        State.SkipWithError("the key was not read");
        return;
    }
    for (auto _ : State)
        benchmark::DoNotOptimize(Ini.ReadString("SECAO9", "chave29", ""));
}
BENCHMARK(BM_IniReadString);

void BM_SortedAdd(benchmark::State& State) {
    // Fixed seed, so every run adds the same words; with 100,000 possible numbers some words
    // repeat.
    std::mt19937 Gen(7);
    std::vector<AnsiString> Words;
    for (int I = 0; I < State.range(0); ++I)
        Words.push_back("Palavra " + std::to_string(Gen() % 100000));
    for (auto _ : State) {
        // A new list on every iteration, so the time covers all the sorted insertions into an
        // empty list.
        TStringList List;
        List.SetSorted(true);
        for (const auto& W : Words)
            List.Add(W);
        benchmark::DoNotOptimize(List.Count());
        // Once: the sorted list finds the first and the last word by its binary search.
        if (List.IndexOf(Words.front()) < 0 || List.IndexOf(Words.back()) < 0) {
            State.SkipWithError("the words were not added in order");
            return;
        }
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_SortedAdd)->Arg(1000)->Arg(10000);

void BM_CommaTextRoundTrip(benchmark::State& State) {
    TStringList List;
    // Every third entry, from I = 0, is "x<n>" with no space, the others "campo <n>" with one, so
    // the comma text holds both kinds of field.
    for (int I = 0; I < 1000; ++I)
        List.Add((I % 3 ? std::string("campo ") : std::string("x")) + std::to_string(I));
    for (auto _ : State) {
        TStringList Back;
        Back.SetCommaText(List.CommaText());
        benchmark::DoNotOptimize(Back.Count());
        if (!Back.Equals(List)) {
            State.SkipWithError("the comma text did not come back as the list");
            return;
        }
    }
}
BENCHMARK(BM_CommaTextRoundTrip);

void BM_BlockResolve(benchmark::State& State) {
    TBlockTable Table;
    std::vector<TBlockHandle> Handles;
    // 4,096 blocks of 16 bytes.
    for (int I = 0; I < 4096; ++I)
        Handles.push_back(Table.Allocate(16));
    if (Table.Resolve(Handles.front()) == nullptr || Table.Resolve(Handles.front()) == Table.Resolve(Handles.back())) {
        State.SkipWithError("the blocks were not resolved");
        return;
    }
    std::size_t I = 0;
    for (auto _ : State)
        benchmark::DoNotOptimize(Table.Resolve(Handles[I++ & 4095]));
}
BENCHMARK(BM_BlockResolve);

// A drawing's blocks as a document read after another makes and frees them: 200,000 of them
// (points of 32 or 48 bytes, names of 10 to 25), made as a batch into the slots the last
// document freed and freed as a batch, each after its memory has left the cache (a 64 MB
// write, untimed), beside malloc with a copy and free of the same sizes in the same run.
// The ratios are the figures to watch.
void BM_DocumentBlocksBesideMalloc(benchmark::State& State) {
    constexpr std::size_t Blocks = 200000;
    static const char Source[64] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::vector<TBlockCopy> Copies;
    for (std::size_t I = 0; I < Blocks; ++I)
        Copies.push_back({Source, I % 2 == 0 ? (I % 6 == 0 ? 48u : 32u) : 10 + I % 16});
    const std::unique_ptr<char[]> Other(new char[64 << 20]);
    // Round grows on every call, so each 64 MB write stores a different byte.
    auto Evict = [&, Round = 0]() mutable { std::memset(Other.get(), ++Round, 64 << 20); };
    const auto Since = [](std::chrono::steady_clock::time_point Start) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    };
    TBlockTable Table;
    std::vector<TBlockHandle> Open(Blocks, 0), New(Blocks, 0);
    // Made before the loop, so the first timed FreeMany has a full document to free.
    Table.RenewCopies(Open, Copies);
    std::vector<void*> Heap(Blocks);
    double Made = 0, Freed = 0, Malloced = 0, FreedHeap = 0;
    for (auto _ : State) {
        const double Before = Made + Freed;
        // New is zeroed each round, the state Open was in before the first RenewCopies.
        std::fill(New.begin(), New.end(), 0u);
        Evict();
        auto Start = std::chrono::steady_clock::now();
        Table.RenewCopies(New, Copies);
        Made += Since(Start);
        Evict();
        Start = std::chrono::steady_clock::now();
        Table.FreeMany(Open);
        Freed += Since(Start);
        // The blocks just made become the document freed in the next round.
        std::swap(Open, New);
        Evict();
        Start = std::chrono::steady_clock::now();
        for (std::size_t I = 0; I < Blocks; ++I)
            Heap[I] = std::memcpy(std::malloc(Copies[I].Size), Copies[I].Bytes, Copies[I].Size);
        Malloced += Since(Start);
        Evict();
        Start = std::chrono::steady_clock::now();
        for (void* Block : Heap)
            std::free(Block);
        FreedHeap += Since(Start);
        // Only the table's make and free time counts as the iteration time; the malloc figures go
        // to the counters alone.
        State.SetIterationTime(Made + Freed - Before);
        // After each round exactly one document of 200,000 blocks must be live, and the last block
        // must hold the leading bytes of Source.
        if (Table.LiveCount() != Blocks ||
            std::memcmp(Table.Resolve(Open[Blocks - 1]), Source, Copies[Blocks - 1].Size) != 0) {
            State.SkipWithError("the blocks were not made as their copies");
            return;
        }
    }
    const double N = static_cast<double>(State.iterations());
    State.counters["make_ms"] = Made * 1000 / N;
    State.counters["free_ms"] = Freed * 1000 / N;
    State.counters["malloc_ms"] = Malloced * 1000 / N;
    State.counters["heap_free_ms"] = FreedHeap * 1000 / N;
    // The floor of 1e-12 keeps the ratio finite when the malloc time rounds to zero.
    State.counters["make_ratio"] = Made / std::max(1e-12, Malloced);
    State.counters["free_ratio"] = Freed / std::max(1e-12, FreedHeap);
}
BENCHMARK(BM_DocumentBlocksBesideMalloc)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
