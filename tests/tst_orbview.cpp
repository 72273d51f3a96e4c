/*
 * Drives the orb's window with simulated mouse and keyboard input and checks what comes of it:
 * texts, opacity, click region, window position and the state of the run. Every test makes a View
 * and must see load() succeed first, because the pointers to the scene are null until then. Input
 * mostly goes in as short text steps through perform(), which waits for an item to be ready before
 * clicking it. Results are read from named items in the scene, from the Orb, from the controller
 * or from the fake platform. What is reached through an animation or a later event is polled with
 * the QTRY_ macros, while a plain QCOMPARE or QVERIFY marks what must hold at that very moment.
 */
#include "FakeSettingsPortal.h"
#include "MainWindow.h"
#include "OrbSetup.h"
#include "PrivateBus.h"
#include "ServiceThread.h"
#include "Views/Orb.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStyleHints>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>
#include <optional>

// In a static build the linker keeps a QML module's plugin only if something refers to it; this
// reference makes the module's types available to the window.
Q_IMPORT_QML_PLUGIN(KavenluftPlugin)

namespace {

// The orb's root view in the app's orb window, on a real controller and the fake platform.
struct View {
    // Declared ahead of orbWindow and so destroyed after it: the window is built on the controller
    // and the platform held in here.
    ControllerFixture f;
    std::unique_ptr<OrbWindow> orbWindow;
    // Both pointers are borrowed from the scene and stay null until load() has run.
    QQuickItem* root = nullptr;
    Orb* orb = nullptr;

    // The fixture is put into the wanted state before the window exists, so the scene comes up
    // with, say, a run already going.
    explicit View(OrbSetup setup = OrbSetup::defaults) { prepare(f, setup); }

