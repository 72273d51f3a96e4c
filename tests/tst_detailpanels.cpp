/*
 * Drives the settings panels from the outside: each test loads QML into a QmlWindow, clicks or
 * types into items found by name, and compares the texts and states shown with what the fixture's
 * controller holds. Changes are checked in both directions, from a click to the controller's
 * options and from changeOptions() back to the items. Time comes from the fixture's platform
 * clock, which a test can set, so countdowns and end times are exact. The fixture is declared
 * before the window in every test, so the QML goes away before the controller it points to.
 */
#include "ControllerFixture.h"
#include "QmlWindow.h"
#include "TimeFormat.h"
#include "Views/Components.h"

#include <QQmlProperty>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

// The QML module is linked in as a static plugin. Without this import the engine would not find
// the types behind "import Kavenluft".
Q_IMPORT_QML_PLUGIN(KavenluftPlugin)
Q_DECLARE_METATYPE(std::optional<qint64>)

// The detail frame and the duration, sleep-timer, screen and lid panels on a real controller.
class DetailPanelsTest : public QObject {
    Q_OBJECT

private slots:
    void frameShowsTitleBadgeAndGoesBack();
    void toolTipsWearTheTheme();
    void frameScrollsOnlyBeyondItsLimit_data();
    void frameScrollsOnlyBeyondItsLimit();
    void durationChipsAndTypedMinutes();
    void steppersStayInTheirRanges_data();
    void steppersStayInTheirRanges();
    void commandInForceDimsTheDuration_data();
    void commandInForceDimsTheDuration();
    void sleepAfterRowSwitchesTheMode();
    void lidSwitchBlocksTheSleepTimer();
    void afterRunMode_data();
    void afterRunMode();
    void startButtonStartsTheTimer();
    void countdownFallsAndStepsBack();
    void closingHintFollowsACommandRun();
    void screenPanelPerMode_data();
    void screenPanelPerMode();
    void screenPanelStartsTheScreenSaver();
    void lidPanelWhileThePromptIsOpen();
    void lidPanelReadsTheSwitchWhenShown();
};

namespace {

// A panel of the module on the fixture's controller.
bool show(QmlWindow& scene, ControllerFixture& f, const char* panel)
{
    // The panel's type name is pasted into a small document, so it must be a type the Kavenluft
    // module exports. The name shownController has to match the property handed to load() below.
    const QByteArray qml
        = "import QtQuick\nimport Kavenluft\n" + QByteArray(panel) + " { controller: shownController }\n";
    return scene.load(qml, {{QStringLiteral("shownController"), QVariant::fromValue(&f.controller())}});
}

// Needs an item of that name in the scene, since the result of find() is used at once. Use
// isShown() where the item may be missing.
QString textOf(const QmlWindow& scene, const char* name)
{
    return scene.find(name)->property("text").toString();
}

// A missing item counts as not shown, so a negative check holds both for an item that is hidden
// and for one the panel has not created.
bool isShown(const QmlWindow& scene, const char* name)
{
    QQuickItem* item = scene.find(name);
    return item && item->isVisible();
}

// The Basic style's toggle and buttons answer to a click in their middle.
bool isChecked(const QmlWindow& scene, const char* name)
{
    return scene.find(name)->property("checked").toBool();
}

} // namespace

void DetailPanelsTest::frameShowsTitleBadgeAndGoesBack()
{
    ControllerFixture f;
    QmlWindow scene;
    QVERIFY(scene.load(R"(
        import QtQuick
        import Kavenluft
        SettingsDetail {
            property int backs
            controller: shownController
            panel: "duration"
            onBack: backs++
        }
    )",
        {{QStringLiteral("shownController"), QVariant::fromValue(&f.controller())}}));
    QCOMPARE(textOf(scene, "detailTitle"), QStringLiteral("Dauer"));
    QVERIFY(isShown(scene, "detailBadge"));
    QCOMPARE(textOf(scene, "detailBadge"), QStringLiteral("-t"));
    QQuickItem* back = scene.find("backButton");
    // Accessible.name is an attached property, so it can only be resolved with the item's QML
    // context, where the attached type is imported.
    QCOMPARE(QQmlProperty::read(back, QStringLiteral("Accessible.name"), qmlContext(back)).toString(),
        QStringLiteral("Zurück zur Übersicht"));
    scene.click(back);
    QCOMPARE(scene.root->property("backs").toInt(), 1);

    // The same frame is switched from panel to panel, so title and badge must follow the property
    // and not just its first value.
    scene.root->setProperty("panel", QStringLiteral("screen"));
    QCOMPARE(textOf(scene, "detailTitle"), QStringLiteral("Bildschirm"));
    QVERIFY(!isShown(scene, "detailBadge"));
    scene.root->setProperty("panel", QStringLiteral("lid"));
    QCOMPARE(textOf(scene, "detailBadge"), QStringLiteral("disablesleep"));

    // The badge follows the options.
    scene.root->setProperty("panel", QStringLiteral("process"));
    // The process panel has no badge until a command is enabled. The change below goes through the
    // controller alone, without touching the frame.
    QVERIFY(!isShown(scene, "detailBadge"));
    f.controller().changeOptions([](CaffeinateOptions& o) { o.commandEnabled = true; });
    QVERIFY(isShown(scene, "detailBadge"));
    QCOMPARE(textOf(scene, "detailBadge"), QStringLiteral("utility"));
}

