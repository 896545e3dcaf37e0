// The spreadsheet grid on the benchmark sheet (100,000 rows x 8 columns, made by
// make-sheet.py beside this file, always the same rows): loading the file and painting the
// first screen, sorting by two columns, and saving, each beside the anchor's way of doing the
// same work in this run (a QStandardItemModel loaded from the file, std::stable_sort of the
// rows, the same bytes written, flushed to the disk and renamed into place). The sort and the
// save are also measured side by side, alternating, each side's best CPU and wall time kept,
// with their ratios as counters (the sort's CPU time is its thread's; a save's is its
// process's, since the save helper lets go of the replaced file on a thread of its own).
#include "data/grid/GEX.h"

#include "platform/gfx/Bitmap.h"
#include "platform/gui/Form.h"

#include <QByteArray>
#include <QFile>
#include <QStandardItemModel>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The sheet, made once per run in the temporary folder and removed at the end.
struct TSheetFile {
    std::string Path;
    TSheetFile() {
        const fs::path Out = fs::temp_directory_path() / ("zent-grid-sheet-" + std::to_string(::getpid()) + ".txt");
        const std::string Command = "python3 '" + (fs::path(ZENT_SOURCE_DIR) / "bench" / "data" / "make-sheet.py").string() +
                                    "' '" + Out.string() + "'";
        if (std::system(Command.c_str()) == 0)
            Path = Out.string();
    }
    ~TSheetFile() {
        std::error_code Ignored;
        if (!Path.empty())
            fs::remove(Path, Ignored);
    }
};

const std::string& SheetFile() {
    static const TSheetFile File;
    return File.Path;
}

