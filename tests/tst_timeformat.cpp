#include "TimeFormat.h"

#include <QtTest>

#include <unicode/timezone.h>

class TimeFormatTest : public QObject {
    Q_OBJECT

private slots:
    void clock_data();
    void clock();
    void span_data();
    void span();
};

void TimeFormatTest::clock_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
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
    QTest::newRow("a half minute rounds to even upwards") << 90.0 << "2 Min.";
    QTest::newRow("a half minute rounds to even downwards") << 150.0 << "2 Min.";
    QTest::newRow("one hour") << 3600.0 << "1 Std.";
    QTest::newRow("rounds up to an hour") << 3599.0 << "1 Std.";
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

QTEST_GUILESS_MAIN(TimeFormatTest)
#include "tst_timeformat.moc"
