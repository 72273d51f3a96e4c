/*
 * Loads the flags and terminal panels from small QML scenes, drives them with clicks or through a
 * real controller on a fake platform, and compares what the named items show with the controller's
 * state. Input goes from the click into the controller, and the result comes back through the
 * properties of the items. Every test builds its own fixture and window, so options and log
 * entries do not carry over, while the clipboard is shared by the process. Plain checks expect the
 * panel to have changed already; the QTRY macros allow for changes that come with the event loop.
 */
#include "ControllerFixture.h"
#include "IcuTimeZone.h"
#include "QmlWindow.h"
#include "Views/Settings.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlProperty>
#include <QQuickItem>
#include <QtQml/qqmlextensionplugin.h>

// A statically linked QML plugin is referenced by no other symbol, so without this line the import
// of Kavenluft in the scenes would not resolve.
Q_IMPORT_QML_PLUGIN(KavenluftPlugin)

using namespace Qt::StringLiterals;

namespace {

// The scene does not declare `theController`, so the name must match the key in the map handed to
// load().
const QByteArray flagsScene = R"(
    import QtQuick
    import Kavenluft
    FlagsPanel { controller: theController }
)";

const QByteArray terminalScene = R"(
    import QtQuick
    import Kavenluft
    TerminalPanel { controller: theController }
)";

// A controller on the fake platform with the panel in a window.
struct PanelScene {
    // The result is stored instead of checked here, because a failing QVERIFY would leave only
    // this constructor and the test would go on. Tests therefore check `loaded` before they look
    // for items.
    explicit PanelScene(const QByteArray& qml)
    {
        loaded = window.load(qml, {{u"theController"_s, QVariant::fromValue(&fixture.controller())}});
    }

    CaffeinateController& controller() { return fixture.controller(); }
    QQuickItem* find(const QString& name) const { return window.find(name); }

    // Declared before the window, so the controller exists when the scene is loaded and outlives
    // the items bound to it: members are destroyed in reverse order.
    ControllerFixture fixture;
    QmlWindow window;
    bool loaded = false;
};

// The result has five places in the order d, i, m, s, u, so tests can use index 0 for d and 4 for
// u.
QStringList symbolsOfFlags(const PanelScene& scene)
{
    QStringList result;
    for (const char* flag : {"d", "i", "m", "s", "u"}) {
        QQuickItem* row = scene.find(u"flag-"_s + QLatin1String(flag));
        QQuickItem* mark = QmlWindow::findItem(row, u"checkMark"_s);
        // A hidden mark may still have a name, so visibility decides. The null string for it
        // compares equal to the empty one the tests expect.
        result << (mark->isVisible() ? mark->property("name").toString() : QString());
    }
    return result;
}

// The entry with `text` has a delegate whose bottom is the view's bottom edge.
bool endsAtTheBottom(QQuickItem* entries, const QString& text)
{
    for (QQuickItem* entry : QmlWindow::findAll(entries, u"entryText"_s)) {
        // Hidden delegates are passed over; the first visible one with the text decides the
        // result.
        if (entry->property("text").toString() != text || !entry->isVisible())
            continue;
        // Mapping into the view's coordinates takes the scroll position into account. In a view
        // 200 high, a bottom at 199.5 counts as the end, one at 210 does not.
        const double bottom = entry->mapToItem(entries, QPointF(0, entry->height())).y();
        return std::abs(bottom - entries->height()) < 1;
    }
    return false;
}

} // namespace

// The flags and protocol panels in a window, with a real controller on the fake platform.
class PanelViewsTest : public QObject {
    Q_OBJECT

private slots:
    // The graphics API has to be chosen before the first window exists. The software renderer does
    // without a GPU.
    void initTestCase() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

    void flagRowsInModeBlock();
    void unlockedRowsToggle();
    void hintWithoutAnyFlag();

    void emptyLogAndClearing();
    void copyShowsTheCheckMarkForAWhile();
    void commandLineFollowsTheClock();
    void commandLineFollowsSleepAfterAndTheLid();
    void longCommandLineWrapsBetweenWords();
    void entriesInTheirKindsColours();
    void longEntriesWrapBesideTheScrollBar();
    void followsTheNewestEntry();
};

