/*
 * Drives the process panel in a real QML window and checks that the controller's options and what
 * the panel shows follow each other. Changes enter from either end: through the controller, or by
 * clicks and typing in the window. Application rows come from a fake source the test fills by
 * hand, except in one test that reads units from a fake systemd on a private bus. Option values
 * are mostly compared at once, while changes in visibility, rows and watching are polled. The last
 * test loads the surrounding detail frame instead of the panel alone.
 */
#include "ControllerFixture.h"
#include "FakeRunningApplications.h"
#include "FakeSystemdManager.h"
#include "PrivateBus.h"
#include "QmlWindow.h"
#include "ServiceThread.h"
#include "StandInProcess.h"
#include "System.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

// Refers to the statically linked QML plugin so that the linker keeps it; the scenes' `import
// Kavenluft` depends on it.
Q_IMPORT_QML_PLUGIN(KavenluftPlugin)

using namespace Qt::StringLiterals;

namespace {

// theController and theApplications are no QML ids: they must match the names passed to load along
// with the scene.
const QByteArray scene = R"(
    import QtQuick
    import Kavenluft
    Item {
        ProcessPanel {
            objectName: "panel"
            x: 20
            width: 348
            controller: theController
            applications: theApplications
        }
    }
)";

} // namespace

// Tests build their own controller fixture, source and window, so no option or row carries over
// from one to the next.
class ProcessPanelTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void modesKeepBothTexts();
    void typedPidSelectsOnlyTheExactRow();
    void rowSelectsItsProcess();
    void iconsWhereThereAreAny();
    void statusOfAnyText_data();
    void statusOfAnyText();
    void followsLaunchesAndEndsOnlyWhileShown();
    void neverItselfInTheList();
    void commandEditorGrowsFromTwoToFiveLines();
    void theDetailFrameHandsOnTheApplications();