// A hovered control's tip is drawn in the window's dark theme, not the toolkit's light default.
void DetailPanelsTest::toolTipsWearTheTheme()
{
    ControllerFixture f;
    QmlWindow scene;
    QVERIFY(scene.load("import Kavenluft\nSettingsDetail { controller: shownController; panel: \"flags\" }\n",
        {{QStringLiteral("shownController"), QVariant::fromValue(&f.controller())}}));
    QTRY_VERIFY(scene.find("flag-s"));
    // The flags get their final positions in the layout pass. Mapped earlier, the pointer could
    // land beside the control and no tip would open.
    QVERIFY(QQuickTest::qWaitForPolish(&scene.window));
    for (const char* name : {"flag-m", "flag-s"}) {
        QQuickItem* hovered = scene.find(name);
        // Aims at the middle of the control's width, 4 units below its top edge.
        QTest::mouseMove(&scene.window, hovered->mapToScene(QPointF(hovered->width() / 2, 4)).toPoint());
        QObject* tip = QQmlProperty::read(hovered, QStringLiteral("ToolTip.toolTip"), qmlContext(hovered))
                           .value<QObject*>();
        QVERIFY2(tip, name);
        QTRY_VERIFY2(tip->property("visible").toBool(), name);
        const auto colour = [&](const char* part) {
            return tip->property(part).value<QQuickItem*>()->property("color").value<QColor>();
        };
        QVERIFY2(colour("background").lightnessF() < 0.2, name);
        // Compares rgb() only, so the alpha of the two colours plays no part.
        QCOMPARE(colour("contentItem").rgb(), Theme::ink.color().rgb());
        // ToolTip.toolTip is one tip shared by the controls that use the attached property. Moving
        // the pointer to the bottom left corner and waiting for the tip to vanish keeps the next
        // round from seeing this round's tip as its own.
        QTest::mouseMove(&scene.window, QPoint(1, scene.window.height() - 1));
        QTRY_VERIFY2(!tip->property("visible").toBool(), name);
    }
}

// The spare column is the height left over once the frame and its whole content have their room.
// Zero is the edge case that must not scroll yet, and half a point less must.
void DetailPanelsTest::frameScrollsOnlyBeyondItsLimit_data()
{
    QTest::addColumn<qreal>("spare");
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("room to spare") << 200.0 << false;
    QTest::newRow("exactly the content") << 0.0 << false;
    QTest::newRow("half a point short") << -0.5 << true;
    QTest::newRow("far too short") << -200.0 << true;
}