// Flag d is on because of the screen saver mode, not by the user's choice, so its row shows a lock
// and a click on it must change neither the options nor the stored state.
void PanelViewsTest::flagRowsInModeBlock()
{
    PanelScene scene(flagsScene);
    QVERIFY(scene.loaded);
    QCOMPARE(symbolsOfFlags(scene), QStringList({u"lock.fill"_s, u"checkmark"_s, u""_s, u""_s, u""_s}));
    QQuickItem* display = scene.find(u"flag-d"_s);
    QCOMPARE(QmlWindow::findItem(display, u"explanation"_s)->property("text").toString(),
        u"Automatisch an, weil »Ohne Bildschirmschoner« gewählt ist."_s);
    QVERIFY(!scene.find(u"flagsHint"_s)->isVisible());

    // Taken before the click, so the comparison does not depend on how often the fixture has
    // stored already.
    const int stored = scene.fixture.platform.storeCount;
    const auto flags = scene.controller().options().flags;
    scene.window.click(display);
    QCOMPARE(scene.controller().options().flags, flags);
    QCOMPARE(scene.fixture.platform.storeCount, stored);
    QCOMPARE(symbolsOfFlags(scene)[0], u"lock.fill"_s);
}

void PanelViewsTest::unlockedRowsToggle()
{
    PanelScene scene(flagsScene);
    QVERIFY(scene.loaded);
    const int stored = scene.fixture.platform.storeCount;
    const auto flags = scene.controller().options().flags;

    scene.window.click(scene.find(u"flag-u"_s));
    QVERIFY(scene.controller().options().flags.contains(CaffeinateFlag::user));
    QCOMPARE(symbolsOfFlags(scene)[4], u"checkmark"_s);
    scene.window.click(scene.find(u"flag-u"_s));
    QCOMPARE(scene.controller().options().flags, flags);
    // One store for each of the two clicks, although the flags end up as they began.
    QCOMPARE(scene.fixture.platform.storeCount, stored + 2);
    QCOMPARE(symbolsOfFlags(scene)[4], u""_s);
}

void PanelViewsTest::hintWithoutAnyFlag()
{
    PanelScene scene(flagsScene);
    QVERIFY(scene.loaded);
    // With the mode on allow, nothing forces d any longer. That leaves i as the only flag, so
    // switching it off empties the set.
    scene.controller().changeOptions(
        [](CaffeinateOptions& o) { o.screenSaverMode = ScreenSaverMode::allow; });
    QCOMPARE(symbolsOfFlags(scene)[0], u""_s);
    scene.window.click(scene.find(u"flag-i"_s));
    QVERIFY(scene.controller().options().flags.empty());
    QTRY_VERIFY(scene.find(u"flagsHint"_s)->isVisible());
    // The same row that was locked in flagRowsInModeBlock() now takes the click, and one flag is
    // enough to hide the hint.
    scene.window.click(scene.find(u"flag-d"_s));
    QTRY_VERIFY(!scene.find(u"flagsHint"_s)->isVisible());
}

void PanelViewsTest::emptyLogAndClearing()
{
    PanelScene scene(terminalScene);
    QVERIFY(scene.loaded);
    QQuickItem* placeholder = scene.find(u"emptyLog"_s);
    QQuickItem* clear = scene.find(u"clearButton"_s);
    QVERIFY(placeholder->isVisible());
    QVERIFY(!clear->isEnabled());

    // The checks after this do not wait, so placeholder and button have to follow the log within
    // the append() call itself.
    scene.controller().log()->append(LogEntry::Kind::info, u"Erster Eintrag"_s);
    QVERIFY(!placeholder->isVisible());
    QVERIFY(clear->isEnabled());

    scene.window.click(clear);
    QCOMPARE(scene.controller().log()->count(), 0);
    QVERIFY(placeholder->isVisible());
    QVERIFY(!clear->isEnabled());
}

