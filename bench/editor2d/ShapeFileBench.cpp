// Writing and reading back a document of 100,000 shapes, beside a plain fwrite/fread of the
// same bytes; reading over the open document and into a new one (the editor's open). The
// document's save goes through the save helper, which flushes the file and its folder to the
// disk; the fwrite baseline is shown with and without that flush so the cost of the format and
// the cost of durability can be told apart.
#include "editor2d/ShapeModel.h"
#include "platform/rtl/SafeSave.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include <time.h>
#include <unistd.h>

namespace {

constexpr int Shapes = 100000;

std::filesystem::path BenchFile(const char* Name) {
    const char* Tmp = std::getenv("TMPDIR");
    return std::filesystem::path(Tmp && *Tmp ? Tmp : "/tmp") / Name;
}

// Rectangles and polygons with their names, as a large drawing holds them; the other drawing
// has a point more on every shape and longer names, so none of its blocks fills the room of
// the first one's. Built as an image and parsed: adding 100,000 shapes one by one would name
// each against all the others.
ShapeModel& Document(bool Other = false) {
    static ShapeModel Models[2];
    ShapeModel& Model = Models[Other];
    if (Model.NumeroDeObjetos() > 0)
        return Model;
    std::string Image("\xD3\0\0\0", 4);
    for (int I = 0; I < Shapes; ++I) {
        TObjetoVetorial R = ObjetoVazio();
        const bool Polygon = I % 3 == 0;
        const std::string Name = (Polygon ? "poligono" : "retangulo") +
                                 std::string(Other ? "_da_planta_2_" : "") + std::to_string(I + 1);
        R.Tipo = Polygon ? tvPoligono : tvRetangulo;
        R.SubTipo = Polygon ? stPoligono : 0;
        R.CorPreenchimento = 0xFFFFFF;
        R.NumPontos = (Polygon ? 3 : 2) + Other;
        R.TamTexto = static_cast<std::int32_t>(Name.size());
        R.Visivel = "1";
        R.LigaInicio = R.LigaFim = R.PortaInicio = R.PortaFim = -1;
        R.NumEntradas = 2;
        R.NumSaidas = 1;
        Image.append(reinterpret_cast<const char*>(&R), TamObjetoVetorial);
        const double X = I % 90, Y = (I / 90) % 90;
        const TPontoVetorial Points[4] = {{X, Y}, {X + 5, Y + 5}, {X, Y + 5}, {X + 5, Y}};
        Image.append(reinterpret_cast<const char*>(Points), R.NumPontos * sizeof(TPontoVetorial));
        Image += Name;
    }
    Model.LeDados(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(Image.data()), Image.size()));
    return Model;
}

