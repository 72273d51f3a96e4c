#include "FakeLogind.h"
#include "FakeStatusNotifierWatcher.h"
#include "PrivateBus.h"
#include "System.h"
#include "ToolRun.h"
#include "VirtualDisplay.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QRegion>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>
#include <cstring>

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace {

// One item of an exported menu, as a tray host reads it.
struct MenuItem {
    int id = 0;
    QVariantMap properties;
    QList<MenuItem> children;

    QString label() const { return properties.value(QStringLiteral("label")).toString(); }
    bool isVisible() const { return properties.value(QStringLiteral("visible"), true).toBool(); }
    bool isEnabled() const { return properties.value(QStringLiteral("enabled"), true).toBool(); }
};

const QDBusArgument& operator>>(const QDBusArgument& argument, MenuItem& item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        MenuItem childItem;
        child.variant().value<QDBusArgument>() >> childItem;
        item.children << childItem;
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

// The user at the X server: finds the app's window, reads its shapes, presses keys.
class User {
public:
    explicit User(const QString& display)
        : connection(xcb_connect(display.toLatin1().constData(), nullptr))
        , root(xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root)
    {
    }
    ~User() { xcb_disconnect(connection); }

    // The mapped top-level window of process `pid`, or XCB_NONE.
    xcb_window_t mappedWindowOf(qint64 pid)
    {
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

    QSize size(xcb_window_t window)
    {
        xcb_get_geometry_reply_t* geometry
            = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
        const QSize result = geometry ? QSize(geometry->width, geometry->height) : QSize();
        std::free(geometry);
        return result;
    }

    QRegion inputShape(xcb_window_t window)
    {
        xcb_shape_get_rectangles_reply_t* reply = xcb_shape_get_rectangles_reply(
            connection, xcb_shape_get_rectangles(connection, window, XCB_SHAPE_SK_INPUT), nullptr);
        QRegion region;
        for (int i = 0; reply && i < xcb_shape_get_rectangles_rectangles_length(reply); ++i) {
            const xcb_rectangle_t& r = xcb_shape_get_rectangles_rectangles(reply)[i];
            region += QRect(r.x, r.y, r.width, r.height);
        }
        std::free(reply);
        return region;
    }

    bool hasFocus(xcb_window_t window)
    {
        xcb_get_input_focus_reply_t* focus
            = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
        const bool result = focus && focus->focus == window;
        std::free(focus);
        return result;
    }

    // Ctrl and `key` (an X keysym) pressed and released, through the server's test extension.
    void pressWithCtrl(uint32_t keysym)
    {
        const xcb_keycode_t ctrl = keycode(0xffe3);
        const xcb_keycode_t key = keycode(keysym);
        for (const auto& [type, code] : {std::pair {XCB_KEY_PRESS, ctrl}, std::pair {XCB_KEY_PRESS, key},
                 std::pair {XCB_KEY_RELEASE, key}, std::pair {XCB_KEY_RELEASE, ctrl}})
            xcb_test_fake_input(connection, type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(connection);
    }

private:
    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, false, std::strlen(name), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }

    xcb_keycode_t keycode(uint32_t keysym)
    {
        const xcb_setup_t* setup = xcb_get_setup(connection);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
            connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), nullptr);
        xcb_keycode_t found = 0;
        if (mapping) {
            const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping);
            const int perCode = mapping->keysyms_per_keycode;
            for (int i = 0; i < count * perCode && !found; ++i)
                if (symbols[i] == keysym)
                    found = setup->min_keycode + i / perCode;
        }
        std::free(mapping);
        return found;
    }

    xcb_connection_t* connection;
    xcb_window_t root;
};

constexpr uint32_t keyReturn = 0xff0d;
constexpr uint32_t keyW = 0x0077;

} // namespace