    // Gives false if the root view has no Orb in its "orb" property or if the window does not get
    // the focus within qWaitFor's five seconds. Tests have to check this, since key shortcuts work
    // only in an active window.
    bool load()
    {
        orbWindow = std::make_unique<OrbWindow>(f.controller(), f.platform);
        root = orbWindow->rootItem();
        orb = root->property("orb").value<Orb*>();
        orbWindow->present();
        return orb && QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == orbWindow.get(); });
    }

    QQuickWindow* window() const { return orbWindow.get(); }

    // Items made by a Repeater are not QObject children: walk the item tree.
    static void collect(QQuickItem* parent, QList<QQuickItem*>& found)
    {
        // Depth first, with an item ahead of its own children; the starting item itself is not
        // added.
        for (QQuickItem* child : parent->childItems()) {
            found << child;
            collect(child, found);
        }
    }

    // Walked anew on every call, because the panel's items are made and let go while a test runs.
    QList<QQuickItem*> items() const
    {
        QList<QQuickItem*> found;
        collect(root, found);
        return found;
    }

    // The visible one where several share the name.
    QQuickItem* item(const QString& name) const
    {
        // The first hidden match serves as a fallback, so that a test can also look at something
        // not on show, such as the panel before it unfolds. Null therefore means that no item has
        // this name.
        QQuickItem* hidden = nullptr;
        for (QQuickItem* candidate : items()) {
            if (candidate->objectName() != name)
                continue;
            if (candidate->isVisible())
                return candidate;
            hidden = hidden ? hidden : candidate;
        }
        return hidden;
    }

    // In the middle of the item, or at `at` within it.
    void click(const QString& name, std::optional<QPointF> at = std::nullopt)
    {
        QQuickItem* target = item(name);
        // A failed QVERIFY2 leaves only this function. A caller that must not go on has to ask
        // QTest::currentTestFailed().
        QVERIFY2(target, qPrintable(name));
        // The click is delivered by position, so with a hidden or disabled target it would go to
        // something else without any sign of it.
        QVERIFY2(target->isVisible() && target->isEnabled(), qPrintable(name));
        // Mapped from the item to the window, where Qt's own hit testing picks the receiver. A
        // point outside a round button's circle but within its bounding box can thus reach what
        // lies beneath, which some rows of shortcutsAndClicks() rely on.
        const QPointF point
            = target->mapToScene(at.value_or(QPointF(target->width() / 2, target->height() / 2)));
        QTest::mouseClick(window(), Qt::LeftButton, {}, point.toPoint());
    }

    static QPoint point(const QString& text)
    {
        // "214,166" becomes (214, 166). A missing or unreadable number counts as 0 without an
        // error, so "214" would become (214, 0).
        const QStringList at = text.split(u',');
        return {at.value(0).toInt(), at.value(1).toInt()};
    }

    // "key:Ctrl+," presses keys on the window; "click:name" clicks the item of that name once
    // it takes clicks and stands still, "click:name@x,y" that point of it; "tap:x,y" clicks
    // that point of the window, "hover:x,y" moves the pointer there.
    void perform(const QString& step)
    {
        if (step.startsWith(u"tap:")) {
            QTest::mouseClick(window(), Qt::LeftButton, {}, point(step.mid(4)));
        } else if (step.startsWith(u"hover:")) {
            // Qt drops a move to where the pointer already is, as the last test may have left it.
            QTest::mouseMove(window(), point(step.mid(6)) + QPoint(1, 1));
            // For "hover:214,166" the pointer goes to (215, 167) and then here to (214, 166), so
            // at least this second move is a real one.
            QTest::mouseMove(window(), point(step.mid(6)));
        } else if (step.startsWith(u"key:")) {
            QTest::keySequence(window(), QKeySequence(step.mid(4)));
        } else if (step.startsWith(u"click:")) {
            // "click:closeButton@2,2" splits into the name and "2,2", a point counted from the
            // item's own top left corner. "click:doneButton" has one part, and click() then takes
            // the middle.
            const QStringList parts = step.mid(6).split(u'@');
            const QString name = parts.first();
            // The item is looked up again on each try, as a row may not exist yet when the step
            // begins, right after the key that unfolds the orb.
            QTRY_VERIFY2(item(name) && item(name)->isEnabled() && item(name)->isVisible(), qPrintable(name));
            // Rows slide in over the button beneath them: click once they are in place.
            QTRY_VERIFY2(hasArrived(item(name)), qPrintable(name));
            click(name, parts.size() > 1 ? std::optional(QPointF(point(parts.last()))) : std::nullopt);
        } else {
            // A misspelt step in a data row fails the test instead of passing as a step without
            // effect.
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }

    // Neither the item nor anything around it is still sliding into place.
    bool hasArrived(QQuickItem* target) const
    {
        // The parents are checked as well, since a row can stand still within a list that is
        // itself moving. The root view ends the walk.
        for (QQuickItem* each = target; each && each != root; each = each->parentItem()) {
            const QPointF shown = each->mapToItem(each->parentItem(), QPointF());
            // The tolerance absorbs rounding in the mapping and the last trace of an animation.
            if ((shown - each->position()).manhattanLength() > 0.01)
                return false;
        }
        return true;
    }

    // The text of the tool tip on show, "" while none shows.
    QString toolTip() const
    {
        QList<QQuickItem*> shown;
        // Starts from the window's content item and not from root, because popups are shown in an
        // overlay of the window, outside the root view's own items.
        collect(window()->contentItem(), shown);
        for (QQuickItem* each : shown) {
            // QQuickPopupItem is a private class of Qt, so it can only be recognised by its class
            // name. Popups that are closed are skipped.
            if (!each->inherits("QQuickPopupItem") || !each->isVisible())
                continue;
            QList<QQuickItem*> content;
            collect(each, content);
            for (QQuickItem* part : content) {
                // The first text found in the popup is taken as the tip. inherits() also accepts
                // subclasses of QQuickText, such as a Label.
                if (part->inherits("QQuickText"))
                    return part->property("text").toString();
            }
        }
        return {};
    }

    // Hidden rows count too, and the result is empty while the list does not exist.
    QList<QQuickItem*> rows() const
    {
        QList<QQuickItem*> shown;
        for (QQuickItem* candidate : items()) {
            if (candidate->objectName().startsWith(u"row-"))
                shown << candidate;
        }
        return shown;
    }
};

} // namespace

