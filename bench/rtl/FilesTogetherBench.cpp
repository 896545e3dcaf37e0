// The cost of a document saved as two files together (the record made, locked, written and
// removed around the renames, and the new content's hash), beside a single file's save of the
// same bytes; and of the look an open makes for a cut-off save when there is none.
#include "platform/rtl/SafeSave.h"

#include <benchmark/benchmark.h>

#include <filesystem>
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

} // namespace
