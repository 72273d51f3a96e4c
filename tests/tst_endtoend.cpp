#include "FakeLogind.h"
#include "FakeStatusNotifierWatcher.h"
#include "FakeUPower.h"
#include "Options.h"
#include "PrivateBus.h"
#include "ServiceThread.h"
#include "System.h"
#include "ToolRun.h"
#include "VirtualDisplay.h"
#include "XClient.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegion>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <memory>
#include <numbers>
#include <optional>

using namespace Qt::StringLiterals;

// The real kavenluft binary, met from outside as a desktop meets it: its own X server, a
// session bus with a tray watcher, a system bus with logind, a home of its own.
namespace {

const QString appPath = QStringLiteral(KAVENLUFT_APP);
// Generous: the app loads its QML and the tool its locks on a loaded 2-core machine.
constexpr int deadline = 60000;
// What a run with the default settings holds at logind.
const QStringList runLocks {QStringLiteral("idle")};

// Ends a process that is still running, politely first.
void end(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(10000);
    }
}

// A process's program and arguments, from /proc.
QStringList commandLine(qint32 pid)
{
    QFile file(u"/proc/%1/cmdline"_s.arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList words;
    for (const QByteArray& word : file.readAll().split('\0'))
        words << QString::fromLocal8Bit(word);
    if (!words.isEmpty() && words.last().isEmpty())
        words.removeLast();
    return words;
}

// Where `shape` differs from the closed orb's hit circle, centre (214, 166), radius 136: a
// little inside its edge takes clicks, a little outside does not, whatever the rounding.
// Empty when it is the circle.
QString whereNotTheOrb(const QRegion& shape)
{
    const QPointF centre(214, 166);
    QStringList faults;
    if (!shape.contains(centre.toPoint()))
        faults << u"not the centre"_s;
    for (int degrees = 0; degrees < 360; degrees += 15) {
        const double angle = degrees * std::numbers::pi / 180;
        const QPointF direction(std::cos(angle), std::sin(angle));
        if (!shape.contains((centre + 132 * direction).toPoint()))
            faults << u"not inside at %1°"_s.arg(degrees);
        if (shape.contains((centre + 140 * direction).toPoint()))
            faults << u"outside at %1°"_s.arg(degrees);
    }
    for (const QPoint corner : {QPoint(0, 0), QPoint(427, 0), QPoint(0, 705), QPoint(427, 705)})
        if (shape.contains(corner))
            faults << u"the corner %1, %2"_s.arg(corner.x()).arg(corner.y());
    if (shape.contains(QPoint(214, 500)))
        faults << u"below the orb"_s;
    return faults.join(u", "_s);
}

// One row of an exported menu, as com.canonical.dbusmenu's GetLayout gives it.
struct MenuRow {
    int id = 0;
    QVariantMap properties;
    QList<MenuRow> children;

    QString label() const { return properties.value(u"label"_s).toString(); }
    bool isVisible() const { return properties.value(u"visible"_s, true).toBool(); }

    // One line a test can compare: "—" for a separator, else the label with the row's state.
    QString text() const
    {
        if (properties.value(u"type"_s) == u"separator"_s)
            return u"—"_s;
        QString line = label();
        const QString toggle = properties.value(u"toggle-type"_s).toString();
        const bool on = properties.value(u"toggle-state"_s).toInt() == 1;
        if (toggle == u"checkmark"_s)
            line.prepend(on ? u"[x] "_s : u"[ ] "_s);
        else if (toggle == u"radio"_s)
            line.prepend(on ? u"(o) "_s : u"( ) "_s);
        if (properties.value(u"children-display"_s) == u"submenu"_s)
            line += u" >"_s;
        if (!properties.value(u"enabled"_s, true).toBool())
            line += u" [disabled]"_s;
        return line;
    }
};

// (ia{sv}av): id, properties, children as variants of the same structure.
MenuRow readMenuRow(const QDBusArgument& argument)
{
    MenuRow row;
    argument.beginStructure();
    argument >> row.id >> row.properties;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        row.children << readMenuRow(qvariant_cast<QDBusArgument>(child.variant()));
    }
    argument.endArray();
    argument.endStructure();
    return row;
}

// The app's status-notifier item, read and used as a tray host does.
struct TrayItem {
    QString service;
    QString path;
    QString menuPath;
};