void DetailPanelsTest::frameScrollsOnlyBeyondItsLimit()
{
    QFETCH(qreal, spare);
    QFETCH(bool, scrolls);
    ControllerFixture f;
    QmlWindow scene;
    QVERIFY(scene.load(R"(
        import QtQuick
        import Kavenluft
        SettingsDetail {
            controller: shownController
            panel: "lid"
            maxHeight: 2000
        }
    )",
        {{QStringLiteral("shownController"), QVariant::fromValue(&f.controller())}}));
    QQuickItem* area = scene.find("contentArea");
    // The content has no height until its panel is loaded and laid out, so wait for a plausible
    // one before measuring.
    QTRY_VERIFY(area->property("contentHeight").toReal() > 100);
    const qreal content = area->property("contentHeight").toReal();
    // With a limit of 2000 the content fits, and the area is exactly as tall as the content
    // instead of filling the space.
    QCOMPARE(area->height(), content);

    // The frame needs 76 for itself, so the area is left with content + spare. With a content of
    // 300 and a spare of -200, maxHeight is 176 and the area gets 100.
    scene.root->setProperty("maxHeight", content + 76 + spare);
    QCOMPARE(area->property("scrolls").toBool(), scrolls);
    // The inner min keeps spare room from stretching the area, the outer max stops it at zero when
    // the content is shorter than the 200 taken away.
    QTRY_COMPARE(area->height(), std::max(0.0, std::min(content, content + spare)));
    // The frame goes on reporting the full content height, however little of it the area can show.
    QCOMPARE(scene.root->property("contentHeight").toReal(), content);
    QQuickItem* scroller = scene.find("scroller");
    // A scroll view's contentItem is its Flickable. It must not be interactive when everything
    // fits, or the content could be dragged about for nothing.
    QObject* flickable = scroller->property("contentItem").value<QObject*>();
    QCOMPARE(flickable->property("interactive").toBool(), scrolls);
    QObject* bar = QQmlProperty::read(scroller, QStringLiteral("ScrollBar.vertical"), qmlContext(scroller))
                       .value<QObject*>();
    QVERIFY(bar);
    // ScrollBar.AsNeeded is 0, ScrollBar.AlwaysOff is 1.
    QCOMPARE(bar->property("policy").toInt(), scrolls ? 0 : 1);
}

void DetailPanelsTest::durationChipsAndTypedMinutes()
{
    ControllerFixture f;
    CaffeinateController& c = f.controller();
    QmlWindow scene;
    QVERIFY(show(scene, f, "DurationPanel"));
    // The chips belong to the duration mode, which is not the mode a fresh controller starts in.
    QVERIFY(!isShown(scene, "chip-60"));
    scene.click(scene.find("segment-duration"));
    QCOMPARE(c.options().timeoutMode, TimeoutMode::duration);
    QVERIFY(scene.find("chip-60")->property("isSelected").toBool());
    // The chips take their places in the next layout pass.
    QVERIFY(QQuickTest::qWaitForPolish(&scene.window));
    scene.click(scene.find("chip-240"));
    QCOMPARE(c.options().durationMinutes, 240);
    QVERIFY(scene.find("chip-240")->property("isSelected").toBool());

    // 45 is not among the chips, so typing it must clear the selection from all six and not move
    // it to a near one.
    scene.typeInto(scene.find("minutesText"), QStringLiteral("45"));
    QCOMPARE(c.options().durationMinutes, 45);
    for (const char* chip : {"chip-15", "chip-30", "chip-60", "chip-120", "chip-240", "chip-480"})
        QVERIFY2(!scene.find(chip)->property("isSelected").toBool(), chip);
    QCOMPARE(textOf(scene, "minutesTotal"), QStringLiteral("= 45 Min."));

    scene.click(scene.find("segment-until"));
    QCOMPARE(c.options().timeoutMode, TimeoutMode::until);
    QVERIFY(!isShown(scene, "minutesText"));
    QVERIFY(isShown(scene, "clockText"));
}

// Each start lies within three minutes of its limit, so the three presses in the test reach it
// even at one minute a press. From 10078 the value must stop at 10080, which is 7 * 24 * 60, and
// from 4 it must stop at 1.
void DetailPanelsTest::steppersStayInTheirRanges_data()
{
    QTest::addColumn<QByteArray>("panel");
    QTest::addColumn<QByteArray>("stepper");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<QByteArray>("arrow");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("run up to a week") << QByteArray("DurationPanel") << QByteArray("minutesStepper")
                                      << qint64(10078) << QByteArray("stepUp") << qint64(10080);
    QTest::newRow("run down to 1") << QByteArray("DurationPanel") << QByteArray("minutesStepper") << qint64(4)
                                   << QByteArray("stepDown") << qint64(1);
    QTest::newRow("sleep timer up to a day") << QByteArray("MelatoninPanel") << QByteArray("minutesStepper")
                                             << qint64(1438) << QByteArray("stepUp") << qint64(1440);
    QTest::newRow("sleep timer down to 1") << QByteArray("MelatoninPanel") << QByteArray("minutesStepper")
                                           << qint64(2) << QByteArray("stepDown") << qint64(1);
    // This row and the next start on the limit itself: the arrow is already disabled and the
    // presses must change nothing.
    QTest::newRow("screen saver up to two hours")
        << QByteArray("ScreenPanel") << QByteArray("autoStartStepper") << qint64(120) << QByteArray("stepUp")
        << qint64(120);
    QTest::newRow("screen saver down to 1") << QByteArray("ScreenPanel") << QByteArray("autoStartStepper")
                                            << qint64(1) << QByteArray("stepDown") << qint64(1);
}