void PanelViewsTest::copyShowsTheCheckMarkForAWhile()
{
    PanelScene scene(terminalScene);
    QVERIFY(scene.loaded);
    QQuickItem* symbol = scene.find(u"copySymbol"_s);
    QCOMPARE(symbol->property("name").toString(), u"doc.on.doc"_s);

    scene.window.click(scene.find(u"copyButton"_s));
    QCOMPARE(symbol->property("name").toString(), u"checkmark"_s);
    // Compared with the shown line first and with a fixed text after that, so the clipboard can
    // neither differ from the panel nor agree with it on a wrong command.
    QCOMPARE(QGuiApplication::clipboard()->text(), scene.find(u"commandLine"_s)->property("text").toString());
    QCOMPARE(QGuiApplication::clipboard()->text(), u"caffeinate -di"_s);

    // Copied again a second later: the 1.2 seconds start again from the second copy.
    QTest::qWait(1000);
    scene.window.click(scene.find(u"copyButton"_s));
    // About 1500 ms after the first copy. A timer still running from it would have ended at 1200
    // ms; restarted at 1000 ms, it lasts until about 2200 ms.
    QTest::qWait(500);
    QCOMPARE(symbol->property("name").toString(), u"checkmark"_s);
    QTRY_COMPARE(symbol->property("name").toString(), u"doc.on.doc"_s);
}

// An end time is passed as the seconds left, so the shown line counts down.
void PanelViewsTest::commandLineFollowsTheClock()
{
    IcuTimeZone zone("Europe/Berlin");
    ControllerFixture fixture;
    // Set before the options, because the end time is computed from this clock: 10:00 plus 3600
    // seconds is 11:00.
    fixture.platform.clock = wallTime("Europe/Berlin", QDate(2026, 3, 10), QTime(10, 0));
    CaffeinateController& controller = fixture.controller();
    controller.changeOptions([&](CaffeinateOptions& o) {
        o.timeoutMode = TimeoutMode::until;
        o.untilTime = fixture.platform.clock.addSecs(3600);
    });
    // Loaded only now, and not through PanelScene, so that clock and end time are in place when
    // the panel appears. Declared after the fixture, it is also destroyed before it.
    QmlWindow window;
    QVERIFY(window.load(terminalScene, {{u"theController"_s, QVariant::fromValue(&controller)}}));
    QQuickItem* line = window.find(u"commandLine"_s);
    QTRY_COMPARE(line->property("text").toString(), u"caffeinate -di -t 3600"_s);

    fixture.platform.clock = fixture.platform.clock.addSecs(1);
    // Only the clock was moved, no option was touched: 3600 less the one second gives 3599.
    QTRY_COMPARE(line->property("text").toString(), u"caffeinate -di -t 3599"_s);
}

void PanelViewsTest::commandLineFollowsSleepAfterAndTheLid()
{
    PanelScene scene(terminalScene);
    QVERIFY(scene.loaded);
    CaffeinateController& controller = scene.controller();
    QQuickItem* line = scene.find(u"commandLine"_s);
    controller.changeOptions([](CaffeinateOptions& o) {
        o.timeoutMode = TimeoutMode::duration;
        o.durationMinutes = 1;
    });
    controller.setSleepsAfterCaffeinate(true);
    QCOMPARE(line->property("text").toString(), u"caffeinate -di -t 60; pmset sleepnow"_s);

    // One minute gave `-t 60` with the sleep command behind it. Once lid sleep is disabled on the
    // platform and the controller has refreshed, that command must go while the timeout stays.
    scene.fixture.setSleepDisabled(true);
    controller.refreshLid();
    QTRY_COMPARE(line->property("text").toString(), u"caffeinate -di -t 60"_s);
}

// As narrow as in the orb, a long command line breaks between words, never within one.
void PanelViewsTest::longCommandLineWrapsBetweenWords()
{
    PanelScene scene(terminalScene);
    QVERIFY(scene.loaded);
    scene.window.root->setWidth(300);
    scene.controller().changeOptions([](CaffeinateOptions& o) {
        o.commandEnabled = true;
        o.command = u"rsync -a --delete ~/Projekte/kavenluft /media/sicherung/projekte"_s;
    });
    QQuickItem* line = scene.find(u"commandLine"_s);
    // Without at least one break the loop below would pass without having compared anything.
    QTRY_VERIFY(line->property("lineCount").toInt() > 1);
    const QString text = line->property("text").toString();
    // The item is known here only as a QQuickItem, so the text item's own method is called by
    // name.
    const auto top = [&](int position) {
        QRectF rectangle;
        QMetaObject::invokeMethod(
            line, "positionToRectangle", Q_RETURN_ARG(QRectF, rectangle), Q_ARG(int, position));
        return rectangle.top();
    };
    // A character that sits lower than the one before it starts a new line. Between `/` and `k` in
    // `Projekte/kavenluft` a break is fine, as `/` is no letter; between `k` and `a` it fails, and
    // the message shows the text up to there.
    for (int position = 1; position < text.size(); ++position) {
        const bool withinAWord
            = text.at(position - 1).isLetterOrNumber() && text.at(position).isLetterOrNumber();
        if (top(position) > top(position - 1))
            QVERIFY2(!withinAWord, qPrintable(text.left(position)));
    }
}

