/*
 * Loads small QML scenes into a window, drives the shared controls with mouse and keys, and reads
 * the results back as properties of items found by object name. The root item of a scene holds the
 * value: controls show it through bindings and hand changes back through signals, so a check on
 * the root proves the write and a check on an item proves the display. The expected texts are
 * German, with a dot between groups of thousands.
 */
#include "IcuTimeZone.h"
#include "QmlWindow.h"

#include <QQmlProperty>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

// A statically linked QML plugin needs this reference; without it the linker may drop the plugin
// and `import Kavenluft` fails in the scenes.
Q_IMPORT_QML_PLUGIN(KavenluftPlugin)

// The shared controls in a window: what they show and what they write back.
class ControlsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the `_data` slot of the same name and runs it once per row, so the
    // two names must change together.
    void chipsFollowTheMinutes_data();
    void chipsFollowTheMinutes();
    void pressingAChipChoosesIt();
    void sevenChipsMakeThreeRows();
    void typedMinutes_data();
    void typedMinutes();
    void stepperStaysInItsRange_data();
    void stepperStaysInItsRange();
    void segmentsShowTheSelection_data();
    void segmentsShowTheSelection();
    void timeCardStepsAcrossMidnight();
    void timeCardTakesAnExactTime();
    void choiceRowCarriesItsSelection();
};

namespace {

// Grid and field share `root.minutes`: a press or a typed key sets it, and both bindings follow.
// The properties are `var` because a QML `int` has 32 bits, too few for the 999999999999999 that
// one test types.
const QByteArray minutesScene = R"(
    import QtQuick
    import QtQuick.Layouts
    import Kavenluft
    ColumnLayout {
        id: root
        property var minutes: 60
        property var chips: [15, 30, 60, 120, 240, 480]
        property var lowest: 1
        property var highest: 10080
        ChipGrid {
            objectName: "grid"
            Layout.fillWidth: true
            minutes: root.chips
            selection: root.minutes
            onSelected: minutes => root.minutes = minutes
        }
        MinutesField {
            objectName: "field"
            Layout.fillWidth: true
            value: root.minutes
            lowest: root.lowest
            highest: root.highest
            onEdited: value => root.minutes = value
        }
    }
)";

// Asks for the six default presets by name, so it suits only scenes whose `chips` still hold that
// list. The result is in ascending order, which the comparisons rely on.
QStringList selectedChips(const QmlWindow& scene)
{
    QStringList selected;
    for (int m : {15, 30, 60, 120, 240, 480}) {
        const QString name = QStringLiteral("chip-%1").arg(m);
        if (scene.find(name)->property("isSelected").toBool())
            selected << name;
    }
    return selected;
}

qint64 minutes(const QmlWindow& scene)
{
    return scene.root->property("minutes").toLongLong();
}

} // namespace

void ControlsTest::chipsFollowTheMinutes_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QStringList>("selected");
    QTest::newRow("a preset") << qint64(60) << QStringList {QStringLiteral("chip-60")};
    QTest::newRow("the last preset") << qint64(480) << QStringList {QStringLiteral("chip-480")};
    // 45 lies between the presets 30 and 60; no chip may light up as the nearest match.
    QTest::newRow("typed, no preset") << qint64(45) << QStringList();
    QTest::newRow("zero") << qint64(0) << QStringList();
}

void ControlsTest::chipsFollowTheMinutes()
{
    QFETCH(qint64, value);
    QFETCH(QStringList, selected);
    QmlWindow scene;
    QVERIFY(scene.load(minutesScene));
    scene.root->setProperty("minutes", value);
    QCOMPARE(selectedChips(scene), selected);
}

void ControlsTest::pressingAChipChoosesIt()
{
    QmlWindow scene;
    QVERIFY(scene.load(minutesScene));
    scene.click(scene.find("chip-120"));
    QCOMPARE(minutes(scene), 120);
    QCOMPARE(selectedChips(scene), QStringList {QStringLiteral("chip-120")});
    // The same 120 minutes appear in two forms: chip and total turn them into 2 hours, while the
    // text field keeps the plain number.
    QCOMPARE(scene.find("chip-120")->property("title").toString(), QStringLiteral("2 Std."));
    QCOMPARE(scene.find("minutesTotal")->property("text").toString(), QStringLiteral("= 2 Std."));
    QCOMPARE(scene.find("minutesText")->property("text").toString(), QStringLiteral("120"));
}

