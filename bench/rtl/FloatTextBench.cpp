// Number texts at the rate the grids and the record database make them: FloatToStr,
// FormatFloat with the sheet's fixed mask, and StrToFloat, over values of a typical table.
#include "platform/rtl/FloatFormat.h"
#include "platform/rtl/FloatParse.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

const std::vector<double>& SampleValues() {
    static const std::vector<double> Values = {
        0, 1, -1.5, 3.14159265358979, 1234567.891, 0.00005, 1E-7, 98.6, -273.15, 1E15, 2.0 / 3,
        6.02214076E23, 0.1 + 0.2, 42, 100.25};
    return Values;
}

// Once, before timing: every text reads back as its value (to the 15 digits FloatToStr gives).
bool RoundTrips(benchmark::State& State) {
    for (double Value : SampleValues()) {
        const double Back = StrToFloat(FloatToStr(Value));
        if (!(std::fabs(Back - Value) <= 1e-14 * std::fabs(Value))) {
            State.SkipWithError("a number text did not read back as its value");
            return false;
        }
    }
    return true;
}

void BM_FloatToStr(benchmark::State& State) {
    if (!RoundTrips(State))
        return;
    for (auto _ : State)
        for (double Value : SampleValues())
            benchmark::DoNotOptimize(FloatToStr(Value));
    State.SetItemsProcessed(State.iterations() * static_cast<long>(SampleValues().size()));
}
BENCHMARK(BM_FloatToStr)->Name("FloatToStr");

void BM_FormatFloat(benchmark::State& State) {
    if (FormatFloat("#,##0.########", 1234567.891).size() != 13) { // 1.234.567,891
        State.SkipWithError("the mask did not format the number");
        return;
    }
    for (auto _ : State)
        for (double Value : SampleValues())
            benchmark::DoNotOptimize(FormatFloat("#,##0.########", Value));
    State.SetItemsProcessed(State.iterations() * static_cast<long>(SampleValues().size()));
}
BENCHMARK(BM_FormatFloat)->Name("FormatFloat");

void BM_StrToFloat(benchmark::State& State) {
    std::vector<AnsiString> Texts;
    for (double Value : SampleValues())
        Texts.push_back(FloatToStr(Value));
    if (!RoundTrips(State))
        return;
    for (auto _ : State)
        for (const AnsiString& Text : Texts)
            benchmark::DoNotOptimize(StrToFloat(Text));
    State.SetItemsProcessed(State.iterations() * static_cast<long>(Texts.size()));
}
BENCHMARK(BM_StrToFloat)->Name("StrToFloat");

} // namespace
