/*
 * Tests ApplicationList without a desktop, on a FakeRunningApplications whose running list the
 * tests fill and whose launch and end calls announce changes. The static sorted() is checked on
 * plain lists with a fixed German locale. The live tests then follow the path from setSource and
 * setActive to rows(): the list reads and watches its source only while active. Row changes also
 * pass through Qt's model tester, so wrong insert, move or remove signals fail even when the final
 * rows are right.
 */
#include "ApplicationNames.h"
#include "FakeRunningApplications.h"
#include "Views/ApplicationList.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Pids count up from 100 in the order of the names, as the size is taken before the append: "d",
// "b" become 100 and 101. Tests that end or rename an entry rely on these numbers.
QList<RunningApplication> named(const QStringList& names)
{
    QList<RunningApplication> applications;
    for (const QString& name : names)
        applications.append({qint32(100 + applications.size()), name, QString()});
    return applications;
}

} // namespace

class ApplicationListTest : public QObject {
    Q_OBJECT

private slots:
    void sortOrder_data();
    void sortOrder();
    void equalNamesKeepTheirOrder();
    void readWhenActiveFollowedOnlyWhileActive();
    void goneWhileActive();
    void rowsChangeOneByOne();
    void whatARowShows();
};

void ApplicationListTest::sortOrder_data()
{
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<QStringList>("expected");

    // Compared as text, "1" comes before "2" and "app 10" would lead; compared as numbers, 2 is
    // less than 10.
    QTest::newRow("digits by value") << QStringList {u"app 10"_s, u"App 2"_s}
                                     << QStringList {u"App 2"_s, u"app 10"_s};
    QTest::newRow("case-insensitive") << QStringList {u"beta"_s, u"Alpha"_s, u"gamma"_s, u"Delta"_s}
                                      << QStringList {u"Alpha"_s, u"beta"_s, u"Delta"_s, u"gamma"_s};
    // By code point Ü lies behind Z and would end up last. German collation treats it as a U, and
    // "b" before "h" puts it ahead of "Uhr".
    QTest::newRow("umlaut beside its letter") << QStringList {u"Zeit"_s, u"Übersicht"_s, u"Uhr"_s,
        u"Vorschau"_s} << QStringList {u"Übersicht"_s, u"Uhr"_s, u"Vorschau"_s, u"Zeit"_s};
    QTest::newRow("missing name first")
        << QStringList {u"Editor"_s, QString()} << QStringList {QString(), u"Editor"_s};
    // The last number exceeds the signed 64-bit maximum, so a comparison that parsed digit runs
    // into a qint64 would fail on this row.
    QTest::newRow("leading zeros and long runs") << QStringList {u"v100"_s, u"v20"_s, u"v9"_s,
        u"v12345678901234567890"_s} << QStringList {u"v9"_s, u"v20"_s, u"v100"_s, u"v12345678901234567890"_s};
}

void ApplicationListTest::sortOrder()
{
    QFETCH(QStringList, given);
    QFETCH(QStringList, expected);
    QCOMPARE(names(ApplicationList::sorted(named(given), icu::Locale("de", "DE"))), expected);
}

// Names that compare equal, even differing in case only, keep the desktop's order.
void ApplicationListTest::equalNamesKeepTheirOrder()
{
    // The equal names carry falling pids, 7, 5, 1, so breaking ties by pid would turn them round
    // and be noticed.
    const QList<RunningApplication> given
        = {{7, u"Terminal"_s, {}}, {3, u"Editor"_s, {}}, {5, u"terminal"_s, {}}, {1, u"Terminal"_s, {}}};
    const QList<RunningApplication> expected
        = {{3, u"Editor"_s, {}}, {7, u"Terminal"_s, {}}, {5, u"terminal"_s, {}}, {1, u"Terminal"_s, {}}};
    QCOMPARE(ApplicationList::sorted(given, icu::Locale("de", "DE")), expected);
}