// Qt Test runs these slots in the order declared. A slot ending in _data fills the table for the
// slot of the same name, which then runs once for each row with a window of its own.
class OrbViewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void shortcutsAndClicks_data();
    void shortcutsAndClicks();
    void faceShowsTheState();
    void rowsOfTheList();
    void changedSettingsOfferToApply();
    void runButtonTipFollowsTheState_data();
    void runButtonTipFollowsTheState();
    void closeButtonOnlyWhileHovered();
    void liquidComesToRestUnderAStillPointer();
    void panelFadesInAndOut();
    void openPanelTakesClicksInsideTheLiquid();
    void desktopAsksForLessMotion();
    void liquidFollowsTheMeasuredContent();
    void unfoldingNearTheBottomMovesTheWindowUp();
    void panelIsMadeAsItUnfoldsAndSurvivesHiding();

private:
    // Filled in initTestCase() and kept as long as the test object, so the address put into the
    // environment there stays valid through the tests.
    std::optional<PrivateBus> sessionBus;
};

void OrbViewTest::initTestCase()
{
    // Has to be set before the first Quick window is made. The software renderer needs no graphics
    // hardware.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // A session bus of the test's own, for the desktop's settings portal.
    sessionBus.emplace();
    QVERIFY(sessionBus->start());
    // Must happen before anything asks Qt for the session bus, since Qt opens that connection once
    // and keeps it.
    qputenv("DBUS_SESSION_BUS_ADDRESS", sessionBus->address().toLocal8Bit());
    // As on a desktop: controls take hover, which the offscreen platform leaves off.
    QGuiApplication::styleHints()->setUseHoverEffects(true);
}

