// The day's backup of a corpus made fresh by make-corpus.py beside this file (about 200 MB in
// some 5,700 files in 50 folders, texts and binaries, always the same bytes, every file of
// today) in ZIP mode beside Info-ZIP's `zip -r -9`, and in copy mode beside `cp -p -r` of the
// same files, all in one run. The copy mode's time includes its flush to the disk at the end
// of the run; cp does not flush.
#include "maintenance/kopiva/BackupRun.h"
#include "platform/rtl/Cp1252.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <time.h>

namespace {

namespace fs = std::filesystem;

constexpr int Folders = 50; // the corpus's folders 0 .. 49

fs::path CorpusScript() {
    return fs::path(ZENT_SOURCE_DIR) / "bench" / "maintenance" / "kopiva" / "make-corpus.py";
}

struct TCorpus {
    fs::path Root, Sources;
    std::int64_t Bytes = 0;
    bool Made = false;

    TCorpus() {
        std::random_device Seed;
        Root = fs::temp_directory_path() / ("zent-kopiva-bench-" + std::to_string(Seed()));
        Sources = Root / "corpus";
        const std::string Command = "python3 '" + CorpusScript().string() + "' '" + Sources.string() + "' >/dev/null";
        Made = std::system(Command.c_str()) == 0;
        for (const auto& Entry : fs::recursive_directory_iterator(Sources))
            if (Entry.is_regular_file())
                Bytes += static_cast<std::int64_t>(Entry.file_size());
    }
    ~TCorpus() {
        std::error_code Ignored;
        fs::remove_all(Root, Ignored);
    }