// The real binary as a user meets it: under an X server of its own, with a private session
// bus and a tray watcher, and a private system bus where the keep-awake tool takes its lock.
class EndToEndTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void trayMenuShowsTheIdleItems();
    void orbWindowOpensWithFocus();
    void ctrlReturnStartsAndStopsARun();
    void secondStartShowsTheFirstWindow();
    void trayComesBackWithTheWatcher();
    void quitFromTheMenuWhileIdle();
    void sigtermDuringARunEndsTheTool();

private:
    void startApp();
    // The app's tray item as "service", "path" of its menu.
    std::pair<QString, QString> trayMenu();
    QList<MenuItem> menuItems();
    QStringList visibleLabels();
    QList<qint32> runningTools();

    VirtualDisplay display;
    PrivateBus sessionBus;
    PrivateBus systemBus;
    QTemporaryDir home;
    std::unique_ptr<FakeStatusNotifierWatcher> watcher;
    std::unique_ptr<FakeLogind> logind;
    std::unique_ptr<User> user;
    QDBusConnection host = QDBusConnection(QString());
    QProcess app;
    xcb_window_t orbWindow = XCB_NONE;
};

void EndToEndTest::initTestCase()
{
    qDBusRegisterMetaType<QVariantMap>();
    QVERIFY(display.start());
    QVERIFY(sessionBus.start());
    QVERIFY(systemBus.start());
    QVERIFY(home.isValid());
    host = sessionBus.connect(QStringLiteral("host"));
    watcher
        = std::make_unique<FakeStatusNotifierWatcher>(sessionBus.connect(QStringLiteral("watcher")), true);
    QVERIFY(watcher->isRegistered());
    logind = std::make_unique<FakeLogind>(systemBus.connect(QStringLiteral("logind")));
    QVERIFY(logind->isRegistered());
    user = std::make_unique<User>(display.name());
    startApp();
}

void EndToEndTest::cleanupTestCase()
{
    if (app.state() != QProcess::NotRunning) {
        app.kill();
        app.waitForFinished();
    }
}

void EndToEndTest::startApp()
{
    QProcessEnvironment environment = busEnvironment(systemBus.address(), sessionBus.address());
    environment.insert(QStringLiteral("DISPLAY"), display.name());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const qsizetype itemsBefore = watcher->registeredItems().size();
    app.start(QStringLiteral(KAVENLUFT_APP), {});
    QVERIFY(app.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(watcher->registeredItems().size() > itemsBefore, 15000);
    QTRY_VERIFY_WITH_TIMEOUT((orbWindow = user->mappedWindowOf(app.processId())) != XCB_NONE, 15000);
}

std::pair<QString, QString> EndToEndTest::trayMenu()
{
    const QString item = watcher->registeredItems().last();
    const QString service = item.left(item.indexOf(u'/'));
    QDBusMessage get = QDBusMessage::createMethodCall(service, item.mid(item.indexOf(u'/')),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("Menu");
    const QDBusMessage reply = host.call(get);
    return {
        service, reply.arguments().value(0).value<QDBusVariant>().variant().value<QDBusObjectPath>().path()};
}

QList<MenuItem> EndToEndTest::menuItems()
{
    const auto [service, path] = trayMenu();
    QDBusMessage layout = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("GetLayout"));
    layout << 0 << -1 << QStringList();
    const QDBusMessage reply = host.call(layout);
    MenuItem root;
    if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 2)
        reply.arguments().at(1).value<QDBusArgument>() >> root;
    return root.children;
}

QStringList EndToEndTest::visibleLabels()
{
    QStringList labels;
    for (const MenuItem& item : menuItems())
        if (item.isVisible() && !item.label().isEmpty())
            labels << item.label();
    return labels;
}

QList<qint32> EndToEndTest::runningTools()
{
    QList<qint32> tools;
    for (const qint32 pid : ProcessLookup::descendants(qint32(app.processId())))
        if (ProcessLookup::processName(pid) == u"caffeinate")
            tools << pid;
    return tools;
}

