/*
 * Checks how DesktopApplications lists running applications from the systemd user manager's units
 * and from the X11 client list, and how desktop entries give them names and icons. main() first
 * sets up the environment, and initTestCase then writes the entries and opens the connection that
 * the cases share. A case typically fills a fake manager through services.run, or the client list
 * through WindowManager, with IDs of real processes. It then calls watch() and compares the
 * resulting list. Later changes arrive as signals, so they are awaited with QTRY macros.
 */
#include "ApplicationNames.h"
#include "FakeSystemdManager.h"
#include "PrivateBus.h"
#include "ServiceThread.h"
#include "StandInProcess.h"
#include "System.h"
#include "VirtualDisplay.h"
#include "platform/ApplicationUnits.h"
#include "platform/RunningApplications.h"

#include <QCoreApplication>
#include <QDBusInterface>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The desktop entries every case can name; the folder is the only XDG data folder of the test.
const QList<std::pair<const char*, const char*>> entries = {
    {"org.example.Editor.desktop",
        "[Desktop Entry]\nType=Application\nName=Editor\nName[de]=Schreiber\nIcon=accessories-text-editor\n"
        "Exec=true\n"},
    {"org.example.Plain.desktop", "[Desktop Entry]\nType=Application\nName=Plain\nExec=true\n"},
    {"org.example.Helper.desktop",
        "[Desktop Entry]\nType=Application\nName=Helper\nNoDisplay=true\nExec=true\n"},
    {"org.example.Removed.desktop",
        "[Desktop Entry]\nType=Application\nName=Removed\nHidden=true\nExec=true\n"},
    {"org.example.Broken.desktop", "this is not a desktop entry\n\x01\x02"},
    {"org.example.Nameless.desktop", "[Desktop Entry]\nType=Application\nExec=true\n"},
    {"org.example.Uninstalled.desktop",
        "[Desktop Entry]\nType=Application\nName=Uninstalled\nExec=/nonexistent/program\n"},
    {"terminal-tool.desktop", "[Desktop Entry]\nType=Application\nName=Terminal Tool\nExec=true\n"},
    {"viewer.desktop",
        "[Desktop Entry]\nType=Application\nName=Viewer\nIcon=/opt/viewer/icon.png\nExec=true\n"},
};

// Entries the session starts by itself, in the user's autostart folder.
const QList<std::pair<const char*, const char*>> autostartEntries = {
    {"org.example.Daemon.desktop",
        "[Desktop Entry]\nType=Application\nName=Daemon\nNoDisplay=true\nExec=true\n"},
    {"org.example.Startup.desktop", "[Desktop Entry]\nType=Application\nName=Beim Start\nExec=true\n"},
};

// Made on the first call, in main(), and kept until the program exits, so the paths put into the
// environment stay valid for the whole run.
QTemporaryDir& dataHome()
{
    static QTemporaryDir folder;
    return folder;
}

// Writes the entries into `folder` of the data home, made if missing; false when one fails.
bool writeEntries(const QString& folder, const QList<std::pair<const char*, const char*>>& list)
{
    const QDir directory(dataHome().filePath(folder));
    // Makes the folder itself along with its parents, which config/autostart needs.
    if (!directory.mkpath(u"."_s))
        return false;
    for (const auto& [name, content] : list) {
        QFile file(directory.filePath(QLatin1String(name)));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(content);
    }
    return true;
}

// The window manager's part on the private X server: windows with a process ID and hints,
// listed on the root window's _NET_CLIENT_LIST.
class WindowManager {
public:
    // A null display name makes XCB read DISPLAY, which main() has pointed at the private server
    // by then.
    WindowManager()
        : connection(xcb_connect(nullptr, nullptr))
    {
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    }
    ~WindowManager()
    {
        // The windows vanish with the connection, but a property of the root window stays. Without
        // this the next case would find a list of windows that no longer exist.
        setClientList({});
        xcb_disconnect(connection);
    }
    bool isConnected() const { return !xcb_connection_has_error(connection); }

    // A pid of 0, an empty wmClass and a false isDock each leave their property off the window, so
    // a case can also show a window that lacks it.
    struct Window {
        uint pid = 0;
        QByteArray wmClass; // "instance\0Class\0"
        bool isDock = false;
    };

