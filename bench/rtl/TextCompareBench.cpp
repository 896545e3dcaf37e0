// The cost of the fixed collation against plain byte comparison, on words of the kind the
// grids and the record database sort.
#include "platform/rtl/TextCompare.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

std::vector<AnsiString> SampleWords() {
    return {"Temperatura do forno"_a, "temperatura do FORNO"_a, "Pressão da caldeira"_a,
            "Pressao da caldeira"_a,   "Vazão de água"_a,      "Nível do tanque"_a,
            "nivel do tanque 2"_a,     "Válvula de alívio"_a};
}

template <int (*Compare)(std::string_view, std::string_view)>
void BM_Compare(benchmark::State& State) {
    const auto Words = SampleWords();
    // Once: each word equals itself and some pair differs, so the comparisons ran on the texts.
    bool Differs = false;
    for (const auto& A : Words) {
        Differs |= Compare(A, Words.front()) != 0;
        if (Compare(A, A) != 0) {
            State.SkipWithError("a word did not equal itself");
            return;
        }
    }
    if (!Differs) {
        State.SkipWithError("no two words differed");
        return;
    }
    for (auto _ : State)
        for (const auto& A : Words)
            for (const auto& B : Words)
                benchmark::DoNotOptimize(Compare(A, B));
    State.SetItemsProcessed(State.iterations() * static_cast<long>(Words.size() * Words.size()));
}

BENCHMARK(BM_Compare<CompareStr>)->Name("CompareStr");
BENCHMARK(BM_Compare<CompareText>)->Name("CompareText");
BENCHMARK(BM_Compare<AnsiCompareText>)->Name("AnsiCompareText");
BENCHMARK(BM_Compare<AnsiCompareStr>)->Name("AnsiCompareStr");

} // namespace