    TBackupSettings Settings(const fs::path& Destination, bool Compactar) const {
        TBackupSettings Config;
        Config.Origem = Cp1252::FromUtf8(Sources.string() + "/");
        Config.Destino = Cp1252::FromUtf8(Destination.string() + "/");
        for (int I = 0; I < Folders; ++I)
            Config.Mascaras.push_back(std::to_string(I) + "\\*");
        Config.Compactar = Compactar;
        return Config;
    }
};

TCorpus& Corpus() {
    static TCorpus Instance;
    return Instance;
}

std::int64_t FolderSize(const fs::path& Folder) {
    std::int64_t Size = 0;
    for (const auto& Entry : fs::recursive_directory_iterator(Folder))
        if (Entry.is_regular_file())
            Size += static_cast<std::int64_t>(Entry.file_size());
    return Size;
}

void Finish(benchmark::State& State, const fs::path& Output) {
    State.counters["output_MB"] = static_cast<double>(FolderSize(Output)) / 1e6;
    State.SetBytesProcessed(State.iterations() * Corpus().Bytes);
}

bool Ready(benchmark::State& State) {
    if (Corpus().Made)
        return true;
    State.SkipWithError("the corpus could not be made");
    return false;
}

void BM_KopivaZip(benchmark::State& State) {
    if (!Ready(State))
        return;
    const fs::path Out = Corpus().Root / "kopiva-zip";
    const TBackupSettings Config = Corpus().Settings(Out, true);
    for (auto _ : State) {
        const TBackupResult Result = ExecutaBackup(Config, Now());
        if (!Result.Ok())
            State.SkipWithError("the run failed");
    }
    Finish(State, Out);
}

void BM_InfoZip(benchmark::State& State) {
    if (!Ready(State))
        return;
    const fs::path Out = Corpus().Root / "infozip";
    const std::string Command = "cd '" + Corpus().Sources.string() + "' && zip -q -r -9 '" +
                                (Out / "corpus.zip").string() + "' .";
    for (auto _ : State) {
        fs::remove_all(Out);
        fs::create_directories(Out);
        if (std::system(Command.c_str()) != 0)
            State.SkipWithError("zip failed");
    }
    Finish(State, Out);
}

void BM_KopivaCopy(benchmark::State& State) {
    if (!Ready(State))
        return;
    const fs::path Out = Corpus().Root / "kopiva-copy";
    const TBackupSettings Config = Corpus().Settings(Out, false);
    for (auto _ : State) {
        State.PauseTiming();
        fs::remove_all(Out);
        std::system("sync"); // the flush at the run's end is then the run's own
        State.ResumeTiming();
        const TBackupResult Result = ExecutaBackup(Config, Now());
        if (!Result.Ok())
            State.SkipWithError("the run failed");
    }
    Finish(State, Out);
}

void BM_CpP(benchmark::State& State) {
    if (!Ready(State))
        return;
    const fs::path Out = Corpus().Root / "cp";
    const std::string Command = "cd '" + Corpus().Sources.string() + "' && cp -p -r . '" + Out.string() + "'";
    for (auto _ : State) {
        State.PauseTiming();
        fs::remove_all(Out);
        fs::create_directories(Out);
        State.ResumeTiming();
        if (std::system(Command.c_str()) != 0)
            State.SkipWithError("cp failed");
    }
    Finish(State, Out);
}

// cp -p -r made as durable as the copy mode's run: the same copy, then the file system flushed
// (sync -f, one syncfs, as the run's end does).
void BM_CpPSync(benchmark::State& State) {
    if (!Ready(State))
        return;
    const fs::path Out = Corpus().Root / "cp-sync";
    const std::string Command = "cd '" + Corpus().Sources.string() + "' && cp -p -r . '" + Out.string() +
                                "' && sync -f '" + Out.string() + "'";
    for (auto _ : State) {
        State.PauseTiming();
        fs::remove_all(Out);
        fs::create_directories(Out);
        std::system("sync");
        State.ResumeTiming();
        if (std::system(Command.c_str()) != 0)
            State.SkipWithError("cp failed");
    }
    Finish(State, Out);
}

std::int64_t FileCount(const fs::path& Folder) {
    std::int64_t Count = 0;
    for (const auto& Entry : fs::recursive_directory_iterator(Folder))
        Count += Entry.is_regular_file();
    return Count;
}

// CPU time in milliseconds: this process's (the copy mode's batch starts the writeback of its
// copies from a thread of its own), and that of the children waited for so far.
double ProcessCpuMs() {
    timespec T{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &T);
    return static_cast<double>(T.tv_sec) * 1e3 + static_cast<double>(T.tv_nsec) / 1e6;
}
double ChildrenCpuMs() {
    rusage U{};
    ::getrusage(RUSAGE_CHILDREN, &U);
    const auto Ms = [](const timeval& T) { return static_cast<double>(T.tv_sec) * 1e3 + static_cast<double>(T.tv_usec) / 1e3; };
    return Ms(U.ru_utime) + Ms(U.ru_stime);
}

// The least wall and CPU time of the runs of one side of a pair.
struct TBest {
    double Wall = 1e300, Cpu = 1e300;
    double LastWall = 0; // the last run's
    bool Failed = false;
    // Copy's result; its CPU time is this process's or, for a child's work, the children's.
    template <class F>
    void Time(const fs::path& Out, bool MakeFolder, bool InChild, F Copy) {
        fs::remove_all(Out);
        if (MakeFolder)
            fs::create_directories(Out);
        std::system("sync"); // the disk flushed: a flush at the end is the run's own
        const double Cpu0 = InChild ? ChildrenCpuMs() : ProcessCpuMs();
        const auto Start = std::chrono::steady_clock::now();
        Failed |= !Copy();
        LastWall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count();
        Wall = std::min(Wall, LastWall);
        Cpu = std::min(Cpu, (InChild ? ChildrenCpuMs() : ProcessCpuMs()) - Cpu0);
    }
};

// The goal's pair: kopiva's copy mode and `cp -p -r` of the same files, one after the other in
// each iteration, each from a flushed disk into an empty folder, the best wall and CPU time of
// each side kept and their ratios as counters (cp's CPU time is its process's). Beside them
// cp -p -r followed by `sync -f` of its folder: the copy mode's run ends with that flush, which
// cp leaves out, so this third side is the copy made as durable as the run's. Which side goes
// first turns round each iteration. Every copy must hold every file of the corpus with its size.
void BM_CopyBesideCp(benchmark::State& State) {
    if (!Ready(State))
        return;
    const fs::path Ours = Corpus().Root / "pair-kopiva", Theirs = Corpus().Root / "pair-cp",
                   Synced = Corpus().Root / "pair-cp-sync";
    const TBackupSettings Config = Corpus().Settings(Ours, false);
    const auto CopyTo = [](const fs::path& Out) {
        return "cd '" + Corpus().Sources.string() + "' && cp -p -r . '" + Out.string() + "'";
    };
    const std::string Command = CopyTo(Theirs), CommandSync = CopyTo(Synced) + " && sync -f '" + Synced.string() + "'";
    const std::int64_t Files = FileCount(Corpus().Sources);
    TBest Kopiva, Cp, CpSync;
    std::vector<double> Rounds; // each round's wall-time ratio to cp
    int First = 0;
    for (auto _ : State) {
        const auto Side = [&](int Which) {
            if (Which == 0)
                Kopiva.Time(Ours, false, false, [&] { return ExecutaBackup(Config, Now()).Ok(); });
            else if (Which == 1)
                Cp.Time(Theirs, true, true, [&] { return std::system(Command.c_str()) == 0; });
            else
                CpSync.Time(Synced, true, true, [&] { return std::system(CommandSync.c_str()) == 0; });
        };
        for (int I = 0; I < 3; ++I)
            Side((First + I) % 3);
        First = (First + 1) % 3;
        Rounds.push_back(Kopiva.LastWall / Cp.LastWall);
        bool Whole = !Kopiva.Failed && !Cp.Failed && !CpSync.Failed;
        for (const fs::path* Out : {&Ours, &Theirs, &Synced})
            Whole = Whole && FileCount(*Out) == Files && FolderSize(*Out) == Corpus().Bytes;
        if (!Whole) {
            State.SkipWithError("a copy failed or does not hold the corpus");
            return;
        }
    }
    State.counters["ours_wall_ms"] = Kopiva.Wall;
    State.counters["ours_cpu_ms"] = Kopiva.Cpu;
    State.counters["cp_wall_ms"] = Cp.Wall;
    State.counters["cp_cpu_ms"] = Cp.Cpu;
    State.counters["ratio_wall"] = Kopiva.Wall / Cp.Wall;
    State.counters["ratio_cpu"] = Kopiva.Cpu / Cp.Cpu;
    // The goal holds in every round: the worst round's ratio, and the middle one.
    std::sort(Rounds.begin(), Rounds.end());
    State.counters["round_ratio_wall_max"] = Rounds.back();
    State.counters["round_ratio_wall_median"] = Rounds[Rounds.size() / 2];
    State.counters["cp_sync_wall_ms"] = CpSync.Wall;
    State.counters["cp_sync_cpu_ms"] = CpSync.Cpu;
    State.counters["ratio_wall_sync"] = Kopiva.Wall / CpSync.Wall;
    State.counters["ratio_cpu_sync"] = Kopiva.Cpu / CpSync.Cpu;
}

// Real time: zip and cp run in child processes, whose CPU time the benchmark does not see.
BENCHMARK(BM_KopivaZip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_InfoZip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_KopivaCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CpP)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CpPSync)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CopyBesideCp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

} // namespace