    xcb_window_t create(const Window& window)
    {
        // The window is never mapped. Its properties and its place in the client list are what the
        // tests need.
        const xcb_window_t id = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, id, root, 0, 0, 10, 10, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        if (window.pid)
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL,
                32, 1, &window.pid);
        if (!window.wmClass.isEmpty())
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                window.wmClass.size(), window.wmClass.constData());
        if (window.isDock) {
            const xcb_atom_t dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atom("_NET_WM_WINDOW_TYPE"),
                XCB_ATOM_ATOM, 32, 1, &dock);
        }
        // Sends the buffered requests without waiting for them. The server handles one
        // connection's requests in order, so the round trip in setClientList covers the windows
        // created before it.
        xcb_flush(connection);
        return id;
    }

    // Replaces the whole list. An empty one leaves the property in place with no items.
    void setClientList(const QList<xcb_window_t>& windows)
    {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, atom("_NET_CLIENT_LIST"),
            XCB_ATOM_WINDOW, 32, windows.size(), windows.constData());
        // This is the member below, which takes no connection, not the xcb-util function of the
        // same name.
        xcb_aux_sync();
    }

private:
    xcb_atom_t atom(const char* name)
    {
        // The 0 asks the server to create a missing atom, so XCB_ATOM_NONE comes back only when
        // there is no reply. The reply is allocated with malloc and belongs to the caller; freeing
        // a null one does nothing.
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }
    // A round trip, so the server has done everything asked before the test goes on.
    void xcb_aux_sync()
    {
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }

    xcb_connection_t* connection;
    // Root window of the first screen, where the client list is kept.
    xcb_window_t root = 0;
};

// The empty optional counts as false, so QTRY_VERIFY can poll this until the process shows up.
std::optional<RunningApplication> withPid(const QList<RunningApplication>& applications, qint32 pid)
{
    for (const RunningApplication& application : applications) {
        if (application.pid == pid)
            return application;
    }
    return std::nullopt;
}

} // namespace

// QCOMPARE finds this by argument-dependent lookup and prints a differing entry with it, for
// example "4711 Viewer /opt/viewer/icon.png". The caller owns the returned text. Name and icon go
// into one arg() call, so a percent sign and digit inside a name are not replaced.
char* toString(const RunningApplication& application)
{
    return QTest::toString(u"%1 %2 %3"_s.arg(application.pid).arg(application.name, application.iconName));
}

class RunningApplicationsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void desktopIds_data();
    void desktopIds();
    void applicationOfAUnit_data();
    void applicationOfAUnit();
    void neverItself();
    void theProcessThatStartedTheOthers();
    void launchesAndEndsWhileWatching();
    void deafWhileNotWatching();
    void windowsOfTheX11ClientList();
    void oneEntryForAUnitAndItsWindow();
    void noX11InAWaylandSession();

private:
    // Watches until the first list is in.
    static bool watch(DesktopApplications& applications);

    // Declared before client, so the connection object is destroyed before the bus.
    std::optional<PrivateBus> bus;
    QDBusConnection client {QString()};
};

void RunningApplicationsTest::initTestCase()
{
    // The folders must match main(): applications lies below XDG_DATA_HOME, and config is
    // XDG_CONFIG_HOME.
    QVERIFY(writeEntries(u"applications"_s, entries));
    QVERIFY(writeEntries(u"config/autostart"_s, autostartEntries));
    // Outside every folder of entries.
    QVERIFY(writeEntries(
        u"."_s, {{"outside.desktop", "[Desktop Entry]\nType=Application\nName=Draussen\nExec=true\n"}}));

    bus.emplace();
    QVERIFY(bus->start());
    client = bus->connect(u"client"_s);
    QVERIFY(client.isConnected());
}

