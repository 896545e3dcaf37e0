// The anchor's 200 MB corpus of text and binary files packed at level 9 by the writer and by
// Info-ZIP's `zip -r -9` one after the other; the run reports both times, their ratio and the
// archives' sizes. The corpus is kept under the build folder; the archives go to the temporary
// folder and are removed after.
#include "maintenance/backup/KVZip.h"
#include "platform/rtl/Cp1252.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t FolderBytes = 200000000; // the anchor's size

// The anchor's corpus (anchors/zip/make-corpus.sh, kept beside this file): headers and shared
// libraries of this machine, the same on every Debian machine of its kind. Made once under the
// build folder and kept there: the script copies file by file and takes many minutes on a
// loaded machine. It is made in a side folder and renamed when whole, so an interrupted run
// leaves nothing that a later one could take for the corpus.
struct TBenchFolder {
    fs::path Root;    // this run's archives, removed after
    fs::path Sources; // the kept corpus
    std::vector<AnsiString> Files;
    std::uintmax_t Bytes = 0;

    TBenchFolder() {
        std::random_device Seed;
        Root = fs::temp_directory_path() / ("zent-bench-" + std::to_string(Seed()));
        fs::create_directories(Root);
        Sources = fs::path(ZENT_BENCH_CACHE_DIR) / "zip";
        if (!fs::is_directory(Sources) && !MakeCorpus())
            return;
        std::vector<fs::path> Paths;
        for (const auto& Entry : fs::recursive_directory_iterator(Sources))
            if (Entry.is_regular_file())
                Paths.push_back(Entry.path());
        std::sort(Paths.begin(), Paths.end());
        for (const fs::path& Path : Paths) {
            Files.push_back(Cp1252::FromUtf8(Path.string()));
            Bytes += fs::file_size(Path);
        }
    }
    ~TBenchFolder() {
        std::error_code Ignored;
        fs::remove_all(Root, Ignored);
    }

    bool MakeCorpus() const {
        const fs::path Partial = Sources.string() + ".tmp";
        std::error_code Error;
        fs::remove_all(Partial, Error);
        const fs::path Script = fs::path(ZENT_BENCH_SOURCE_DIR) / "make-corpus.sh";
        const std::string Command = "bash '" + Script.string() + "' '" + Partial.string() + "' " +
                                    std::to_string(FolderBytes) + " >/dev/null";
        if (std::system(Command.c_str()) != 0)
            return false;
        fs::rename(Partial, Sources, Error);
        return !Error;
    }
};

TBenchFolder& Folder() {
    static TBenchFolder Instance;
    return Instance;
}

void WriteWithOurs(TBenchFolder& Bench, const fs::path& Archive) {
    const AnsiString Base = Cp1252::FromUtf8(Bench.Sources.string() + "/");
    ZipCreate(Cp1252::FromUtf8(Archive.string()), Base);
    for (const AnsiString& File : Bench.Files)
        ZipAddFile(File, Base);
    ZipFinish();
}

bool WriteWithInfoZip(TBenchFolder& Bench, const fs::path& Archive) {
    fs::remove(Archive);
    const std::string Command =
        "cd '" + Bench.Sources.string() + "' && zip -q -r -9 '" + Archive.string() + "' .";
    return std::system(Command.c_str()) == 0;
}

// Once: the archive holds every file of the corpus, compressed (unzip -t reads it all back).
bool CheckArchive(benchmark::State& State, TBenchFolder& Bench, const fs::path& Archive) {
    const std::string Command = "unzip -tqq '" + Archive.string() + "' >/dev/null 2>&1";
    std::error_code Error;
    const auto Size = fs::file_size(Archive, Error);
    if (Bench.Files.empty() || Error || Size == 0 || Size >= Bench.Bytes || std::system(Command.c_str()) != 0) {
        State.SkipWithError("the archive of the corpus was not written whole");
        return false;
    }
    return true;
}

// Both in one run (goal: the writer in at most zip's time; real time, as zip runs in a child
// process whose CPU time the benchmark does not see), and the archives' sizes.
void BM_ZipWriterOverInfoZip(benchmark::State& State) {
    TBenchFolder& Bench = Folder();
    const fs::path Ours = Bench.Root / "writer.zip", Theirs = Bench.Root / "infozip.zip";
    using Clock = std::chrono::steady_clock;
    Clock::duration OurTime{}, TheirTime{};
    for (auto _ : State) {
        const auto T0 = Clock::now();
        WriteWithOurs(Bench, Ours);
        const auto T1 = Clock::now();
        if (!WriteWithInfoZip(Bench, Theirs)) {
            State.SkipWithError("zip failed");
            return;
        }
        const auto T2 = Clock::now();
        OurTime += T1 - T0;
        TheirTime += T2 - T1;
    }
    if (!CheckArchive(State, Bench, Ours) || !CheckArchive(State, Bench, Theirs))
        return;
    const double N = static_cast<double>(State.iterations());
    State.counters["corpus_MB"] = static_cast<double>(Bench.Bytes) / (1 << 20);
    State.counters["writer_ms"] = std::chrono::duration<double, std::milli>(OurTime).count() / N;
    State.counters["zip_ms"] = std::chrono::duration<double, std::milli>(TheirTime).count() / N;
    State.counters["ratio"] = static_cast<double>(OurTime.count()) / static_cast<double>(TheirTime.count());
    State.counters["size_ratio"] =
        static_cast<double>(fs::file_size(Ours)) / static_cast<double>(fs::file_size(Theirs));
}
BENCHMARK(BM_ZipWriterOverInfoZip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
