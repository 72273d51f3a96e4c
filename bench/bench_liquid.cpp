#include "Views/Liquid.h"

#include <benchmark/benchmark.h>

// One timer tick's work. It allocates nothing: under
//   heaptrack build/bin/kavenluft_bench --benchmark_filter=Liquid
// no allocation has step() or outline() in its stack, and the total does not grow with the
// number of iterations.

namespace {

constexpr double frameTime = 1.0 / 60;

// A hovered orb in a window that is being dragged: every force of the ring is in play.
void prepareBusyOrb(LiquidModel& model, QPointF& window)
{
    model.setWindowOrigin([&window] { return std::optional(window); });
    model.setPointer(LiquidModel::circleCentre + QPointF(60, 40));
    model.ripple();
}

void BM_LiquidStepAndOutline(benchmark::State& state)
{
    LiquidModel model;
    QPointF window(400, 300);
    prepareBusyOrb(model, window);
    int n = 0;
    for (auto _ : state) {
        window.rx() += (++n % 120 < 60) ? 12 : -12;
        benchmark::DoNotOptimize(model.step(frameTime));
        LiquidOutline outline = model.outline();
        benchmark::DoNotOptimize(outline);
    }
}
BENCHMARK(BM_LiquidStepAndOutline);

// The open panel changing height: the rounded rectangle is searched again on most steps.
void BM_LiquidStepAndOutlineWhileResizing(benchmark::State& state)
{
    LiquidModel model;
    QPointF window(400, 300);
    prepareBusyOrb(model, window);
    model.setOpen(true);
    int n = 0;
    for (auto _ : state) {
        if (++n % 30 == 0)
            model.updateTargetHeight(n % 60 == 0 ? 300 : 500);
        benchmark::DoNotOptimize(model.step(frameTime));
        LiquidOutline outline = model.outline();
        benchmark::DoNotOptimize(outline);
    }
}
BENCHMARK(BM_LiquidStepAndOutlineWhileResizing);

} // namespace