// A dash may end a launcher's name or belong to the ID, and the unit name does not tell which. So
// several candidates are expected, the longest first, each next one cut at a further dash.
void RunningApplicationsTest::desktopIds_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QStringList>("ids");

    QTest::newRow("launcher and scope")
        << u"app-gnome-org.gnome.Terminal-4711.scope"_s
        << QStringList {u"gnome-org.gnome.Terminal.desktop"_s, u"org.gnome.Terminal.desktop"_s};
    // The last part of a scope is dropped even when it is not a number.
    QTest::newRow("no launcher") << u"app-org.kde.konsole-a1b2c3.scope"_s
                                 << QStringList {u"org.kde.konsole.desktop"_s};
    // \x2d is systemd's escape for a dash. It must be decoded after the name is split, or
    // "esr.desktop" would turn up as a third candidate.
    QTest::newRow("escaped dash") << u"app-gnome-firefox\\x2desr-99.scope"_s
                                  << QStringList {u"gnome-firefox-esr.desktop"_s, u"firefox-esr.desktop"_s};
    // Without "app-" and "-12" this leaves flatpak-terminal-tool, whose two dashes give three
    // candidates.
    QTest::newRow("unescaped dash") << u"app-flatpak-terminal-tool-12.scope"_s
                                    << QStringList {u"flatpak-terminal-tool.desktop"_s,
                                           u"terminal-tool.desktop"_s, u"tool.desktop"_s};
    QTest::newRow("service with instance")
        << u"app-gnome-org.gnome.Nautilus@autostart.service"_s
        << QStringList {u"gnome-org.gnome.Nautilus.desktop"_s, u"org.gnome.Nautilus.desktop"_s};
    QTest::newRow("service") << u"app-viewer.service"_s << QStringList {u"viewer.desktop"_s};
    QTest::newRow("session scope") << u"session-2.scope"_s << QStringList {};
    // Begins with "app" but not with "app-", so it is no application's unit.
    QTest::newRow("slice") << u"app.slice"_s << QStringList {};
    QTest::newRow("other service") << u"dbus-broker.service"_s << QStringList {};
    // Once the prefix and "-1" are gone nothing remains, and a bare ".desktop" must not come out
    // as an ID.
    QTest::newRow("nothing between") << u"app--1.scope"_s << QStringList {};
}

void RunningApplicationsTest::desktopIds()
{
    QFETCH(QString, unit);
    QFETCH(QStringList, ids);
    QCOMPARE(ApplicationUnits::desktopIds(unit), ids);
}

bool RunningApplicationsTest::watch(DesktopApplications& applications)
{
    // wait() counts only signals that arrive after it is called, so the first list has to come
    // through the event loop and not from inside setWatching(). It has to be announced even when
    // empty, as noX11InAWaylandSession relies on that. If nothing comes before the default
    // timeout, the result is false.
    QSignalSpy changed(&applications, &RunningApplications::applicationsChanged);
    applications.setWatching(true);
    return changed.wait();
}

// Rows that are not listed leave name and icon empty. "sleep" is the name of the process itself,
// expected wherever no usable entry is found.
void RunningApplicationsTest::applicationOfAUnit_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("icon");

    // The first candidate, gnome-org.example.Editor.desktop, has no file, so the second one
    // supplies the name.
    QTest::newRow("localised name and theme icon") << u"app-gnome-org.example.Editor-1.scope"_s << true
                                                   << u"Schreiber"_s << u"accessories-text-editor"_s;
    QTest::newRow("no icon") << u"app-org.example.Plain-2.scope"_s << true << u"Plain"_s << QString();
    QTest::newRow("icon file") << u"app-viewer@x.service"_s << true << u"Viewer"_s
                               << u"/opt/viewer/icon.png"_s;
    QTest::newRow("unescaped dash in the id")
        << u"app-flatpak-terminal-tool-3.scope"_s << true << u"Terminal Tool"_s << QString();
    // NoDisplay and Hidden differ in effect. NoDisplay keeps the application off the list, while
    // Hidden in the next row makes the entry count as absent, so the process is listed under its
    // own name.
    QTest::newRow("kept out of menus")
        << u"app-org.example.Helper-4.scope"_s << false << QString() << QString();
    QTest::newRow("deleted entry") << u"app-org.example.Removed-5.scope"_s << true << u"sleep"_s << QString();
    QTest::newRow("broken entry") << u"app-org.example.Broken-6.scope"_s << true << u"sleep"_s << QString();
    QTest::newRow("entry without a name")
        << u"app-org.example.Nameless-7.scope"_s << true << u"sleep"_s << QString();
    QTest::newRow("program not installed")
        << u"app-org.example.Uninstalled-9.scope"_s << true << u"sleep"_s << QString();
    // The entry exists only in the autostart folder, so that folder has to be searched too for its
    // NoDisplay to take effect.
    QTest::newRow("autostart helper")
        << u"app-gnome-org.example.Daemon-10.scope"_s << false << QString() << QString();
    QTest::newRow("autostart application")
        << u"app-org.example.Startup@autostart.service"_s << true << u"Beim Start"_s << QString();
    QTest::newRow("no entry") << u"app-gnome-org.example.Missing-8.scope"_s << true << u"sleep"_s
                              << QString();
}