// A run that keeps the computer awake while a shell command lasts, long enough for any test.
CaffeinateOptions commandRun()
{
    CaffeinateOptions options;
    options.commandEnabled = true;
    options.command = QStringLiteral("sleep 600");
    return options;
}

enum class Hide { byWindowManager, byCtrlW };
enum class Show { bySecondStart, byMenu, byTrayClick };

} // namespace

class EndToEndTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void trayItemShowsTheIdleMenu();
    void orbWindowOpensWithFocusAndTakesClicksOnItsCircle();
    void ctrlReturnStartsAndStopsARun();
    void tapOnTheOrbOpensIt();
    void dragMovesTheWindowToWhereTheNextStartShowsIt();
    void hiddenWindowComesBack_data();
    void hiddenWindowComesBack();
    void trayComesBackWithTheWatcher();
    void menuStartsARun_data();
    void menuStartsARun();
    void sleepTimerFromTheMenu();
    void quitFromTheTrayWhileIdle();
    void quitWhileACommandRunsAsksFirst();
    void signalDuringARunEndsAppAndTool_data();
    void signalDuringARunEndsAppAndTool();

private:
    QProcessEnvironment appEnvironment() const;
    // Starts kavenluft as `app`, with this test's buses and home.
    bool startApp();
    // Ends the app as a user does, from its tray menu.
    bool quitApp();
    // Settings as an earlier run left them, for the next start.
    void storeOptions(const CaffeinateOptions& options);
    // Quits the app and starts it again with settings that run a shell command.
    bool restartWithCommandRun();
    // Starts a run from the tray menu: every process of it, or none when it does not start.
    QList<qint32> startRun(const TrayItem& item, bool withCommand);
    // The app ended with status 0, and so did every process of `run`, leaving no lock held.
    bool endedWithNothingLeft(const QList<qint32>& run);
    // The quit question once it shows, or none.
    xcb_window_t shownQuestion();
    // The orb window once it is mapped.
    xcb_window_t shownWindow();
    // The app's status-notifier item, once it has registered.
    TrayItem trayItem();
    MenuRow menu(const TrayItem& item);
    // The visible rows of the top level, as MenuRow::text gives them.
    QStringList menuRows(const TrayItem& item);
    bool click(const TrayItem& item, const QStringList& path);
    QString toolTip(const TrayItem& item);
    // The app's caffeinate descendants but zombies, remembered so that none can outlive the test.
    QList<qint32> runningTools();
    QStringList heldLocks();
    // Every process of the run once its tool holds the locks (and its command runs, when
    // `withCommand`); empty when that does not happen.
    QList<qint32> runProcesses(bool withCommand);

    VirtualDisplay xServer;
    std::unique_ptr<XClient> x;
    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<PrivateBus> sessionBus;
    std::unique_ptr<PrivateBus> systemBus;
    std::unique_ptr<ServiceThread> sessionServices;
    std::unique_ptr<ServiceThread> systemServices;
    // The test's own connection to the session bus, as a tray host's.
    std::optional<QDBusConnection> host;
    FakeStatusNotifierWatcher* watcher = nullptr;
    FakeLogind* logind = nullptr;
    std::unique_ptr<QProcess> app;
    QList<qint32> tools;
};

void EndToEndTest::initTestCase()
{
    QVERIFY2(QFile::exists(appPath), qPrintable(appPath));
    QVERIFY(xServer.start());
    x = std::make_unique<XClient>(xServer.name());
    QVERIFY(x->isConnected());
}