void ControlsTest::sevenChipsMakeThreeRows()
{
    QmlWindow scene;
    QVERIFY(scene.load(minutesScene));
    // Replacing the list makes new chips, and the layout places them later. The seventh chip
    // belongs in the third row, so its `y` above 0 shows that the layout has run; reading
    // positions earlier could find them all at 0.
    scene.root->setProperty("chips", QVariantList {5, 10, 15, 20, 25, 30, 35});
    QTRY_VERIFY(scene.find("chip-35") && scene.find("chip-35")->y() > 0);
    // Counts chips by their `y`. The map sorts its keys, so the values come out from the top row
    // down: 3, 3, 1.
    QMap<qreal, int> rows;
    for (int m : {5, 10, 15, 20, 25, 30, 35}) {
        QQuickItem* chip = scene.find(QStringLiteral("chip-%1").arg(m));
        ++rows[chip->y()];
    }
    QCOMPARE(rows.values(), (QList<int> {3, 3, 1}));
    // The three columns share the width equally (up to the layout's rounding to whole pixels).
    const qreal width = scene.find("chip-5")->width();
    for (const char* other : {"chip-10", "chip-15", "chip-35"})
        QVERIFY2(qAbs(scene.find(other)->width() - width) <= 1, other);
}

// `stored` is the value after the last key, `shownAfterwards` the text after Return. Input without
// a digit leaves the 60 from the scene. 20000 is kept although `highest` is 10080, since the range
// binds the arrows and not the typing. Of twenty nines, fifteen stay: a sixteenth would pass 2^53,
// about 9.007 * 10^15, beyond which a JavaScript number no longer holds every integer.
void ControlsTest::typedMinutes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<QString>("shownAfterwards");
    QTest::newRow("a number") << QStringLiteral("45") << qint64(45) << QStringLiteral("45");
    QTest::newRow("beyond the stepper's range")
        << QStringLiteral("20000") << qint64(20000) << QStringLiteral("20.000");
    QTest::newRow("letters") << QStringLiteral("abc") << qint64(60) << QStringLiteral("60");
    QTest::newRow("a number, then letters") << QStringLiteral("12a") << qint64(12) << QStringLiteral("12");
    QTest::newRow("a lone sign") << QStringLiteral("-") << qint64(60) << QStringLiteral("60");
    QTest::newRow("blanks") << QStringLiteral("   ") << qint64(60) << QStringLiteral("60");
    // Each key counts: the last digit that still gave an exact number stays.
    QTest::newRow("huge") << QStringLiteral("99999999999999999999") << qint64(999999999999999)
                          << QStringLiteral("999.999.999.999.999");
}

void ControlsTest::typedMinutes()
{
    QFETCH(QString, typed);
    QFETCH(qint64, stored);
    QFETCH(QString, shownAfterwards);
    QmlWindow scene;
    QVERIFY(scene.load(minutesScene));
    // As wide as the orb's panels.
    scene.root->setWidth(300);
    QQuickItem* field = scene.find("minutesText");
    scene.typeInto(field, typed);
    // Checked before Return: the value is written while typing. Return only tidies the text, for
    // example from 20000 to 20.000.
    QCOMPARE(minutes(scene), stored);
    QTest::keyClick(&scene.window, Qt::Key_Return);
    QCOMPARE(field->property("text").toString(), shownAfterwards);
    // However long the total's text gets, the row keeps to the width it is given.
    QVERIFY(QQuickTest::qWaitForPolish(&scene.window));
    // The total's right edge is mapped into root coordinates, because its own `x` counts from its
    // parent and could not be compared with the root's width.
    QQuickItem* total = scene.find("minutesTotal");
    QVERIFY(total->mapToItem(scene.root.get(), QPointF(total->width(), 0)).x() <= scene.root->width());
    QVERIFY(scene.find("field")->width() <= scene.root->width());
}

// An arrow moves by 5 and stops at the limit: 10078 + 5 would be 10083 and becomes 10080, 3 - 5
// would be -2 and becomes 1. An arrow that has reached its limit is disabled.
void ControlsTest::stepperStaysInItsRange_data()
{
    QTest::addColumn<qint64>("lowest");
    QTest::addColumn<qint64>("highest");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<QString>("arrow");
    QTest::addColumn<qint64>("expected");
    QTest::addColumn<bool>("arrowEnabledAfterwards");
    QTest::newRow("up") << qint64(1) << qint64(10080) << qint64(60) << "stepUp" << qint64(65) << true;
    QTest::newRow("down") << qint64(1) << qint64(10080) << qint64(60) << "stepDown" << qint64(55) << true;
    QTest::newRow("up to the week") << qint64(1) << qint64(10080) << qint64(10078) << "stepUp"
                                    << qint64(10080) << false;
    QTest::newRow("down to 1") << qint64(1) << qint64(1440) << qint64(3) << "stepDown" << qint64(1) << false;
    QTest::newRow("up to the day") << qint64(1) << qint64(1440) << qint64(1439) << "stepUp" << qint64(1440)
                                   << false;
    // The value is first brought to the limit and then stepped: 20000 becomes 1440, and 1440 - 5
    // gives 1435. Stepping first would end at 1440 with no visible step below it.
    QTest::newRow("typed above, down into range")
        << qint64(1) << qint64(1440) << qint64(20000) << "stepDown" << qint64(1435) << true;
}