void DetailPanelsTest::steppersStayInTheirRanges()
{
    QFETCH(QByteArray, panel);
    QFETCH(QByteArray, stepper);
    QFETCH(qint64, start);
    QFETCH(QByteArray, arrow);
    QFETCH(qint64, expected);
    ControllerFixture f;
    CaffeinateController& c = f.controller();
    // One start value goes into every field a stepper may edit, so the same setup serves all three
    // panels. The screen saver has to be allowed with auto start on, because its stepper is
    // disabled otherwise.
    c.changeOptions([start](CaffeinateOptions& o) {
        o.timeoutMode = TimeoutMode::duration;
        o.durationMinutes = start;
        o.screenSaverMode = ScreenSaverMode::allow;
        o.autoScreenSaver = true;
        o.autoScreenSaverMinutes = start;
    });
    c.changeMelatonin([start](MelatoninOptions& m) {
        m.mode = MelatoninMode::duration;
        m.durationMinutes = start;
    });
    // Reads the field that the panel under test edits. The three returns must keep the same type,
    // as the lambda's return type is deduced from them.
    const auto value = [&] {
        if (panel == "DurationPanel")
            return c.options().durationMinutes;
        if (panel == "MelatoninPanel")
            return c.melatonin().durationMinutes;
        return c.options().autoScreenSaverMinutes;
    };
    QmlWindow scene;
    QVERIFY(show(scene, f, panel.constData()));
    QQuickItem* button = nullptr;
    // The arrows have the same names in every stepper, so the search is limited to the stepper
    // under test.
    for (QQuickItem* candidate :
        QmlWindow::findAll(scene.find(stepper.constData()), QString::fromLatin1(arrow)))
        button = candidate;
    QVERIFY(button);
    for (int press = 0; press < 3; ++press)
        scene.click(button);
    QCOMPARE(value(), expected);
    // At the limit the arrow itself is disabled, so a further press is not just ignored by the
    // controller.
    QVERIFY(!button->isEnabled());

    // Typing may go beyond the stepper's range; the value is stored as typed.
    if (scene.find("minutesText")) {
        // 20000 lies beyond both the 10080 of a run and the 1440 of the sleep timer. A panel
        // without a text field for minutes skips this.
        scene.typeInto(scene.find("minutesText"), QStringLiteral("20000"));
        QCOMPARE(value(), 20000);
    }
}

// A command is in force only when it is enabled and has something other than white space in it.
// The two rows without text keep the duration usable although the command is on.
void DetailPanelsTest::commandInForceDimsTheDuration_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("inForce");
    QTest::newRow("a command") << true << QStringLiteral("make") << true;
    QTest::newRow("an empty command") << true << QString() << false;
    QTest::newRow("a blank command") << true << QStringLiteral(" \n\t ") << false;
    QTest::newRow("a command turned off") << false << QStringLiteral("make") << false;
}

void DetailPanelsTest::commandInForceDimsTheDuration()
{
    QFETCH(bool, enabled);
    QFETCH(QString, command);
    QFETCH(bool, inForce);
    ControllerFixture f;
    CaffeinateController& c = f.controller();
    QmlWindow scene;
    QVERIFY(show(scene, f, "DurationPanel"));
    QVERIFY(scene.find("timeoutControls")->isEnabled());
    QVERIFY(!isShown(scene, "commandHint"));

    c.changeOptions([&](CaffeinateOptions& o) {
        o.commandEnabled = enabled;
        o.command = command;
    });
    QCOMPARE(scene.find("timeoutControls")->isEnabled(), !inForce);
    QCOMPARE(scene.find("timeoutControls")->opacity(), inForce ? 0.45 : 1.0);
    QCOMPARE(isShown(scene, "commandHint"), inForce);
    // Dimmed controls take no clicks.
    scene.click(scene.find("segment-duration"));
    // The click gets through only while no command is in force. Otherwise the mode stays at
    // unlimited, the value it started with.
    QCOMPARE(c.options().timeoutMode, inForce ? TimeoutMode::unlimited : TimeoutMode::duration);
}

