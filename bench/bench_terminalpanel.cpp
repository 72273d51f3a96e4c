/*
 * Measures how responsive the main loop stays while a shell command floods the open protocol panel
 * with lines. One controller and one window serve all iterations, and the event loop that runs the
 * command also drives the panel and the probe timer. The results leave as counters beside the
 * benchmark's own time.
 */
#include "CommandRun.h"
#include "QmlWindow.h"
#include "RunBenchmarks.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

#include <algorithm>

Q_IMPORT_QML_PLUGIN(KavenluftPlugin)

namespace {

// isVisible() is false under a hidden ancestor, but an entry merely scrolled out of view still
// counts.
qsizetype visibleDelegates(QQuickItem* entries)
{
    const QList<QQuickItem*> all = QmlWindow::findAll(entries, QStringLiteral("entryText"));
    return std::count_if(all.begin(), all.end(), [](QQuickItem* entry) { return entry->isVisible(); });
}

// The protocol panel is open while a command prints its lines as fast as it can. A probe timer
// measures the longest time the main loop was kept from it and counts the panel's entry delegates.
void BM_ChattyCommandWithTheProtocolOpen(benchmark::State& state)
{
    const int lines = int(state.range(0));
    CommandRun run(QStringLiteral("seq 1 %1").arg(lines));
    CaffeinateController& controller = run.controller;

    // Declared after the run, so it is destroyed first, while the controller its panel uses still
    // exists.
    QmlWindow window;
    const bool loaded = window.load(R"(
            import QtQuick
            import Kavenluft
            TerminalPanel { controller: theController }
        )",
        {{QStringLiteral("theController"), QVariant::fromValue(&controller)}});
    if (!loaded) {
        state.SkipWithError("the protocol panel does not load");
        return;
    }
    QQuickItem* entries = window.find("entries");

    qint64 longestBlockMSecs = 0;
    qsizetype mostDelegates = 0;
    bool lastLineShown = true;
    for (auto _ : state) {
        // The log outlives an iteration; without this, the last line of the previous run could
        // pass for this one's.
        controller.clearLog();
        QElapsedTimer sinceProbe;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            // Read before the delegates are counted and restarted after, so the counting is not
            // charged to the next interval. With a 5 ms timer an idle loop reads about 5, and one
            // held up for 40 ms about 40.
            longestBlockMSecs = std::max(longestBlockMSecs, sinceProbe.elapsed());
            mostDelegates = std::max(mostDelegates, visibleDelegates(entries));
            sinceProbe.restart();
        });
        run.toItsEnd([&] {
            sinceProbe.start();
            probe.start(5);
        });
        probe.stop();

        bool shown = false;
        for (QQuickItem* entry : QmlWindow::findAll(entries, "entryText"))
            shown = shown || entry->property("text").toString() == QString::number(lines);
        lastLineShown = lastLineShown && shown;
    }
    state.counters["longestBlockMs"] = double(longestBlockMSecs);
    state.counters["mostVisibleDelegates"] = double(mostDelegates);
    state.counters["lastLineShown"] = lastLineShown ? 1 : 0;
}
BENCHMARK(BM_ChattyCommandWithTheProtocolOpen)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// The views need a GUI application; without a display they draw offscreen.
int main(int argc, char** argv)
{
    // Must precede the application object, which picks its platform plugin when constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
