// The spreadsheet grid on the anchor sheet (100,000 rows x 8 columns, made by the anchor's
// generator): loading the file and painting the first screen, sorting by two columns, and
// saving, each beside the anchor's way of doing the same work in this run (a
// QStandardItemModel loaded from the file, std::stable_sort of the rows, one fwrite; the
// save also beside the same bytes written, flushed to the disk and renamed into place).
// ZENT_ANCHORS names the anchors' folder (default ../shared/anchors beside the sources).
#include "data/grid/GEX.h"

#include "platform/gfx/Bitmap.h"
#include "platform/gui/Form.h"

#include <QByteArray>
#include <QFile>
#include <QStandardItemModel>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string& SheetFile() {
    static const std::string File = [] {
        const char* Env = std::getenv("ZENT_ANCHORS");
        const fs::path Anchors = Env ? fs::path(Env) : fs::path(ZENT_SOURCE_DIR) / ".." / "shared" / "anchors";
        const fs::path Out = fs::temp_directory_path() / "zent-grid-anchor.txt";
        if (!fs::exists(Out)) {
            const std::string Command = "python3 '" + (Anchors / "grid" / "gen.py").string() + "' '" + Out.string() + "'";
            if (std::system(Command.c_str()) != 0)
                return std::string();
        }
        return Out.string();
    }();
    return File;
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
        State.SkipWithError("the anchor sheet could not be made (set ZENT_ANCHORS)");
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

void BM_GEXSortTwoColumns(benchmark::State& State) {
    if (!HaveSheet(State))
        return;
    TForm Form(nullptr);
    auto Grid = LoadedGrid(Form);
    const AnsiString Original = Grid->plan2string(0, 1, 7, 100'000);
    for (auto _ : State) {
        Grid->multiordena({1, 5});
        State.PauseTiming();
        Grid->string2plan(Original, 0, 1, 7, 100'000);
        State.ResumeTiming();
    }
}
BENCHMARK(BM_GEXSortTwoColumns)->Unit(benchmark::kMillisecond);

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

void BM_AnchorStableSortTwoColumns(benchmark::State& State) {
    if (!HaveSheet(State))
        return;
    const auto Original = AnchorRows();
    for (auto _ : State) {
        State.PauseTiming();
        auto Rows = Original;
        State.ResumeTiming();
        std::stable_sort(Rows.begin(), Rows.end(),
                         [](auto& A, auto& B) { return A[1] != B[1] ? A[1] < B[1] : A[5] < B[5]; });
        benchmark::DoNotOptimize(Rows.data());
    }
}
BENCHMARK(BM_AnchorStableSortTwoColumns)->Unit(benchmark::kMillisecond);

void BM_GEXSaveSheet(benchmark::State& State) {
    if (!HaveSheet(State))
        return;
    TForm Form(nullptr);
    auto Grid = LoadedGrid(Form);
    const std::string Out = (fs::temp_directory_path() / "zent-grid-save.txt").string();
    for (auto _ : State)
        Grid->GravaArquivo(AnsiString(Out), 0, 1, 7, 100'000, -1, false);
    // The sheet read and written again is the anchor's file byte for byte.
    QFile Saved(QString::fromStdString(Out)), Sheet(QString::fromStdString(SheetFile()));
    Saved.open(QIODevice::ReadOnly);
    Sheet.open(QIODevice::ReadOnly);
    const QByteArray Bytes = Saved.readAll();
    if (Bytes != Sheet.readAll())
        State.SkipWithError("the saved sheet differs from the anchor's file");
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

} // namespace
