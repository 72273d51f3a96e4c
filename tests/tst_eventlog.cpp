/*
 * Checks how EventLog turns chunks of program output into a bounded list of entries, and how it
 * shows that list to views as a Qt item model. Text goes in through appendOutput, complete lines
 * come back through entries(), and the unfinished remainder stays in outputBuffer() until a line
 * end or flushOutput turns it into an entry. Two tests take their cases from a _data function, and
 * the others build their input in place. Each test creates its own log, so none depends on the
 * order in which they run.
 */
#include "EventLog.h"

#include <QAbstractItemModelTester>
#include <QSet>
#include <QtTest>

using namespace Qt::StringLiterals;
using Kind = LogEntry::Kind;

// Qt Test finds the private slots through the meta-object and runs each as a test. A slot whose
// name ends in _data is not a test itself: it fills the table for the slot of the same name
// without the suffix, so the two must be renamed together.
class EventLogTest : public QObject {
    Q_OBJECT

private slots:
    void splitsOutputIntoLines_data();
    void splitsOutputIntoLines();
    void flushAddsOnlyAWaitingLine_data();
    void flushAddsOnlyAWaitingLine();
    void keepsTheNewestEntries();
    void keepsTheNewestLinesOfALongChunk();
    void boundsAnEndlessLine();
    void clearKeepsTheWaitingLine();
    void stampsEntriesWithTheClock();
    void exposesEntriesAsAModel();
};

namespace {

// Reduces the log to its texts, oldest first, so that one QCOMPARE checks number, order and
// content together.
QStringList texts(const EventLog& log)
{
    QStringList result;
    for (const LogEntry& entry : log.entries())
        result.append(entry.text);
    return result;
}

} // namespace

void EventLogTest::splitsOutputIntoLines_data()
{
    // Column names and types must match the QFETCH calls in the test, and each row streams its
    // values in this order. That is why empty values are spelled out as QString() or QStringList
    // {}.
    QTest::addColumn<QStringList>("chunks");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("waiting");

    QTest::newRow("no line end waits") << QStringList {u"abc"_s} << QStringList {} << u"abc"_s;
    QTest::newRow("one line and a rest") << QStringList {u"a\nb"_s} << QStringList {u"a"_s} << u"b"_s;
    QTest::newRow("rest completed by the next chunk")
        << QStringList {u"a\nb"_s, u"c\n"_s} << QStringList {u"a"_s, u"bc"_s} << QString();
    QTest::newRow("two line feeds give empty lines")
        << QStringList {u"\n\n"_s} << QStringList {QString(), QString()} << QString();
    QTest::newRow("CR LF is one line end")
        << QStringList {u"a\r\nb\r\n"_s} << QStringList {u"a"_s, u"b"_s} << QString();
    QTest::newRow("lone CR ends a line")
        << QStringList {u"p\rq\r"_s} << QStringList {u"p"_s, u"q"_s} << QString();
    QTest::newRow("CR LF CR LF") << QStringList {u"\r\n\r\n"_s} << QStringList {QString(), QString()}
                                 << QString();
    QTest::newRow("LF CR is two line ends")
        << QStringList {u"a\n\rb"_s} << QStringList {u"a"_s, QString()} << u"b"_s;
    // A CR at the end of a chunk ends its line at once, without waiting to see whether an LF
    // follows. The LF that opens the next chunk therefore ends a second, empty line: "a", "" and
    // "b".
    QTest::newRow("CR and LF split across chunks are two line ends")
        << QStringList {u"a\r"_s, u"\nb\n"_s} << QStringList {u"a"_s, QString(), u"b"_s} << QString();
    QTest::newRow("progress redraws")
        << QStringList {u"10%\r20%\r30%"_s} << QStringList {u"10%"_s, u"20%"_s} << u"30%"_s;
    QTest::newRow("text kept unchanged") << QStringList {u"  spaced \t \u00e4\uFFFD\n"_s}
                                         << QStringList {u"  spaced \t \u00e4\uFFFD"_s} << QString();
    QTest::newRow("rest grows over chunks")
        << QStringList {u"a"_s, u"b"_s, u"c\nd"_s} << QStringList {u"abc"_s} << u"d"_s;
    QTest::newRow("empty chunk") << QStringList {QString()} << QStringList {} << QString();

    // A line longer than the bound goes on as the next entry, however the chunks fall.
    const qsizetype bound = EventLog::maximumLineLength;
    const QString full(bound, u'a');
    // Reaching the bound does not cut the line yet; only a further character does. Otherwise a
    // line end arriving next would leave an extra empty entry, which the following row rules out.
    QTest::newRow("line at the bound waits whole") << QStringList {full} << QStringList {} << full;
    QTest::newRow("line at the bound with its end is one entry")
        << QStringList {full + u"\n"_s} << QStringList {full} << QString();
    QTest::newRow("one character over the bound")
        << QStringList {full + u"b"_s} << QStringList {full} << u"b"_s;
    QTest::newRow("long line in one chunk")
        << QStringList {full + full + u"ccc\nd"_s} << QStringList {full, full, u"ccc"_s} << u"d"_s;
    // The 40 chunks make 40000 characters, and the expected two full entries hold only while the
    // bound is below 20000 and at least 13334.
    QTest::newRow("long line in many chunks") << QStringList(40, QString(1000, u'a'))
                                              << QStringList {full, full} << QString(40000 - 2 * bound, u'a');
    QTest::newRow("long line completed by CR LF")
        << QStringList {full, u"b\r\n"_s} << QStringList {full, u"b"_s} << QString();
    // The pair takes two UTF-16 units. After bound - 1 characters its first half would be the last
    // unit of the entry and its second half would open the next one, so the entry ends one unit
    // short instead.
    const QString pair = u"\U0001F600"_s;
    const QString beforePair(bound - 1, u'a');
    QTest::newRow("surrogate pair at the bound moves to the next entry")
        << QStringList {beforePair + pair + u"b"_s} << QStringList {beforePair} << pair + u"b"_s;
    // The high surrogate is followed by "b", not by a low surrogate, so there is no pair to keep
    // together and the entry fills up to the bound.
    QTest::newRow("lone high surrogate at the bound is cut like any character")
        << QStringList {beforePair + QChar(0xD83D) + u"bc"_s} << QStringList {beforePair + QChar(0xD83D)}
        << u"bc"_s;
}