void OrbViewTest::shortcutsAndClicks_data()
{
    QTest::addColumn<OrbSetup>("setup");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("isOpen");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<bool>("running");
    QTest::addColumn<int>("screenSaverStarts");
    QTest::addColumn<bool>("shown");

    // The trailing defaults describe the usual outcome: nothing running, no screen saver started
    // and the window still on show.
    const auto row = [](const char* name, OrbSetup setup, QStringList steps, bool open, const char* panel,
                         bool running = false, int screenSaver = 0, bool shown = true) {
        QTest::newRow(name) << setup << steps << open << QString::fromLatin1(panel) << running << screenSaver
                            << shown;
    };
    row("a tap on the orb unfolds", OrbSetup::defaults, {"tap:214,166"}, true, "");
    // Together with the next row this pins down the lower edge of the circle: at x 214 it lies
    // between y 300, which still unfolds, and y 320, which does nothing.
    row("a tap just inside the orb's edge unfolds", OrbSetup::defaults, {"tap:214,300"}, true, "");
    row("a tap beside the orb does nothing", OrbSetup::defaults, {"tap:214,320"}, false, "");
    row("Ctrl+, unfolds", OrbSetup::defaults, {"key:Ctrl+,"}, true, "");
    row("Ctrl+, again folds", OrbSetup::defaults, {"key:Ctrl+,", "key:Ctrl+,"}, false, "");
    row("Esc on the list folds", OrbSetup::defaults, {"key:Ctrl+,", "key:Esc"}, false, "");
    row("a row opens its detail", OrbSetup::defaults, {"key:Ctrl+,", "click:row-flags"}, true, "flags");
    // Esc goes back one level at a time: from a detail to the list, and from the list to the
    // folded orb as in the row on Esc above.
    row("Esc in a detail returns to the list", OrbSetup::defaults,
        {"key:Ctrl+,", "click:row-duration", "key:Esc"}, true, "");
    row("Fertig folds", OrbSetup::defaults, {"key:Ctrl+,", "click:doneButton"}, false, "");
    row("the detail's back button returns to the list", OrbSetup::defaults,
        {"key:Ctrl+,", "click:row-terminal", "click:backButton"}, true, "");
    // Return and the keypad's Enter are different keys to Qt, so each needs its own row.
    row("Ctrl+Return starts", OrbSetup::defaults, {"key:Ctrl+Return"}, false, "", true);
    row("Ctrl+Enter on the keypad starts", OrbSetup::defaults, {"key:Ctrl+Enter"}, false, "", true);
    row("Ctrl+Return stops", OrbSetup::running, {"key:Ctrl+Return"}, false, "", false);
    row("the face's button starts", OrbSetup::defaults, {"click:faceRunButton"}, false, "", true);
    row("the header's button stops", OrbSetup::running, {"key:Ctrl+,", "click:headerRunButton"}, true, "",
        false);
    // The start yields no session, and the orb unfolds straight to the panel where the process is
    // set.
    row("a failed start unfolds to the process panel", OrbSetup::invalidProcess, {"key:Ctrl+Return"}, true,
        "process");
    row("Shift+Ctrl+S starts the screen saver", OrbSetup::defaults, {"key:Shift+Ctrl+S"}, false, "", false,
        1);
    row("the screen's row starts the screen saver", OrbSetup::defaults,
        {"key:Ctrl+,", "click:screenSaverButton"}, true, "", false, 1);
    // The point (3, 3) lies in the corner of the button's bounding box but outside its circle, so
    // no screen saver starts and the list stays open.
    row("only the round screen saver button's circle takes clicks", OrbSetup::defaults,
        {"key:Ctrl+,", "click:screenSaverButton@3,3"}, true, "", false, 0);
    // The close button is disabled until the pointer is over the orb, so the hover has to come
    // first or the click would wait in vain.
    row("the close button hides the window", OrbSetup::defaults, {"hover:297,97", "click:closeButton"}, false,
        "", false, 0, false);
    row("beside the close button's circle the orb takes the tap", OrbSetup::defaults,
        {"hover:297,97", "click:closeButton@2,2"}, true, "");
    // Hiding is not folding: isOpen and the chosen panel stay as they were while the window is
    // gone.
    row("Ctrl+W hides the window and keeps the detail", OrbSetup::defaults,
        {"key:Ctrl+,", "click:row-flags", "key:Ctrl+W"}, true, "flags", false, 0, false);
}

void OrbViewTest::shortcutsAndClicks()
{
    QFETCH(OrbSetup, setup);
    QFETCH(QStringList, steps);
    QFETCH(bool, isOpen);
    QFETCH(QString, panel);
    QFETCH(bool, running);
    QFETCH(int, screenSaverStarts);
    QFETCH(bool, shown);

    View view(setup);
    QVERIFY(view.load());
    for (const QString& step : steps) {
        view.perform(step);
        // A failed check inside perform() returns from there only; without this the remaining
        // steps would run on a state they were not meant for.
        if (QTest::currentTestFailed())
            return;
    }
    // Folding and the choice of panel must be done when the last step returns. The run may follow
    // a few turns of the event loop later and is polled.
    QCOMPARE(view.orb->isOpen(), isOpen);
    QCOMPARE(view.orb->panelValue(), panel);
    QTRY_COMPARE(view.f.controller().session().has_value(), running);
    // The screen saver starts a moment later, and the protocol says so once it has.
    QTRY_COMPARE(view.f.platform.screenSaverStarts, screenSaverStarts);
    QTRY_COMPARE(view.f.log().count(QStringLiteral("Bildschirmschoner gestartet.")), screenSaverStarts);
    QCOMPARE(view.window()->isVisible(), shown);
}

