/*
 * Fixes how TimeFormat writes durations and how it turns clock times into moments, above all on
 * days when the clocks change. Tests that depend on a zone hold an IcuTimeZone for their duration,
 * so the zone of the machine doesn't matter. Expected moments near a clock change are given in
 * UTC, because local time is missing or ambiguous there.
 */
#include "IcuTimeZone.h"
#include "TimeFormat.h"

#include <QtTest>

#include <unicode/locid.h>

class TimeFormatTest : public QObject {
    Q_OBJECT

private slots:
    void clock_data();
    void clock();
    void span_data();
    void span();
    void nextOccurrence_data();
    void nextOccurrence();
    void sameDayAtMovesOutOfAGap();
    void clockTimeOfReadsTheUsersZone();
    void shortTimeInTheUsersZone();
};

void TimeFormatTest::clock_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    // Fractions are cut off, not rounded: 3723.9 seconds are 1 hour, 2 minutes and 3.9 seconds.
    QTest::newRow("hours minutes seconds") << 3723.9 << "1:02:03";
    QTest::newRow("under a minute") << 59.2 << "0:00:59";
    QTest::newRow("under a second") << 0.5 << "0:00:00";
    QTest::newRow("negative") << -12.0 << "0:00:00";
    QTest::newRow("last second of a day") << 86399.0 << "23:59:59";
    QTest::newRow("a whole day stays hours") << 86400.0 << "24:00:00";
    QTest::newRow("more than a day") << 90000.0 << "25:00:00";
}

void TimeFormatTest::clock()
{
    QFETCH(double, seconds);
    QFETCH(QString, text);
    QCOMPARE(TimeFormat::clock(seconds), text);
}

void TimeFormatTest::span_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("below a minute counts as one") << 30.0 << "1 Min.";
    QTest::newRow("negative counts as one minute") << -5.0 << "1 Min.";
    // Halves go to the even minute: 1.5 becomes 2 here, and 2.5 becomes 2 in the next row.
    QTest::newRow("a half minute rounds to even upwards") << 90.0 << "2 Min.";
    QTest::newRow("a half minute rounds to even downwards") << 150.0 << "2 Min.";
    QTest::newRow("one hour") << 3600.0 << "1 Std.";
    QTest::newRow("rounds up to an hour") << 3599.0 << "1 Std.";
    // Rounding comes before the split into hours: 59.5 minutes become 60, which must read as one
    // hour and not as "60 Min.".
    QTest::newRow("rounds up to an hour from 59:30") << 3570.0 << "1 Std.";
    QTest::newRow("hours and minutes") << 5400.0 << "1 Std., 30 Min.";
    QTest::newRow("no days") << 108000.0 << "30 Std.";
}

void TimeFormatTest::span()
{
    QFETCH(double, seconds);
    QFETCH(QString, text);
    QCOMPARE(TimeFormat::span(seconds), text);
}