void EndToEndTest::init()
{
    home = std::make_unique<QTemporaryDir>();
    QVERIFY(home->isValid());
    QVERIFY(QDir(home->path()).mkpath(u"runtime"_s));
    QVERIFY(QFile::setPermissions(
        home->filePath(u"runtime"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    sessionBus = std::make_unique<PrivateBus>();
    systemBus = std::make_unique<PrivateBus>();
    QVERIFY(sessionBus->start());
    QVERIFY(systemBus->start());
    sessionServices = std::make_unique<ServiceThread>(*sessionBus);
    systemServices = std::make_unique<ServiceThread>(*systemBus);
    watcher = sessionServices->add<FakeStatusNotifierWatcher>(true);
    logind = systemServices->add<FakeLogind>();
    QVERIFY(watcher && logind);
    // No lid: the menu's rows do not depend on this machine.
    QVERIFY(systemServices->add<FakeUPower>(false));
    host = sessionBus->connect(u"tray-host"_s);

    QVERIFY(startApp());
}

bool EndToEndTest::startApp()
{
    app = std::make_unique<QProcess>();
    app->setProcessChannelMode(QProcess::MergedChannels);
    app->setProcessEnvironment(appEnvironment());
    app->start(appPath, {});
    if (app->waitForStarted(deadline))
        return true;
    qWarning("kavenluft did not start: %s", qPrintable(app->errorString()));
    return false;
}

void EndToEndTest::cleanup()
{
    if (app) {
        end(*app);
        if (QTest::currentTestFailed())
            qWarning("kavenluft said:\n%s", app->readAll().constData());
    }
    app.reset();
    for (const qint32 tool : std::as_const(tools))
        if (isRunning(tool) && ProcessLookup::processName(tool) == u"caffeinate"_s)
            ::kill(tool, SIGKILL);
    tools.clear();
    watcher = nullptr;
    logind = nullptr;
    host.reset();
    sessionServices.reset();
    systemServices.reset();
    sessionBus.reset();
    systemBus.reset();
    home.reset();
}

bool EndToEndTest::quitApp()
{
    const TrayItem item = trayItem();
    if (item.service.isEmpty() || !click(item, {u"Beenden"_s}) || !waitForEnd(*app, deadline))
        return false;
    return app->exitStatus() == QProcess::NormalExit && app->exitCode() == 0;
}

void EndToEndTest::storeOptions(const CaffeinateOptions& options)
{
    QSettings stored(home->filePath(u".config/Kavenluft/Kavenluft.conf"_s), QSettings::IniFormat);
    stored.setValue(u"options"_s, options.toJson());
}

bool EndToEndTest::restartWithCommandRun()
{
    if (!quitApp())
        return false;
    storeOptions(commandRun());
    return startApp();
}

QList<qint32> EndToEndTest::startRun(const TrayItem& item, bool withCommand)
{
    return click(item, {u"Starten"_s}) ? runProcesses(withCommand) : QList<qint32>();
}

bool EndToEndTest::endedWithNothingLeft(const QList<qint32>& run)
{
    if (!waitForEnd(*app, deadline) || app->exitStatus() != QProcess::NormalExit || app->exitCode() != 0)
        return false;
    return QTest::qWaitFor(
        [&] {
            return std::none_of(run.cbegin(), run.cend(), [](qint32 pid) { return isRunning(pid); })
                && heldLocks().isEmpty();
        },
        deadline);
}

xcb_window_t EndToEndTest::shownQuestion()
{
    xcb_window_t question = XCB_NONE;
    const bool shown = QTest::qWaitFor(
        [&] {
            question = x->findWindow(app->processId(), "Kavenluft", "_NET_WM_WINDOW_TYPE_DIALOG");
            return question != XCB_NONE && x->isViewable(question);
        },
        deadline);
    return shown ? question : XCB_NONE;
}

QProcessEnvironment EndToEndTest::appEnvironment() const
{
    // Built from nothing, so no variable of the session that runs the tests reaches the app.
    QProcessEnvironment environment;
    environment.insert(u"PATH"_s, qEnvironmentVariable("PATH", u"/usr/bin:/bin"_s));
    environment.insert(u"LANG"_s, u"de_DE.UTF-8"_s);
    if (qEnvironmentVariableIsSet("QT_LOGGING_RULES"))
        environment.insert(u"QT_LOGGING_RULES"_s, qEnvironmentVariable("QT_LOGGING_RULES"));
    environment.insert(u"HOME"_s, home->path());
    environment.insert(u"XDG_CONFIG_HOME"_s, home->filePath(u".config"_s));
    environment.insert(u"XDG_DATA_HOME"_s, home->filePath(u".local/share"_s));
    environment.insert(u"XDG_STATE_HOME"_s, home->filePath(u".local/state"_s));
    environment.insert(u"XDG_CACHE_HOME"_s, home->filePath(u".cache"_s));
    environment.insert(u"XDG_RUNTIME_DIR"_s, home->filePath(u"runtime"_s));
    environment.insert(u"DISPLAY"_s, xServer.name());
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, sessionBus->address());
    environment.insert(u"DBUS_SYSTEM_BUS_ADDRESS"_s, systemBus->address());
    return environment;
}

xcb_window_t EndToEndTest::shownWindow()
{
    xcb_window_t window = XCB_NONE;
    const bool shown = QTest::qWaitFor(
        [&] {
            window = x->findWindow(app->processId(), "Kavenluft");
            return window != XCB_NONE && x->isViewable(window);
        },
        deadline);
    return shown ? window : XCB_NONE;
}

TrayItem EndToEndTest::trayItem()
{
    // "service/path": the bus name, then the item's object path from the first slash on.
    QString item;
    const bool registered = QTest::qWaitFor(
        [&] {
            const QStringList items = sessionServices->run([this] { return watcher->registeredItems(); });
            for (const QString& each : items)
                if (host->interface()->servicePid(each.left(each.indexOf(u'/'))).value()
                    == uint(app->processId()))
                    item = each;
            return !item.isEmpty();
        },
        deadline);
    if (!registered) {
        qWarning("The app registered no tray item");
        return {};
    }
    const qsizetype slash = item.indexOf(u'/');
    const QString service = item.left(slash);
    QDBusMessage get = QDBusMessage::createMethodCall(
        service, item.mid(slash), u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    get << u"org.kde.StatusNotifierItem"_s << u"Menu"_s;
    const QDBusMessage reply = host->call(get);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        qWarning("The tray item names no menu: %s", qPrintable(reply.errorMessage()));
        return {};
    }
    const QVariant menuPath = reply.arguments().value(0).value<QDBusVariant>().variant();
    return {service, item.mid(slash), qvariant_cast<QDBusObjectPath>(menuPath).path()};
}

MenuRow EndToEndTest::menu(const TrayItem& item)
{
    // A host tells the menu that it opens, then reads it.
    QDBusMessage aboutToShow = QDBusMessage::createMethodCall(
        item.service, item.menuPath, u"com.canonical.dbusmenu"_s, u"AboutToShow"_s);
    aboutToShow << 0;
    host->call(aboutToShow);
    QDBusMessage getLayout = QDBusMessage::createMethodCall(
        item.service, item.menuPath, u"com.canonical.dbusmenu"_s, u"GetLayout"_s);
    getLayout << 0 << -1 << QStringList();
    const QDBusMessage layout = host->call(getLayout);
    if (layout.type() != QDBusMessage::ReplyMessage || layout.arguments().size() != 2) {
        qWarning("No menu layout: %s", qPrintable(layout.errorMessage()));
        return {};
    }
    return readMenuRow(qvariant_cast<QDBusArgument>(layout.arguments().at(1)));
}

// The event a host sends when the user clicks a row: `path` names it from the top level down,
// through the submenus.
bool EndToEndTest::click(const TrayItem& item, const QStringList& path)
{
    MenuRow row = menu(item);
    for (const QString& label : path) {
        const auto found = std::find_if(row.children.cbegin(), row.children.cend(),
            [&](const MenuRow& each) { return each.isVisible() && each.label() == label; });
        if (found == row.children.cend()) {
            qWarning("The menu has no row %s", qPrintable(path.join(u" > "_s)));
            return false;
        }
        row = *found;
    }
    QDBusMessage event = QDBusMessage::createMethodCall(
        item.service, item.menuPath, u"com.canonical.dbusmenu"_s, u"Event"_s);
    event << row.id << u"clicked"_s << QVariant::fromValue(QDBusVariant(0)) << 0u;
    const QDBusMessage reply = host->call(event);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        qWarning(
            "The click on %s failed: %s", qPrintable(path.join(u" > "_s)), qPrintable(reply.errorMessage()));
        return false;
    }
    return true;
}

// The item's ToolTip is (icon name, icon pixmaps a(iiay), title, text); the title carries it.
QString EndToEndTest::toolTip(const TrayItem& item)
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        item.service, item.path, u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    get << u"org.kde.StatusNotifierItem"_s << u"ToolTip"_s;
    const QDBusMessage reply = host->call(get);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return {};
    const auto argument
        = qvariant_cast<QDBusArgument>(reply.arguments().value(0).value<QDBusVariant>().variant());
    QString iconName;
    QString title;
    argument.beginStructure();
    argument >> iconName;
    argument.beginArray();
    while (!argument.atEnd()) {
        int width = 0;
        int height = 0;
        QByteArray pixels;
        argument.beginStructure();
        argument >> width >> height >> pixels;
        argument.endStructure();
    }
    argument.endArray();
    argument >> title;
    return title;
}