void DetailPanelsTest::sleepAfterRowSwitchesTheMode()
{
    ControllerFixture f;
    CaffeinateController& c = f.controller();
    // Starts from a mode other than afterCaffeinate, so the toggle begins switched off. It is also
    // not the duration mode, which matters for the last step.
    c.changeMelatonin([](MelatoninOptions& m) { m.mode = MelatoninMode::until; });
    QmlWindow scene;
    QVERIFY(show(scene, f, "DurationPanel"));
    QVERIFY(!isChecked(scene, "sleepAfterToggle"));
    QCOMPARE(textOf(scene, "sleepAfterExplanation"),
        QStringLiteral("Wirkt mit Dauer, Uhrzeit, App oder Befehl. »Unbegrenzt« endet nicht von selbst."));

    scene.click(scene.find("sleepAfterToggle"));
    QCOMPARE(c.melatonin().mode, MelatoninMode::afterCaffeinate);
    QVERIFY(isChecked(scene, "sleepAfterToggle"));
    // With a duration the run ends by itself, so the text changes from a list of what would work
    // to what will happen.
    scene.click(scene.find("segment-duration"));
    QCOMPARE(textOf(scene, "sleepAfterExplanation"),
        QStringLiteral("Endet das Wachbleiben von selbst, geht der Rechner sofort in den Ruhezustand."));

    scene.click(scene.find("sleepAfterToggle"));
    // Switching off leads to the duration mode, not back to the until mode that was set before the
    // toggle was used.
    QCOMPARE(c.melatonin().mode, MelatoninMode::duration);
    QVERIFY(!isChecked(scene, "sleepAfterToggle"));
}

void DetailPanelsTest::lidSwitchBlocksTheSleepTimer()
{
    ControllerFixture f;
    // Set before the controller is first asked for, and staysAwakeClosed() then reads true with no
    // panel shown. lidPanelReadsTheSwitchWhenShown() covers a change that comes later.
    f.setSleepDisabled(true);
    CaffeinateController& c = f.controller();
    QVERIFY(c.staysAwakeClosed());
    QmlWindow scene;
    QVERIFY(show(scene, f, "MelatoninPanel"));
    QVERIFY(isShown(scene, "lidWarning"));
    QCOMPARE(textOf(scene, "lidWarning"),
        QStringLiteral("Der Rechner kann nicht einschlafen, solange »Auch zugeklappt wach« an ist."));
    QQuickItem* start = scene.find("startButton");
    QVERIFY(!start->isEnabled());
    QCOMPARE(start->opacity(), 0.45);
    // The opacity is only what the user sees. This click proves that the dimmed button really
    // starts no timer.
    scene.click(start);
    QVERIFY(!c.melatoninSession());

    // A second window on the same controller: the lid switch has to show in the duration panel as
    // well.
    QmlWindow duration;
    QVERIFY(show(duration, f, "DurationPanel"));
    QCOMPARE(textOf(duration, "sleepAfterExplanation"),
        QStringLiteral("Geht gerade nicht, weil »Auch zugeklappt wach« an ist."));
    // The switch stays usable; its text says why it will not sleep.
    duration.click(duration.find("sleepAfterToggle"));
    QCOMPARE(c.melatonin().mode, MelatoninMode::afterCaffeinate);
}

// An empty optional stands for an unlimited run, a value for a run of that many minutes. Nothing
// is started in either case, so the panel has to work out the end from the options.
void DetailPanelsTest::afterRunMode_data()
{
    QTest::addColumn<std::optional<qint64>>("duration");
    QTest::newRow("unlimited, no run") << std::optional<qint64>();
    QTest::newRow("60 minutes, no run") << std::optional<qint64>(60);
}

void DetailPanelsTest::afterRunMode()
{
    QFETCH(std::optional<qint64>, duration);
    ControllerFixture f;
    CaffeinateController& c = f.controller();
    c.setSleepsAfterCaffeinate(true);
    if (duration) {
        c.changeOptions([&duration](CaffeinateOptions& o) {
            o.timeoutMode = TimeoutMode::duration;
            o.durationMinutes = *duration;
        });
    }
    QmlWindow scene;
    QVERIFY(show(scene, f, "MelatoninPanel"));
    // Counts from the fixture's clock, as the panel must. With the clock at 12:00 and 60 minutes
    // the expected end is 13:00.
    const QString end
        = duration ? TimeFormat::shortTime(f.platform.clock.addSecs(*duration * 60)) : QString();
    QQuickItem* choice = scene.find("choice-afterCaffeinate");
    QVERIFY(choice->property("isSelected").toBool());
    QCOMPARE(choice->property("detail").toString(),
        duration ? QStringLiteral("Wach bis %1, dann Ruhezustand.").arg(end)
                 : QStringLiteral("Wenn das Wachbleiben von selbst endet."));
    QCOMPARE(textOf(scene, "awakeText"),
        duration ? QStringLiteral("wach bis %1").arg(end) : QStringLiteral("wach, bis es endet"));
    QCOMPARE(isShown(scene, "unlimitedHint"), !duration);
    // In this mode the sleep follows the end of the run, so there is no timer to start by hand.
    QVERIFY(!isShown(scene, "startButton"));
}