void PanelViewsTest::entriesInTheirKindsColours()
{
    PanelScene scene(terminalScene);
    QVERIFY(scene.loaded);
    EventLog* log = scene.controller().log();
    log->append(LogEntry::Kind::command, u"$ caffeinate -di"_s);
    log->append(LogEntry::Kind::error, u"kaputt"_s);

    QList<QQuickItem*> texts;
    // The assignment stands inside the macro, so each try searches again and `texts` holds the
    // list that had two items.
    QTRY_COMPARE((texts = QmlWindow::findAll(scene.window.root.get(), u"entryText"_s)).size(), 2);
    // Keyed by text, so the order in which the delegates are found does not matter.
    QMap<QString, QColor> colours;
    for (QQuickItem* text : texts)
        colours.insert(text->property("text").toString(), text->property("color").value<QColor>());
    QCOMPARE(colours.value(u"$ caffeinate -di"_s), TerminalPanel::color(LogEntry::Kind::command));
    QCOMPARE(colours.value(u"kaputt"_s), TerminalPanel::color(LogEntry::Kind::error));
}

// The scroll bar is always shown, so wrapped lines end before it rather than under it.
void PanelViewsTest::longEntriesWrapBesideTheScrollBar()
{
    PanelScene scene(terminalScene);
    QVERIFY(scene.loaded);
    // 300 characters without a space can wrap only within the word, so the lines use the full
    // width they are given.
    for (int entry = 0; entry < 20; ++entry)
        scene.controller().log()->append(LogEntry::Kind::output, QString(300, u'x'));
    QQuickItem* entries = scene.find(u"entries"_s);
    QList<QQuickItem*> texts;
    QTRY_VERIFY(!(texts = QmlWindow::findAll(entries, u"entryText"_s)).isEmpty());
    // An attached property is not reachable through property(). QQmlProperty resolves the name
    // with the imports of the item's context, which is why that context is passed along.
    auto* bar
        = QQmlProperty::read(entries, u"ScrollBar.vertical"_s, qmlContext(entries)).value<QQuickItem*>();
    QVERIFY(bar && bar->isVisible() && bar->width() > 0);
    for (QQuickItem* text : std::as_const(texts))
        QVERIFY(text->mapToItem(entries, QPointF(text->width(), 0)).x() <= bar->x());
}

// Shown with a long log it starts at the end; a new last entry is scrolled to; only the visible
// entries have delegates.
void PanelViewsTest::followsTheNewestEntry()
{
    ControllerFixture fixture;
    CaffeinateController& controller = fixture.controller();
    // Long lines wrap, so each entry's height is known only once it is laid out.
    for (int entry = 0; entry < EventLog::maximumEntries; ++entry)
        controller.log()->append(LogEntry::Kind::output, u"Zeile %1 "_s.arg(entry) + QString(120, u'x'));
    QmlWindow window;
    QVERIFY(window.load(terminalScene, {{u"theController"_s, QVariant::fromValue(&controller)}}));
    QQuickItem* entries = window.find(u"entries"_s);
    QTRY_VERIFY(endsAtTheBottom(entries, u"Zeile 499 "_s + QString(120, u'x')));
    QVERIFY(QmlWindow::findAll(entries, u"entryText"_s).size() < 60);

    // Scrolled away from the end first, so the append has to bring the view back. The log is full
    // at this point, which also covers an append beyond maximumEntries.
    entries->setProperty("contentY", 0);
    controller.log()->append(LogEntry::Kind::success, u"fertig"_s);
    QTRY_VERIFY(endsAtTheBottom(entries, u"fertig"_s));
}

// Creates the GUI application object that windows and clipboard need. The moc include has to
// follow because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(PanelViewsTest)
#include "tst_panelviews.moc"