void OrbViewTest::faceShowsTheState()
{
    View view;
    QVERIFY(view.load());
    const auto text
        = [&](const char* name) { return view.item(QLatin1String(name))->property("text").toString(); };
    QCOMPARE(text("faceLabel"), QStringLiteral("BEREIT"));
    QCOMPARE(text("faceClock"), QStringLiteral("∞"));
    QCOMPARE(text("faceDetail"), QStringLiteral("bis du stoppst"));
    QCOMPARE(text("faceRunButton"), QStringLiteral("Starten"));
    // name() gives "#rrggbb", so the colours are compared without their alpha.
    const auto colour
        = [&] { return view.item(QStringLiteral("faceLabel"))->property("color").value<QColor>().name(); };
    QCOMPARE(colour(), Theme::inkSecondary.color().name());

    // The texts are compared without a wait: the bindings must have followed by the time start()
    // returns.
    view.f.controller().start();
    QCOMPARE(text("faceLabel"), QStringLiteral("WACH · SEIT"));
    QCOMPARE(text("faceRunButton"), QStringLiteral("Stoppen"));
    view.orb->open();
    QCOMPARE(text("headerLabel"), QStringLiteral("WACH · SEIT"));
    QCOMPARE(colour(), Theme::awake.color().name());
}

// Without a lid the list has six rows; the switch turned on elsewhere brings the seventh.
void OrbViewTest::rowsOfTheList()
{
    View view;
    QVERIFY(view.load());
    view.perform(QStringLiteral("key:Ctrl+,"));
    QCOMPARE(view.rows().size(), 6);
    view.perform(QStringLiteral("key:Ctrl+,"));
    // The switch changes while the orb is folded. The row may turn up a little after the next
    // unfolding, hence the wait below.
    view.f.setSleepDisabled(true);
    view.perform(QStringLiteral("key:Ctrl+,"));
    QTRY_COMPARE(view.rows().size(), 7);
    QVERIFY(view.item(QStringLiteral("row-lid")));
}

void OrbViewTest::changedSettingsOfferToApply()
{
    View view(OrbSetup::running);
    QVERIFY(view.load());
    // Applying the settings replaces the running process, so a different pid is what tells the new
    // run from the old one.
    const qint32 firstRun = view.f.controller().session()->pid;
    view.perform(QStringLiteral("key:Ctrl+,"));
    // Changing the options leaves the run going with its old settings, and that difference is what
    // makes the header's button offer to apply them.
    view.f.controller().changeOptions(
        [](CaffeinateOptions& options) { options.flags = {CaffeinateFlag::display}; });
    QQuickItem* button = view.item(QStringLiteral("headerRunButton"));
    QCOMPARE(button->property("text").toString(), QStringLiteral("Übernehmen"));
    QCOMPARE(button->property("isProminent").toBool(), true);
    // The face's button never offers to apply.
    QCOMPARE(
        view.item(QStringLiteral("faceRunButton"))->property("text").toString(), QStringLiteral("Stoppen"));

    view.perform(QStringLiteral("click:headerRunButton"));
    // Tolerates a moment without a session between the old run and the new one.
    QTRY_VERIFY(view.f.controller().session() && view.f.controller().session()->pid != firstRun);
    QCOMPARE(button->property("text").toString(), QStringLiteral("Stoppen"));
}

void OrbViewTest::runButtonTipFollowsTheState_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("open");
    QTest::newRow("on the face") << QStringLiteral("faceRunButton") << false;
    QTest::newRow("in the header") << QStringLiteral("headerRunButton") << true;
}