void DetailPanelsTest::startButtonStartsTheTimer()
{
    ControllerFixture f;
    CaffeinateController& c = f.controller();
    // Starts at 30 so that the click on the 45 chip has to change the value before the timer uses
    // it.
    c.changeMelatonin([](MelatoninOptions& m) {
        m.mode = MelatoninMode::duration;
        m.durationMinutes = 30;
    });
    QmlWindow scene;
    QVERIFY(show(scene, f, "MelatoninPanel"));
    scene.click(scene.find("chip-45"));
    QCOMPARE(c.melatonin().durationMinutes, 45);
    scene.click(scene.find("startButton"));
    QVERIFY(c.melatoninSession());
    // An exact comparison works because the platform clock stands still: the end is 45 * 60 = 2700
    // seconds after it.
    QCOMPARE(c.melatoninSession()->endsAt, f.platform.clock.addSecs(45 * 60));
    QVERIFY(isShown(scene, "countdownView"));
    QVERIFY(!isShown(scene, "choiceView"));
    scene.click(scene.find("cancelButton"));
    QVERIFY(!c.melatoninSession());
    QCOMPARE(f.log().last(), QStringLiteral("Melatonin abgebrochen."));
    QVERIFY(isShown(scene, "choiceView"));
}

void DetailPanelsTest::countdownFallsAndStepsBack()
{
    ControllerFixture f;
    CaffeinateController& c = f.controller();
    // Kept as a copy, because the test moves the platform clock and still needs the time at which
    // the timer began.
    const QDateTime start = f.platform.clock;
    c.startMelatonin(30);
    QmlWindow scene;
    QVERIFY(show(scene, f, "MelatoninPanel"));
    QCOMPARE(textOf(scene, "countdownClock"), QStringLiteral("0:30:00"));
    QCOMPARE(textOf(scene, "countdownEnd"),
        QStringLiteral("um %1").arg(TimeFormat::shortTime(start.addSecs(30 * 60))));
    QQuickItem* progress = scene.find("countdownProgress");
    QCOMPARE(progress->property("position").toReal(), 0.0);

    // The view asks the clock once a second.
    f.platform.clock = start.addSecs(1);
    // Only the clock is set. The text must change by itself at the next tick, hence the wait.
    QTRY_COMPARE(textOf(scene, "countdownClock"), QStringLiteral("0:29:59"));
    f.platform.clock = start.addSecs(600);
    QTRY_COMPARE(textOf(scene, "countdownClock"), QStringLiteral("0:20:00"));
    const qreal filled = progress->property("position").toReal();
    // 600 of 1800 seconds have passed, a third of the way. The tolerance absorbs floating-point
    // rounding.
    QVERIFY(qAbs(filled - 600.0 / 1800) < 1e-6);

    // Adds 15 minutes to the end and leaves the start alone. The whole is now 2700 seconds with
    // 600 passed, so 2100 remain, shown as 0:35:00, and the progress steps back from 0.333 to
    // 0.222.
    scene.click(scene.find("laterButton"));
    QCOMPARE(c.melatoninSession()->startedAt, start);
    QCOMPARE(textOf(scene, "countdownClock"), QStringLiteral("0:35:00"));
    QVERIFY(qAbs(progress->property("position").toReal() - 600.0 / 2700) < 1e-6);

    // Nothing ticks while the window is hidden.
    QObject* refresh = scene.root->findChild<QObject*>(QStringLiteral("refresh"));
    QVERIFY(refresh->property("running").toBool());
    QCOMPARE(refresh->property("interval").toInt(), 1000);
    scene.window.hide();
    QVERIFY(!refresh->property("running").toBool());
    scene.window.show();
    QVERIFY(refresh->property("running").toBool());
}