void EventLogTest::splitsOutputIntoLines()
{
    QFETCH(QStringList, chunks);
    QFETCH(QStringList, lines);
    QFETCH(QString, waiting);

    EventLog log;
    for (const QString& chunk : chunks)
        log.appendOutput(chunk);
    QCOMPARE(texts(log), lines);
    QCOMPARE(log.outputBuffer(), waiting);
    for (const LogEntry& entry : log.entries())
        QCOMPARE(entry.kind, Kind::output);
}

void EventLogTest::flushAddsOnlyAWaitingLine_data()
{
    QTest::addColumn<QString>("chunk");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty buffer adds nothing") << u"done\n"_s << QStringList {u"done"_s};
    QTest::newRow("partial line") << u"42%"_s << QStringList {u"42%"_s};
}

void EventLogTest::flushAddsOnlyAWaitingLine()
{
    QFETCH(QString, chunk);
    QFETCH(QStringList, lines);

    EventLog log;
    log.appendOutput(chunk);
    log.flushOutput();
    QCOMPARE(texts(log), lines);
    // last() needs a non-empty list; the comparison above leaves the test first if nothing was
    // added.
    QCOMPARE(log.entries().last().kind, Kind::output);
    QVERIFY(log.outputBuffer().isEmpty());
    // A second flush finds the buffer empty and must not add the same line again.
    log.flushOutput();
    QCOMPARE(texts(log), lines);
}

void EventLogTest::keepsTheNewestEntries()
{
    EventLog log;
    // One entry more than fits, so "1" drops out and index 0 holds "2". The kind alternates with
    // the number, which shows whether text and kind stay together when the oldest entry goes.
    for (int number = 1; number <= 501; ++number)
        log.append(number % 2 ? Kind::info : Kind::error, QString::number(number));

    const QList<LogEntry> entries = log.entries();
    QCOMPARE(entries.size(), EventLog::maximumEntries);
    for (int index = 0; index < entries.size(); ++index) {
        const int number = index + 2;
        QCOMPARE(entries[index].text, QString::number(number));
        QCOMPARE(entries[index].kind, number % 2 ? Kind::info : Kind::error);
    }
}

void EventLogTest::keepsTheNewestLinesOfALongChunk()
{
    EventLog log;
    log.append(Kind::command, u"$ caffeinate -di"_s);
    log.appendOutput(u"first "_s);
    QString chunk;
    for (int number = 1; number <= 1200; ++number)
        chunk += u"line "_s + QString::number(number) + (number % 3 ? u"\n"_s : u"\r\n"_s);
    chunk += u"rest"_s;
    log.appendOutput(chunk);

    QStringList expected;
    for (int number = 701; number <= 1200; ++number)
        expected.append(u"line "_s + QString::number(number));
    QCOMPARE(texts(log), expected);
    QCOMPARE(log.outputBuffer(), u"rest"_s);

    // Exactly as many lines as fit: the one completed from the buffer is the oldest kept.
    EventLog full;
    full.appendOutput(u"start "_s);
    full.appendOutput(u"a\n"_s.repeated(EventLog::maximumEntries));
    QCOMPARE(full.count(), EventLog::maximumEntries);
    QCOMPARE(full.entries().first().text, u"start a"_s);
    full.appendOutput(u"b\n"_s);
    QCOMPARE(full.entries().first().text, u"a"_s);
    QCOMPARE(full.entries().last().text, u"b"_s);
}

