#include "FakeStatusNotifierWatcher.h"
#include "PrivateBus.h"
#include "VirtualDisplay.h"
#include "XClient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

// The app at rest: with the orb hidden and nothing running it should not wake up at all, and
// its memory should stay within 1.2 × an empty frameless window with a tray icon on the same
// scene graph backend. Beside it stands the least any Qt Quick Controls interface with a tray icon
// loads, which shows how much of the difference is the QML engine itself. All run side by side
// under an Xvfb of their own, with a private session bus whose status-notifier watcher is this
// program.

namespace {

constexpr int measuredSeconds = 10;

void waitFor(const std::function<bool()>& fact, int timeoutMs = 15000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!fact() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
}

// Context switches of every thread: each is a wake-up of the process.
qint64 contextSwitches(qint64 pid)
{
    qint64 total = 0;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks + u'/' + task + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches") || line.startsWith("nonvoluntary_ctxt_switches"))
                total += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    }
    return total;
}

// A field of /proc/<pid>/status in kB.
qint64 statusKb(qint64 pid, const char* field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(std::strlen(field) + 1).trimmed().split(' ').first().toLongLong();
    return -1;
}

struct Figures {
    qint64 wakeUps;
    qint64 rss;
    qint64 anonymous;
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    VirtualDisplay display;
    PrivateBus bus;
    if (!display.start() || !bus.start())
        return 1;
    FakeStatusNotifierWatcher watcher(bus.connect(QStringLiteral("watcher")), true);

    const QString home = QDir::temp().filePath(QStringLiteral("kavenluft-bench-idle"));
    QDir(home).removeRecursively();
    QDir().mkpath(home);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display.name());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    environment.insert(
        QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/system"));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));

    QProcess kavenluft;
    QProcess floor;
    QProcess controlsFloor;
    const std::array<QProcess*, 3> processes {&kavenluft, &floor, &controlsFloor};
    for (QProcess* process : processes) {
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    kavenluft.start(QStringLiteral(KAVENLUFT_APP), {});
    floor.start(QStringLiteral(KAVENLUFT_IDLE_FLOOR), {});
    controlsFloor.start(QStringLiteral(KAVENLUFT_IDLE_FLOOR), {QStringLiteral("--controls")});
    if (!std::ranges::all_of(processes, [](QProcess* process) { return process->waitForStarted(); }))
        return 1;

    // Every tray icon registered, the orb shown and then hidden, the floors' windows hidden.
    waitFor([&] { return watcher.registeredItems().size() == int(processes.size()); });
    XClient x(display.name());
    xcb_window_t orb = XCB_NONE;
    waitFor([&] { return (orb = x.shownWindowOf(kavenluft.processId())) != XCB_NONE; });
    x.close(orb);
    const auto allHidden = [&] {
        return std::ranges::all_of(
            processes, [&](QProcess* process) { return x.shownWindowOf(process->processId()) == XCB_NONE; });
    };
    waitFor(allHidden);
    if (watcher.registeredItems().size() != int(processes.size()) || !allHidden()) {
        std::fputs("The app or a floor did not come to rest.\n", stderr);
        return 1;
    }
    // Let start-up work (the first frame, deferred deletions) settle.
    QThread::sleep(1);

    std::array<qint64, 3> switchesBefore {};
    std::ranges::transform(processes, switchesBefore.begin(),
        [](QProcess* process) { return contextSwitches(process->processId()); });
    QThread::sleep(measuredSeconds);
    std::array<Figures, 3> figures {};
    for (std::size_t i = 0; i < processes.size(); ++i) {
        const qint64 pid = processes[i]->processId();
        figures[i]
            = {contextSwitches(pid) - switchesBefore[i], statusKb(pid, "VmRSS:"), statusKb(pid, "RssAnon:")};
    }
    const auto& [appFigures, floorFigures, controlsFigures] = figures;

    std::printf("Idle for %d s, orb hidden, nothing running (goal: 0 wake-ups, memory ≤ 1.2 × floor)\n",
        measuredSeconds);
    std::printf("%-40s %10s %12s %14s\n", "", "wake-ups", "RSS (kB)", "anon RSS (kB)");
    const auto row = [](const char* name, const Figures& f) {
        std::printf("%-40s %10lld %12lld %14lld\n", name, f.wakeUps, f.rss, f.anonymous);
    };
    const auto ratio = [&](const char* name, const Figures& base) {
        std::printf("%-40s %10s %12.2f %14.2f\n", name, "", double(appFigures.rss) / base.rss,
            double(appFigures.anonymous) / base.anonymous);
    };
    row("kavenluft", appFigures);
    row("floor: empty window + tray icon", floorFigures);
    row("Qt Quick Controls window + tray icon", controlsFigures);
    ratio("kavenluft / floor (the goal)", floorFigures);
    ratio("kavenluft / Qt Quick Controls window", controlsFigures);

    for (QProcess* process : processes) {
        process->terminate();
        process->waitForFinished(5000);
    }
    QDir(home).removeRecursively();
    return 0;
}