private:
    // A panel on a controller of the fake platform, with applications from `source`.
    struct Panel {
        // Keeps the outcome in `loaded`, since a constructor cannot end the test; the tests verify
        // it before anything else. The source is only borrowed, so it has to be declared before
        // the panel and outlive it.
        explicit Panel(RunningApplications* source)
        {
            loaded = window.load(scene,
                {{u"theController"_s, QVariant::fromValue(&fixture.controller())},
                    {u"theApplications"_s, QVariant::fromValue(source)}});
        }
        // Returns a copy, so a test has to call it again after each change.
        CaffeinateOptions options() { return fixture.controller().options(); }
        // Waits until the panel has been laid out after a change, as before any frame a user sees.
        bool laidOut() { return QQuickTest::qWaitForPolish(&window.window); }
        // Waits for the layout first, as the click goes to the item's current position. A failed
        // QVERIFY leaves only this helper; the test records the failure and runs on.
        void click(const char* name)
        {
            QVERIFY(laidOut());
            window.click(window.find(name));
        }
        // Goes past the user interface straight to the controller, which shows whether the panel
        // follows changes it did not make itself.
        void change(const std::function<void(CaffeinateOptions&)>& edit)
        {
            fixture.controller().changeOptions(edit);
        }
        // Gives an empty string when the label is missing or hidden, so an expected empty status
        // means that none is shown.
        QString status() const
        {
            QQuickItem* label = window.find("pidStatus");
            return label && label->isVisible() ? window.find("pidStatusText")->property("text").toString()
                                               : QString();
        }
        // The names of the application rows from top to bottom.
        QStringList rows() const
        {
            QList<QQuickItem*> items;
            const auto* list = window.find("applicationList");
            // The content item can hold children that are not rows, and rows that are hidden, so
            // both the name prefix and the visibility are checked.
            for (QQuickItem* item : list->property("contentItem").value<QQuickItem*>()->childItems()) {
                if (item->objectName().startsWith(u"app-"_s) && item->isVisible())
                    items << item;
            }
            // The order of child items need not be their order on screen, so y decides.
            std::sort(
                items.begin(), items.end(), [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
            QStringList names;
            for (const QQuickItem* item : std::as_const(items))
                names << item->property("name").toString();
            return names;
        }

        // Members are destroyed in reverse order: the window and its QML items go before the
        // controller they are bound to.
        ControllerFixture fixture;
        QmlWindow window;
        bool loaded = false;
    };
};

void ProcessPanelTest::initTestCase()
{
    // Has to be set before the first window is created. The software renderer needs no GPU, and
    // grabWindow works with it.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

void ProcessPanelTest::modesKeepBothTexts()
{
    FakeRunningApplications source;
    Panel panel(&source);
    QVERIFY(panel.loaded);
    // Both texts are filled in while neither mode is on, so that each later switch could lose one
    // of them.
    panel.change([](CaffeinateOptions& options) {
        options.waitPIDText = u"4711"_s;
        options.command = u"make -j4"_s;
    });
    QVERIFY(panel.window.find("offText")->isVisible());
    QVERIFY(!panel.window.find("appPart")->isVisible());

    panel.click("segment-app");
    QVERIFY(panel.options().waitEnabled);
    QVERIFY(!panel.options().commandEnabled);
    // The options have changed as soon as the click returns, but the visible part may follow
    // later, hence the polling.
    QTRY_VERIFY(panel.window.find("appPart")->isVisible());
    QVERIFY(!panel.window.find("offText")->isVisible());

    panel.click("segment-command");
    QVERIFY(!panel.options().waitEnabled);
    QVERIFY(panel.options().commandEnabled);
    QTRY_VERIFY(panel.window.find("commandPart")->isVisible());
    QCOMPARE(panel.window.find("commandEditor")->property("text").toString(), u"make -j4"_s);

    panel.click("segment-off");
    QVERIFY(!panel.options().waitEnabled);
    QVERIFY(!panel.options().commandEnabled);
    // Switching off clears the two flags only; both texts are still there for the next time.
    QCOMPARE(panel.options().waitPIDText, u"4711"_s);
    QCOMPARE(panel.options().command, u"make -j4"_s);
    QTRY_VERIFY(panel.window.find("offText")->isVisible());
}

// The row compares the text exactly; the status reads the number in it.
void ProcessPanelTest::typedPidSelectsOnlyTheExactRow()
{
    const StandInProcess stand;
    FakeRunningApplications source;
    // The listed name differs from the process's own name, `sleep`. The status below must show the
    // latter, which proves it is looked up by number and not taken from the row.
    source.running = {{stand.pid(), u"Schlafmittel"_s, {}}};
    Panel panel(&source);
    QVERIFY(panel.loaded);
    panel.change([](CaffeinateOptions& options) { options.waitEnabled = true; });
    const QString row = u"app-%1"_s.arg(stand.pid());
    QTRY_VERIFY(panel.window.find(row));

    // With two leading spaces the text is no longer equal to the row's number, so the row stays
    // unselected, yet the status still finds the process.
    panel.window.typeInto(panel.window.find("pidField"), u"  "_s + QString::number(stand.pid()));
    QCOMPARE(panel.options().waitPIDText, u"  "_s + QString::number(stand.pid()));
    QVERIFY(!panel.window.find(row)->property("isSelected").toBool());
    QCOMPARE(panel.status(), u"sleep"_s);

    panel.window.typeInto(panel.window.find("pidField"), QString::number(stand.pid()));
    QVERIFY(panel.window.find(row)->property("isSelected").toBool());

    // What was typed does not keep the field from following the options.
    panel.change([](CaffeinateOptions& options) { options.waitPIDText = u"42"_s; });
    QCOMPARE(panel.window.find("pidField")->property("text").toString(), u"42"_s);
    QVERIFY(!panel.window.find(row)->property("isSelected").toBool());
}

void ProcessPanelTest::rowSelectsItsProcess()
{
    const StandInProcess first;
    const StandInProcess second;
    FakeRunningApplications source;
    // Listed with Beta first, but expected as alpha, Beta. Sorting by character code would keep
    // Beta in front, as capitals come before small letters.
    source.running = {{first.pid(), u"Beta"_s, {}}, {second.pid(), u"alpha"_s, u"accessories-text-editor"_s}};
    Panel panel(&source);
    QVERIFY(panel.loaded);
    panel.change([](CaffeinateOptions& options) { options.waitEnabled = true; });
    QTRY_COMPARE(panel.rows(), (QStringList {u"alpha"_s, u"Beta"_s}));

    // Panel::click takes a fixed name only; for a row named after its pid the wait for the layout
    // is done here.
    QVERIFY(panel.laidOut());
    panel.window.click(panel.window.find(u"app-%1"_s.arg(first.pid())));
    QCOMPARE(panel.options().waitPIDText, QString::number(first.pid()));
    QVERIFY(panel.window.find(u"app-%1"_s.arg(first.pid()))->property("isSelected").toBool());
    QVERIFY(!panel.window.find(u"app-%1"_s.arg(second.pid()))->property("isSelected").toBool());
    QCOMPARE(panel.window.find("pidField")->property("text").toString(), QString::number(first.pid()));
    QCOMPARE(panel.status(), u"sleep"_s);
}

// A row leaves the icon out when neither the theme nor the file has it.
void ProcessPanelTest::iconsWhereThereAreAny()
{
    QTemporaryDir folder;
    const QString iconFile = folder.filePath(u"icon.png"_s);
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(iconFile));
    FakeRunningApplications source;
    // Four cases in turn: a file that exists, a path without a file, a name no theme has, and no
    // icon at all.
    source.running = {{11, u"Datei"_s, iconFile}, {12, u"Fehlt"_s, folder.filePath(u"missing.png"_s)},
        {13, u"Unbekannt"_s, u"kavenluft-no-such-icon"_s}, {14, u"Ohne"_s, QString()}};
    Panel panel(&source);
    QVERIFY(panel.loaded);
    panel.change([](CaffeinateOptions& options) { options.waitEnabled = true; });
    QTRY_COMPARE(panel.rows().size(), 4);
    QVERIFY(panel.laidOut());
    // Looks inside the row with this pid, as the icon items share one name across rows. value(0)
    // gives null instead of failing when there is none.
    const auto icon = [&](qint32 pid) {
        return QmlWindow::findAll(panel.window.find(u"app-%1"_s.arg(pid)), u"appIcon"_s).value(0);
    };
    QVERIFY(icon(11)->isVisible());
    QCOMPARE(icon(11)->size(), QSizeF(20, 20));
    // Being visible does not prove that the picture was loaded, so the rendered pixel is checked
    // as well.
    const QImage shown = panel.window.window.grabWindow();
    // (10, 10) is the middle of the 20 by 20 icon. The scene position serves as the pixel
    // position, which takes one image pixel per scene unit.
    const QPointF centre = icon(11)->mapToScene({10, 10});
    QCOMPARE(shown.pixelColor(centre.toPoint()), QColor(Qt::red));
    for (const qint32 pid : {12, 13, 14})
        QVERIFY(!icon(pid)->isVisible());
}

void ProcessPanelTest::statusOfAnyText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("status");

    const QString notRunning = u"läuft nicht"_s;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("letters") << u"abc"_s << notRunning;
    QTest::newRow("spaces only") << u"   "_s << notRunning;
    QTest::newRow("sign alone") << u"+"_s << notRunning;
    QTest::newRow("zero") << u"0"_s << notRunning;
    QTest::newRow("negative") << u"-1"_s << notRunning;
    // A negative number names a process group in calls such as kill, so it must not pass for the
    // process with that number.
    QTest::newRow("process group") << u"-%1"_s.arg(QCoreApplication::applicationPid()) << notRunning;
    // Too large even for a signed 64-bit integer, so the conversion itself has to fail.
    QTest::newRow("twenty digits") << u"12345678901234567890"_s << notRunning;
    // One more than the largest signed 32-bit value; narrowed without a check it would turn
    // negative.
    QTest::newRow("beyond 32 bits") << u"2147483648"_s << notRunning;
    // The process exists, so only the trailing line break makes this text invalid. Tabs around the
    // number are accepted further down.
    QTest::newRow("line break") << u"%1\n"_s.arg(QCoreApplication::applicationPid()) << notRunning;
    QTest::newRow("arabic digits") << u"١٢٣"_s << notRunning;
    const qint32 own = qint32(QCoreApplication::applicationPid());
    const QString ownName = ProcessLookup::name(own).value_or(QString());
    QTest::newRow("own process with sign") << u"+%1"_s.arg(own) << ownName;
    QTest::newRow("own process in tabs") << u"\t%1\t"_s.arg(own) << ownName;
    // Process 1 belongs to another user unless the tests run as root; either way it exists.
    QTest::newRow("the init process") << u"1"_s << ProcessLookup::name(1).value_or(u"Prozess 1"_s);
}