std::unique_ptr<TGEX> LoadedGrid(TForm& Form) {
    auto Grid = std::make_unique<TGEX>(&Form);
    Grid->SetBounds(0, 0, 1000, 740);
    Grid->SetColCount(8);
    Grid->SetRowCount(100'001);
    Grid->SetParent(&Form);
    Grid->LeArquivoXY(AnsiString(SheetFile()), 0, 1);
    return Grid;
}

bool HaveSheet(benchmark::State& State) {
    if (SheetFile().empty()) {
        State.SkipWithError("the sheet could not be made (bench/data/make-sheet.py, python3)");
        return false;
    }
    return true;
}

void BM_GEXLoadSheetAndPaint(benchmark::State& State) {
    if (!HaveSheet(State))
        return;
    TForm Form(nullptr);
    TBitmap Picture;
    Picture.SetSize(1000, 740);
    for (auto _ : State) {
        auto Grid = LoadedGrid(Form);
        Grid->PaintTo(Picture.Canvas());
        State.PauseTiming();
        Grid.reset();
        State.ResumeTiming();
    }
}
BENCHMARK(BM_GEXLoadSheetAndPaint)->Unit(benchmark::kMillisecond);

void BM_AnchorItemModelLoad(benchmark::State& State) {
    if (!HaveSheet(State))
        return;
    for (auto _ : State) {
        QFile F(QString::fromStdString(SheetFile()));
        F.open(QIODevice::ReadOnly);
        const QByteArray All = F.readAll();
        auto Model = std::make_unique<QStandardItemModel>();
        Model->setColumnCount(8);
        for (const QByteArray& Line : All.split('\n')) {
            if (Line.isEmpty())
                continue;
            QList<QStandardItem*> Items;
            for (const QByteArray& Cell : Line.trimmed().split('\t'))
                Items << new QStandardItem(QString::fromLatin1(Cell));
            Model->appendRow(Items);
        }
        benchmark::DoNotOptimize(Model->rowCount());
        State.PauseTiming();
        Model.reset();
        State.ResumeTiming();
    }
}
BENCHMARK(BM_AnchorItemModelLoad)->Unit(benchmark::kMillisecond);

std::vector<std::vector<std::string>> AnchorRows() {
    QFile F(QString::fromStdString(SheetFile()));
    F.open(QIODevice::ReadOnly);
    const QByteArray All = F.readAll();
    std::vector<std::vector<std::string>> Rows;
    for (const QByteArray& Line : All.split('\n')) {
        if (Line.isEmpty())
            continue;
        std::vector<std::string> R;
        for (const QByteArray& C : Line.trimmed().split('\t'))
            R.emplace_back(C.constData(), C.size());
        Rows.push_back(std::move(R));
    }
    return Rows;
}

void AnchorSort(std::vector<std::vector<std::string>>& Rows) {
    std::stable_sort(Rows.begin(), Rows.end(), [](auto& A, auto& B) { return A[1] != B[1] ? A[1] < B[1] : A[5] < B[5]; });
}

// The sheet's keys (a word, a channel) compare the same raw and upper-cased, so the grid's
// order must be the stable sort's: row by row, every cell as the sorted rows hold it. The
// first column's tags are unique, so a wrong order or a lost row cannot pass.
bool SortedAsAnchor(TGEX& Grid, const std::vector<std::vector<std::string>>& Sorted) {
    if (Grid.RowCount() != static_cast<int>(Sorted.size()) + 1)
        return false;
    for (std::size_t I = 0; I < Sorted.size(); ++I)
        for (std::size_t C = 0; C < Sorted[I].size(); ++C)
            if (Grid.CellString(static_cast<int>(C), static_cast<int>(I) + 1) != Sorted[I][C])
                return false;
    return true;
}

double ClockMs(clockid_t Clock) {
    timespec T{};
    ::clock_gettime(Clock, &T);
    return static_cast<double>(T.tv_sec) * 1e3 + static_cast<double>(T.tv_nsec) / 1e6;
}

int OpenDescriptors() {
    int Count = 0;
    for ([[maybe_unused]] const auto& Entry : fs::directory_iterator("/proc/self/fd"))
        ++Count;
    return Count;
}

double Median(std::vector<double> Values) {
    if (Values.empty())
        return 0;
    std::sort(Values.begin(), Values.end());
    const std::size_t Half = Values.size() / 2;
    return Values.size() % 2 ? Values[Half] : (Values[Half - 1] + Values[Half]) / 2;
}

// The least thread CPU and wall time of the runs of one side of a pair, and every run's.
struct TBest {
    double Cpu = 1e300, Wall = 1e300;
    std::vector<double> Cpus, Walls;
    void Keep(double RunCpu, double RunWall) {
        Cpu = std::min(Cpu, RunCpu);
        Wall = std::min(Wall, RunWall);
        Cpus.push_back(RunCpu);
        Walls.push_back(RunWall);
    }
    template <class F>
    void Time(F Work) {
        const double Cpu0 = ClockMs(CLOCK_THREAD_CPUTIME_ID);
        const auto Wall0 = std::chrono::steady_clock::now();
        Work();
        Keep(ClockMs(CLOCK_THREAD_CPUTIME_ID) - Cpu0,
             std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Wall0).count());
    }
    // A save that hands part of its work to another thread of the process (the replaced file
    // let go of after the rename, which a plain rename does itself): the wall time is until
    // Work returns, as the user waits; the CPU time is the whole process's until every
    // descriptor opened meanwhile is closed again, less this thread's own waiting for that.
    // The next side then starts on a disk that no longer frees this one's old file.
    template <class F>
    void TimeSave(F Work) {
        const int Open = OpenDescriptors();
        const double Process0 = ClockMs(CLOCK_PROCESS_CPUTIME_ID);
        const auto Wall0 = std::chrono::steady_clock::now();
        Work();
        const double RunWall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Wall0).count();
        const double Wait0 = ClockMs(CLOCK_THREAD_CPUTIME_ID);
        const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (OpenDescriptors() > Open && std::chrono::steady_clock::now() < Deadline) {
            const timespec Nap{0, 200'000};
            ::nanosleep(&Nap, nullptr);
        }
        const double Waited = ClockMs(CLOCK_THREAD_CPUTIME_ID) - Wait0;
        Keep(ClockMs(CLOCK_PROCESS_CPUTIME_ID) - Process0 - Waited, RunWall);
    }
};

