// Listing the values of one large section, as the uninstaller reads its list: the time per
// line must stay flat as the section grows (it grew with the square of its size).
#include "platform/rtl/IniFile.h"
#include "platform/rtl/StringList.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string BenchIni(int Lines) {
    const char* Tmp = std::getenv("TMPDIR");
    const auto Path = std::filesystem::path(Tmp && *Tmp ? Tmp : "/tmp") /
                      ("zent-bench-" + std::to_string(Lines) + ".ini");
    if (!std::filesystem::exists(Path)) {
        std::string Text = "[PRINCIPAL]\r\nItens=" + std::to_string(Lines) + "\r\n";
        for (int I = 1; I <= Lines; ++I)
            Text += "Arquivo" + std::to_string(I) + "=C:\\Programa\\pasta" + std::to_string(I % 97) +
                    "\\arquivo" + std::to_string(I) + ".dat\r\n";
        std::FILE* F = std::fopen(Path.c_str(), "wb");
        std::fwrite(Text.data(), 1, Text.size(), F);
        std::fclose(F);
    }
    return Path.string();
}

void BM_ReadSectionValues(benchmark::State& State) {
    const int Lines = static_cast<int>(State.range(0));
    const TIniFile Ini(BenchIni(Lines));
    TStringList Values;
    Ini.ReadSectionValues("PRINCIPAL", Values);
    if (Values.Count() != Lines + 1) {
        State.SkipWithError("the section did not read back whole");
        return;
    }
    for (auto _ : State)
        Ini.ReadSectionValues("PRINCIPAL", Values);
    State.counters["per_line"] = benchmark::Counter(
        static_cast<double>(State.iterations()) * Lines, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    State.SetComplexityN(Lines);
}

BENCHMARK(BM_ReadSectionValues)->Arg(20000)->Arg(40000)->Arg(300000)->Complexity()->Unit(benchmark::kMillisecond);

} // namespace
