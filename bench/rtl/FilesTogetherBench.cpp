// The cost of a document saved as two files together (the record made, locked, written and
// removed around the renames, and the new content's hash), beside a single file's save of the
// same bytes; and of the look an open makes for a cut-off save when there is none. And a
// single file's replacement without the flushes, where what the save does around the disk
// shows (the scan of the folder for leftovers, the mark on the temporary, the renames).
#include "platform/rtl/SafeSave.h"
#include "platform/rtl/SafeSave_p.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace {

struct TBenchFolder {
    TBenchFolder() : Path(fs::temp_directory_path() / ("zent-bench-pair-" + std::to_string(std::random_device{}()))) {
        fs::create_directories(Path);
    }
    ~TBenchFolder() {
        std::error_code Ignored;
        fs::remove_all(Path, Ignored);
    }
    fs::path Path;
};

const fs::path& Folder() {
    static const TBenchFolder Dir;
    return Dir.Path;
}

void BM_SaveFilesTogether(benchmark::State& State) {
    const std::string Shapes(static_cast<std::size_t>(State.range(0)), 's'), Ini(4000, 'i');
    const TFileContent Files[] = {{(Folder() / "doc.lobjp").string(), Shapes}, {(Folder() / "doc.ini").string(), Ini}};
    for (auto _ : State)
        if (!SaveFilesTogether(Files))
            State.SkipWithError("save failed");
    State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations()) * (State.range(0) + 4000));
}
BENCHMARK(BM_SaveFilesTogether)->Arg(64 << 10)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

void BM_SaveFilesOneByOne(benchmark::State& State) {
    const std::string Shapes(static_cast<std::size_t>(State.range(0)), 's'), Ini(4000, 'i');
    for (auto _ : State)
        if (!TrySaveFileSafely((Folder() / "um.lobjp").string(), Shapes) ||
            !TrySaveFileSafely((Folder() / "um.ini").string(), Ini))
            State.SkipWithError("save failed");
    State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations()) * (State.range(0) + 4000));
}
BENCHMARK(BM_SaveFilesOneByOne)->Arg(64 << 10)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

void BM_OpenLooksForACutOffSave(benchmark::State& State) {
    const AnsiString Names[] = {(Folder() / "doc.lobjp").string(), (Folder() / "doc.ini").string()};
    TFilesToRead Read;
    for (auto _ : State)
        benchmark::DoNotOptimize(FinishFilesTogether(Names, Read));
}
BENCHMARK(BM_OpenLooksForACutOffSave);

// In a folder of 200 other files, as a document's folder holds.
void BM_ReplaceWithoutFlush(benchmark::State& State) {
    const fs::path Dir = Folder() / "sem-fsync";
    fs::create_directories(Dir);
    for (int I = 0; I < 200; ++I)
        std::ofstream(Dir / ("outro" + std::to_string(I) + ".lobjp")) << I;
    const std::string Bytes(4096, 'b');
    const std::string Target = (Dir / "doc.lobjp").string();
    for (auto _ : State) {
        FilesDetail::TAtomicFile File;
        if (!File.Open(Target) || !FilesDetail::WriteAll(File.Fd(), Bytes.data(), Bytes.size()) ||
            !File.Commit({.Sync = false}))
            State.SkipWithError("save failed");
    }
}
BENCHMARK(BM_ReplaceWithoutFlush)->Unit(benchmark::kMicrosecond);

} // namespace
