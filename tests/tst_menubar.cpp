/*
 * Drives the tray menu, its icon state and the tray icon itself against a real controller on a
 * fake platform. A test brings the fixture into a state, builds the menu on its controller, then
 * either reads the actions back as lines of text or triggers one by its label and looks at the
 * controller, the log or the recorded tool calls. In the table tests the row's name is also the
 * instruction for the state: setUp searches it for key phrases, so names and phrases have to
 * change together. Labels are compared as exact German text.
 */
#include "ControllerFixture.h"
#include "FakeStatusNotifierWatcher.h"
#include "PrivateBus.h"
#include "TimeFormat.h"
#include "Views/MenuBar.h"

#include <QSystemTrayIcon>

#include <functional>

namespace {

using Setup = std::function<void(ControllerFixture&)>;

// The shown rows, one a line: "[x] " or "[ ] " before a toggle, " (aus)" after a disabled row,
// " >" after a submenu, "---" for a separator.
QStringList shown(QMenu* menu)
{
    QStringList rows;
    // Hidden actions are left out, so an expected list also proves that a row is absent. The marks
    // are added in a fixed order, the disabled mark before the submenu mark, which is why a
    // disabled submenu reads "Melatonin (aus) >".
    for (QAction* action : menu->actions()) {
        if (!action->isVisible())
            continue;
        if (action->isSeparator()) {
            rows << QStringLiteral("---");
            continue;
        }
        QString row = action->text();
        if (action->isCheckable())
            row.prepend(action->isChecked() ? QStringLiteral("[x] ") : QStringLiteral("[ ] "));
        if (!action->isEnabled())
            row += QStringLiteral(" (aus)");
        if (action->menu())
            row += QStringLiteral(" >");
        rows << row;
    }
    return rows;
}

// Finds an action by its exact text, without marks, and looks only at this menu's own actions, not
// into submenus. Hidden actions are found as well, so a hit does not prove that the row is
// visible; use shown for that. The result is null when no text matches, and callers use it
// directly, so the label has to exist.
QAction* row(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// The tool is chosen before start so that the run uses it. A failed QVERIFY in a helper leaves
// only the helper: the test is marked as failed, but the caller goes on.
void startRun(ControllerFixture& f)
{
    f.useTool("sleeper");
    f.controller().start();
    QVERIFY(f.controller().session());
}

// Turns the words of a data row's name into a state; phrases combine, so "timer, running" starts a
// timer and then a run. The order matters: lid and switch are set before the controller is first
// asked for, options are changed next, and the run comes last so that it starts with them. A name
// without a known phrase leaves the fixture as it was created, which is what the "idle" rows use.
void setUp(ControllerFixture& f, const QString& name)
{
    if (name.contains(u"lid present"))
        f.platform.lid.insert(QStringLiteral("AppleClamshellState"), true);
    if (name.contains(u"lid switch on"))
        f.setSleepDisabled(true);
    if (name.contains(u"allows the screen saver"))
        f.controller().changeOptions(
            [](CaffeinateOptions& options) { options.screenSaverMode = ScreenSaverMode::allow; });
    // The time limit and the setting below belong to the same phrase. Together with "running" they
    // give the second status line about sleeping afterwards.
    if (name.contains(u"sleep after a run"))
        f.controller().changeOptions(
            [](CaffeinateOptions& options) { options.timeoutMode = TimeoutMode::duration; });
    if (name.contains(u"sleep after a run"))
        f.controller().setSleepsAfterCaffeinate(true);
    if (name.contains(u"timer"))
        f.controller().startMelatonin(30);
    // Here the controller is already in use when the switch changes, so refreshLid has to follow.
    // The "lid switch on" phrase needs no such call because it comes before the first use.
    if (name.contains(u"then the switch turned on")) {
        f.setSleepDisabled(true);
        f.controller().refreshLid();
    }
    if (name.contains(u"running"))
        startRun(f);
}

// The rows that end the menu, with the screen saver blocked as in a fresh fixture. Entries 0 to 3
// are the separator, the heading and the two choices; the row that allows the screen saver
// supplies these itself and appends the rest with mid(4).
const QStringList tail {
    QStringLiteral("---"),
    QStringLiteral("Bildschirmschoner (aus)"),
    QStringLiteral("[x] Ohne Bildschirmschoner"),
    QStringLiteral("[ ] Mit Bildschirmschoner"),
    QStringLiteral("Bildschirmschoner starten"),
    QStringLiteral("---"),
    QStringLiteral("Kavenluft öffnen …"),
    QStringLiteral("Beenden"),
};

} // namespace

// The tray menu for each state: its rows, texts, enabled states and check marks, and what its
// actions do to the real controller. The tray icon appears once a tray host exists.
class MenuBarTest : public QObject {
    Q_OBJECT

private slots:
    void rows_data();
    void rows();
    void rowsFollowChangesWhileOpen();
    void startAndStop();
    void startForRestartsWithTheNewLimit_data();
    void startForRestartsWithTheNewLimit();
    void screenSaverChoice_data();
    void screenSaverChoice();
    void sleepTimerRows();
    void lidAndSleepToggles();
    void openAndQuit();
    void icon_data();
    void icon();
    void trayIconWaitsForAHost();
};

void MenuBarTest::rows_data()
{
    QTest::addColumn<QStringList>("expected");
    const QStringList idleHead {QStringLiteral("Inaktiv – Ruhezustand erlaubt (aus)"),
        QStringLiteral("Starten"), QStringLiteral("Starten für >"), QStringLiteral("---")};
    const QStringList runningHead {QStringLiteral("Aktiv – Rechner bleibt wach (aus)"),
        QStringLiteral("Stoppen"), QStringLiteral("Starten für >"), QStringLiteral("---")};
    // The part that depends on the timer. Once a timer runs, the Melatonin submenu gives way to
    // three rows: the end time, the extension and the cancel action.
    const QStringList noTimer {QStringLiteral("[ ] Danach schlafen"), QStringLiteral("Melatonin >")};

    QTest::newRow("idle, no lid") << idleHead + noTimer + tail;
    QTest::newRow("idle, lid present")
        << idleHead + QStringList {QStringLiteral("[ ] Auch zugeklappt wach")} + noTimer + tail;
    // Without a lid the toggle still shows while the switch is on, so that it can be turned off.
    QTest::newRow("idle, lid switch on")
        << QStringList {QStringLiteral("Inaktiv – Rechner bleibt trotzdem wach (aus)"),
               QStringLiteral("Starten"), QStringLiteral("Starten für >"), QStringLiteral("---"),
               QStringLiteral("[x] Auch zugeklappt wach"), QStringLiteral("[ ] Danach schlafen (aus)"),
               QStringLiteral("Melatonin (aus) >")}
            + tail;
    QTest::newRow("running") << runningHead + noTimer + tail;
    QTest::newRow("running, sleep after a run")
        << QStringList {QStringLiteral("Aktiv – Rechner bleibt wach (aus)"),
               QStringLiteral("Danach geht der Rechner in den Ruhezustand (aus)"), QStringLiteral("Stoppen"),
               QStringLiteral("Starten für >"), QStringLiteral("---"), QStringLiteral("[x] Danach schlafen"),
               QStringLiteral("Melatonin >")}
            + tail;
    QTest::newRow("idle, allows the screen saver") << idleHead + noTimer
            + QStringList {QStringLiteral("---"), QStringLiteral("Bildschirmschoner (aus)"),
                QStringLiteral("[ ] Ohne Bildschirmschoner"), QStringLiteral("[x] Mit Bildschirmschoner")}
            + tail.mid(4);
    // The placeholder stays in the expected text because the end time depends on the fixture's
    // clock, which does not exist yet while the table is built. The rows test fills it in.
    const QString endsAt = QStringLiteral("Melatonin – Ruhezustand um %1 (aus)");
    QTest::newRow("timer") << idleHead
            + QStringList {QStringLiteral("[ ] Danach schlafen"), endsAt, QStringLiteral("15 Min. später"),
                QStringLiteral("Melatonin abbrechen")}
            + tail;
    // The timer's own buttons stay usable with the switch on.
    QTest::newRow("timer, then the switch turned on")
        << QStringList {QStringLiteral("Inaktiv – Rechner bleibt trotzdem wach (aus)"),
               QStringLiteral("Starten"), QStringLiteral("Starten für >"), QStringLiteral("---"),
               QStringLiteral("[x] Auch zugeklappt wach"), QStringLiteral("[ ] Danach schlafen (aus)"),
               endsAt, QStringLiteral("15 Min. später"), QStringLiteral("Melatonin abbrechen")}
            + tail;
    QTest::newRow("timer, running") << runningHead
            + QStringList {QStringLiteral("[ ] Danach schlafen"), endsAt, QStringLiteral("15 Min. später"),
                QStringLiteral("Melatonin abbrechen")}
            + tail;
}

void MenuBarTest::rows()
{
    QFETCH(QStringList, expected);
    ControllerFixture f;
    // The state is set up before the menu is built, so this checks what a new menu shows, not how
    // an existing one follows changes; rowsFollowChangesWhileOpen does that.
    setUp(f, QString::fromLatin1(QTest::currentDataTag()));
    MenuBarMenu menu(
        f.controller(), [] {}, [] {});
    menu.update();
    // Without a timer there is no placeholder in the expected rows, so nothing has to be replaced.
    if (const auto& timer = f.controller().melatoninSession())
        expected.replaceInStrings(QStringLiteral("%1"), TimeFormat::shortTime(timer->endsAt));
    QCOMPARE(shown(menu.menu()), expected);
    QCOMPARE(row(menu.menu(), QStringLiteral("Beenden"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
}

void MenuBarTest::rowsFollowChangesWhileOpen()
{
    ControllerFixture f;
    f.useTool("sleeper");
    MenuBarMenu menu(
        f.controller(), [] {}, [] {});
    QSignalSpy opened(&menu, &MenuBarMenu::opened);
    // popup returns at once, whereas exec would block the test until the menu is closed.
    menu.menu()->popup(QPoint(10, 10));
    QTRY_VERIFY(menu.menu()->isVisible());
    QCOMPARE(opened.count(), 1);

    f.controller().start();
    // There is no update call in this test: the open menu has to follow the controller by itself.
    // Starting and refreshing the lid must show at once, so these checks do not wait.
    QCOMPARE(shown(menu.menu()).first(), QStringLiteral("Aktiv – Rechner bleibt wach (aus)"));
    f.setSleepDisabled(true);
    f.controller().refreshLid();
    QVERIFY(shown(menu.menu()).contains(QStringLiteral("[x] Auch zugeklappt wach")));
    f.controller().stop();
    // Stopping needs a wait because the tool's process ends later. The switch is still on, so the
    // text is the one for a machine that stays awake without a run.
    QTRY_COMPARE(shown(menu.menu()).first(), QStringLiteral("Inaktiv – Rechner bleibt trotzdem wach (aus)"));
    menu.menu()->hide();
}

void MenuBarTest::startAndStop()
{
    ControllerFixture f;
    f.useTool("sleeper");
    MenuBarMenu menu(
        f.controller(), [] {}, [] {});
    row(menu.menu(), QStringLiteral("Starten"))->trigger();
    QVERIFY(f.controller().session());
    // The session exists as soon as the start action returns, but it ends only after the process
    // has gone, hence the wait below.
    row(menu.menu(), QStringLiteral("Stoppen"))->trigger();
    QVERIFY(f.waitForIdle());
    QVERIFY(row(menu.menu(), QStringLiteral("Starten")));
}

void MenuBarTest::startForRestartsWithTheNewLimit_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QStringList>("limit");
    // Minutes in the label become seconds for the tool: 30 × 60 = 1800, and 8 × 3600 = 28800.
    // Without a limit the option has to be missing altogether.
    QTest::newRow("30 minutes") << QStringLiteral("30 Min.")
                                << QStringList {QStringLiteral("-t"), QStringLiteral("1800")};
    QTest::newRow("8 hours") << QStringLiteral("8 Std.")
                             << QStringList {QStringLiteral("-t"), QStringLiteral("28800")};
    QTest::newRow("unlimited") << QStringLiteral("Unbegrenzt") << QStringList();
}

void MenuBarTest::startForRestartsWithTheNewLimit()
{
    QFETCH(QString, choice);
    QFETCH(QStringList, limit);
    ControllerFixture f;
    startRun(f);
    // The stored limit of 240 minutes differs from each choice in the table. A result of 14400
    // seconds would therefore reveal that the old limit was used, and "Unbegrenzt" has to remove a
    // limit that was really set.
    f.controller().changeOptions([](CaffeinateOptions& options) {
        options.timeoutMode = TimeoutMode::duration;
        options.durationMinutes = 240;
    });
    MenuBarMenu menu(
        f.controller(), [] {}, [] {});
    QMenu* startFor = row(menu.menu(), QStringLiteral("Starten für"))->menu();
    QStringList labels;
    for (QAction* action : startFor->actions())
        labels << (action->isSeparator() ? QStringLiteral("---") : action->text());
    QCOMPARE(labels,
        (QStringList {QStringLiteral("15 Min."), QStringLiteral("30 Min."), QStringLiteral("1 Std."),
            QStringLiteral("2 Std."), QStringLiteral("4 Std."), QStringLiteral("8 Std."),
            QStringLiteral("---"), QStringLiteral("Unbegrenzt")}));

    const qint32 before = f.controller().session()->pid;
    row(startFor, choice)->trigger();
    // A restart shows as a new process id. The session can be missing between the old process and
    // the new one, so it is tested first each time.
    QTRY_VERIFY(f.controller().session() && f.controller().session()->pid != before);
    const QStringList arguments = f.controller().session()->arguments;
    const qsizetype t = arguments.indexOf(QStringLiteral("-t"));
    // Cuts out the option and the value after it, for example "-t" and "1800". A missing option
    // gives an empty list, which is what the unlimited row expects.
    QCOMPARE(t < 0 ? QStringList() : arguments.mid(t, 2), limit);
}

void MenuBarTest::screenSaverChoice_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("restarts");
    // While idle, the choice may change the setting but must not start a run.
    QTest::newRow("idle: only the setting") << false << false;
    QTest::newRow("during a run: restarts with the display held") << true << true;
}

void MenuBarTest::screenSaverChoice()
{
    QFETCH(bool, running);
    QFETCH(bool, restarts);
    ControllerFixture f;
    f.useTool("sleeper");
    // A fresh fixture blocks the screen saver, so it is allowed first; otherwise choosing the
    // blocking row would change nothing.
    f.controller().changeOptions(
        [](CaffeinateOptions& options) { options.screenSaverMode = ScreenSaverMode::allow; });
    if (running)
        f.controller().start();
    // Without a run there is no session to read, so 0 stands in and is not used later.
    const qint32 before = running ? f.controller().session()->pid : 0;
    MenuBarMenu menu(
        f.controller(), [] {}, [] {});
    row(menu.menu(), QStringLiteral("Ohne Bildschirmschoner"))->trigger();
    QCOMPARE(f.controller().options().screenSaverMode, ScreenSaverMode::block);
    QVERIFY(row(menu.menu(), QStringLiteral("Ohne Bildschirmschoner"))->isChecked());
    if (restarts) {
        QTRY_VERIFY(f.controller().session() && f.controller().session()->pid != before);
        // Looks for the letter anywhere in the first argument, so the display flag may be combined
        // with other flags.
        QVERIFY(f.controller().session()->arguments.first().contains(u'd'));
    } else {
        QVERIFY(!f.controller().session());
    }
    row(menu.menu(), QStringLiteral("Bildschirmschoner starten"))->trigger();
    // The fake platform only counts the starts. The count may rise after the action returns, so
    // the check waits for it.
    QTRY_COMPARE(f.platform.screenSaverStarts, 1);
}

void MenuBarTest::sleepTimerRows()
{
    ControllerFixture f;
    MenuBarMenu menu(
        f.controller(), [] {}, [] {});
    QMenu* melatonin = row(menu.menu(), QStringLiteral("Melatonin"))->menu();
    QCOMPARE(shown(melatonin),
        (QStringList {QStringLiteral("Ruhezustand in … (aus)"), QStringLiteral("15 Min."),
            QStringLiteral("30 Min."), QStringLiteral("45 Min."), QStringLiteral("1 Std."),
            QStringLiteral("1 Std., 30 Min."), QStringLiteral("2 Std.")}));

    // Times are compared exactly, because they are measured from the fixture's clock and not from
    // the real one.
    row(melatonin, QStringLiteral("45 Min."))->trigger();
    QCOMPARE(f.controller().melatoninSession()->endsAt, f.platform.clock.addSecs(45 * 60));
    // The extension moves the existing end, it does not count from now: 45 + 15 = 60 minutes after
    // the same clock reading.
    row(menu.menu(), QStringLiteral("15 Min. später"))->trigger();
    QCOMPARE(f.controller().melatoninSession()->endsAt, f.platform.clock.addSecs(60 * 60));

    // The same action is triggered again after the timer has ended. The menu must therefore keep
    // its action objects and not delete them when the rows change; the lid action below is held
    // across changes in the same way.
    QAction* cancel = row(menu.menu(), QStringLiteral("Melatonin abbrechen"));
    cancel->trigger();
    QVERIFY(!f.controller().melatoninSession());
    QCOMPARE(f.log().last(), QStringLiteral("Melatonin abgebrochen."));
    // Pressed again after the timer has ended: no second message.
    const qsizetype entries = f.log().size();
    cancel->trigger();
    QCOMPARE(f.log().size(), entries);
}

void MenuBarTest::lidAndSleepToggles()
{
    ControllerFixture f;
    f.platform.lid.insert(QStringLiteral("AppleClamshellState"), true);
    MenuBarMenu menu(
        f.controller(), [] {}, [] {});

    row(menu.menu(), QStringLiteral("Danach schlafen"))->trigger();
    QVERIFY(f.controller().sleepsAfterCaffeinate());
    row(menu.menu(), QStringLiteral("Danach schlafen"))->trigger();
    QVERIFY(!f.controller().sleepsAfterCaffeinate());

    QAction* lid = row(menu.menu(), QStringLiteral("Auch zugeklappt wach"));
    // Triggering a checkable action flips its check mark at once. The menu has to set it back and
    // disable the row until the change is confirmed, so the mark shows the real state and not the
    // wish.
    lid->trigger();
    QVERIFY(f.controller().isChangingLid());
    QVERIFY(!lid->isEnabled());
    QVERIFY(!lid->isChecked());
    // Plays the part of the system accepting the change. It comes before the wait below, so the
    // new value is there when the controller finishes.
    f.setSleepDisabled(true);
    QTRY_VERIFY(!f.controller().isChangingLid());
    QVERIFY(lid->isEnabled());
    QVERIFY(lid->isChecked());
    QVERIFY(f.calls("pkexec").contains("disablesleep 1"));
}

void MenuBarTest::openAndQuit()
{
    ControllerFixture f;
    int opens = 0;
    int quits = 0;
    // The first callback opens the window, the second quits. Counting both shows that they are not
    // swapped and that opening does not quit.
    MenuBarMenu menu(
        f.controller(), [&] { ++opens; }, [&] { ++quits; });
    row(menu.menu(), QStringLiteral("Kavenluft öffnen …"))->trigger();
    QCOMPARE(opens, 1);
    QCOMPARE(quits, 0);
    row(menu.menu(), QStringLiteral("Beenden"))->trigger();
    QCOMPARE(quits, 1);
}

void MenuBarTest::icon_data()
{
    QTest::addColumn<MenuBarGlyph::State>("state");
    QTest::addColumn<QString>("label");
    QTest::newRow("idle") << MenuBarGlyph::State::idle << QStringLiteral("Kavenluft – inaktiv");
    QTest::newRow("running") << MenuBarGlyph::State::awake
                             << QStringLiteral("Kavenluft – Rechner bleibt wach");
    QTest::newRow("timer") << MenuBarGlyph::State::melatonin << QStringLiteral("Kavenluft – Melatonin aktiv");
    // A timer takes precedence over a run, both in the glyph and in the label.
    QTest::newRow("timer, running") << MenuBarGlyph::State::melatonin
                                    << QStringLiteral("Kavenluft – Melatonin aktiv");
}

void MenuBarTest::icon()
{
    QFETCH(MenuBarGlyph::State, state);
    QFETCH(QString, label);
    ControllerFixture f;
    setUp(f, QString::fromLatin1(QTest::currentDataTag()));
    QCOMPARE(MenuBarIcon::state(f.controller()), state);
    QCOMPARE(MenuBarIcon::accessibilityLabel(f.controller()), label);
}

void MenuBarTest::trayIconWaitsForAHost()
{
    // A bus of its own keeps the desktop's real tray out of the test. It has to be started before
    // the connections are made, and it is declared first so that it is destroyed last.
    PrivateBus bus;
    QVERIFY(bus.start());
    ControllerFixture f;
    MenuBar menuBar(
        f.controller(), [] {}, [] {}, bus.connect(QStringLiteral("app")));
    QVERIFY(!menuBar.trayIcon());

    // The watcher gets its own connection, so the menu bar meets it over the bus as it would meet
    // another program.
    QDBusConnection desktop = bus.connect(QStringLiteral("desktop"));
    FakeStatusNotifierWatcher watcher(desktop, false);
    QVERIFY(watcher.isRegistered());
    // A watcher without a host shows nothing yet.
    QTest::qWait(0);
    QVERIFY(!menuBar.trayIcon());
    watcher.setHostRegistered(true);
    // The news of the host arrives over the bus, so the icon appears only after events have been
    // handled.
    QTRY_VERIFY(menuBar.trayIcon());
    QCOMPARE(menuBar.trayIcon()->toolTip(), QStringLiteral("Kavenluft – inaktiv"));
    QCOMPARE(menuBar.trayIcon()->contextMenu(), menuBar.menu().menu());

    f.controller().startMelatonin(30);
    // The tooltip follows the controller directly, without a wait.
    QCOMPARE(menuBar.trayIcon()->toolTip(), QStringLiteral("Kavenluft – Melatonin aktiv"));
}

// Menus and tray icons are widget classes, so a full QApplication is needed here.
QTEST_MAIN(MenuBarTest)
#include "tst_menubar.moc"
