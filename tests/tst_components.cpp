/*
 * Checks the calculations behind the QML controls, mostly by calling static functions with rows of
 * input and expected results. A few tests use live objects instead: a QML engine that reads the
 * theme, the packaged symbol font, and a layout with a child item. Dates lie in 2026 in
 * Europe/Berlin, so that both clock changes fall on known days. German wording and number format
 * are part of the expected results, so a change of text in the controls has to be repeated here.
 */
#include "IcuTimeZone.h"
#include "Options.h"
#include "Views/Components.h"
#include "Views/Panels.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRawFont>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <optional>

// QtTest stores table columns as meta types; contentHeightSize_data uses both of these optionals
// as columns.
Q_DECLARE_METATYPE(std::optional<qreal>)
Q_DECLARE_METATYPE(std::optional<QSizeF>)

Q_IMPORT_QML_PLUGIN(KavenluftPlugin)

// What the shared controls compute: symbols, clock-time card, minutes field, selection.
class ComponentsTest : public QObject {
    Q_OBJECT

private slots:
    void qmlReadsTheSameColours();
    void everySymbolIsInThePackagedFont();
    void unknownSymbolDrawsNothing();
    void next_data();
    void next();
    void stepEarlierAtTenPastMidnight();
    void stepTexts_data();
    void stepTexts();
    void minutesTotal_data();
    void minutesTotal();
    void parseWholeNumber_data();
    void parseWholeNumber();
    void stepped_data();
    void stepped();
    void selection_data();
    void selection();
    void detailFlag_data();
    void detailFlag();
    void contentHeightSize_data();
    void contentHeightSize();
    void contentHeightLayoutFollowsItsChild();
};

void ComponentsTest::qmlReadsTheSameColours()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // The import resolves because the module's plugin is linked into this program by
    // Q_IMPORT_QML_PLUGIN. Each property takes its value from the QML side of Theme and is
    // compared below with a colour made in C++.
    component.setData(R"(
        import QtQuick
        import Kavenluft
        QtObject {
            property color awake: Theme.awake
            property color espresso: Theme.espresso
            property color mist: Theme.white(0.07)
            property color faint: Theme.faded(Theme.night, 0.45)
        }
    )",
        QUrl());
    // create() returns null when the QML does not load; the check after it then prints the
    // engine's reason.
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QCOMPARE(object->property("awake").value<QColor>(), Theme::awake.color());
    QCOMPARE(object->property("espresso").value<QColor>(), Theme::espresso.color());
    // QColor compares channels at 16 bits. An alpha rounded to 8 bits, 18/255 = 0.0706, would not
    // be equal to 0.07, so the expected colour is made from the same fraction.
    QCOMPARE(object->property("mist").value<QColor>(), QColor::fromRgbF(1, 1, 1, 0.07f));
    QColor faint = Theme::night.color();
    faint.setAlphaF(0.45f);
    QCOMPARE(object->property("faint").value<QColor>(), faint);
}

void ComponentsTest::everySymbolIsInThePackagedFont()
{
    QFont font(Symbols::fontFamily());
    font.setPixelSize(24);
    // QFontInfo tells which font was really matched. Qt quietly substitutes another when a family
    // is missing, and the loop would then examine the wrong font.
    QCOMPARE(QFontInfo(font).family(), QStringLiteral("Material Icons"));
    const QRawFont raw = QRawFont::fromFont(font);
    for (const QString& name : Symbols::names()) {
        const QString glyph = Symbols::glyph(name);
        // Exactly one UTF-16 unit, because the next check looks at the first one alone.
        QVERIFY2(glyph.size() == 1, qPrintable(name));
        QVERIFY2(raw.supportsCharacter(glyph.at(0)), qPrintable(name));
    }
}

void ComponentsTest::unknownSymbolDrawsNothing()
{
    // An unknown name and an empty one both give an empty string, not a replacement glyph.
    QVERIFY(Symbols::glyph(QStringLiteral("no.such.symbol")).isEmpty());
    QVERIFY(Symbols::glyph(QString()).isEmpty());
}