void RunningApplicationsTest::applicationOfAUnit()
{
    QFETCH(QString, unit);
    QFETCH(bool, listed);
    QFETCH(QString, name);
    QFETCH(QString, icon);

    ServiceThread services(*bus);
    FakeSystemdManager* systemd = services.add<FakeSystemdManager>();
    QVERIFY(systemd);
    const StandInProcess stand;
    // Added before watching starts, so the unit has to come from the first listing and not from a
    // signal.
    services.run([&] { systemd->addUnit(unit, {stand.wirePid()}); });
    // Units that are no application's are never asked about.
    services.run([&] { systemd->addUnit(u"session-2.scope"_s, {stand.wirePid()}); });

    // Declared after the services and the process, so it is destroyed before them.
    DesktopApplications applications(client);
    QVERIFY(watch(applications));
    if (listed)
        QCOMPARE(applications.applications(), (QList<RunningApplication> {{stand.pid(), name, icon}}));
    else
        QCOMPARE(applications.applications(), QList<RunningApplication> {});
    // Only a name from an entry is the application's own.
    const bool named = listed && name != u"sleep"_s;
    // For the "no entry" row the list says "sleep", yet applicationName() gives nothing. The same
    // holds for rows that are kept off the list.
    QCOMPARE(applications.applicationName(stand.pid()), named ? std::optional(name) : std::nullopt);
}

void RunningApplicationsTest::neverItself()
{
    ServiceThread services(*bus);
    FakeSystemdManager* systemd = services.add<FakeSystemdManager>();
    QVERIFY(systemd);
    const StandInProcess other;
    const auto own = uint(QCoreApplication::applicationPid());
    services.run([&] {
        // A unit that holds the test's own process is dropped whole. Leaving out just that one ID
        // would still allow an entry named Plain for the other process.
        systemd->addUnit(u"app-org.example.Plain-1.scope"_s, {other.wirePid(), own});
        systemd->addUnit(u"app-org.example.Editor-2.scope"_s, {other.wirePid()});
    });

    DesktopApplications applications(client);
    QVERIFY(watch(applications));
    QCOMPARE(names(applications.applications()), QStringList {u"Schreiber"_s});
}

// A unit holds the application and what it started; the application is the one whose parent
// is outside the unit.
void RunningApplicationsTest::theProcessThatStartedTheOthers()
{
    QProcess shell;
    // Running sleep in the background and waiting for it keeps the shell alive as its parent.
    // Given a single plain command, a shell may replace itself with it, and there would be no
    // child.
    shell.start(u"sh"_s, {u"-c"_s, u"sleep 600 & wait"_s});
    QVERIFY(shell.waitForStarted());
    const auto shellPid = qint32(shell.processId());
    // The shell starts its child some time after it has itself started, so the child is polled
    // for.
    QTRY_COMPARE(ProcessLookup::descendants(shellPid).size(), 1);
    const qint32 child = ProcessLookup::descendants(shellPid).first();

    ServiceThread services(*bus);
    FakeSystemdManager* systemd = services.add<FakeSystemdManager>();
    QVERIFY(systemd);
    services.run([&] {
        // The child comes first on purpose: simply taking the first ID of the unit would give the
        // wrong process.
        systemd->addUnit(u"app-org.example.Plain-1.scope"_s, {uint(child), uint(shellPid)});
    });

    DesktopApplications applications(client);
    QVERIFY(watch(applications));
    QCOMPARE(applications.applications(), (QList<RunningApplication> {{shellPid, u"Plain"_s, QString()}}));

    ::kill(child, SIGKILL);
    // With its child killed, the shell's wait returns and it exits, so the QProcess is not
    // destroyed while still running.
    shell.waitForFinished();
}

void RunningApplicationsTest::launchesAndEndsWhileWatching()
{
    ServiceThread services(*bus);
    FakeSystemdManager* systemd = services.add<FakeSystemdManager>();
    QVERIFY(systemd);
    const StandInProcess editor;
    const StandInProcess viewer;
    services.run([&] { systemd->addUnit(u"app-org.example.Editor-1.scope"_s, {editor.wirePid()}); });

    DesktopApplications applications(client);
    QVERIFY(watch(applications));
    QCOMPARE(names(applications.applications()), QStringList {u"Schreiber"_s});

    services.run([&] { systemd->addUnit(u"app-viewer.service"_s, {viewer.wirePid()}); });
    QTRY_VERIFY(withPid(applications.applications(), viewer.pid()));
    QCOMPARE(names(applications.applications()), (QStringList {u"Schreiber"_s, u"Viewer"_s}));

    // The editor's process lives on until the end of the test. The end of the unit alone must take
    // it off the list.
    services.run([&] { systemd->removeUnit(u"app-org.example.Editor-1.scope"_s); });
    QTRY_COMPARE(names(applications.applications()), QStringList {u"Viewer"_s});
}

