#include "EventLog.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A chatty child's output: short numbered lines.
QString shortLines(int count)
{
    QString text;
    for (int number = 0; number < count; ++number)
        text += QStringLiteral("line %1\n").arg(number);
    return text;
}

// The yardstick: cutting the same text into a vector of strings and nothing else.
std::vector<std::string> plainSplit(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        lines.emplace_back(text, start, end - start);
        start = end + 1;
    }
    return lines;
}

double seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

// Feeds the text to one long-lived log in chunks of `chunkSize` characters (the whole text at
// once when 0), timing it beside the plain split of the same text.
void appendOutputBesidePlainSplit(benchmark::State& state, qsizetype chunkSize)
{
    const QString text = shortLines(int(state.range(0)));
    const std::string bytes = text.toStdString();
    const qsizetype step = chunkSize ? chunkSize : text.size();
    QStringList chunks;
    for (qsizetype start = 0; start < text.size(); start += step)
        chunks.append(text.sliced(start, std::min(step, text.size() - start)));

    EventLog log;
    int mostEntries = 0;
    QObject::connect(
        &log, &EventLog::rowsInserted, [&] { mostEntries = std::max(mostEntries, log.count()); });

    double appendSeconds = 0;
    double splitSeconds = 0;
    for (auto _ : state) {
        const Clock::time_point appendStart = Clock::now();
        for (const QString& chunk : chunks)
            log.appendOutput(chunk);
        const Clock::time_point splitStart = Clock::now();
        std::vector<std::string> lines = plainSplit(bytes);
        benchmark::DoNotOptimize(lines.data());
        const Clock::time_point end = Clock::now();

        appendSeconds += seconds(splitStart - appendStart);
        splitSeconds += seconds(end - splitStart);
        state.SetIterationTime(seconds(splitStart - appendStart));
    }

    const double iterations = double(state.iterations());
    state.counters["append_ms"] = appendSeconds / iterations * 1e3;
    state.counters["split_ms"] = splitSeconds / iterations * 1e3;
    state.counters["ratio"] = appendSeconds / splitSeconds;
    state.counters["most_entries"] = mostEntries;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_AppendOutputOneLargeChunk(benchmark::State& state)
{
    appendOutputBesidePlainSplit(state, 0);
}

// The same text as the pipe delivers it under load: 64 KiB reads.
void BM_AppendOutputPipeSizedChunks(benchmark::State& state)
{
    appendOutputBesidePlainSplit(state, 65536);
}

} // namespace

BENCHMARK(BM_AppendOutputOneLargeChunk)
    ->Arg(1 << 12)
    ->Arg(1 << 16)
    ->Arg(1 << 18)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendOutputPipeSizedChunks)
    ->Arg(1 << 16)
    ->Arg(1 << 18)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