void ComponentsTest::next_data()
{
    // Of "time" just the hour and minute matter; its date, such as 1 January, does not show in the
    // result.
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QDateTime>("after");
    QTest::addColumn<QDateTime>("expected");
    const char* berlin = "Europe/Berlin";
    const auto at = [berlin](int month, int day, int hour, int minute) {
        return wallTime(berlin, QDate(2026, month, day), QTime(hour, minute));
    };
    QTest::newRow("later today") << at(1, 1, 23, 0) << at(3, 10, 18, 0) << at(3, 10, 23, 0);
    QTest::newRow("earlier: tomorrow") << at(1, 1, 7, 30) << at(3, 10, 18, 0) << at(3, 11, 7, 30);
    // At 18:00:20 the minute 18:00 has already begun, so the choice means the next day.
    QTest::newRow("the current minute: tomorrow")
        << at(1, 1, 18, 0) << at(3, 10, 18, 0).addSecs(20) << at(3, 11, 18, 0);
    QTest::newRow("exactly now: tomorrow") << at(1, 1, 18, 0) << at(3, 10, 18, 0) << at(3, 11, 18, 0);
    // 29 March 2026: the clocks jump from 2:00 to 3:00.
    QTest::newRow("skipped by the clock change: the next existing time")
        << at(1, 1, 2, 30) << at(3, 28, 12, 0) << at(3, 29, 3, 0);
    // 25 October 2026: 2:00 to 3:00 happens twice; the first one counts.
    QTest::newRow("repeated by the clock change: the first")
        << at(1, 1, 2, 30) << at(10, 24, 12, 0) << utc(QDate(2026, 10, 25), QTime(0, 30));
    // 9:00 in July is 7:00 UTC, which is 8:00 in December. The expected 9:00 shows that the clock
    // time is kept and not the offset from UTC.
    QTest::newRow("chosen in summer, asked in winter")
        << at(7, 1, 9, 0) << at(12, 1, 8, 0) << at(12, 1, 9, 0);
}

void ComponentsTest::next()
{
    QFETCH(QDateTime, time);
    QFETCH(QDateTime, after);
    QFETCH(QDateTime, expected);
    // A named object, so it lives until the comparison is done; a temporary would be gone at the
    // end of this line.
    const IcuTimeZone userZone("Europe/Berlin");
    // Compares instants, which tells the two 2:30s of 25 October apart: the first, at UTC+2, is
    // 0:30 UTC, the second would be 1:30 UTC.
    QCOMPARE(TimeCard::next(time, after).toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
}

void ComponentsTest::stepEarlierAtTenPastMidnight()
{
    const IcuTimeZone userZone("Europe/Berlin");
    const char* berlin = "Europe/Berlin";
    const QDateTime now = wallTime(berlin, QDate(2026, 3, 10), QTime(0, 5));
    const QDateTime chosen = wallTime(berlin, QDate(2026, 3, 10), QTime(0, 10));
    QCOMPARE(TimeCard::remaining(chosen, now), QStringLiteral("in 5 Min."));

    // Goes back from the instant, so the date changes too: 0:10 less 15 minutes is 23:55 on 9
    // March.
    const QDateTime earlier = chosen.addSecs(-15 * 60);
    QCOMPARE(earlier, wallTime(berlin, QDate(2026, 3, 9), QTime(23, 55)));
    QCOMPARE(TimeCard::clockText(earlier), QStringLiteral("23:55"));
    // 23:55 on 9 March is already past at 0:05, so the time left runs to the next 23:55, on 10
    // March: 23 hours and 50 minutes.
    QCOMPARE(TimeCard::remaining(earlier, now), QStringLiteral("in 23 Std., 50 Min."));
}

void ComponentsTest::stepTexts_data()
{
    QTest::addColumn<qint64>("minutes");
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("label");
    QTest::newRow("later") << qint64(15) << QStringLiteral("+15") << QStringLiteral("15 Minuten später");
    // The face uses the real minus sign U+2212, not the hyphen of the keyboard.
    QTest::newRow("earlier") << qint64(-15) << QStringLiteral("\u221215")
                             << QStringLiteral("15 Minuten früher");
    // Zero counts as a step forward: it gets the plus sign and "später".
    QTest::newRow("zero") << qint64(0) << QStringLiteral("+0") << QStringLiteral("0 Minuten später");
}

void ComponentsTest::stepTexts()
{
    QFETCH(qint64, minutes);
    QFETCH(QString, face);
    QFETCH(QString, label);
    QCOMPARE(TimeCard::stepFace(minutes), face);
    QCOMPARE(TimeCard::stepLabel(minutes), label);
}

void ComponentsTest::minutesTotal_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("total");
    QTest::newRow("one") << qint64(1) << QStringLiteral("= 1 Min.");
    // Values below 1 are shown as the smallest valid duration.
    QTest::newRow("zero reads as one") << qint64(0) << QStringLiteral("= 1 Min.");
    QTest::newRow("negative reads as one") << qint64(-30) << QStringLiteral("= 1 Min.");
    QTest::newRow("hours and minutes") << qint64(90) << QStringLiteral("= 1 Std., 30 Min.");
    // 10080 / 60 = 168 with nothing left over: the minutes are dropped, and hours are not turned
    // into days.
    QTest::newRow("a week") << qint64(10080) << QStringLiteral("= 168 Std.");
    // 16,666,666,666 hours are 999,999,999,960 minutes, which leaves 39. The points group the
    // digits in the German way.
    QTest::newRow("huge") << qint64(999999999999) << QStringLiteral("= 16.666.666.666 Std., 39 Min.");
}