void EventLogTest::boundsAnEndlessLine()
{
    // Ten million characters without a line end: 610 entries at the bound, of which the
    // newest 500 stay, and the rest waits for its end.
    EventLog log;
    const QString chunk(10000, u'x');
    for (int count = 0; count < 1000; ++count)
        log.appendOutput(chunk);
    QCOMPARE(log.count(), EventLog::maximumEntries);
    for (const LogEntry& entry : log.entries())
        QCOMPARE(entry.text.size(), EventLog::maximumLineLength);
    // The 610 full entries counted here hold only for a bound from 16367 to 16393, so changing
    // maximumLineLength means working out this number again.
    QCOMPARE(log.outputBuffer().size(), 10'000'000 - 610 * EventLog::maximumLineLength);
    log.flushOutput();
    QCOMPARE(log.entries().last().text.size(), 10'000'000 - 610 * EventLog::maximumLineLength);
}

void EventLogTest::clearKeepsTheWaitingLine()
{
    EventLog log;
    QSignalSpy countChanges(&log, &EventLog::countChanged);
    log.appendOutput(u"one\ntw"_s);
    log.clearLog();
    QCOMPARE(log.count(), 0);
    // One signal for the added line and one for the clear; the waiting "tw" is not an entry and
    // does not count.
    QCOMPARE(countChanges.size(), 2);
    log.appendOutput(u"o\n"_s);
    QCOMPARE(texts(log), QStringList {u"two"_s});

    log.clearLog();
    log.clearLog();
    // Adding "two" and the first clear bring the total to four. Clearing a log that is already
    // empty emits nothing.
    QCOMPARE(countChanges.size(), 4);
}

void EventLogTest::stampsEntriesWithTheClock()
{
    QDateTime now = QDateTime(QDate(2024, 3, 31), QTime(1, 59, 59, 500), Qt::UTC);
    // The clock captures now by reference, so moving the variable moves the log's time. now is
    // declared first and so outlives the log.
    EventLog log([&now] { return now; });
    log.append(Kind::success, u"Zeit abgelaufen"_s);
    now = now.addSecs(5);
    log.appendOutput(u"x\ny\n"_s);

    const QList<LogEntry> entries = log.entries();
    // The original time is written out again because now has since moved on to 02:00:04.500.
    QCOMPARE(entries[0].date, QDateTime(QDate(2024, 3, 31), QTime(1, 59, 59, 500), Qt::UTC));
    QCOMPARE(entries[1].date, now);
    QCOMPARE(entries[2].date, now);

    // A set drops duplicates, so an equal size proves that the ids differ.
    QSet<QUuid> ids;
    for (const LogEntry& entry : entries) {
        QCOMPARE(entry.id.version(), QUuid::Random);
        QCOMPARE(entry.id.variant(), QUuid::DCE);
        ids.insert(entry.id);
    }
    QCOMPARE(ids.size(), entries.size());
}

void EventLogTest::exposesEntriesAsAModel()
{
    EventLog log;
    // Attached before the first change, so the tester follows every insertion and removal and
    // reports a broken model rule as a test failure.
    QAbstractItemModelTester tester(&log, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy countChanges(&log, &EventLog::countChanged);

    log.append(Kind::command, u"$ pmset sleepnow"_s);
    QCOMPARE(log.property("count").toInt(), 1);
    QCOMPARE(countChanges.size(), 1);

    const QHash<int, QByteArray> roles = log.roleNames();
    const QModelIndex first = log.index(0);
    // Role numbers are looked up by name, so the test relies on the names alone. key() gives 0 for
    // a name that is not found.
    QCOMPARE(log.data(first, roles.key("text")).toString(), u"$ pmset sleepnow"_s);
    QCOMPARE(log.data(first, roles.key("kind")).value<Kind>(), Kind::command);
    QCOMPARE(log.data(first, roles.key("entryId")).toUuid(), log.entries().first().id);
    QCOMPARE(log.data(first, roles.key("date")).toDateTime(), log.entries().first().date);

    // Chunks larger than the bound, in both directions of the overflow, keep the model sound,
    // and a whole chunk costs views one insertion and at most one removal.
    QSignalSpy insertions(&log, &EventLog::rowsInserted);
    QSignalSpy removals(&log, &EventLog::rowsRemoved);
    log.appendOutput(u"line\n"_s.repeated(700));
    QCOMPARE(insertions.size(), 1);
    QCOMPARE(removals.size(), 1);
    log.appendOutput(u"more\n"_s.repeated(3));
    QCOMPARE(log.rowCount(), EventLog::maximumEntries);
    QCOMPARE(log.data(log.index(EventLog::maximumEntries - 1), roles.key("text")).toString(), u"more"_s);
    // The 700 lines took the count from 1 to 500, the second change after the command. The three
    // further lines replace the three oldest, the count stays at 500, and no signal follows.
    QCOMPARE(countChanges.size(), 2);
    log.clearLog();
    QCOMPARE(log.rowCount(), 0);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc include after it
// supplies the meta-object code, as the Q_OBJECT class is defined in a source file and not in a
// header.
QTEST_GUILESS_MAIN(EventLogTest)
#include "tst_eventlog.moc"
