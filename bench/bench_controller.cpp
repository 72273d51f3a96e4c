#include "CaffeinateController.h"
#include "FakePlatform.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

// A command that prints a million short lines runs through the controller to its end, with a
// probe timer that measures the longest time the main loop was kept from it.
void BM_ChattyCommandThroughTheController(benchmark::State& state)
{
    const int lines = int(state.range(0));
    // The keep-awake tool takes no lock of the machine's own while it is measured.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/kavenluft-bench");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kavenluft-bench");
    FakePlatform platform;
    platform.tools[Platform::Tool::caffeinate] = QStringLiteral(KAVENLUFT_TOOLS_DIR "/caffeinate");
    CaffeinateController controller(platform);
    controller.changeOptions([lines](CaffeinateOptions& options) {
        options.commandEnabled = true;
        options.command = QStringLiteral("seq 1 %1").arg(lines);
    });

    qint64 longestBlockMSecs = 0;
    bool lastLineLogged = true;
    int mostEntries = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QObject::connect(&controller, &CaffeinateController::sessionChanged, &loop, [&] {
            if (!controller.session())
                loop.quit();
        });
        QElapsedTimer sinceProbe;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            longestBlockMSecs = std::max(longestBlockMSecs, sinceProbe.restart());
            mostEntries = std::max(mostEntries, controller.log()->count());
        });
        controller.start();
        sinceProbe.start();
        probe.start(5);
        loop.exec();
        const QList<LogEntry> entries = controller.log()->entries();
        lastLineLogged = lastLineLogged && entries.size() >= 2
            && entries.at(entries.size() - 2).text == QString::number(lines);
    }
    state.counters["longestBlockMs"] = double(longestBlockMSecs);
    state.counters["mostEntries"] = mostEntries;
    state.counters["lastLineLogged"] = lastLineLogged ? 1 : 0;
}
BENCHMARK(BM_ChattyCommandThroughTheController)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