void EndToEndTest::trayMenuShowsTheIdleItems()
{
    QStringList labels;
    QTRY_VERIFY((labels = visibleLabels()).size() > 5);
    QCOMPARE(labels.first(), QStringLiteral("Inaktiv – Ruhezustand erlaubt"));
    QCOMPARE(labels.at(1), QStringLiteral("Starten"));
    QVERIFY(labels.contains(QStringLiteral("Starten für")));
    QVERIFY(labels.contains(QStringLiteral("Melatonin")));
    QVERIFY(labels.contains(QStringLiteral("Bildschirmschoner starten")));
    QCOMPARE(labels.last(), QStringLiteral("Beenden"));
    QVERIFY(!labels.contains(QStringLiteral("Stoppen")));
}

void EndToEndTest::orbWindowOpensWithFocus()
{
    QCOMPARE(user->size(orbWindow), QSize(428, 706));
    QTRY_VERIFY(user->hasFocus(orbWindow));
    // The closed orb takes clicks at its centre.
    QTRY_VERIFY(user->inputShape(orbWindow).contains(QPoint(214, 166)));
}

void EndToEndTest::ctrlReturnStartsAndStopsARun()
{
    user->pressWithCtrl(keyReturn);
    QTRY_VERIFY_WITH_TIMEOUT(logind->heldLocks().contains(QStringLiteral("idle")), 10000);
    QCOMPARE(runningTools().size(), 1);
    QTRY_COMPARE(visibleLabels().value(1), QStringLiteral("Stoppen"));

    user->pressWithCtrl(keyReturn);
    QTRY_VERIFY_WITH_TIMEOUT(logind->heldLocks().isEmpty(), 10000);
    QTRY_VERIFY(runningTools().isEmpty());
    QTRY_COMPARE(visibleLabels().value(1), QStringLiteral("Starten"));
}

void EndToEndTest::secondStartShowsTheFirstWindow()
{
    user->pressWithCtrl(keyW);
    QTRY_VERIFY(user->mappedWindowOf(app.processId()) == XCB_NONE);

    QProcess second;
    second.setProcessEnvironment(app.processEnvironment());
    second.start(QStringLiteral(KAVENLUFT_APP), {});
    QVERIFY(waitForEnd(second));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QTRY_COMPARE(user->mappedWindowOf(app.processId()), orbWindow);
    QTRY_VERIFY(user->hasFocus(orbWindow));
}

void EndToEndTest::trayComesBackWithTheWatcher()
{
    watcher.reset();
    watcher = std::make_unique<FakeStatusNotifierWatcher>(
        sessionBus.connect(QStringLiteral("watcher again")), true);
    QVERIFY(watcher->isRegistered());
    QTRY_VERIFY_WITH_TIMEOUT(!watcher->registeredItems().isEmpty(), 10000);
    QTRY_COMPARE(visibleLabels().value(0), QStringLiteral("Inaktiv – Ruhezustand erlaubt"));
}

void EndToEndTest::quitFromTheMenuWhileIdle()
{
    int quit = 0;
    for (const MenuItem& item : menuItems())
        if (item.label() == u"Beenden")
            quit = item.id;
    QVERIFY(quit != 0);
    const auto [service, path] = trayMenu();
    QDBusMessage clicked = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Event"));
    clicked << quit << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0)) << 0u;
    host.call(clicked);
    QVERIFY(waitForEnd(app));
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), 0);
    QVERIFY(logind->heldLocks().isEmpty());
}

void EndToEndTest::sigtermDuringARunEndsTheTool()
{
    startApp();
    QTRY_VERIFY(user->hasFocus(orbWindow));
    user->pressWithCtrl(keyReturn);
    QTRY_VERIFY_WITH_TIMEOUT(logind->heldLocks().contains(QStringLiteral("idle")), 10000);
    const QList<qint32> tools = runningTools();
    QCOMPARE(tools.size(), 1);

    app.terminate();
    QVERIFY(waitForEnd(app));
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), 0);
    QVERIFY(!isRunning(tools.first()));
    QTRY_VERIFY(logind->heldLocks().isEmpty());
}

QTEST_GUILESS_MAIN(EndToEndTest)
#include "tst_endtoend.moc"
