// Adding shapes one by one, as drawing them does: each new shape is named after the largest
// number of its kind, which must not cost more as the list grows (the time per shape at 1,000
// and at 10,000 shapes should be the same).
#include "editor2d/ShapeGeometry.h"
#include "editor2d/ShapeModel.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const std::int32_t Kinds[] = {tvRetangulo, tvElipse, tvPoligono, tvCubo, tvTexto};

void AddShapes(ShapeModel& Model, int Count) {
    for (int I = 0; I < Count; ++I) {
        TObjetoVetorial& T = Model.Template();
        T.Tipo = Kinds[I % 5];
        T.SubTipo = T.Tipo == tvPoligono ? stPoligono : 0;
        PoePonto(0, T, 0, 0, 10, 10);
        PoePonto(1, T, 0, 0, 20, 30);
        Model.AdicionaObjeto();
    }
}

void BM_AdicionaObjetos(benchmark::State& State) {
    const int Count = static_cast<int>(State.range(0));
    for (auto _ : State) {
        State.PauseTiming();
        {
            ShapeModel Model;
            State.ResumeTiming();
            AddShapes(Model, Count);
            State.PauseTiming();
            // Once is enough, but it is cheap: the last of each kind has the count's number.
            const std::string Expected = "texto" + std::to_string(Count / 5);
            if (Model.NumeroDeObjetos() != Count ||
                TextoDoObjeto(*Model.PegaObjeto(Count - 1)).rfind(Expected + "|", 0) != 0) {
                State.SkipWithError("the shapes were not added with their names");
                return;
            }
        }
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * Count);
}
BENCHMARK(BM_AdicionaObjetos)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