// Another client keeps the manager's signals flowing; a watcher that stopped must not hear them.
void RunningApplicationsTest::deafWhileNotWatching()
{
    ServiceThread services(*bus);
    FakeSystemdManager* systemd = services.add<FakeSystemdManager>();
    QVERIFY(systemd);
    QDBusConnection other = bus->connect(u"other"_s);
    QDBusInterface otherManager(u"org.freedesktop.systemd1"_s, u"/org/freedesktop/systemd1"_s,
        u"org.freedesktop.systemd1.Manager"_s, other);
    QVERIFY(otherManager.call(u"Subscribe"_s).type() == QDBusMessage::ReplyMessage);

    DesktopApplications applications(client);
    QVERIFY(watch(applications));
    applications.setWatching(false);
    // Down to the other client's subscription, which shows that the manager has handled the
    // unsubscribing. A unit added earlier could still be reported rightfully.
    QTRY_COMPARE(services.run([&] { return systemd->subscribers(); }), 1);

    QSignalSpy changed(&applications, &RunningApplications::applicationsChanged);
    const StandInProcess stand;
    services.run([&] { systemd->addUnit(u"app-org.example.Editor-1.scope"_s, {stand.wirePid()}); });
    // Signals of one sender arrive in order: once this answer is in, the signal would be too.
    QDBusInterface manager(u"org.freedesktop.systemd1"_s, u"/org/freedesktop/systemd1"_s,
        u"org.freedesktop.systemd1.Manager"_s, client);
    // A blocking call on the same connection that the watcher uses, since the order of arrival
    // holds only within one connection.
    QVERIFY(manager.call(u"GetUnitProcesses"_s, u"app-org.example.Editor-1.scope"_s).type()
        == QDBusMessage::ReplyMessage);
    // Delivers what the blocking call left queued for the main thread, so a signal wrongly heard
    // would be counted by now.
    QCoreApplication::processEvents();
    QCOMPARE(changed.count(), 0);
    QCOMPARE(applications.applications(), QList<RunningApplication> {});

    // Watching again reads the state afresh, which brings in the unit that was added unheard.
    QVERIFY(watch(applications));
    QCOMPARE(names(applications.applications()), QStringList {u"Schreiber"_s});
}

// Without the systemd user manager the window manager's client list tells.
void RunningApplicationsTest::windowsOfTheX11ClientList()
{
    WindowManager windowManager;
    QVERIFY(windowManager.isConnected());
    const StandInProcess viewer;
    const StandInProcess plain;
    const StandInProcess unknown;
    const StandInProcess dock;
    const StandInProcess later;
    // Its window's class, appended to config/autostart, would lead to the outside.desktop that
    // initTestCase wrote in the data home. The process must keep its own name and not become
    // "Draussen".
    const StandInProcess outside;
    // The length is passed because QByteArray would otherwise stop at the first null: 6 + 1 + 6 +
    // 1 = 14.
    const xcb_window_t viewerWindow
        = windowManager.create({viewer.wirePid(), QByteArray("viewer\0Viewer\0", 14)});
    // Eight windows make four entries. The dialog shares its process with the viewer's window, and
    // the dock, the test's own window and the one without a process ID are left out.
    const QList<xcb_window_t> windows {viewerWindow,
        windowManager.create({viewer.wirePid(), QByteArray("dialog\0Viewer\0", 14)}),
        windowManager.create({plain.wirePid(), QByteArray("plain\0org.example.Plain\0", 25)}),
        windowManager.create({unknown.wirePid(), QByteArray("thing\0Thing\0", 12)}),
        windowManager.create({dock.wirePid(), QByteArray("viewer\0Viewer\0", 14), true}),
        windowManager.create({uint(QCoreApplication::applicationPid()), QByteArray("viewer\0Viewer\0", 14)}),
        windowManager.create({0, QByteArray("viewer\0Viewer\0", 14)}),
        // A window names no file outside the folders of entries.
        windowManager.create({outside.wirePid(), QByteArray("x\0../../outside\0", 17)})};
    windowManager.setClientList(windows);

    DesktopApplications applications(client);
    QVERIFY(watch(applications));
    QCOMPARE(applications.applications(),
        (QList<RunningApplication> {{viewer.pid(), u"Viewer"_s, u"/opt/viewer/icon.png"_s},
            {plain.pid(), u"Plain"_s, QString()}, {unknown.pid(), u"sleep"_s, QString()},
            {outside.pid(), u"sleep"_s, QString()}}));
    // Asked again while it already watches, it goes on as before.
    applications.setWatching(true);

    const xcb_window_t laterWindow
        = windowManager.create({later.wirePid(), QByteArray("editor\0org.example.Editor\0", 26)});
    // Appends to a copy, so the server gets the earlier windows followed by the new one.
    windowManager.setClientList(QList<xcb_window_t>(windows) << laterWindow);
    QTRY_VERIFY(withPid(applications.applications(), later.pid()));
    QCOMPARE(withPid(applications.applications(), later.pid())->name, u"Schreiber"_s);

    // The other windows and their processes still exist; being off the client list is enough to
    // end their entries.
    windowManager.setClientList({laterWindow});
    QTRY_COMPARE(names(applications.applications()), QStringList {u"Schreiber"_s});
}

