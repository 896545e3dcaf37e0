// A 200 MB folder of mixed text and binary files packed at level 9 by the writer and by
// Info-ZIP's `zip -r -9`; each run reports its time and the archive's size. Run with
// scripts/bench or by hand; the folder is made in the temporary folder and removed after.
#include "maintenance/backup/KVZip.h"
#include "platform/rtl/Cp1252.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t FolderBytes = 200u << 20;

// Log lines and CSV tables, as a supervision system writes them.
std::string TextFile(std::mt19937& Random, std::size_t Size) {
    static const char* const Tags[] = {"CALDEIRA_01.PRESSAO", "BOMBA_03.CORRENTE",
                                       "TANQUE_2.NIVEL", "FORNO.TEMPERATURA", "VALVULA_7.ESTADO"};
    std::string Text;
    Text.reserve(Size + 128);
    std::uniform_int_distribution<int> Tag(0, 4), Value(0, 99999), Second(0, 59);
    while (Text.size() < Size) {
        Text += "16/12/2026 07:" + std::to_string(10 + Second(Random) % 50) + ":" +
                std::to_string(10 + Second(Random) % 50) + ";" + Tags[Tag(Random)] + ";" +
                std::to_string(Value(Random)) + "." + std::to_string(Value(Random) % 100) +
                ";OK\r\n";
    }
    Text.resize(Size);
    return Text;
}

// Records of slowly moving samples (compress well) and blocks of noise (do not).
std::string BinaryFile(std::mt19937& Random, std::size_t Size, bool Noise) {
    std::string Bytes(Size, '\0');
    std::int32_t Sample = 1000;
    for (std::size_t At = 0; At + 4 <= Size; At += 4) {
        if (Noise) {
            const std::uint32_t Word = Random();
            std::memcpy(&Bytes[At], &Word, 4);
        } else {
            Sample += static_cast<std::int32_t>(Random() % 7) - 3;
            std::memcpy(&Bytes[At], &Sample, 4);
        }
    }
    return Bytes;
}

struct TBenchFolder {
    fs::path Root;
    fs::path Sources;
    std::vector<AnsiString> Files;

    TBenchFolder() {
        std::random_device Seed;
        Root = fs::temp_directory_path() / ("zent-bench-" + std::to_string(Seed()));
        Sources = Root / "dados";
        fs::create_directories(Sources);
        std::mt19937 Random(2026);
        std::size_t Total = 0;
        for (int I = 0; Total < FolderBytes; ++I) {
            const std::size_t Size = std::min<std::size_t>(
                FolderBytes - Total, std::size_t(1) << (10 + Random() % 14)); // 1 KB .. 8 MB
            const int Kind = I % 5;
            const std::string Name = (Kind < 3 ? "medicoes_" : "registro_") + std::to_string(I) +
                                     (Kind < 3 ? ".csv" : ".bin");
            const std::string Content =
                Kind < 3 ? TextFile(Random, Size) : BinaryFile(Random, Size, Kind == 4);
            std::ofstream(Sources / Name, std::ios::binary) << Content;
            Files.push_back(Cp1252::FromUtf8((Sources / Name).string()));
            Total += Size;
        }
    }
    ~TBenchFolder() {
        std::error_code Ignored;
        fs::remove_all(Root, Ignored);
    }
};

TBenchFolder& Folder() {
    static TBenchFolder Instance;
    return Instance;
}

void Report(benchmark::State& State, const fs::path& Archive) {
    State.counters["archive_MB"] = static_cast<double>(fs::file_size(Archive)) / (1 << 20);
    State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * FolderBytes));
}

void BM_ZipWriterLevel9(benchmark::State& State) {
    TBenchFolder& Bench = Folder();
    const fs::path Archive = Bench.Root / "writer.zip";
    const AnsiString ArchivePath = Cp1252::FromUtf8(Archive.string());
    const AnsiString Base = Cp1252::FromUtf8(Bench.Sources.string() + "/");
    for (auto _ : State) {
        ZipCreate(ArchivePath, Base);
        for (const AnsiString& File : Bench.Files)
            ZipAddFile(File, Base);
        ZipFinish();
    }
    Report(State, Archive);
}

void BM_InfoZipLevel9(benchmark::State& State) {
    TBenchFolder& Bench = Folder();
    const fs::path Archive = Bench.Root / "infozip.zip";
    const std::string Command =
        "cd '" + Bench.Sources.string() + "' && zip -q -r -9 '" + Archive.string() + "' .";
    for (auto _ : State) {
        fs::remove(Archive);
        if (std::system(Command.c_str()) != 0)
            State.SkipWithError("zip failed");
    }
    Report(State, Archive);
}

// Real time: zip runs in a child process, whose CPU time the benchmark does not see.
BENCHMARK(BM_ZipWriterLevel9)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_InfoZipLevel9)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