QList<qint32> EndToEndTest::runningTools()
{
    QList<qint32> running;
    for (const qint32 pid : ProcessLookup::descendants(qint32(app->processId())))
        if (isRunning(pid) && ProcessLookup::processName(pid) == u"caffeinate"_s)
            running << pid;
    for (const qint32 pid : std::as_const(running))
        if (!tools.contains(pid))
            tools << pid;
    return running;
}

QStringList EndToEndTest::menuRows(const TrayItem& item)
{
    QStringList rows;
    for (const MenuRow& row : menu(item).children)
        if (row.isVisible())
            rows << row.text();
    return rows;
}

QStringList EndToEndTest::heldLocks()
{
    return systemServices->run([this] { return logind->heldLocks(); });
}

QList<qint32> EndToEndTest::runProcesses(bool withCommand)
{
    QList<qint32> run;
    const bool started = QTest::qWaitFor(
        [&] {
            run = ProcessLookup::descendants(qint32(app->processId()));
            const bool commandRuns = std::any_of(run.cbegin(), run.cend(),
                [](qint32 pid) { return ProcessLookup::processName(pid) == u"sleep"_s; });
            return runningTools().size() == 1 && heldLocks() == runLocks && commandRuns == withCommand;
        },
        deadline);
    return started ? run : QList<qint32>();
}