void RunningApplicationsTest::oneEntryForAUnitAndItsWindow()
{
    ServiceThread services(*bus);
    FakeSystemdManager* systemd = services.add<FakeSystemdManager>();
    QVERIFY(systemd);
    WindowManager windowManager;
    QVERIFY(windowManager.isConnected());
    const StandInProcess editor;
    const StandInProcess outside;
    services.run([&] { systemd->addUnit(u"app-org.example.Editor-1.scope"_s, {editor.wirePid()}); });
    // The editor is known both by unit and by window but appears once, with the name its unit
    // leads to. The second process has no unit, so its window alone brings it in, after the
    // applications from units.
    windowManager.setClientList({windowManager.create({editor.wirePid(), QByteArray("editor\0Editor\0", 14)}),
        windowManager.create({outside.wirePid(), QByteArray("plain\0org.example.Plain\0", 25)})});

    DesktopApplications applications(client);
    QVERIFY(watch(applications));
    QCOMPARE(names(applications.applications()), (QStringList {u"Schreiber"_s, u"Plain"_s}));
}

// There the units tell, and the X server of X11 applications is not woken for nothing.
void RunningApplicationsTest::noX11InAWaylandSession()
{
    WindowManager windowManager;
    QVERIFY(windowManager.isConnected());
    const StandInProcess viewer;
    windowManager.setClientList(
        {windowManager.create({viewer.wirePid(), QByteArray("viewer\0Viewer\0", 14)})});

    // Set before the object is built, so the session already looks like Wayland at whatever point
    // it is checked.
    qputenv("WAYLAND_DISPLAY", "wayland-0");
    DesktopApplications applications(client);
    const bool watched = watch(applications);
    // Comes before QVERIFY, which leaves the function on failure and would keep the variable set.
    qunsetenv("WAYLAND_DISPLAY");
    QVERIFY(watched);
    // No fake manager runs here, so an entry could have come only from the X11 window.
    QCOMPARE(applications.applications(), QList<RunningApplication> {});
}

// The X11 part needs a server of its own, and GIO must see only the test's entries, in German,
// from its first use on, so both are set up before anything runs.
int main(int argc, char** argv)
{
    if (!dataHome().isValid())
        return 1;
    qputenv("XDG_DATA_HOME", dataHome().path().toLocal8Bit());
    // This folder is never created. Leaving the variable unset would bring in the default system
    // folders and the entries installed there.
    qputenv("XDG_DATA_DIRS", dataHome().filePath(u"none"_s).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", dataHome().filePath(u"config"_s).toLocal8Bit());
    qputenv("XDG_CONFIG_DIRS", dataHome().filePath(u"none"_s).toLocal8Bit());
    // GLib consults this when it picks a localised key, which is why the editor is expected as
    // "Schreiber".
    qputenv("LANGUAGE", "de");

    VirtualDisplay display;
    if (!display.start())
        return 1;
    qputenv("DISPLAY", display.name().toLocal8Bit());
    // Inherited from a Wayland desktop, this variable would switch off the X11 part and fail the
    // client list cases.
    qunsetenv("WAYLAND_DISPLAY");

    // Created after the environment is complete, and after the display, so it is destroyed before
    // the X server's object.
    QCoreApplication application(argc, argv);
    RunningApplicationsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_runningapplications.moc"