void TimeFormatTest::nextOccurrence_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<QDateTime>("after");
    QTest::addColumn<QDateTime>("expected");

    const char* berlin = "Europe/Berlin";
    const char* lordHowe = "Australia/Lord_Howe";
    QTest::newRow("half a second before")
        << QByteArray(berlin) << 18 << 0 << wallTime(berlin, {2025, 1, 1}, {17, 59, 59, 500})
        << wallTime(berlin, {2025, 1, 1}, {18, 0});
    QTest::newRow("exactly at the time is the next day")
        << QByteArray(berlin) << 18 << 0 << wallTime(berlin, {2025, 1, 1}, {18, 0})
        << wallTime(berlin, {2025, 1, 2}, {18, 0});
    // On this day Berlin's clocks jump from 2:00 to 3:00 at 1:00 UTC. 2:30 doesn't exist, so 3:00,
    // the first moment after the gap, takes its place.
    QTest::newRow("a skipped time moves to the next existing time")
        << QByteArray(berlin) << 2 << 30 << wallTime(berlin, {2025, 3, 29}, {12, 0})
        << utc({2025, 3, 30}, {1, 0});
    // 1:00:30 UTC is 3:00:30 in Berlin, half a minute after the moved time.
    QTest::newRow("after the moved time it is the next day") << QByteArray(
        berlin) << 2 << 30 << utc({2025, 3, 30}, {1, 0, 30}) << wallTime(berlin, {2025, 3, 31}, {2, 30});
    // 2:30 comes at 0:30 UTC in summer time and again at 1:30 UTC; the earlier one counts.
    QTest::newRow("a repeated time takes the first")
        << QByteArray(berlin) << 2 << 30 << wallTime(berlin, {2025, 10, 25}, {12, 0})
        << utc({2025, 10, 26}, {0, 30});
    // 0:45 UTC lies after the first 2:30 and before the second, which must not be offered as
    // another occurrence.
    QTest::newRow("between the two repeats it is the next day") << QByteArray(
        berlin) << 2 << 30 << utc({2025, 10, 26}, {0, 45}) << wallTime(berlin, {2025, 10, 27}, {2, 30});
    // Lord Howe shifts by only 30 minutes, from 2:00 to 2:30, so code that assumes a full hour
    // fails here. 2:15 moves to 2:30, which is 15:30 UTC on the day before.
    QTest::newRow("half-hour shift: skipped")
        << QByteArray(lordHowe) << 2 << 15 << wallTime(lordHowe, {2025, 10, 4}, {12, 0})
        << utc({2025, 10, 4}, {15, 30});
    // The clocks go back from 2:00 to 1:30, so 1:45 comes at 14:45 UTC and again at 15:15 UTC.
    QTest::newRow("half-hour shift: repeated")
        << QByteArray(lordHowe) << 1 << 45 << wallTime(lordHowe, {2025, 4, 5}, {12, 0})
        << utc({2025, 4, 5}, {14, 45});
}

void TimeFormatTest::nextOccurrence()
{
    QFETCH(QByteArray, zone);
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(QDateTime, after);
    QFETCH(QDateTime, expected);
    // Needs a name although nothing uses it: a temporary would be gone before the call below.
    const IcuTimeZone userZone(zone.constData());
    const auto moment = TimeFormat::nextOccurrence({hour, minute}, after);
    QVERIFY(moment);
    QCOMPARE(moment->toUTC(), expected.toUTC());
}

void TimeFormatTest::sameDayAtMovesOutOfAGap()
{
    const IcuTimeZone userZone("Europe/Berlin");
    // Gaps and repeats are resolved as in nextOccurrence, but the result may lie before the given
    // moment: 10:00 UTC goes in, 1:00 UTC comes out.
    QCOMPARE(TimeFormat::sameDayAt({2, 30}, utc({2025, 3, 30}, {10, 0})), utc({2025, 3, 30}, {1, 0}));
    QCOMPARE(TimeFormat::sameDayAt({2, 30}, utc({2025, 10, 26}, {10, 0})), utc({2025, 10, 26}, {0, 30}));
    QCOMPARE(TimeFormat::sameDayAt({18, 0}, utc({2025, 1, 1}, {22, 30})), utc({2025, 1, 1}, {17, 0}));
}

void TimeFormatTest::clockTimeOfReadsTheUsersZone()
{
    const IcuTimeZone userZone("Australia/Lord_Howe");
    // In January the island is 11 hours ahead of UTC, so 7:15 becomes 18:15.
    const auto time = TimeFormat::clockTimeOf(utc({2025, 1, 1}, {7, 15}));
    QCOMPARE(time.hour, 18);
    QCOMPARE(time.minute, 15);
}

void TimeFormatTest::shortTimeInTheUsersZone()
{
    const IcuTimeZone userZone("Europe/Berlin");
    // ICU's default locale belongs to the whole process. It is put back before the comparisons,
    // since a failing one would return early.
    const icu::Locale previous = icu::Locale::getDefault();
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale::getGermany(), status);
    // The 59 seconds are there to show that the minute is cut off and not rounded up to 23:01.
    const QString german = TimeFormat::shortTime(utc({2025, 1, 1}, {22, 0, 59}));
    icu::Locale::setDefault(icu::Locale::getUS(), status);
    const QString american = TimeFormat::shortTime(utc({2025, 1, 1}, {22, 0, 59}));
    icu::Locale::setDefault(previous, status);
    QCOMPARE(german, QStringLiteral("23:00"));
    // ICU puts a narrow no-break space before PM here; an ordinary space would not match.
    QCOMPARE(american, QStringLiteral("11:00\u202FPM"));
}

QTEST_GUILESS_MAIN(TimeFormatTest)
#include "tst_timeformat.moc"