void EndToEndTest::trayItemShowsTheIdleMenu()
{
    const TrayItem item = trayItem();
    QVERIFY(!item.service.isEmpty());
    QCOMPARE(sessionServices->run([this] { return watcher->registeredItems(); }).size(), 1);

    const QStringList idle {
        u"Inaktiv – Ruhezustand erlaubt [disabled]"_s,
        u"Starten"_s,
        u"Starten für >"_s,
        u"—"_s,
        u"[ ] Danach schlafen"_s,
        u"Melatonin >"_s,
        u"—"_s,
        u"Bildschirmschoner [disabled]"_s,
        u"(o) Ohne Bildschirmschoner"_s,
        u"( ) Mit Bildschirmschoner"_s,
        u"Bildschirmschoner starten"_s,
        u"—"_s,
        u"Kavenluft öffnen …"_s,
        u"Beenden"_s,
    };
    QCOMPARE(menuRows(item), idle);
}

void EndToEndTest::orbWindowOpensWithFocusAndTakesClicksOnItsCircle()
{
    const xcb_window_t window = shownWindow();
    QVERIFY2(window != XCB_NONE, "no mapped window titled Kavenluft");
    QCOMPARE(x->size(window), QSize(428, 706));
    QTRY_COMPARE_WITH_TIMEOUT(x->focusedWindow(), window, deadline);
    QTRY_COMPARE_WITH_TIMEOUT(whereNotTheOrb(x->shape(window, XCB_SHAPE_SK_INPUT)), QString(), deadline);
}