void PerShape(benchmark::State& State) {
    State.counters["per_shape"] = benchmark::Counter(
        static_cast<double>(State.iterations()) * Shapes,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_GravaObjetos(benchmark::State& State) {
    const ShapeModel& Model = Document();
    const std::string File = BenchFile("zent-bench.lobjp").string();
    for (auto _ : State)
        if (!Model.GravaObjetos(File))
            State.SkipWithError("the save failed");
    PerShape(State);
}

void BM_SerializaObjetos(benchmark::State& State) {
    const ShapeModel& Model = Document();
    for (auto _ : State)
        benchmark::DoNotOptimize(Model.SerializaObjetos());
    PerShape(State);
}

void BM_LeObjetos(benchmark::State& State) {
    const std::string File = BenchFile("zent-bench-read.lobjp").string();
    if (!Document().GravaObjetos(File))
        State.SkipWithError("the save failed");
    ShapeModel Reader;
    for (auto _ : State)
        Reader.LeObjetos(File);
    PerShape(State);
}

void BM_LeDados(benchmark::State& State) {
    const std::string Image = Document().SerializaObjetos();
    const std::span<const std::uint8_t> Bytes(reinterpret_cast<const std::uint8_t*>(Image.data()),
                                              Image.size());
    ShapeModel Reader;
    for (auto _ : State)
        Reader.LeDados(Bytes);
    PerShape(State);
}

void Fwrite(benchmark::State& State, bool Flush) {
    std::string Image = Document().SerializaObjetos();
    Image.append(4, '\0');
    const std::string File = BenchFile("zent-bench.raw").string();
    for (auto _ : State) {
        std::FILE* F = std::fopen(File.c_str(), "wb");
        std::fwrite(Image.data(), 1, Image.size(), F);
        if (Flush) {
            std::fflush(F);
            fsync(fileno(F));
        }
        std::fclose(F);
    }
    PerShape(State);
}

// The save helper alone with the same bytes: what durability costs beyond the format.
void BM_SaveFileSafely(benchmark::State& State) {
    const std::string Image = Document().SerializaObjetos();
    const std::string File = BenchFile("zent-bench-safe.raw").string();
    for (auto _ : State)
        if (!TrySaveFileSafely(File, Image))
            State.SkipWithError("the save failed");
    PerShape(State);
}

void BM_Fwrite(benchmark::State& State) {
    Fwrite(State, false);
}

void BM_FwriteFsync(benchmark::State& State) {
    Fwrite(State, true);
}

void BM_Fread(benchmark::State& State) {
    std::string Image = Document().SerializaObjetos();
    const std::string File = BenchFile("zent-bench.raw").string();
    std::FILE* Out = std::fopen(File.c_str(), "wb");
    std::fwrite(Image.data(), 1, Image.size(), Out);
    std::fclose(Out);
    std::string Back(Image.size(), '\0');
    for (auto _ : State) {
        std::FILE* F = std::fopen(File.c_str(), "rb");
        benchmark::DoNotOptimize(std::fread(Back.data(), 1, Back.size(), F));
        std::fclose(F);
    }
    PerShape(State);
}

// The CPU time of the calling thread, its system time included (the reads): on a loaded
// machine the wall clock counts the time other programs held the core.
double ThreadSeconds() {
    timespec T{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &T);
    return static_cast<double>(T.tv_sec) + static_cast<double>(T.tv_nsec) * 1e-9;
}

// How the documents are read: the same file again over the open document, two drawings in
// turn over each other, or the file into a new, empty document (the editor's open).
enum class Leitura { Mesmo, Outro, Novo };

// Reads a buffer larger than the cache, untimed: what the last timed part left in the cache,
// written lines included, goes, and the next part starts from clean lines.
void Varre(const std::vector<std::uint64_t>& Grande) {
    std::uint64_t Soma = 0;
    for (std::size_t I = 0; I < Grande.size(); I += 8)
        Soma += Grande[I];
    benchmark::DoNotOptimize(Soma);
}

// Reading documents' files beside an fread of the same file's bytes, alternating in the same
// run and on the same warm page cache; the ratio of the two means is the figure to watch
// (goal: at most 2). Each one leaves lines it wrote in the cache for the other to write back
// as it needs the room; with Limpo each starts after a sweep of the cache instead, so each
// pays for its own work alone (the ratio a reader of either one on its own would see).
void LeObjetosBesideFread(benchmark::State& State, Leitura Modo, bool Limpo = false) {
    const bool Others = Modo == Leitura::Outro;
    const std::string Files[2] = {BenchFile("zent-bench-beside.lobjp").string(),
                                  BenchFile("zent-bench-beside-2.lobjp").string()};
    std::size_t Largest = 0;
    for (int F = 0; F < 1 + Others; ++F) {
        if (!Document(F == 1).GravaObjetos(Files[F])) {
            State.SkipWithError("the save failed");
            return;
        }
        Largest = std::max(Largest, static_cast<std::size_t>(std::filesystem::file_size(Files[F])));
    }
    const std::unique_ptr<char[]> Back(new char[Largest]);
    auto Reader = std::make_unique<ShapeModel>();
    Reader->LeObjetos(Files[Others]);
    Reader->LeObjetos(Files[0]);
    if (Reader->NumeroDeObjetos() != Shapes ||
        NomeDoObjeto(*Reader->PegaObjeto(Shapes - 2)) != "retangulo" + std::to_string(Shapes - 1)) {
        State.SkipWithError("the file did not read back as its shapes");
        return;
    }
    double Ours = 0, Fread = 0;
    int Next = Others;
    const std::vector<std::uint64_t> Grande(Limpo ? (96u << 20) / 8 : 0, 1);
    for (auto _ : State) {
        if (Modo == Leitura::Novo) {
            // The document read before goes, and a new one is made, outside the timing.
            Reader.reset();
            Reader = std::make_unique<ShapeModel>();
        }
        const std::string& File = Files[Next];
        if (Limpo)
            Varre(Grande);
        const double Start = ThreadSeconds();
        Reader->LeObjetos(File);
        const double Middle = ThreadSeconds();
        if (Limpo)
            Varre(Grande);
        const double Resumed = ThreadSeconds();
        std::FILE* F = std::fopen(File.c_str(), "rb");
        benchmark::DoNotOptimize(std::fread(Back.get(), 1, Largest, F));
        std::fclose(F);
        const double End = ThreadSeconds();
        Ours += Middle - Start;
        Fread += End - Resumed;
        State.SetIterationTime(Middle - Start);
        Next = Others && Next == 0;
    }
    if (Reader->NumeroDeObjetos() != Shapes) {
        State.SkipWithError("the last read did not give the document");
        return;
    }
    const double N = static_cast<double>(State.iterations());
    State.counters["ours_ms"] = Ours * 1000 / N;
    State.counters["fread_ms"] = Fread * 1000 / N;
    State.counters["ratio"] = Ours / std::max(1e-12, Fread);
}

void BM_LeObjetosBesideFread(benchmark::State& State) {
    LeObjetosBesideFread(State, Leitura::Mesmo);
}

void BM_LeObjetosOverAnotherBesideFread(benchmark::State& State) {
    LeObjetosBesideFread(State, Leitura::Outro);
}

void BM_LeObjetosIntoNewBesideFread(benchmark::State& State) {
    LeObjetosBesideFread(State, Leitura::Novo);
}

void BM_LeObjetosOverAnotherBesideCleanFread(benchmark::State& State) {
    LeObjetosBesideFread(State, Leitura::Outro, true);
}

void BM_LeObjetosIntoNewBesideCleanFread(benchmark::State& State) {
    LeObjetosBesideFread(State, Leitura::Novo, true);
}

BENCHMARK(BM_LeObjetosBesideFread)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LeObjetosOverAnotherBesideFread)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LeObjetosIntoNewBesideFread)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LeObjetosOverAnotherBesideCleanFread)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LeObjetosIntoNewBesideCleanFread)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GravaObjetos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveFileSafely)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FwriteFsync)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fwrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SerializaObjetos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LeObjetos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LeDados)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fread)->Unit(benchmark::kMillisecond);

} // namespace