// The tip shown while the pointer rests on the run button changes with the run.
void OrbViewTest::runButtonTipFollowsTheState()
{
    QFETCH(QString, button);
    QFETCH(bool, open);
    View view;
    QVERIFY(view.load());
    if (open)
        view.perform(QStringLiteral("key:Ctrl+,"));
    // The centre worked out below is of use only once the button stands still; taken during the
    // slide, it would put the pointer beside the button.
    QTRY_VERIFY(view.hasArrived(view.item(button)) && view.item(button)->isEnabled());
    QQuickItem* target = view.item(button);
    const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    view.perform(QStringLiteral("hover:%1,%2").arg(centre.x()).arg(centre.y()));
    // Before the tip shows, and while it does.
    view.f.controller().start();
    QTRY_COMPARE(view.toolTip(), QStringLiteral("Stoppen (Strg+↩)"));
    view.f.controller().stop();
    QTRY_COMPARE(view.toolTip(), QStringLiteral("Starten (Strg+↩)"));
    view.f.controller().start();
    QTRY_COMPARE(view.toolTip(), QStringLiteral("Stoppen (Strg+↩)"));
    // Only the header's button changes its tip for altered settings, so the face has nothing to
    // check here.
    if (open) {
        view.f.controller().changeOptions(
            [](CaffeinateOptions& options) { options.flags = {CaffeinateFlag::display}; });
        QTRY_COMPARE(view.toolTip(), QStringLiteral("Geänderte Einstellungen übernehmen"));
    }
    view.f.controller().stop();
    QTRY_COMPARE(view.toolTip(), QStringLiteral("Starten (Strg+↩)"));
}

void OrbViewTest::closeButtonOnlyWhileHovered()
{
    View view;
    QVERIFY(view.load());
    QQuickItem* close = view.item(QStringLiteral("closeButton"));
    QCOMPARE(close->opacity(), 0.0);
    QVERIFY(!close->isEnabled());

    // Over the orb, its run button and the close button itself it shows; beside the orb it goes.
    for (const QPoint at : {QPoint(214, 166), QPoint(214, 212), QPoint(297, 97)}) {
        QTest::mouseMove(view.window(), at);
        QTRY_VERIFY2(view.orb->isHovered(), qPrintable(QStringLiteral("%1,%2").arg(at.x()).arg(at.y())));
    }
    QTRY_COMPARE(close->opacity(), 1.0);
    // The point whose tap does nothing in shortcutsAndClicks() also counts as outside for
    // hovering.
    QTest::mouseMove(view.window(), QPoint(214, 320));
    QTRY_VERIFY(!view.orb->isHovered());
    QTRY_COMPARE(close->opacity(), 0.0);
    QTest::mouseMove(view.window(), QPoint(297, 97));
    QTRY_COMPARE(close->opacity(), 1.0);
    view.click(QStringLiteral("closeButton"));
    QTRY_VERIFY(!view.window()->isVisible());
    // The click on the close button must not reach the orb beneath it, which would have unfolded.
    QVERIFY(!view.orb->isOpen());

    // A hidden window has no pointer over it.
    QVERIFY(!view.orb->isHovered());
    QTRY_COMPARE(close->opacity(), 0.0);
}

// Qt Quick repeats the pointer's position on every frame that changes the scene; the liquid,
// drawn anew on each of its frames, must not take that for a move.
void OrbViewTest::liquidComesToRestUnderAStillPointer()
{
    View view;
    QVERIFY(view.load());
    view.perform(QStringLiteral("hover:214,166"));
    QTRY_VERIFY(view.orb->isHovered());
    // The liquid has to be moving first, or finding it at rest afterwards would prove nothing.
    QVERIFY(view.orb->liquid()->isRunning());
    // Ten seconds instead of the usual five give the movement time to die down.
    QTRY_VERIFY_WITH_TIMEOUT(!view.orb->liquid()->isRunning(), 10000);
    QVERIFY(view.orb->isHovered());
}