void DetailPanelsTest::closingHintFollowsACommandRun()
{
    ControllerFixture f;
    f.useTool("sleeper");
    CaffeinateController& c = f.controller();
    QmlWindow scene;
    QVERIFY(show(scene, f, "MelatoninPanel"));
    const QString stopped = QStringLiteral("Läuft caffeinate, wird es vorher gestoppt.");
    QCOMPARE(textOf(scene, "closingHint"), stopped);

    c.changeOptions([](CaffeinateOptions& o) {
        o.commandEnabled = true;
        o.command = QStringLiteral("make");
    });
    // Setting a command is not enough to change the hint. It speaks of the running command only
    // once a session exists.
    QCOMPARE(textOf(scene, "closingHint"), stopped);
    c.start();
    // The session appears some time after start(), so the hint is compared only once it is there.
    QTRY_VERIFY(c.session());
    QCOMPARE(textOf(scene, "closingHint"),
        QStringLiteral(
            "Der laufende Befehl wird nicht abgebrochen, er pausiert und läuft nach dem Aufwachen weiter."));
    c.stop();
    QVERIFY(f.waitForIdle());
    QCOMPARE(textOf(scene, "closingHint"), stopped);
}

// The well with the auto start settings follows the mode alone. The hint needs the allow mode too:
// auto start brings its own text and wins over the display flag, whose text appears only while
// auto start is off.
void DetailPanelsTest::screenPanelPerMode_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("autoStart");
    QTest::addColumn<bool>("display");
    QTest::addColumn<bool>("wellShown");
    QTest::addColumn<QString>("hint");
    const QString displayHint = QStringLiteral("»Display wach« (-d) hält auch den Bildschirmschoner des "
                                               "Systems zurück. Mit »Nach Inaktivität selbst "
                                               "starten« erscheint er trotzdem.");
    QTest::newRow("block") << "block" << false << false << false << QString();
    QTest::newRow("block, display, auto start") << "block" << true << true << false << QString();
    QTest::newRow("allow") << "allow" << false << false << true << QString();
    QTest::newRow("allow, auto start")
        << "allow" << true << false << true << QStringLiteral("Wirkt, solange caffeinate läuft.");
    QTest::newRow("allow, auto start, display")
        << "allow" << true << true << true << QStringLiteral("Wirkt, solange caffeinate läuft.");
    QTest::newRow("allow, display") << "allow" << false << true << true << displayHint;
}

void DetailPanelsTest::screenPanelPerMode()
{
    QFETCH(QString, mode);
    QFETCH(bool, autoStart);
    QFETCH(bool, display);
    QFETCH(bool, wellShown);
    QFETCH(QString, hint);
    ControllerFixture f;
    CaffeinateController& c = f.controller();
    QmlWindow scene;
    QVERIFY(show(scene, f, "ScreenPanel"));
    // The choices are named after the mode's stored value, so the row's text serves both to find
    // the item and to check the option.
    scene.click(scene.find(qPrintable(QStringLiteral("choice-") + mode)));
    QCOMPARE(c.options().screenSaverModeValue(), mode);
    c.changeOptions([&](CaffeinateOptions& o) {
        o.autoScreenSaver = autoStart;
        if (display)
            o.flags.insert(CaffeinateFlag::display);
    });
    QVERIFY(scene.find(qPrintable(QStringLiteral("choice-") + mode))->property("isSelected").toBool());
    QCOMPARE(isShown(scene, "autoStartWell"), wellShown);
    QCOMPARE(isShown(scene, "screenHint"), !hint.isEmpty());
    if (!hint.isEmpty())
        QCOMPARE(textOf(scene, "screenHint"), hint);
    // The remaining checks use the controls inside the well, which the block mode hides.
    if (!wellShown)
        return;
    QCOMPARE(isChecked(scene, "autoStartToggle"), autoStart);
    QCOMPARE(textOf(scene, "autoStartMinutes"), QStringLiteral("Nach 5 Min."));
    // The minutes can be stepped only while auto start is on.
    QCOMPARE(scene.find("autoStartStepper")->isEnabled(), autoStart);
    scene.click(QmlWindow::findAll(scene.find("autoStartStepper"), QStringLiteral("stepUp")).first());
    // The click lands on the arrow in both cases. With auto start on, 5 becomes 6. With it off,
    // the disabled stepper leaves the 5 alone.
    QCOMPARE(c.options().autoScreenSaverMinutes, autoStart ? 6 : 5);

    scene.click(scene.find("autoStartToggle"));
    QCOMPARE(c.options().autoScreenSaver, !autoStart);
    QCOMPARE(isChecked(scene, "autoStartToggle"), !autoStart);
}

