/*
 * Times how the option records turn one fixed moment into an argument list or a sleep date.
 */
#include "Melatonin.h"
#include "Options.h"

#include <benchmark/benchmark.h>

namespace {

// Taken once at program start, so every iteration searches from the same moment; the time of day
// still differs between runs.
const QDateTime start = QDateTime::currentDateTimeUtc();

void BM_ArgumentsUnlimited(benchmark::State& state)
{
    const CaffeinateOptions options = CaffeinateOptions::madeAt(start);
    for (auto _ : state)
        benchmark::DoNotOptimize(options.arguments(start));
}
BENCHMARK(BM_ArgumentsUnlimited);

// The "until" mode runs a calendar search on every call.
void BM_ArgumentsUntil(benchmark::State& state)
{
    CaffeinateOptions options = CaffeinateOptions::madeAt(start);
    options.timeoutMode = TimeoutMode::until;
    // Waiting for a process is on too, so the gap to BM_ArgumentsUnlimited is not the calendar
    // search alone.
    options.waitEnabled = true;
    options.waitPIDText = QStringLiteral("4711");
    for (auto _ : state)
        benchmark::DoNotOptimize(options.arguments(start));
}
BENCHMARK(BM_ArgumentsUntil);

void BM_SleepDateUntil(benchmark::State& state)
{
    MelatoninOptions options = MelatoninOptions::madeAt(start);
    options.mode = MelatoninMode::until;
    for (auto _ : state)
        benchmark::DoNotOptimize(options.sleepDate(start));
}
BENCHMARK(BM_SleepDateUntil);

} // namespace