void OrbViewTest::panelFadesInAndOut()
{
    View view;
    QVERIFY(view.load());
    // Panel and face both stay in the scene whether shown or not, so these pointers hold through
    // the whole test. Only the panel's content is made and let go.
    QQuickItem* panel = view.item(QStringLiteral("panel"));
    QQuickItem* face = view.item(QStringLiteral("face"));
    QVERIFY(!panel->isVisible());

    view.orb->open();
    QTRY_COMPARE(panel->opacity(), 1.0);
    QTRY_VERIFY(!face->isVisible());
    QVERIFY(panel->isEnabled());

    view.orb->close();
    // Disabled at once, though still fading: a click during the fade must not reach a row.
    QVERIFY(!panel->isEnabled());
    QTRY_VERIFY(!panel->isVisible());
    QTRY_COMPARE(face->opacity(), 1.0);
}

// Closed, only the orb's circle takes clicks; open, the liquid's outline does.
void OrbViewTest::openPanelTakesClicksInsideTheLiquid()
{
    View view;
    QVERIFY(view.load());
    // The first point is below the orb's circle but within the unfolded panel; the second is at
    // the same height, to the left of the liquid.
    const QPoint inPanel(214, 420);
    const QPoint besidePanel(20, 420);
    QVERIFY(view.orbWindow->hitRegion().contains(QPoint(214, 166)));
    QVERIFY(!view.orbWindow->hitRegion().contains(inPanel));

    view.orb->open();
    // Polled, because the liquid needs time to grow down to this point.
    QTRY_VERIFY(view.orbWindow->hitRegion().contains(inPanel));
    QVERIFY(!view.orbWindow->hitRegion().contains(besidePanel));

    view.orb->close();
    // Checked without a turn of the event loop after close(), so the lower part must be given up
    // immediately and not when the liquid has drawn back.
    QVERIFY(!view.orbWindow->hitRegion().contains(inPanel));
    QTRY_VERIFY(view.orbWindow->hitRegion().contains(QPoint(214, 166)));
}