void EndToEndTest::ctrlReturnStartsAndStopsARun()
{
    const TrayItem item = trayItem();
    QVERIFY(!item.service.isEmpty());
    const xcb_window_t window = shownWindow();
    QVERIFY(window != XCB_NONE);
    // The orb view is there once its circle takes the clicks.
    QTRY_COMPARE_WITH_TIMEOUT(whereNotTheOrb(x->shape(window, XCB_SHAPE_SK_INPUT)), QString(), deadline);
    QTRY_COMPARE_WITH_TIMEOUT(x->focusedWindow(), window, deadline);

    QVERIFY(x->type({XK_Control_L, XK_Return}));
    QTRY_VERIFY_WITH_TIMEOUT(runningTools().size() == 1 && heldLocks() == runLocks, deadline);
    const qint32 tool = runningTools().first();
    QTRY_COMPARE_WITH_TIMEOUT(menuRows(item).mid(0, 2),
        QStringList({u"Aktiv – Rechner bleibt wach [disabled]"_s, u"Stoppen"_s}), deadline);

    QVERIFY(x->type({XK_Control_L, XK_Return}));
    QTRY_VERIFY_WITH_TIMEOUT(!isRunning(tool), deadline);
    QTRY_VERIFY_WITH_TIMEOUT(heldLocks().isEmpty(), deadline);
    QVERIFY(runningTools().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(menuRows(item).mid(0, 2),
        QStringList({u"Inaktiv – Ruhezustand erlaubt [disabled]"_s, u"Starten"_s}), deadline);
    QCOMPARE(app->state(), QProcess::Running);
}

void EndToEndTest::tapOnTheOrbOpensIt()
{
    const xcb_window_t window = shownWindow();
    QVERIFY(window != XCB_NONE);
    QTRY_COMPARE_WITH_TIMEOUT(whereNotTheOrb(x->shape(window, XCB_SHAPE_SK_INPUT)), QString(), deadline);
    QVERIFY(x->movePointer(x->origin(window) + QPoint(214, 166)));
    QVERIFY(x->pressButton());
    QVERIFY(x->releaseButton());
    // Open, the panel's outline takes the clicks: left of the circle, below the panel's top.
    QTRY_VERIFY_WITH_TIMEOUT(x->shape(window, XCB_SHAPE_SK_INPUT).contains(QPoint(50, 100)), deadline);
}

void EndToEndTest::dragMovesTheWindowToWhereTheNextStartShowsIt()
{
    const xcb_window_t window = shownWindow();
    QVERIFY(window != XCB_NONE);
    QTRY_COMPARE_WITH_TIMEOUT(whereNotTheOrb(x->shape(window, XCB_SHAPE_SK_INPUT)), QString(), deadline);
    const QPoint origin = x->origin(window);
    const QPoint grip = origin + QPoint(214, 166);
    QVERIFY(x->movePointer(grip));
    QVERIFY(x->pressButton());
    for (int step = 1; step <= 10; ++step)
        QVERIFY(x->movePointer(grip + step * QPoint(6, -4)));
    QVERIFY(x->releaseButton());
    const QPoint moved = origin + QPoint(60, -40);
    QTRY_COMPARE_WITH_TIMEOUT(x->origin(window), moved, deadline);

    QVERIFY(quitApp());
    QVERIFY(startApp());
    const xcb_window_t again = shownWindow();
    QVERIFY(again != XCB_NONE);
    QCOMPARE(x->origin(again), moved);
}

void EndToEndTest::hiddenWindowComesBack_data()
{
    QTest::addColumn<Hide>("hide");
    QTest::addColumn<Show>("show");
    QTest::newRow("closed by the window manager, a second start")
        << Hide::byWindowManager << Show::bySecondStart;
    QTest::newRow("hidden with Ctrl+W, a second start") << Hide::byCtrlW << Show::bySecondStart;
    QTest::newRow("closed, the menu's Kavenluft öffnen …") << Hide::byWindowManager << Show::byMenu;
    QTest::newRow("hidden with Ctrl+W, a click on the tray icon") << Hide::byCtrlW << Show::byTrayClick;
}

void EndToEndTest::hiddenWindowComesBack()
{
    QFETCH(Hide, hide);
    QFETCH(Show, show);
    const TrayItem item = trayItem();
    QVERIFY(!item.service.isEmpty());
    const xcb_window_t window = shownWindow();
    QVERIFY(window != XCB_NONE);
    QTRY_COMPARE_WITH_TIMEOUT(x->focusedWindow(), window, deadline);
    const QPoint origin = x->origin(window);
    if (hide == Hide::byCtrlW)
        QVERIFY(x->type({XK_Control_L, XK_w}));
    else
        x->close(window);
    QTRY_VERIFY_WITH_TIMEOUT(!x->isViewable(window), deadline);
    QCOMPARE(app->state(), QProcess::Running);

    switch (show) {
    case Show::bySecondStart: {
        QProcess second;
        second.setProcessChannelMode(QProcess::MergedChannels);
        second.setProcessEnvironment(appEnvironment());
        second.start(appPath, {});
        const bool ended = waitForEnd(second, deadline);
        const QByteArray said = second.readAll();
        end(second);
        QVERIFY2(ended, said.constData());
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QVERIFY2(second.exitCode() == 0, said.constData());
        break;
    }
    case Show::byMenu:
        QVERIFY(click(item, {u"Kavenluft öffnen …"_s}));
        break;
    case Show::byTrayClick: {
        QDBusMessage activate = QDBusMessage::createMethodCall(
            item.service, item.path, u"org.kde.StatusNotifierItem"_s, u"Activate"_s);
        activate << 0 << 0;
        const QDBusMessage reply = host->call(activate);
        QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
        break;
    }
    }

    // The same window comes back where it was, in front with the focus: hidden, never made anew.
    QTRY_VERIFY_WITH_TIMEOUT(x->isViewable(window), deadline);
    QCOMPARE(x->findWindow(app->processId(), "Kavenluft"), window);
    QCOMPARE(x->origin(window), origin);
    QTRY_COMPARE_WITH_TIMEOUT(x->focusedWindow(), window, deadline);
    QCOMPARE(app->state(), QProcess::Running);
}

// A desktop's panel restarts: the item registers again with the new watcher.
void EndToEndTest::trayComesBackWithTheWatcher()
{
    QVERIFY(!trayItem().service.isEmpty());
    sessionServices->run([this] { delete watcher; });
    watcher = sessionServices->add<FakeStatusNotifierWatcher>(true);
    QVERIFY(watcher);
    const TrayItem item = trayItem();
    QVERIFY(!item.service.isEmpty());
    QCOMPARE(menuRows(item).value(0), u"Inaktiv – Ruhezustand erlaubt [disabled]"_s);
}

void EndToEndTest::menuStartsARun_data()
{
    QTest::addColumn<QStringList>("row");
    QTest::addColumn<QStringList>("arguments");
    const QString startFor = u"Starten für"_s;
    QTest::newRow("Starten") << QStringList {u"Starten"_s} << QStringList {u"-di"_s};
    QTest::newRow("for an hour") << QStringList {startFor, DurationPreset::label(60)}
                                 << QStringList {u"-di"_s, u"-t"_s, u"3600"_s};
    QTest::newRow("for 8 hours") << QStringList {startFor, DurationPreset::label(480)}
                                 << QStringList {u"-di"_s, u"-t"_s, u"28800"_s};
    QTest::newRow("without a limit") << QStringList {startFor, u"Unbegrenzt"_s} << QStringList {u"-di"_s};
}

// The tool runs with the row's arguments; the icon's label and the menu tell of the run until
// "Stoppen" ends it.
void EndToEndTest::menuStartsARun()
{
    QFETCH(QStringList, row);
    QFETCH(QStringList, arguments);
    const TrayItem item = trayItem();
    QVERIFY(!item.service.isEmpty());
    QCOMPARE(toolTip(item), u"Kavenluft – inaktiv"_s);

    QVERIFY(click(item, row));
    QTRY_VERIFY_WITH_TIMEOUT(runningTools().size() == 1 && heldLocks() == runLocks, deadline);
    const qint32 tool = runningTools().first();
    QCOMPARE(commandLine(tool).mid(1), arguments);
    QTRY_COMPARE_WITH_TIMEOUT(toolTip(item), u"Kavenluft – Rechner bleibt wach"_s, deadline);
    QCOMPARE(
        menuRows(item).mid(0, 2), QStringList({u"Aktiv – Rechner bleibt wach [disabled]"_s, u"Stoppen"_s}));

    QVERIFY(click(item, {u"Stoppen"_s}));
    QTRY_VERIFY_WITH_TIMEOUT(!isRunning(tool) && heldLocks().isEmpty(), deadline);
    QTRY_COMPARE_WITH_TIMEOUT(toolTip(item), u"Kavenluft – inaktiv"_s, deadline);
}

// The timer's rows take the submenu's place while it counts down, and the icon tells of it.
void EndToEndTest::sleepTimerFromTheMenu()
{
    const TrayItem item = trayItem();
    QVERIFY(!item.service.isEmpty());
    QVERIFY(click(item, {u"Melatonin"_s, DurationPreset::label(15)}));
    QTRY_COMPARE_WITH_TIMEOUT(toolTip(item), u"Kavenluft – Melatonin aktiv"_s, deadline);
    const QStringList counting = menuRows(item);
    QVERIFY2(!counting.contains(u"Melatonin >"_s), qPrintable(counting.join(u" | "_s)));
    const qsizetype endsAt = counting.indexOf(
        QRegularExpression(u"^Melatonin – Ruhezustand um \\d\\d:\\d\\d \\[disabled\\]$"_s));
    QVERIFY2(endsAt > 0, qPrintable(counting.join(u" | "_s)));
    QCOMPARE(counting.mid(endsAt + 1, 2), QStringList({u"15 Min. später"_s, u"Melatonin abbrechen"_s}));

    QVERIFY(click(item, {u"Melatonin abbrechen"_s}));
    QTRY_COMPARE_WITH_TIMEOUT(toolTip(item), u"Kavenluft – inaktiv"_s, deadline);
    QVERIFY(menuRows(item).contains(u"Melatonin >"_s));
    QVERIFY(systemServices->run([this] { return logind->suspendCalls(); }).isEmpty());
}

void EndToEndTest::quitFromTheTrayWhileIdle()
{
    const TrayItem item = trayItem();
    QVERIFY(!item.service.isEmpty());
    // A run started and stopped from the menu leaves the app idle, as it began.
    QVERIFY(click(item, {u"Starten"_s}));
    QTRY_VERIFY_WITH_TIMEOUT(runningTools().size() == 1 && heldLocks() == runLocks, deadline);
    const qint32 tool = runningTools().first();
    QVERIFY(click(item, {u"Stoppen"_s}));
    QTRY_VERIFY_WITH_TIMEOUT(!isRunning(tool) && heldLocks().isEmpty(), deadline);

    QVERIFY(click(item, {u"Beenden"_s}));
    QVERIFY(waitForEnd(*app, deadline));
    QCOMPARE(app->exitStatus(), QProcess::NormalExit);
    QCOMPARE(app->exitCode(), 0);
    for (const qint32 each : std::as_const(tools))
        QVERIFY(!isRunning(each));
    QVERIFY(heldLocks().isEmpty());
}

// "Abbrechen" keeps everything as it was; "Beenden", the default, ends the app, the tool and
// the command it runs.
void EndToEndTest::quitWhileACommandRunsAsksFirst()
{
    QVERIFY(restartWithCommandRun());
    const TrayItem item = trayItem();
    QVERIFY(!item.service.isEmpty());
    const QList<qint32> command = startRun(item, true);
    QVERIFY(!command.isEmpty());

    QVERIFY(click(item, {u"Beenden"_s}));
    xcb_window_t question = shownQuestion();
    QVERIFY2(question != XCB_NONE, "no quit question");
    x->focus(question);
    QVERIFY(x->type({XK_Escape}));
    QTRY_VERIFY_WITH_TIMEOUT(!x->isViewable(question), deadline);
    QCOMPARE(app->state(), QProcess::Running);
    for (const qint32 pid : std::as_const(command))
        QVERIFY(isRunning(pid));
    QCOMPARE(menuRows(item).value(1), u"Stoppen"_s);

    QVERIFY(click(item, {u"Beenden"_s}));
    question = shownQuestion();
    QVERIFY2(question != XCB_NONE, "no quit question the second time");
    x->focus(question);
    QVERIFY(x->type({XK_Return}));
    QVERIFY(endedWithNothingLeft(command));
}

void EndToEndTest::signalDuringARunEndsAppAndTool_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("runsCommand");
    QTest::newRow("SIGTERM") << int(SIGTERM) << false;
    QTest::newRow("SIGINT") << int(SIGINT) << false;
    QTest::newRow("SIGHUP") << int(SIGHUP) << false;
    // Nobody could answer the quit question: a signal quits without it.
    QTest::newRow("SIGTERM while a command runs") << int(SIGTERM) << true;
}

void EndToEndTest::signalDuringARunEndsAppAndTool()
{
    QFETCH(int, signal);
    QFETCH(bool, runsCommand);
    if (runsCommand)
        QVERIFY(restartWithCommandRun());
    const TrayItem item = trayItem();
    QVERIFY(!item.service.isEmpty());
    const QList<qint32> run = startRun(item, runsCommand);
    QVERIFY(!run.isEmpty());

    ::kill(pid_t(app->processId()), signal);
    QVERIFY(endedWithNothingLeft(run));
}

QTEST_GUILESS_MAIN(EndToEndTest)
#include "tst_endtoend.moc"
