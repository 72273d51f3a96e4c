#include "CommandRun.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

// A command that prints a million short lines runs through the controller to its end, with a
// probe timer that measures the longest time the main loop was kept from it.
void BM_ChattyCommandThroughTheController(benchmark::State& state)
{
    const int lines = int(state.range(0));
    CommandRun run(QStringLiteral("seq 1 %1").arg(lines));
    CaffeinateController& controller = run.controller;

    qint64 longestBlockMSecs = 0;
    bool lastLineLogged = true;
    int mostEntries = 0;
    for (auto _ : state) {
        QElapsedTimer sinceProbe;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            longestBlockMSecs = std::max(longestBlockMSecs, sinceProbe.restart());
            mostEntries = std::max(mostEntries, controller.log()->count());
        });
        run.toItsEnd([&] {
            sinceProbe.start();
            probe.start(5);
        });
        const QList<LogEntry> entries = controller.log()->entries();
        lastLineLogged = lastLineLogged && entries.size() >= 2
            && entries.at(entries.size() - 2).text == QString::number(lines);
    }
    state.counters["longestBlockMs"] = double(longestBlockMSecs);
    state.counters["mostEntries"] = mostEntries;
    state.counters["lastLineLogged"] = lastLineLogged ? 1 : 0;
}
BENCHMARK(BM_ChattyCommandThroughTheController)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The highest resident size since the last reset, in MB.
double peakResidentMBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return -1;
}

void resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// The app's peak memory while a command prints 200 MB without a line break, beside the same run
// of a short command; the log's bound should keep the difference small.
void BM_EndlessLineBesideAShortCommand(benchmark::State& state)
{
    const qint64 bytes = state.range(0);
    double shortPeak = 0;
    double endlessPeak = 0;
    qsizetype longestEntry = 0;
    for (auto _ : state) {
        {
            CommandRun run(QStringLiteral("echo kurz"));
            resetPeakResident();
            run.toItsEnd();
            shortPeak = std::max(shortPeak, peakResidentMBytes());
        }
        CommandRun run(QStringLiteral("head -c %1 /dev/zero | tr '\\0' x").arg(bytes));
        resetPeakResident();
        run.toItsEnd();
        endlessPeak = std::max(endlessPeak, peakResidentMBytes());
        for (const LogEntry& entry : run.controller.log()->entries())
            longestEntry = std::max(longestEntry, entry.text.size());
    }
    state.counters["shortPeakMB"] = shortPeak;
    state.counters["endlessPeakMB"] = endlessPeak;
    state.counters["differenceMB"] = endlessPeak - shortPeak;
    state.counters["longestEntry"] = double(longestEntry);
}
BENCHMARK(BM_EndlessLineBesideAShortCommand)->Arg(200'000'000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