void PairCounters(benchmark::State& State, const TBest& Ours, const TBest& Anchor) {
    State.counters["ours_cpu_ms"] = Ours.Cpu;
    State.counters["ours_wall_ms"] = Ours.Wall;
    State.counters["anchor_cpu_ms"] = Anchor.Cpu;
    State.counters["anchor_wall_ms"] = Anchor.Wall;
    State.counters["ratio_cpu"] = Ours.Cpu / Anchor.Cpu;
    State.counters["ratio_wall"] = Ours.Wall / Anchor.Wall;
    // The medians of the runs, beside the best.
    State.counters["ours_cpu_median_ms"] = Median(Ours.Cpus);
    State.counters["anchor_cpu_median_ms"] = Median(Anchor.Cpus);
    State.counters["ratio_cpu_median"] = Median(Ours.Cpus) / Median(Anchor.Cpus);
    State.counters["ratio_wall_median"] = Median(Ours.Walls) / Median(Anchor.Walls);
}

void BM_GEXSortTwoColumns(benchmark::State& State) {
    if (!HaveSheet(State))
        return;
    TForm Form(nullptr);
    auto Grid = LoadedGrid(Form);
    const AnsiString Original = Grid->plan2string(0, 1, 7, 100'000);
    auto Expected = AnchorRows();
    AnchorSort(Expected);
    bool Checked = false;
    for (auto _ : State) {
        Grid->multiordena({1, 5});
        State.PauseTiming();
        if (!Checked && !SortedAsAnchor(*Grid, Expected)) {
            State.SkipWithError("the grid's order is not the stable sort's");
            return;
        }
        Checked = true;
        Grid->string2plan(Original, 0, 1, 7, 100'000);
        State.ResumeTiming();
    }
}
BENCHMARK(BM_GEXSortTwoColumns)->Unit(benchmark::kMillisecond);

void BM_AnchorStableSortTwoColumns(benchmark::State& State) {
    if (!HaveSheet(State))
        return;
    const auto Original = AnchorRows();
    for (auto _ : State) {
        State.PauseTiming();
        auto Rows = Original;
        State.ResumeTiming();
        AnchorSort(Rows);
        benchmark::DoNotOptimize(Rows.data());
    }
}
BENCHMARK(BM_AnchorStableSortTwoColumns)->Unit(benchmark::kMillisecond);

// The goal's pair: the grid's sort and the stable sort of the same rows, one after the other
// in each iteration (which goes first alternates), the grid's order checked every time. The
// grid's rows are put back between iterations either by reading the sheet again (each sort
// then finds the rows holding their lines of the file, as after opening a sheet) or as texts
// written into the cells (rows that no longer hold their lines).
void BM_SortBesideStableSort(benchmark::State& State, bool ReadAgain) {
    if (!HaveSheet(State))
        return;
    TForm Form(nullptr);
    auto Grid = LoadedGrid(Form);
    const AnsiString Original = Grid->plan2string(0, 1, 7, 100'000);
    const auto Unsorted = AnchorRows();
    auto Expected = Unsorted;
    AnchorSort(Expected);
    TBest Ours, Anchor;
    bool GridFirst = true;
    for (auto _ : State) {
        auto Rows = Unsorted;
        const auto SortGrid = [&] { Ours.Time([&] { Grid->multiordena({1, 5}); }); };
        const auto SortRows = [&] { Anchor.Time([&] { AnchorSort(Rows); }); };
        if (GridFirst) {
            SortGrid();
            SortRows();
        } else {
            SortRows();
            SortGrid();
        }
        GridFirst = !GridFirst;
        if (!SortedAsAnchor(*Grid, Expected) || Rows != Expected) {
            State.SkipWithError("the grid's order is not the stable sort's");
            return;
        }
        if (ReadAgain)
            Grid->LeArquivoXY(AnsiString(SheetFile()), 0, 1);
        else
            Grid->string2plan(Original, 0, 1, 7, 100'000);
    }
    PairCounters(State, Ours, Anchor);
}
BENCHMARK_CAPTURE(BM_SortBesideStableSort, AfterRead, true)->Unit(benchmark::kMillisecond)->Iterations(12);
BENCHMARK_CAPTURE(BM_SortBesideStableSort, AfterTextsWritten, false)->Unit(benchmark::kMillisecond)->Iterations(12);

void BM_GEXSaveSheet(benchmark::State& State) {
    if (!HaveSheet(State))
        return;
    TForm Form(nullptr);
    auto Grid = LoadedGrid(Form);
    const std::string Out = (fs::temp_directory_path() / "zent-grid-save.txt").string();
    for (auto _ : State)
        Grid->GravaArquivo(AnsiString(Out), 0, 1, 7, 100'000, -1, false);
    // The sheet read and written again is the sheet file byte for byte.
    QFile Saved(QString::fromStdString(Out)), Sheet(QString::fromStdString(SheetFile()));
    Saved.open(QIODevice::ReadOnly);
    Sheet.open(QIODevice::ReadOnly);
    const QByteArray Bytes = Saved.readAll();
    if (Bytes != Sheet.readAll())
        State.SkipWithError("the saved sheet differs from the sheet file");
    fs::remove(Out);
}
BENCHMARK(BM_GEXSaveSheet)->Unit(benchmark::kMillisecond);

void BM_AnchorFwriteSheet(benchmark::State& State) {
    if (!HaveSheet(State))
        return;
    QFile F(QString::fromStdString(SheetFile()));
    F.open(QIODevice::ReadOnly);
    const QByteArray All = F.readAll();
    const std::string Out = (fs::temp_directory_path() / "zent-grid-fwrite.txt").string();
    for (auto _ : State) {
        FILE* File = std::fopen(Out.c_str(), "wb");
        std::fwrite(All.constData(), 1, static_cast<std::size_t>(All.size()), File);
        std::fclose(File);
    }
    fs::remove(Out);
}
BENCHMARK(BM_AnchorFwriteSheet)->Unit(benchmark::kMillisecond);

// Not the goal's anchor: the least a save that survives a crash costs here (the bytes
// written and flushed to the disk, then renamed over the old file), which the grid's save,
// going through the save helper, cannot undercut.
void BM_ReferenceDurableWriteSheet(benchmark::State& State) {
    if (!HaveSheet(State))
        return;
    QFile F(QString::fromStdString(SheetFile()));
    F.open(QIODevice::ReadOnly);
    const QByteArray All = F.readAll();
    const std::string Out = (fs::temp_directory_path() / "zent-grid-durable.txt").string();
    const std::string Temp = Out + ".tmp";
    for (auto _ : State) {
        FILE* File = std::fopen(Temp.c_str(), "wb");
        std::fwrite(All.constData(), 1, static_cast<std::size_t>(All.size()), File);
        std::fflush(File);
        ::fsync(fileno(File));
        std::fclose(File);
        std::rename(Temp.c_str(), Out.c_str());
    }
    fs::remove(Out);
}
BENCHMARK(BM_ReferenceDurableWriteSheet)->Unit(benchmark::kMillisecond);

QByteArray SheetBytes() {
    QFile F(QString::fromStdString(SheetFile()));
    F.open(QIODevice::ReadOnly);
    return F.readAll();
}

// The same bytes written, flushed to the disk and renamed over the old file; FlushFolder also
// flushes the folder, so that the rename itself survives a crash, as the grid's save does.
void DurableWrite(const QByteArray& All, const std::string& Out, bool FlushFolder = false) {
    const std::string Temp = Out + ".tmp";
    FILE* File = std::fopen(Temp.c_str(), "wb");
    std::fwrite(All.constData(), 1, static_cast<std::size_t>(All.size()), File);
    std::fflush(File);
    ::fsync(fileno(File));
    std::fclose(File);
    std::rename(Temp.c_str(), Out.c_str());
    if (FlushFolder) {
        const int Folder = ::open(fs::path(Out).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::fsync(Folder);
        ::close(Folder);
    }
}

// The sheet's rows as a save writes them: cells joined by TAB, each row ended by CR LF.
QByteArray JoinedRows(const std::vector<std::vector<std::string>>& Rows) {
    QByteArray All;
    for (const auto& Row : Rows) {
        for (std::size_t C = 0; C < Row.size(); ++C) {
            if (C > 0)
                All += '\t';
            All.append(Row[C].data(), static_cast<qsizetype>(Row[C].size()));
        }
        All += "\r\n";
    }
    return All;
}

// What the grid went through between reading the sheet and the saves.
enum class TChange { None, Sorted, CellsEdited, RowsInsertedAtTop };

constexpr int InsertedRows = 10;

// Brings the grid (the sheet from row 1) and the anchor's rows through Change alike; the
// anchor's rows then hold what the grid's save must write. The sort is the stable sort the
// sort benchmarks check; 1 % of the cells (fixed seed) take new texts; the rows inserted at
// the top are empty.
void Apply(TChange Change, TGEX& Grid, std::vector<std::vector<std::string>>& Rows) {
    if (Change == TChange::Sorted) {
        Grid.multiordena({1, 5});
        AnchorSort(Rows);
    } else if (Change == TChange::CellsEdited) {
        std::mt19937 Chance(55);
        const std::size_t Cells = Rows.size() * 8 / 100;
        for (std::size_t I = 0; I < Cells; ++I) {
            const auto Row = static_cast<std::size_t>(Chance() % Rows.size()), Col = static_cast<std::size_t>(Chance() % 8);
            const std::string Text = "E" + std::to_string(I);
            Grid.SetCells(static_cast<int>(Col), static_cast<int>(Row) + 1, AnsiString(Text));
            Rows[Row][Col] = Text;
        }
    } else if (Change == TChange::RowsInsertedAtTop) {
        Grid.SetRowCount(Grid.RowCount() + InsertedRows);
        for (int I = 0; I < InsertedRows; ++I)
            Grid.inserelinha(1);
        Rows.insert(Rows.begin(), InsertedRows, std::vector<std::string>(8));
    }
}

// Not a save: the least its text costs here beyond the write of the bytes, for the grid as it
// stands. The rows that still hold their lines are copied from the kept text in runs of lines
// that follow each other there, the others joined from their cells, into a buffer of the
// save's size that is simply used again whenever it fills. Returns how many bytes it made.
std::size_t ComposeFloor(const TGEX& Grid, int LastRow, std::vector<char>& Buffer) {
    std::size_t Used = 0, Made = 0;
    const auto Put = [&](const char* Bytes, std::size_t Count) {
        Made += Count;
        while (Count > 0) {
            if (Used == Buffer.size())
                Used = 0;
            const std::size_t Piece = std::min(Count, Buffer.size() - Used);
            std::memcpy(Buffer.data() + Used, Bytes, Piece);
            Used += Piece;
            Bytes += Piece;
            Count -= Piece;
        }
    };
    const char *Run = nullptr, *RunEnd = nullptr;
    for (int R = 1; R <= LastRow; ++R) {
        if (const auto Line = Grid.RowSource(R); Line && Line->Tag == 1 && Line->Cols == 8) {
            if (Line->Bytes.data() != RunEnd) {
                if (Run)
                    Put(Run, static_cast<std::size_t>(RunEnd - Run));
                Run = Line->Bytes.data();
            }
            RunEnd = Line->Bytes.data() + Line->Bytes.size() + 2;
            continue;
        }
        if (Run)
            Put(Run, static_cast<std::size_t>(RunEnd - Run));
        Run = RunEnd = nullptr;
        const auto Cells = Grid.RowStrings(R);
        char Row[4096];
        std::size_t N = 0;
        for (std::size_t C = 0; C < 8; ++C) {
            if (C < Cells.size()) {
                std::memcpy(Row + N, Cells[C].data(), Cells[C].size());
                N += Cells[C].size();
            }
            Row[N++] = '\t';
        }
        Row[N - 1] = '\r';
        Row[N++] = '\n';
        Put(Row, N);
    }
    if (Run)
        Put(Run, static_cast<std::size_t>(RunEnd - Run));
    benchmark::DoNotOptimize(Buffer.data());
    return Made;
}

// The goal's pair: the grid's save and the write, flush and rename of the same bytes, one
// after the other in each iteration, and beside them the same write with the folder flushed
// too (what the grid's save does to be durable, which the goal's anchor leaves out). Which
// goes first turns round each iteration; every file is checked every time against the bytes
// the anchor's own rows make. The grid is saved as read, after a sort, after 1 % of its cells
// were edited, and after rows were inserted at its top.
void BM_SaveBesideDurableWrite(benchmark::State& State, TChange Change) {
    if (!HaveSheet(State))
        return;
    TForm Form(nullptr);
    auto Grid = LoadedGrid(Form);
    auto Rows = AnchorRows();
    Apply(Change, *Grid, Rows);
    const QByteArray All = JoinedRows(Rows);
    if (Change == TChange::None && All != SheetBytes()) {
        State.SkipWithError("the anchor's rows are not the sheet file");
        return;
    }
    const int LastRow = static_cast<int>(Rows.size());
    const std::string Saved = (fs::temp_directory_path() / ("zent-grid-pair-save-" + std::to_string(::getpid()))).string();
    const std::string Written = Saved + "-anchor", Flushed = Saved + "-flushed";
    TBest Ours, Anchor, Durable, Floor, FloorWarm;
    std::vector<char> FloorBuffer(1 << 20);
    int First = 0;
    for (auto _ : State) {
        const auto Side = [&](int Which) {
            if (Which == 0)
                Ours.TimeSave([&] { Grid->GravaArquivo(AnsiString(Saved), 0, 1, 7, LastRow, -1, false); });
            else if (Which == 1)
                Anchor.TimeSave([&] { DurableWrite(All, Written); });
            else
                Durable.TimeSave([&] { DurableWrite(All, Flushed, true); });
        };
        for (int I = 0; I < 3; ++I)
            Side((First + I) % 3);
        First = (First + 1) % 3;
        // As a save meets the grid's memory (after the other sides), then once more at once,
        // with all it reads still in the processor's caches.
        std::size_t Made = 0, MadeWarm = 0;
        Floor.Time([&] { Made = ComposeFloor(*Grid, LastRow, FloorBuffer); });
        FloorWarm.Time([&] { MadeWarm = ComposeFloor(*Grid, LastRow, FloorBuffer); });
        bool Same = Made == static_cast<std::size_t>(All.size()) && MadeWarm == Made;
        for (const std::string* Name : {&Saved, &Written, &Flushed}) {
            QFile F(QString::fromStdString(*Name));
            F.open(QIODevice::ReadOnly);
            Same = Same && F.readAll() == All;
        }
        if (!Same) {
            State.SkipWithError("a saved sheet differs from the rows the grid holds");
            break;
        }
    }
    PairCounters(State, Ours, Anchor);
    State.counters["durable_cpu_ms"] = Durable.Cpu;
    State.counters["durable_wall_ms"] = Durable.Wall;
    State.counters["ratio_cpu_durable"] = Ours.Cpu / Durable.Cpu;
    State.counters["ratio_wall_durable"] = Ours.Wall / Durable.Wall;
    // What a save that wrote the same bytes as the anchor and made them at the least cost
    // would come to, against the anchor: the floor under ratio_cpu_median.
    State.counters["compose_floor_cpu_median_ms"] = Median(Floor.Cpus);
    State.counters["compose_floor_warm_cpu_median_ms"] = Median(FloorWarm.Cpus);
    State.counters["ratio_cpu_floor_median"] = (Median(Anchor.Cpus) + Median(Floor.Cpus)) / Median(Anchor.Cpus);
    for (const std::string* Name : {&Saved, &Written, &Flushed})
        fs::remove(*Name);
}
BENCHMARK_CAPTURE(BM_SaveBesideDurableWrite, AsRead, TChange::None)->Unit(benchmark::kMillisecond)->Iterations(18);
BENCHMARK_CAPTURE(BM_SaveBesideDurableWrite, AfterSort, TChange::Sorted)->Unit(benchmark::kMillisecond)->Iterations(18);
BENCHMARK_CAPTURE(BM_SaveBesideDurableWrite, AfterEdits, TChange::CellsEdited)->Unit(benchmark::kMillisecond)->Iterations(18);
BENCHMARK_CAPTURE(BM_SaveBesideDurableWrite, AfterInsertAtTop, TChange::RowsInsertedAtTop)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(18);

} // namespace
