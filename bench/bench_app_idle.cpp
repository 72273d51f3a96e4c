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

#include <cstdio>
#include <cstring>

// The app at rest: with the orb hidden and nothing running it should not wake up at all, and
// its memory should stay within 1.2 × an empty frameless window with a tray icon on the same
// scene graph backend. Both run side by side under an Xvfb of their own, with a private session
// bus whose status-notifier watcher is this program.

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
    for (QProcess* process : {&kavenluft, &floor}) {
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    kavenluft.start(QStringLiteral(KAVENLUFT_APP), {});
    floor.start(QStringLiteral(KAVENLUFT_IDLE_FLOOR), {});
    if (!kavenluft.waitForStarted() || !floor.waitForStarted())
        return 1;

    // Both tray icons registered, the orb shown and then hidden, the floor's window hidden.
    waitFor([&] { return watcher.registeredItems().size() == 2; });
    XClient x(display.name());
    xcb_window_t orb = XCB_NONE;
    waitFor([&] { return (orb = x.shownWindowOf(kavenluft.processId())) != XCB_NONE; });
    x.close(orb);
    waitFor([&] {
        return x.shownWindowOf(kavenluft.processId()) == XCB_NONE
            && x.shownWindowOf(floor.processId()) == XCB_NONE;
    });
    if (watcher.registeredItems().size() != 2 || x.shownWindowOf(kavenluft.processId()) != XCB_NONE) {
        std::fputs("The app or the floor did not come to rest.\n", stderr);
        return 1;
    }
    // Let start-up work (the first frame, deferred deletions) settle.
    QThread::sleep(1);

    const auto measure = [&] {
        const qint64 appBefore = contextSwitches(kavenluft.processId());
        const qint64 floorBefore = contextSwitches(floor.processId());
        QThread::sleep(measuredSeconds);
        return std::pair {
            Figures {contextSwitches(kavenluft.processId()) - appBefore,
                statusKb(kavenluft.processId(), "VmRSS:"), statusKb(kavenluft.processId(), "RssAnon:")},
            Figures {contextSwitches(floor.processId()) - floorBefore, statusKb(floor.processId(), "VmRSS:"),
                statusKb(floor.processId(), "RssAnon:")}};
    };
    const auto [appFigures, floorFigures] = measure();

    std::printf("Idle for %d s, orb hidden, nothing running (goal: 0 wake-ups, memory ≤ 1.2 × floor)\n",
        measuredSeconds);
    std::printf("%-34s %10s %12s %14s\n", "", "wake-ups", "RSS (kB)", "anon RSS (kB)");
    std::printf("%-34s %10lld %12lld %14lld\n", "kavenluft", appFigures.wakeUps, appFigures.rss,
        appFigures.anonymous);
    std::printf("%-34s %10lld %12lld %14lld\n", "floor: empty window + tray icon", floorFigures.wakeUps,
        floorFigures.rss, floorFigures.anonymous);
    std::printf("%-34s %10s %12.2f %14.2f\n", "kavenluft / floor", "",
        double(appFigures.rss) / floorFigures.rss, double(appFigures.anonymous) / floorFigures.anonymous);

    for (QProcess* process : {&kavenluft, &floor}) {
        process->terminate();
        process->waitForFinished(5000);
    }
    QDir(home).removeRecursively();
    return 0;
}
