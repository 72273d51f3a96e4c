#include "Melatonin.h"
#include "Options.h"

#include <benchmark/benchmark.h>

namespace {

const QDateTime start = QDateTime::currentDateTimeUtc();

void argumentsUnlimited(benchmark::State& state)
{
    const CaffeinateOptions options = CaffeinateOptions::madeAt(start);
    for (auto _ : state)
        benchmark::DoNotOptimize(options.arguments(start));
}
BENCHMARK(argumentsUnlimited);

// The "until" mode runs a calendar search on every call.
void argumentsUntil(benchmark::State& state)
{
    CaffeinateOptions options = CaffeinateOptions::madeAt(start);
    options.timeoutMode = TimeoutMode::until;
    options.waitEnabled = true;
    options.waitPIDText = QStringLiteral("4711");
    for (auto _ : state)
        benchmark::DoNotOptimize(options.arguments(start));
}
BENCHMARK(argumentsUntil);

void sleepDateUntil(benchmark::State& state)
{
    MelatoninOptions options = MelatoninOptions::madeAt(start);
    options.mode = MelatoninMode::until;
    for (auto _ : state)
        benchmark::DoNotOptimize(options.sleepDate(start));
}
BENCHMARK(sleepDateUntil);

} // namespace