void ApplicationListTest::readWhenActiveFollowedOnlyWhileActive()
{
    FakeRunningApplications source;
    source.running = named({u"Editor"_s});
    ApplicationList list;
    list.setSource(&source);
    // Setting a source on an inactive list must neither read nor watch it.
    QCOMPARE(list.count(), 0);
    QVERIFY(!source.watching);

    list.setActive(true);
    QVERIFY(source.watching);
    QCOMPARE(names(list.rows()), QStringList {u"Editor"_s});

    source.launch({200, u"Browser"_s, {}});
    QCOMPARE(names(list.rows()), (QStringList {u"Browser"_s, u"Editor"_s}));
    // Pid 100 is "Editor", the first number named() gives out.
    source.end(100);
    QCOMPARE(names(list.rows()), QStringList {u"Browser"_s});

    list.setActive(false);
    QVERIFY(!source.watching);
    // Taken after the list went inactive, so that a read caused by the next launch would show as a
    // difference.
    const int reads = source.reads;
    source.launch({300, u"Clock"_s, {}});
    QCOMPARE(source.reads, reads);
    QCOMPARE(names(list.rows()), QStringList {u"Browser"_s});

    // Becoming active reads afresh, which brings in "Clock", launched unnoticed in between.
    list.setActive(true);
    QCOMPARE(names(list.rows()), (QStringList {u"Browser"_s, u"Clock"_s}));

    // A source given while active is watched at once; the one before is let go.
    FakeRunningApplications other;
    other.running = named({u"Zeichnen"_s});
    list.setSource(&other);
    QVERIFY(!source.watching);
    QVERIFY(other.watching);
    QCOMPARE(names(list.rows()), QStringList {u"Zeichnen"_s});
}

// A panel that goes away while shown leaves nothing listening.
void ApplicationListTest::goneWhileActive()
{
    FakeRunningApplications source;
    {
        ApplicationList list;
        list.setSource(&source);
        list.setActive(true);
        QVERIFY(source.watching);
    }
    QVERIFY(!source.watching);

    // Nor does a source that goes first trouble the list.
    ApplicationList list;
    {
        FakeRunningApplications shortLived;
        list.setSource(&shortLived);
        list.setActive(true);
    }
    // The source is already destroyed here, so the list must have dropped its pointer by itself
    // before it tries to stop watching.
    list.setActive(false);
    QCOMPARE(list.source(), nullptr);
}

// The model tester checks every signal against the rows; the rows end as the sorted list.
void ApplicationListTest::rowsChangeOneByOne()
{
    FakeRunningApplications source;
    ApplicationList list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(&list, &QAbstractItemModel::modelReset);
    list.setSource(&source);
    list.setActive(true);

    source.running = named({u"d"_s, u"b"_s, u"a"_s, u"c"_s});
    source.launch({200, u"e"_s, {}});
    QCOMPARE(names(list.rows()), (QStringList {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s}));

    // Renamed (its entry came), ended, launched at once.
    source.running = {{100, u"z"_s, {}}, {102, u"a"_s, {}}, {103, u"c"_s, {}}, {300, u"b2"_s, {}}};
    // Compared with the rows before, 101 and 200 are gone, 300 and 301 are new, and 100 moves from
    // fourth place to last.
    source.launch({301, u"a"_s, {}});
    // Whole entries are compared, as two of them are now named "a" and names alone could not tell
    // them apart.
    QCOMPARE(list.rows(), ApplicationList::sorted(source.running));
    // A reset would also end with the right rows; only the spy shows that none was used.
    QCOMPARE(resets.count(), 0);

    source.running.clear();
    // Nothing is left to end; the call only announces the emptied list.
    source.end(0);
    QCOMPARE(list.count(), 0);
}

void ApplicationListTest::whatARowShows()
{
    FakeRunningApplications source;
    // Sorted by the text shown, "Editor" would come before "PID 42" and the two rows would swap.
    source.running = {{4711, u"Editor"_s, u"accessories-text-editor"_s}, {42, QString(), QString()}};
    ApplicationList list;
    list.setSource(&source);
    list.setActive(true);
    // The nameless one sorts first, by its missing name.
    QCOMPARE(list.data(list.index(0), ApplicationList::nameRole).toString(), u"PID 42"_s);
    QCOMPARE(list.data(list.index(0), ApplicationList::pidRole).toInt(), 42);
    QCOMPARE(list.data(list.index(1), ApplicationList::nameRole).toString(), u"Editor"_s);
    // The text is the bare digits, without a group separator as in "4.711".
    QCOMPARE(list.data(list.index(1), ApplicationList::pidTextRole).toString(), u"4711"_s);
    QCOMPARE(
        list.data(list.index(1), ApplicationList::iconNameRole).toString(), u"accessories-text-editor"_s);
}

QTEST_GUILESS_MAIN(ApplicationListTest)
#include "tst_applicationlist.moc"