void ProcessPanelTest::statusOfAnyText()
{
    QFETCH(QString, text);
    QFETCH(QString, status);
    FakeRunningApplications source;
    Panel panel(&source);
    QVERIFY(panel.loaded);
    panel.change([](CaffeinateOptions& options) { options.waitEnabled = true; });
    // Empties the field from outside first, so the text found afterwards must have come from the
    // options.
    panel.window.find("pidField")->setProperty("text", QString());
    panel.change([&](CaffeinateOptions& options) { options.waitPIDText = text; });
    QCOMPARE(panel.window.find("pidField")->property("text").toString(), text);
    // Compared without polling: the status has to be right as soon as the options have changed.
    QCOMPARE(panel.status(), status);
}

void ProcessPanelTest::followsLaunchesAndEndsOnlyWhileShown()
{
    FakeRunningApplications source;
    source.running = {{100, u"Editor"_s, {}}};
    Panel panel(&source);
    QVERIFY(panel.loaded);
    // Not read while the list is out of sight.
    QCOMPARE(source.reads, 0);
    // Turning the mode on brings the list into view, and only then is the source read and watched.
    panel.change([](CaffeinateOptions& options) { options.waitEnabled = true; });
    QTRY_COMPARE(panel.rows(), QStringList {u"Editor"_s});
    QVERIFY(source.watching);

    // The new row belongs above the existing one, as Browser sorts before Editor.
    source.launch({101, u"Browser"_s, {}});
    QTRY_COMPARE(panel.rows(), (QStringList {u"Browser"_s, u"Editor"_s}));
    source.end(100);
    QTRY_COMPARE(panel.rows(), QStringList {u"Browser"_s});

    // The mode stays on here; hiding the window alone has to end the watching, and showing it
    // again has to resume it.
    panel.window.window.hide();
    QTRY_VERIFY(!source.watching);
    panel.window.window.show();
    QTRY_VERIFY(source.watching);
    // Now the other way round: the window stays visible and the mode is turned off.
    panel.change([](CaffeinateOptions& options) { options.waitEnabled = false; });
    QTRY_VERIFY(!source.watching);
}

