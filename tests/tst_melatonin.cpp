/*
 * Checks when a sleep timer falls due and how its options are written to and read from JSON. The
 * table in sleepDate_data feeds a mode, a minute count, an until time and a start into sleepDate,
 * which compares the computed moment with the expected one. The JSON tests cover a round trip,
 * input that has to be refused and one accepted object. Times are written as Berlin wall-clock
 * times, and the time zone object is set up anew around each test.
 */
#include "IcuTimeZone.h"
#include "Melatonin.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

Q_DECLARE_METATYPE(MelatoninMode)

namespace {

// Berlin is UTC+1 in winter and UTC+2 in summer. On 30 March 2025 its clocks jump from 02:00 to
// 03:00, which the skipped-time row relies on.
const char* berlin = "Europe/Berlin";

QDateTime at(int month, int day, QTime time)
{
    return wallTime(berlin, {2025, month, day}, time);
}

} // namespace

class MelatoninTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls init and cleanup around each test function and each data row, so no zone object
    // is carried from one row to the next.
    void init() { zone = std::make_unique<IcuTimeZone>(berlin); }
    void cleanup() { zone.reset(); }

    void defaultRecord();
    void sleepDate_data();
    void sleepDate();
    void presets();
    void jsonRoundTrip();
    void jsonInvalid_data();
    void jsonInvalid();
    void jsonExtraKeyAndExample();

private:
    std::unique_ptr<IcuTimeZone> zone;
};

void MelatoninTest::defaultRecord()
{
    const MelatoninOptions options = MelatoninOptions::madeAt(at(1, 1, {9, 0}));
    QCOMPARE(options.mode, MelatoninMode::duration);
    QCOMPARE(options.durationMinutes, 30);
    QCOMPARE(options.untilTime, at(1, 1, {23, 0}));
}

void MelatoninTest::sleepDate_data()
{
    QTest::addColumn<MelatoninMode>("mode");
    QTest::addColumn<qint64>("minutes");
    QTest::addColumn<QDateTime>("until");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("expected");
    // The duration rows carry this until time too, and their results show that it plays no part:
    // 14:10:30 plus 45 minutes gives 14:55:30, not 23:00.
    const QDateTime eleven = at(1, 1, {23, 0});

    QTest::newRow("duration") << MelatoninMode::duration << qint64(45) << eleven << at(1, 1, {14, 10, 30})
                              << at(1, 1, {14, 55, 30});
    QTest::newRow("zero minutes count as one")
        << MelatoninMode::duration << qint64(0) << eleven << at(1, 1, {14, 0}) << at(1, 1, {14, 1});
    QTest::newRow("after the run, negative minutes")
        << MelatoninMode::afterCaffeinate << qint64(-3) << eleven << at(1, 1, {14, 0}) << at(1, 1, {14, 1});
    // The 30 minutes must be ignored in this mode; otherwise the result would be 22:45.
    QTest::newRow("until later today")
        << MelatoninMode::until << qint64(30) << eleven << at(1, 1, {22, 15}) << at(1, 1, {23, 0});
    QTest::newRow("until, exactly at the time")
        << MelatoninMode::until << qint64(30) << eleven << at(1, 1, {23, 0}) << at(1, 2, {23, 0});
    QTest::newRow("until, after the time")
        << MelatoninMode::until << qint64(30) << eleven << at(1, 1, {23, 30}) << at(1, 2, {23, 0});
    // Only the hour and minute of the until time count, read as local time. Its June date, its
    // summer offset and its 45 seconds are dropped.
    QTest::newRow("until ignores seconds") << MelatoninMode::until << qint64(30) << at(6, 1, {7, 30, 45})
                                           << at(1, 1, {6, 0}) << at(1, 1, {7, 30});
    // 02:30 does not exist on 30 March, so the timer falls due at the first moment after the gap:
    // 03:00 summer time, which is 01:00 UTC.
    QTest::newRow("until a skipped time") << MelatoninMode::until << qint64(30) << at(1, 1, {2, 30})
                                          << at(3, 29, {23, 0}) << utc({2025, 3, 30}, {1, 0});
}

void MelatoninTest::sleepDate()
{
    QFETCH(MelatoninMode, mode);
    QFETCH(qint64, minutes);
    QFETCH(QDateTime, until);
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, expected);
    MelatoninOptions options;
    options.mode = mode;
    options.durationMinutes = minutes;
    options.untilTime = until;
    QCOMPARE(options.sleepDate(start).toUTC(), expected.toUTC());
}

void MelatoninTest::presets()
{
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(MelatoninPreset::minutes, (std::array<std::int64_t, 5> {15, 30, 45, 60, 90}));
    QCOMPARE(MelatoninPreset::menuMinutes, (std::array<std::int64_t, 6> {15, 30, 45, 60, 90, 120}));
}

void MelatoninTest::jsonRoundTrip()
{
    for (const MelatoninMode mode : allCases<MelatoninMode>()) {
        MelatoninOptions options;
        options.mode = mode;
        // Extreme values: the smallest 64-bit count, and a moment one millisecond before 1970 that
        // would be lost by rounding to whole seconds.
        options.durationMinutes = std::numeric_limits<std::int64_t>::min();
        options.untilTime = QDateTime::fromMSecsSinceEpoch(-1, Qt::UTC);
        QCOMPARE(MelatoninOptions::fromJson(options.toJson()), options);
    }
}

void MelatoninTest::jsonInvalid_data()
{
    QTest::addColumn<QByteArray>("json");
    // Each row spoils one thing in an otherwise complete object. A key is required even if the
    // mode has no use for it, as "no minutes" shows with mode "until".
    QTest::newRow("unknown mode") << QByteArray(R"({"mode":"sometime","durationMinutes":30,"untilTime":0})");
    QTest::newRow("no until time") << QByteArray(R"({"mode":"until","durationMinutes":30})");
    QTest::newRow("no mode") << QByteArray(R"({"durationMinutes":30,"untilTime":0})");
    QTest::newRow("no minutes") << QByteArray(R"({"mode":"until","untilTime":0})");
    QTest::newRow("fractional minutes")
        << QByteArray(R"({"mode":"until","durationMinutes":0.5,"untilTime":0})");
    QTest::newRow("until time as text")
        << QByteArray(R"({"mode":"until","durationMinutes":30,"untilTime":"0"})");
    QTest::newRow("an array") << QByteArray(R"([{"mode":"until","durationMinutes":30,"untilTime":0}])");
    QTest::newRow("truncated") << QByteArray(R"({"mode":"until","durationMinutes":30,"untilTime":0)");
}

void MelatoninTest::jsonInvalid()
{
    QFETCH(QByteArray, json);
    QVERIFY(!MelatoninOptions::fromJson(json));
}

void MelatoninTest::jsonExtraKeyAndExample()
{
    const auto options
        = MelatoninOptions::fromJson(R"({"mode":"until","durationMinutes":30,"untilTime":0,"x":[1]})");
    QVERIFY(options);
    QCOMPARE(options->mode, MelatoninMode::until);
    // An until time of 0 means the start of 2001 in UTC, not 1970. In Berlin that is 01:00, so a
    // start at 00:30 gives 01:00 on the same day.
    QCOMPARE(options->untilTime, utc({2001, 1, 1}, {0, 0}));
    QCOMPARE(options->sleepDate(at(1, 1, {0, 30})), at(1, 1, {1, 0}));
}

QTEST_GUILESS_MAIN(MelatoninTest)
#include "tst_melatonin.moc"