void ComponentsTest::minutesTotal()
{
    QFETCH(qint64, value);
    QFETCH(QString, total);
    QCOMPARE(MinutesField::total(value), total);
}

void ComponentsTest::parseWholeNumber_data()
{
    QTest::addColumn<QString>("text");
    // A QVariant, so that an invalid one can stand for "not a number"; with a plain integer some
    // real value would have to play that part.
    QTest::addColumn<QVariant>("number");
    const QVariant none;
    QTest::newRow("plain") << QStringLiteral("45") << QVariant(qint64(45));
    QTest::newRow("blanks around") << QStringLiteral(" 30 ") << QVariant(qint64(30));
    // In German the point groups thousands, so this is ten thousand and eighty. The comma further
    // down marks a fraction, which is refused.
    QTest::newRow("grouped as the locale does") << QStringLiteral("10.080") << QVariant(qint64(10080));
    // Parsing knows no limits; a number too large for the field is still a number, and stepped
    // brings it back into range.
    QTest::newRow("larger than any range") << QStringLiteral("20000") << QVariant(qint64(20000));
    QTest::newRow("negative") << QStringLiteral("-5") << QVariant(qint64(-5));
    QTest::newRow("empty") << QString() << none;
    QTest::newRow("blank") << QStringLiteral("   ") << none;
    QTest::newRow("letters") << QStringLiteral("abc") << none;
    QTest::newRow("trailing letters") << QStringLiteral("12a") << none;
    QTest::newRow("lone sign") << QStringLiteral("-") << none;
    QTest::newRow("plus sign") << QStringLiteral("+") << none;
    QTest::newRow("fraction") << QStringLiteral("1,5") << none;
    QTest::newRow("blank inside") << QStringLiteral("1 5") << none;
    QTest::newRow("beyond 64 bits") << QStringLiteral("99999999999999999999") << none;
    // 2^53 - 1, the largest integer up to which a JavaScript number holds every whole number
    // exactly.
    QTest::newRow("the largest exact number")
        << QStringLiteral("9007199254740991") << QVariant(qint64(9007199254740991));
    // 2^53 is refused, because 2^53 + 1 would round to the same JavaScript number.
    QTest::newRow("beyond exact numbers") << QStringLiteral("9007199254740992") << none;
}

void ComponentsTest::parseWholeNumber()
{
    QFETCH(QString, text);
    QFETCH(QVariant, number);
    // A default-constructed QLocale holds the current default, which is put back before the
    // comparison: a failing QCOMPARE returns and would leave the German locale set for later
    // tests.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const std::optional<std::int64_t> parsed = MinutesField::parse(text);
    QLocale::setDefault(previous);
    QCOMPARE(parsed ? QVariant(qint64(*parsed)) : QVariant(), number);
}

void ComponentsTest::stepped_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<qint64>("delta");
    QTest::addColumn<qint64>("lowest");
    QTest::addColumn<qint64>("highest");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("up") << qint64(60) << qint64(5) << qint64(1) << qint64(10080) << qint64(65);
    // 10078 + 5 = 10083 is cut to 10080; a step never wraps or fails at a limit.
    QTest::newRow("stops at the top")
        << qint64(10078) << qint64(5) << qint64(1) << qint64(10080) << qint64(10080);
    QTest::newRow("stays at the top")
        << qint64(10080) << qint64(5) << qint64(1) << qint64(10080) << qint64(10080);
    QTest::newRow("stops at 1") << qint64(3) << qint64(-5) << qint64(1) << qint64(1440) << qint64(1);
    // The value is brought into range before the step: 20000 becomes 1440, and 1440 - 5 = 1435.
    // Stepping first would give 19995, cut to 1440, and the press would seem to do nothing.
    QTest::newRow("typed beyond the top, down")
        << qint64(20000) << qint64(-5) << qint64(1) << qint64(1440) << qint64(1435);
    // The same from below: -40 becomes 1, then 1 + 5 = 6.
    QTest::newRow("typed below 1, up") << qint64(-40) << qint64(5) << qint64(1) << qint64(1440) << qint64(6);
    // Adding 5 to the largest 64-bit value would overflow, so here too the limit has to be applied
    // before the sum.
    QTest::newRow("typed at the end of 64 bits")
        << std::numeric_limits<qint64>::max() << qint64(5) << qint64(1) << qint64(120) << qint64(120);
    QTest::newRow("step of one") << qint64(120) << qint64(-1) << qint64(1) << qint64(120) << qint64(119);
}