// The real source on a private bus: a unit that holds this process is never listed.
void ProcessPanelTest::neverItselfInTheList()
{
    PrivateBus bus;
    QVERIFY(bus.start());
    ServiceThread services(bus);
    FakeSystemdManager* systemd = services.add<FakeSystemdManager>();
    QVERIFY(systemd);
    const StandInProcess other;
    services.run([&] {
        systemd->addUnit(
            u"app-org.kavenluft.Kavenluft-1.scope"_s, {uint(QCoreApplication::applicationPid())});
        systemd->addUnit(u"app-org.example.Other-2.scope"_s, {other.wirePid()});
    });
    DesktopApplications source(bus.connect(u"panel"_s));
    Panel panel(&source);
    QVERIFY(panel.loaded);
    panel.change([](CaffeinateOptions& options) { options.waitEnabled = true; });
    // Waiting for the other row comes first, because a list that is still empty would also lack
    // this process.
    QTRY_COMPARE(panel.rows(), QStringList {u"sleep"_s});
    QVERIFY(panel.window.find(u"app-%1"_s.arg(other.pid())));
    QVERIFY(!panel.window.find(u"app-%1"_s.arg(QCoreApplication::applicationPid())));
}

void ProcessPanelTest::commandEditorGrowsFromTwoToFiveLines()
{
    FakeRunningApplications source;
    Panel panel(&source);
    QVERIFY(panel.loaded);
    panel.change([](CaffeinateOptions& options) { options.commandEnabled = true; });
    QQuickItem* editor = panel.window.find("commandEditor");
    QTRY_VERIFY(editor->isVisible());
    // As narrow as in the orb, the example wraps onto the second line rather than being cut off.
    panel.window.root->setWidth(300);
    // Wrapping and heights are only up to date after the layout has run at the new width.
    QVERIFY(panel.laidOut());
    QQuickItem* example = panel.window.find("commandPlaceholder");
    QVERIFY(example && example->isVisible());
    QCOMPARE(example->property("text").toString(), u"z. B. rsync -a ~/Projekte /Volumes/Backup"_s);
    QVERIFY(!example->property("truncated").toBool());
    QVERIFY(example->height() <= editor->height());
    // Sets a command of the given number of lines through the options and returns the height of
    // the editor's frame once it is laid out. Three lines become `echo 0`, `echo 1` and `echo 2`,
    // joined by two line breaks.
    const auto heightFor = [&](int lines) {
        QStringList text;
        for (int line = 0; line < lines; ++line)
            text << u"echo %1"_s.arg(line);
        panel.change([&](CaffeinateOptions& options) { options.command = text.join(u'\n'); });
        // QVERIFY contains a bare return, which does not compile in a lambda that returns a
        // number, so it gets a void lambda of its own. If it fails, the height is still measured.
        [&] { QVERIFY(panel.laidOut()); }();
        return panel.window.find("commandScroll")->height();
    };
    const qreal one = heightFor(1);
    // Two lines are the minimum height, so one line takes up just as much.
    QCOMPARE(heightFor(2), one);
    const qreal three = heightFor(3);
    QVERIFY(three > one);
    const qreal five = heightFor(5);
    QVERIFY(five > three);
    // Beyond five lines the height stays put.
    QCOMPARE(heightFor(12), five);
    // Twelve lines have eleven breaks: the limit applies to the height, not to the text.
    QCOMPARE(panel.options().command.count(u'\n'), 11);
    QVERIFY(!example->isVisible());
}

void ProcessPanelTest::theDetailFrameHandsOnTheApplications()
{
    ControllerFixture fixture;
    // Set before loading, so the list is in view from the start.
    fixture.controller().changeOptions([](CaffeinateOptions& options) { options.waitEnabled = true; });
    FakeRunningApplications source;
    source.running = {{100, u"Editor"_s, {}}};
    QmlWindow window;
    // The source is wrapped as a RunningApplications pointer, the same type Panel passes, and not
    // as a pointer to the fake class.
    QVERIFY(window.load(R"(
        import QtQuick
        import Kavenluft
        SettingsDetail {
            controller: theController
            applications: theApplications
            panel: "process"
        }
    )",
        {{u"theController"_s, QVariant::fromValue(&fixture.controller())},
            {u"theApplications"_s, QVariant::fromValue<RunningApplications*>(&source)}}));
    QTRY_VERIFY(window.find("app-100"));
    QVERIFY(source.watching);
    // Choosing another panel has to end the watching although the wait option is still on and the
    // window is still shown.
    window.root->setProperty("panel", u"flags"_s);
    QTRY_VERIFY(!source.watching);
}

QTEST_MAIN(ProcessPanelTest)
#include "tst_processpanel.moc"
