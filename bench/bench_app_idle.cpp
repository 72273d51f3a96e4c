#include "FakeStatusNotifierWatcher.h"
#include "PrivateBus.h"
#include "VirtualDisplay.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>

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

// The top-level window of `pid` that is mapped, if any; and asks it to close.
struct Display {
    explicit Display(const QString& name)
        : connection(xcb_connect(name.toLatin1().constData(), nullptr))
    {
    }
    ~Display() { xcb_disconnect(connection); }

    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, false, std::strlen(name), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }

    xcb_window_t mappedWindowOf(qint64 pid)
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_query_tree_reply_t* tree
            = xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
        xcb_window_t found = XCB_NONE;
        const xcb_atom_t pidAtom = atom("_NET_WM_PID");
        for (int i = 0; tree && i < xcb_query_tree_children_length(tree) && found == XCB_NONE; ++i) {
            const xcb_window_t window = xcb_query_tree_children(tree)[i];
            xcb_get_property_reply_t* property = xcb_get_property_reply(connection,
                xcb_get_property(connection, false, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
            xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
                connection, xcb_get_window_attributes(connection, window), nullptr);
            if (property && xcb_get_property_value_length(property) == 4 && attributes
                && attributes->map_state == XCB_MAP_STATE_VIEWABLE
                && *static_cast<const uint32_t*>(xcb_get_property_value(property)) == pid)
                found = window;
            std::free(property);
            std::free(attributes);
        }
        std::free(tree);
        return found;
    }

    void close(xcb_window_t window)
    {
        xcb_client_message_event_t event {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom("WM_PROTOCOLS");
        event.data.data32[0] = atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(
            connection, false, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        xcb_flush(connection);
    }

    xcb_connection_t* connection;
};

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
    Display x(display.name());
    xcb_window_t orb = XCB_NONE;
    waitFor([&] { return (orb = x.mappedWindowOf(kavenluft.processId())) != XCB_NONE; });
    x.close(orb);
    waitFor([&] {
        return x.mappedWindowOf(kavenluft.processId()) == XCB_NONE
            && x.mappedWindowOf(floor.processId()) == XCB_NONE;
    });
    if (watcher.registeredItems().size() != 2 || x.mappedWindowOf(kavenluft.processId()) != XCB_NONE) {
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