void ControlsTest::stepperStaysInItsRange()
{
    QFETCH(qint64, lowest);
    QFETCH(qint64, highest);
    QFETCH(qint64, start);
    QFETCH(QString, arrow);
    QFETCH(qint64, expected);
    QFETCH(bool, arrowEnabledAfterwards);
    QmlWindow scene;
    QVERIFY(scene.load(minutesScene));
    scene.root->setProperty("lowest", lowest);
    scene.root->setProperty("highest", highest);
    scene.root->setProperty("minutes", start);
    QQuickItem* button = scene.find(arrow);
    scene.click(button);
    QCOMPARE(minutes(scene), expected);
    QCOMPARE(button->isEnabled(), arrowEnabledAfterwards);
    // Pressing a disabled arrow changes nothing.
    scene.click(button);
    // With an enabled arrow the second click takes another step, so the value is compared only
    // where the arrow was disabled.
    if (!arrowEnabledAfterwards)
        QCOMPARE(minutes(scene), expected);
}

void ControlsTest::segmentsShowTheSelection_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QStringList>("selected");
    QTest::newRow("one of them") << QStringLiteral("until") << QStringList {QStringLiteral("segment-until")};
    // A selection that matches no option lights no segment, and a click must still be able to
    // choose one from there.
    QTest::newRow("none of them") << QStringLiteral("forever") << QStringList();
}

void ControlsTest::segmentsShowTheSelection()
{
    QFETCH(QString, selection);
    QFETCH(QStringList, selected);
    QmlWindow scene;
    QVERIFY(scene.load(R"(
        import QtQuick
        import Kavenluft
        Segments {
            id: root
            options: [{ value: "unlimited", title: "Unbegrenzt" }, { value: "duration", title: "Dauer" },
                      { value: "until", title: "Bis Uhrzeit" }]
            onSelected: value => selection = value
        }
    )"));
    scene.root->setProperty("selection", selection);
    // Reads the state afresh on each call, before and after the click.
    const auto shown = [&scene] {
        QStringList result;
        for (const char* name : {"segment-unlimited", "segment-duration", "segment-until"}) {
            if (scene.find(name)->property("isSelected").toBool())
                result << QLatin1String(name);
        }
        return result;
    };
    QCOMPARE(shown(), selected);
    scene.click(scene.find("segment-duration"));
    QCOMPARE(scene.root->property("selection").toString(), QStringLiteral("duration"));
    QCOMPARE(shown(), QStringList {QStringLiteral("segment-duration")});
}

namespace {

// `clock` returns `root.current`, so the card's idea of now stands still and the remaining times
// don't depend on when the test runs.
const QByteArray timeCardScene = R"(
    import QtQuick
    import Kavenluft
    TimeCard {
        id: root
        property date current: start
        clock: () => root.current
        onEdited: time => root.time = time
    }
)";

const char* const berlin = "Europe/Berlin";

// A time card in Berlin on 10 March 2026 at `now`, showing `time` of that day.
bool showTimeCard(QmlWindow& scene, QTime now, QTime time)
{
    const QDate day(2026, 3, 10);
    // Now goes in with the load because the card reads its clock as soon as it is shown; set
    // later, the first remaining time would be computed from another moment.
    if (!scene.load(timeCardScene, {{QStringLiteral("start"), wallTime(berlin, day, now)}}))
        return false;
    // `setProperty` returns false if the root declares no `time`, so a renamed property fails here
    // and not in a later comparison.
    return scene.root->setProperty("time", wallTime(berlin, day, time));
}

} // namespace