// The desktop's animations switched off reach the orb and its liquid, and back on again.
void OrbViewTest::desktopAsksForLessMotion()
{
    // Made before the View, so the portal is on the bus when the window first asks, and it
    // outlives the window at the end of the test.
    ServiceThread services(*sessionBus);
    FakeSettingsPortal* portal = services.add<FakeSettingsPortal>(QList<FakeSettingsPortal::Setting> {
        {QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"), false}});
    QVERIFY(portal);
    View view;
    QVERIFY(view.load());
    // The portal's answer comes over the bus after the window is up. Once the orb knows, its
    // liquid must agree without a further wait.
    QTRY_VERIFY(view.orb->reduceMotion());
    QVERIFY(view.orb->liquid()->reduceMotion());
    QVERIFY(!view.orb->rowsLowered());

    services.run([&] {
        portal->change(
            QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"), true);
    });
    QTRY_VERIFY(!view.orb->reduceMotion());
    QVERIFY(!view.orb->liquid()->reduceMotion());
}

// The list's and the detail's heights as laid out set the liquid's height.
void OrbViewTest::liquidFollowsTheMeasuredContent()
{
    View view;
    QVERIFY(view.load());
    view.perform(QStringLiteral("key:Ctrl+,"));
    QQuickItem* list = view.item(QStringLiteral("list"));
    QQuickItem* detail = view.item(QStringLiteral("detail"));
    QCOMPARE(view.orb->listHeight(), list->height());
    QCOMPARE(view.orb->liquid()->targetHeight(), list->height() + 105);

    view.perform(QStringLiteral("click:row-flags"));
    // The title shows that the flags detail has moved in; before that, the detail's height would
    // say nothing about it.
    QTRY_COMPARE(
        view.item(QStringLiteral("detailTitle"))->property("text").toString(), QStringLiteral("Optionen"));
    QTRY_COMPARE(view.orb->detailHeight(), detail->height());
    // Keeps the comparisons from passing on a detail that is still empty.
    QVERIFY(detail->height() > 100);
    // The liquid asks for 105 more than its content but for no more than 600: a detail of 400
    // gives 505, while one of 520 gives 600 and not 625.
    QCOMPARE(view.orb->liquid()->targetHeight(), std::min(detail->height() + 105, 600.0));
}

void OrbViewTest::unfoldingNearTheBottomMovesTheWindowUp()
{
    View view;
    QVERIFY(view.load());
    // QRect::bottom() is y + height - 1, so the comparison below uses y + height for the true
    // lower edge.
    const QRect visible = view.window()->screen()->availableGeometry();
    view.window()->setPosition(visible.x() + 20, visible.bottom() - 400);
    const int top = view.window()->y();
    // On a screen from 0 to 800 the window starts at 799 - 400 = 399. A panel 500 tall must bring
    // it to 240, as 240 + 36 + 500 + 24 = 800. The added 0.0 below makes both sides a double,
    // since QCOMPARE wants one type.
    view.orb->open();
    // The panel's bottom ends 24 above the screen's.
    QTRY_COMPARE(
        view.window()->y() + 36 + view.orb->panelHeight() + 24, visible.y() + visible.height() + 0.0);
    QVERIFY(view.window()->y() < top);
}

// The panel exists while unfolded or fading out, and is let go once folded. Hiding the window
// keeps the orb as it was; a panel unfolded after hiding and showing works as before.
void OrbViewTest::panelIsMadeAsItUnfoldsAndSurvivesHiding()
{
    View view;
    QVERIFY(view.load());
    // The title exists only along with the panel, so a missing item reads as an empty text and can
    // be polled safely.
    const auto detailTitle = [&] {
        const QQuickItem* title = view.item(QStringLiteral("detailTitle"));
        return title ? title->property("text").toString() : QString();
    };
    // Hides and shows the same window, then waits for the focus that the key steps after it depend
    // on.
    const auto presentAgain = [&] {
        view.window()->hide();
        view.orbWindow->present();
        return QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == view.window(); });
    };
    QVERIFY(!view.item(QStringLiteral("list")));

    view.perform(QStringLiteral("key:Ctrl+,"));
    view.perform(QStringLiteral("click:row-flags"));
    QTRY_COMPARE(detailTitle(), QStringLiteral("Optionen"));
    QVERIFY(presentAgain());
    QVERIFY(view.orb->isOpen());
    QCOMPARE(view.orb->panelValue(), QStringLiteral("flags"));
    QCOMPARE(detailTitle(), QStringLiteral("Optionen"));

    view.perform(QStringLiteral("key:Esc"));
    // Taken while the list still exists, to be compared after the second Esc has folded the orb
    // and the list is gone.
    const double listHeight = view.orb->listHeight();
    view.perform(QStringLiteral("key:Esc"));
    QVERIFY(!view.orb->isOpen());
    // The list goes only after the panel has faded out, hence the wait.
    QTRY_VERIFY(!view.item(QStringLiteral("list")));
    QVERIFY(!view.item(QStringLiteral("detail")));
    // Going, the list leaves its last height for the next unfolding.
    QCOMPARE(view.orb->listHeight(), listHeight);

    QVERIFY(presentAgain());
    view.perform(QStringLiteral("key:Ctrl+,"));
    view.perform(QStringLiteral("click:row-duration"));
    QTRY_COMPARE(view.orb->panelValue(), QStringLiteral("duration"));
    QTRY_COMPARE(detailTitle(), QStringLiteral("Dauer"));
    view.perform(QStringLiteral("click:backButton"));
    QTRY_COMPARE(view.orb->panelValue(), QString());
    view.perform(QStringLiteral("click:doneButton"));
    QVERIFY(!view.orb->isOpen());
}

// Supplies main(). The moc output is included below because the class with Q_OBJECT is defined in
// a .cpp file and not in a header.
QTEST_MAIN(OrbViewTest)
#include "tst_orbview.moc"