void DetailPanelsTest::screenPanelStartsTheScreenSaver()
{
    ControllerFixture f;
    QmlWindow scene;
    QVERIFY(show(scene, f, "ScreenPanel"));
    // As narrow as in the orb, the long shortcut text leaves the title whole on its line.
    scene.root->setWidth(300);
    QVERIFY(QQuickTest::qWaitForPolish(&scene.window));
    QCOMPARE(textOf(scene, "startScreenSaverTitle"), QStringLiteral("Bildschirmschoner starten"));
    // The title must neither wrap nor, by the check before, lose any of its text to the shortcut
    // beside it.
    QCOMPARE(scene.find("startScreenSaverTitle")->property("lineCount").toInt(), 1);
    QVERIFY(isShown(scene, "startScreenSaverShortcut"));
    QCOMPARE(textOf(scene, "startScreenSaverShortcut"), QStringLiteral("Umschalt+Strg+S"));
    scene.click(scene.find("startScreenSaver"));
    QTRY_COMPARE(f.platform.screenSaverStarts, 1);
    QCOMPARE(f.log().last(), QStringLiteral("Bildschirmschoner gestartet."));
}

void DetailPanelsTest::lidPanelWhileThePromptIsOpen()
{
    ControllerFixture f;
    // Replaces pkexec with a helper that stays open until the release file exists, so the test
    // decides how long the prompt lasts.
    f.platform.tools[Platform::Tool::pkexec] = fixture("pkexec-held");
    const QString release = f.scratch.filePath(QStringLiteral("release"));
    // Set before the toggle is clicked, because a process gets its environment when it is started.
    qputenv("KAVENLUFT_FAKE_PKEXEC_RELEASE", release.toLocal8Bit());
    CaffeinateController& c = f.controller();
    QmlWindow scene;
    QVERIFY(show(scene, f, "LidPanel"));
    const QString off = QStringLiteral(
        "Aus: Sobald du den Deckel schließt, schläft der Rechner ein, auch wenn caffeinate läuft.");
    QCOMPARE(textOf(scene, "lidSubtitle"), off);
    QQuickItem* toggle = scene.find("lidToggle");
    QVERIFY(toggle->isEnabled());

    scene.click(toggle);
    QVERIFY(c.isChangingLid());
    QVERIFY(!toggle->isEnabled());
    QCOMPARE(textOf(scene, "lidSubtitle"), QStringLiteral("Warte auf dein Admin-Passwort …"));
    // The switch shows the system's value, not the one asked for.
    QVERIFY(!isChecked(scene, "lidToggle"));
    // A second click while the prompt is open must not disturb the change under way.
    scene.click(toggle);
    QVERIFY(c.isChangingLid());

    // The prompt is dismissed: nothing changed.
    QFile(release).open(QIODevice::WriteOnly);
    // The file created above lets the helper finish. Its end reaches the controller through the
    // event loop, so it is waited for.
    QTRY_VERIFY(!c.isChangingLid());
    QVERIFY(toggle->isEnabled());
    QVERIFY(!isChecked(scene, "lidToggle"));
    QCOMPARE(textOf(scene, "lidSubtitle"), off);
    qunsetenv("KAVENLUFT_FAKE_PKEXEC_RELEASE");
}

void DetailPanelsTest::lidPanelReadsTheSwitchWhenShown()
{
    ControllerFixture f;
    CaffeinateController& c = f.controller();
    // Makes sure the controller holds the old value first. Without this the later check could pass
    // without any new reading.
    QVERIFY(!c.staysAwakeClosed());
    // Changed outside the app since the controller last looked.
    f.setSleepDisabled(true);
    QmlWindow scene;
    QVERIFY(show(scene, f, "LidPanel"));
    // Nothing but showing the panel happened in between, so showing it is what makes the
    // controller read the switch again.
    QVERIFY(c.staysAwakeClosed());
    QVERIFY(isChecked(scene, "lidToggle"));
    QCOMPARE(textOf(scene, "lidSubtitle"),
        QStringLiteral("Der Rechner schläft gar nicht mehr ein, auch nicht mit geschlossenem Deckel."));
}

// The tests open real windows, so they need a GUI application and a platform plugin, not just an
// event loop.
QTEST_MAIN(DetailPanelsTest)
#include "tst_detailpanels.moc"