void ComponentsTest::stepped()
{
    QFETCH(qint64, value);
    QFETCH(qint64, delta);
    QFETCH(qint64, lowest);
    QFETCH(qint64, highest);
    QFETCH(qint64, expected);
    QCOMPARE(MinutesField::stepped(value, delta, lowest, highest), expected);
}

void ComponentsTest::selection_data()
{
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QVariant>("selection");
    QTest::addColumn<int>("index");
    const QVariantList modes {
        QStringLiteral("unlimited"), QStringLiteral("duration"), QStringLiteral("until")};
    const QVariantList minutes {15, 30, 60, 120, 240, 480};
    QTest::newRow("mode") << modes << QVariant(QStringLiteral("until")) << 2;
    QTest::newRow("no such mode") << modes << QVariant(QStringLiteral("forever")) << -1;
    // An invalid QVariant means nothing is chosen, and -1 means no chip is marked.
    QTest::newRow("nothing chosen") << modes << QVariant() << -1;
    QTest::newRow("minutes") << minutes << QVariant(qint64(60)) << 2;
    // Numbers from JavaScript may arrive as doubles; 120.0 must match the integer 120 at index 3.
    QTest::newRow("minutes as a number of JavaScript") << minutes << QVariant(120.0) << 3;
    // 45 lies between two chips, but the match is exact and does not pick the nearest.
    QTest::newRow("typed minutes no chip has") << minutes << QVariant(qint64(45)) << -1;
}

void ComponentsTest::selection()
{
    QFETCH(QVariantList, values);
    QFETCH(QVariant, selection);
    QFETCH(int, index);
    QCOMPARE(Selection::index(values, selection), index);
}

void ComponentsTest::detailFlag_data()
{
    QTest::addColumn<SettingsPanel>("panel");
    QTest::addColumn<CaffeinateOptions>("options");
    QTest::addColumn<QVariant>("flag");
    const QVariant none;
    const CaffeinateOptions defaults;
    // Applies one change to a copy of the defaults, so a row states just what differs and the rows
    // cannot affect one another.
    const auto with = [&defaults](auto change) {
        CaffeinateOptions options = defaults;
        change(options);
        return options;
    };
    QTest::newRow("duration") << SettingsPanel::duration << defaults << QVariant(QStringLiteral("-t"));
    QTest::newRow("melatonin") << SettingsPanel::melatonin << defaults
                               << QVariant(QStringLiteral("pmset sleepnow"));
    QTest::newRow("screen") << SettingsPanel::screen << defaults << none;
    QTest::newRow("lid") << SettingsPanel::lid << defaults << QVariant(QStringLiteral("disablesleep"));
    QTest::newRow("terminal") << SettingsPanel::terminal << defaults << none;
    QTest::newRow("process: nothing") << SettingsPanel::process << defaults << none;
    // The switch alone decides: the badge appears even while the command is still empty.
    QTest::newRow("process: an empty command")
        << SettingsPanel::process << with([](CaffeinateOptions& o) { o.commandEnabled = true; })
        << QVariant(QStringLiteral("utility"));
    QTest::newRow("process: a command wins over waiting")
        << SettingsPanel::process << with([](CaffeinateOptions& o) {
               o.commandEnabled = true;
               o.command = QStringLiteral("make");
               o.waitEnabled = true;
           })
        << QVariant(QStringLiteral("utility"));
    QTest::newRow("process: waiting")
        << SettingsPanel::process << with([](CaffeinateOptions& o) { o.waitEnabled = true; })
        << QVariant(QStringLiteral("-w"));
    QTest::newRow("flags: defaults") << SettingsPanel::flags << defaults << QVariant(QStringLiteral("-di"));
    // With no flag chosen the "-d" comes from the screen saver setting, which blocks by default.
    QTest::newRow("flags: none chosen, screen saver blocked")
        << SettingsPanel::flags << with([](CaffeinateOptions& o) { o.flags.clear(); })
        << QVariant(QStringLiteral("-d"));
    // With nothing to show there is no badge at all, not a lone dash.
    QTest::newRow("flags: none chosen, screen saver allowed")
        << SettingsPanel::flags << with([](CaffeinateOptions& o) {
               o.flags.clear();
               o.screenSaverMode = ScreenSaverMode::allow;
           })
        << none;
    // Chosen as user, system, disk but shown as m, s, u: the letters follow a fixed order, not the
    // order of choice.
    QTest::newRow("flags: in case order") << SettingsPanel::flags << with([](CaffeinateOptions& o) {
        o.flags = {CaffeinateFlag::user, CaffeinateFlag::system, CaffeinateFlag::disk};
        o.screenSaverMode = ScreenSaverMode::allow;
    }) << QVariant(QStringLiteral("-msu"));
}