void ControlsTest::timeCardStepsAcrossMidnight()
{
    // Declared before the scene, so it is destroyed after it.
    const IcuTimeZone userZone(berlin);
    QmlWindow scene;
    QVERIFY(showTimeCard(scene, QTime(0, 5), QTime(0, 10)));
    QQuickItem* earlier = scene.find("earlier");
    // `Accessible.name` is an attached property, which `property()` can't reach; the item's
    // context is needed to resolve the type name `Accessible`.
    QCOMPARE(QQmlProperty::read(earlier, QStringLiteral("Accessible.name"), qmlContext(earlier)).toString(),
        QStringLiteral("15 Minuten früher"));
    QCOMPARE(earlier->property("contentItem").value<QQuickItem*>()->property("text").toString(),
        QStringLiteral("\u221215"));

    // The card reads the clock when it is shown, then every 30 seconds.
    QCOMPARE(scene.find("remainingText")->property("text").toString(), QStringLiteral("in 5 Min."));
    // 00:10 less 15 minutes is 23:55 on 9 March, so the stored date moves back too. That moment is
    // ten minutes past, yet the card counts to the next 23:55: from 00:05 that is 23 hours 50
    // minutes.
    scene.click(earlier);
    QCOMPARE(scene.root->property("time").toDateTime(), wallTime(berlin, QDate(2026, 3, 9), QTime(23, 55)));
    QCOMPARE(scene.find("clockText")->property("text").toString(), QStringLiteral("23:55"));
    QCOMPARE(scene.find("remainingText")->property("text").toString(), QStringLiteral("in 23 Std., 50 Min."));
    // Two steps lead from 23:55 over 00:10 to 00:25, 20 minutes after the fixed 00:05.
    scene.click(scene.find("later"));
    scene.click(scene.find("later"));
    QCOMPARE(scene.find("clockText")->property("text").toString(), QStringLiteral("00:25"));
    QCOMPARE(scene.find("remainingText")->property("text").toString(), QStringLiteral("in 20 Min."));
}

void ControlsTest::timeCardTakesAnExactTime()
{
    const IcuTimeZone userZone(berlin);
    QmlWindow scene;
    QVERIFY(showTimeCard(scene, QTime(18, 0), QTime(23, 0)));
    QQuickItem* hour = scene.find("hourField");
    QCOMPARE(hour->property("text").toString(), QStringLiteral("23"));
    scene.typeInto(hour, QStringLiteral("7"));
    // A typed hour keeps the date, even though 07:00 on 10 March is already past at 18:00. The
    // remaining time again runs to the next 07:00, 13 hours on.
    QCOMPARE(scene.root->property("time").toDateTime(), wallTime(berlin, QDate(2026, 3, 10), QTime(7, 0)));
    QCOMPARE(scene.find("remainingText")->property("text").toString(), QStringLiteral("in 13 Std."));
    // An hour that does not exist leaves the time as it is.
    scene.typeInto(hour, QStringLiteral("25"));
    // The keys count one by one: 2 sets 02:00, then 5 would make 25 and is refused, so 02:00
    // remains and not the earlier 07:00.
    QCOMPARE(scene.root->property("time").toDateTime(), wallTime(berlin, QDate(2026, 3, 10), QTime(2, 0)));
    QTest::keyClick(&scene.window, Qt::Key_Return);
    QCOMPARE(hour->property("text").toString(), QStringLiteral("02"));

    QQuickItem* minute = scene.find("minuteField");
    // Key events go to the window, which passes them to the item with focus.
    minute->forceActiveFocus();
    QTest::keyClick(&scene.window, Qt::Key_Down);
    // Down from minute 00 wraps to 59 within the same hour: 02:59, not 01:59.
    QCOMPARE(scene.root->property("time").toDateTime(), wallTime(berlin, QDate(2026, 3, 10), QTime(2, 59)));
}

void ControlsTest::choiceRowCarriesItsSelection()
{
    QmlWindow scene;
    QVERIFY(scene.load(R"(
        import QtQuick
        import Kavenluft
        ChoiceRow {
            id: root
            property int presses
            title: "Nach Dauer"
            detail: "Ruhezustand nach einer festen Zeit."
            onClicked: presses++
        }
    )"));
    // Reads what assistive technology is told, so the test covers the link from `isSelected` to
    // the accessible state.
    const auto selected = [&scene] {
        return QQmlProperty::read(
            scene.root.get(), QStringLiteral("Accessible.selected"), qmlContext(scene.root.get()))
            .toBool();
    };
    QVERIFY(!selected());
    scene.root->setProperty("isSelected", true);
    QVERIFY(selected());
    scene.click(scene.root.get());
    QCOMPARE(scene.root->property("presses").toInt(), 1);
}

// The scenes open windows and need a GUI application object, which `QTEST_GUILESS_MAIN` would not
// create.
QTEST_MAIN(ControlsTest)
#include "tst_controls.moc"