void ComponentsTest::detailFlag()
{
    QFETCH(SettingsPanel, panel);
    QFETCH(CaffeinateOptions, options);
    QFETCH(QVariant, flag);
    const std::optional<QString> badge = SettingsDetail::flag(panel, options);
    QCOMPARE(badge ? QVariant(*badge) : QVariant(), flag);
    // Asks again through ControlValues, which takes the panel as its raw value, and must get the
    // same answer, an invalid QVariant for no badge.
    QCOMPARE(ControlValues().detailFlag(rawValue(panel), options), flag);
}

void ComponentsTest::contentHeightSize_data()
{
    QTest::addColumn<std::optional<qreal>>("offered");
    QTest::addColumn<qreal>("limit");
    QTest::addColumn<std::optional<QSizeF>>("child");
    QTest::addColumn<QSizeF>("size");
    const std::optional<qreal> none;
    QTest::newRow("no child") << std::optional<qreal>(388) << 400.0 << std::optional<QSizeF>()
                              << QSizeF(0, 0);
    // The width comes from the offer, 388, not from the child's 300; the height is the smaller of
    // 120 and the limit 400.
    QTest::newRow("short content") << std::optional<qreal>(388) << 400.0 << std::optional(QSizeF(300, 120))
                                   << QSizeF(388, 120);
    QTest::newRow("exactly the limit")
        << std::optional<qreal>(388) << 400.0 << std::optional(QSizeF(300, 400)) << QSizeF(388, 400);
    QTest::newRow("long content") << std::optional<qreal>(388) << 400.0 << std::optional(QSizeF(300, 900))
                                  << QSizeF(388, 400);
    // Without an offer the child's own width of 300 is used.
    QTest::newRow("no width offered") << none << 400.0 << std::optional(QSizeF(300, 120)) << QSizeF(300, 120);
    // A negative limit counts as 0, so the height cannot become negative.
    QTest::newRow("limit below zero")
        << std::optional<qreal>(388) << -20.0 << std::optional(QSizeF(300, 120)) << QSizeF(388, 0);
}

void ComponentsTest::contentHeightSize()
{
    QFETCH(std::optional<qreal>, offered);
    QFETCH(qreal, limit);
    QFETCH(std::optional<QSizeF>, child);
    QFETCH(QSizeF, size);
    QCOMPARE(ContentHeight::size(offered, limit, child), size);
}

void ComponentsTest::contentHeightLayoutFollowsItsChild()
{
    ContentHeightLayout layout;
    layout.setLimit(400);
    QSignalSpy scrolls(&layout, &ContentHeightLayout::scrollsChanged);
    // Declared after its parent, so it is destroyed first; otherwise the layout would delete an
    // object on the stack.
    QQuickItem child(&layout);
    child.setImplicitWidth(300);
    child.setImplicitHeight(400);
    QCOMPARE(layout.implicitHeight(), 400.0);
    QCOMPARE(layout.contentHeight(), 400.0);
    // Content exactly as high as the limit still fits, so scrolling starts above it and not at it.
    QVERIFY(!layout.scrolls());

    child.setImplicitHeight(400.5);
    QCOMPARE(layout.implicitHeight(), 400.0);
    QVERIFY(layout.scrolls());
    // One signal for the whole sequence so far: growing to 400 changed nothing, the extra half
    // pixel did.
    QCOMPARE(scrolls.count(), 1);

    // The child must fill the layout, 388 by 400, instead of keeping its implicit 300 by 400.5.
    layout.setSize({388, 400});
    QCOMPARE(child.position(), QPointF(0, 0));
    QCOMPARE(child.size(), QSizeF(388, 400));

    // A new limit must take effect at once, without a change in the child: 400.5 now fits below
    // 500.
    layout.setLimit(500);
    QVERIFY(!layout.scrolls());
    QCOMPARE(layout.implicitHeight(), 400.5);
    // Without a child both heights have to go back to 0 and not keep the last values.
    child.setParentItem(nullptr);
    QCOMPARE(layout.implicitHeight(), 0.0);
    QCOMPARE(layout.contentHeight(), 0.0);
}

// Fonts and Quick items need a GUI application, so the guiless main will not do here.
QTEST_MAIN(ComponentsTest)
#include "tst_components.moc"
