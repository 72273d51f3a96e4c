/*
 * Tests process lookup, quoting, tool checks and the sleep request against real processes and a
 * fake pmset. For the lookup, a shape of nested nodes is forked into a live process tree, whose
 * members report their process IDs through a pipe under their pre-order index. Expected results
 * are written as such indices and translated into process IDs once the tree stands. The test
 * process must become a subreaper before the first tree is built, or the trees could not be
 * cleaned up completely.
 */
#include "System.h"
#include "support/BrokenTool.h"

#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <vector>

#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The shape of a process tree: each node's children in the order they are started.
struct Node {
    // A vector of the type still being defined is allowed since C++17, as long as no member of it
    // is used before the type is complete.
    std::vector<Node> children;
};

// Counts the node itself too, which makes the result the distance in pre-order from a node to its
// next sibling.
int sizeOf(const Node& node)
{
    int size = 1;
    for (const Node& child : node.children)
        size += sizeOf(child);
    return size;
}

// Sent as raw bytes in a single write. Writes this small to a pipe are atomic, so reports of
// processes writing at the same time don't mix. An index of -1 says that a fork failed.
struct Report {
    int index;
    pid_t pid;
};

// Declared ahead because the two functions call each other. It must not return: a child that did
// would carry on with its parent's loop and then with the test itself.
[[noreturn]] void becomeNode(const Node& node, int index, int reportFd);

// Runs after fork: only async-signal-safe calls from here on.
void startChildren(const Node& node, int index, int reportFd)
{
    int childIndex = index + 1;
    for (const Node& child : node.children) {
        const pid_t pid = fork();
        if (pid == 0)
            becomeNode(child, childIndex, reportFd);
        // Tells the waiting test at once, which would otherwise sit out its full time limit for a
        // process that never comes.
        if (pid < 0) {
            const Report failure {-1, 0};
            (void)!write(reportFd, &failure, sizeof failure);
        }
        // Skips the whole subtree. In 0 → (1 → 2), 3 the first child has index 1 and size 2, so
        // the next one gets 1 + 2 = 3.
        childIndex += sizeOf(child);
    }
}

void becomeNode(const Node& node, int index, int reportFd)
{
    // If the test dies early, the kernel kills the tree from the top down. A forked child doesn't
    // inherit this setting, so every node makes it for itself.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const Report report {index, getpid()};
    (void)!write(reportFd, &report, sizeof report);
    startChildren(node, index, reportFd);
    // pause() returns after a handled signal; the loop keeps the process there until it is killed.
    for (;;)
        pause();
}

// A tree of sleeping processes of the given shape below the test; the process IDs are in
// pre-order. Every process of it is gone again when the object is.
class ProcessTree {
public:
    // Zero stands for "not reported yet"; isComplete() looks for it. A failed pipe or fork
    // therefore leaves an incomplete tree instead of throwing.
    explicit ProcessTree(const Node& root)
        : m_pids(std::size_t(sizeOf(root)), 0)
    {
        int report[2];
        if (pipe(report) != 0)
            return;
        m_root = fork();
        if (m_root == 0) {
            // Before any descendant is forked, so that all of them inherit the group the
            // destructor kills.
            setpgid(0, 0);
            close(report[0]);
            becomeNode(root, 0, report[1]);
        }
        // With the test's own write end closed, the pipe reports its end when the whole tree has
        // died, and the loop below stops instead of waiting.
        close(report[1]);
        // Done on both sides of the fork, because either process may run first: the group exists
        // here whichever is faster.
        if (m_root > 0)
            setpgid(m_root, m_root);
        // Reports come in whatever order the processes run, so the index decides the slot. Ten
        // seconds without a report, a short read or a failed fork ends the loop and leaves zeros
        // behind.
        for (std::size_t received = 0; m_root > 0 && received < m_pids.size(); ++received) {
            pollfd readable {report[0], POLLIN, 0};
            Report next {};
            if (poll(&readable, 1, 10000) != 1 || read(report[0], &next, sizeof next) != sizeof next
                || next.index < 0)
                break;
            m_pids[std::size_t(next.index)] = next.pid;
        }
        close(report[0]);
    }

    ~ProcessTree()
    {
        // Without a root, m_root is -1 and the kill below would go to process 1.
        if (m_root <= 0)
            return;
        // The test is the subreaper of the tree, so the whole group ends up here to be reaped.
        ::kill(-m_root, SIGKILL);
        // Reaps one process per turn until none of the group is left; an interrupted wait is
        // repeated.
        while (waitpid(-m_root, nullptr, 0) > 0 || errno == EINTR) { }
    }

    bool isComplete() const { return std::find(m_pids.begin(), m_pids.end(), 0) == m_pids.end(); }
    qint32 operator[](std::size_t index) const { return m_pids[index]; }

private:
    pid_t m_root = -1;
    std::vector<pid_t> m_pids;
};

QList<qint32> pidsOf(const ProcessTree& tree, std::initializer_list<std::size_t> indices)
{
    QList<qint32> pids;
    for (const std::size_t index : indices)
        pids.append(tree[index]);
    return pids;
}

// The child is reaped here, so its process ID no longer names even a zombie.
pid_t endedProcess()
{
    const pid_t pid = fork();
    if (pid == 0)
        _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

} // namespace

class SystemTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void findsDescendantsInPostOrder_data();
    void findsDescendantsInPostOrder();
    void seesAtMost256ChildrenPerProcess();
    void findsNoDescendantsOfUnknownProcesses_data();
    void findsNoDescendantsOfUnknownProcesses();

    void namesProcesses();
    void tellsWhetherAProcessLives_data();
    void tellsWhetherAProcessLives();
    void prefersTheApplicationName();

    void quotesForDisplay_data();
    void quotesForDisplay();

    void tellsWhyAToolCannotRun_data();
    void tellsWhyAToolCannotRun();

    void reportsTheSleepToolsStatus_data();
    void reportsTheSleepToolsStatus();
    void failsAtOnceWithoutTheSleepTool();
};

void SystemTest::initTestCase()
{
    // Orphaned grandchildren now become children of the test. Otherwise they would go to another
    // process, and waitpid in ~ProcessTree could not wait for them.
    QVERIFY(prctl(PR_SET_CHILD_SUBREAPER, 1) == 0);
}

void SystemTest::findsDescendantsInPostOrder_data()
{
    QTest::addColumn<Node>("shape");
    // Pre-order indices listed in post-order: children before their parent, siblings in the order
    // they started, the root itself left out.
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("no children") << Node {} << QList<int> {};
    // 0 → 1 → 2
    QTest::newRow("chain") << Node {{Node {{Node {}}}}} << QList<int> {2, 1};
    // 0 → (1 → 2), 3
    QTest::newRow("branch") << Node {{Node {{Node {}}}, Node {}}} << QList<int> {2, 1, 3};
    // 0 → (1 → (2 → 3, 4)), 5, (6 → 7)
    QTest::newRow("deeper tree") << Node {{Node {{Node {{Node {}}}, Node {}}}, Node {}, Node {{Node {}}}}}
                                 << QList<int> {3, 2, 4, 1, 5, 7, 6};
}

void SystemTest::findsDescendantsInPostOrder()
{
    QFETCH(Node, shape);
    QFETCH(QList<int>, expected);

    const ProcessTree tree(shape);
    // A tree with gaps would make the comparison below fail for the wrong reason.
    QVERIFY(tree.isComplete());
    QList<qint32> pids;
    for (const int index : expected)
        pids.append(tree[std::size_t(index)]);
    QCOMPARE(ProcessLookup::descendants(tree[0]), pids);
}

void SystemTest::seesAtMost256ChildrenPerProcess()
{
    // 300 children; the first and the last have a child of their own.
    Node root;
    // This makes 303 processes: the first child is 1 with 2 below it, the following ones are 3 to
    // 300, and the last is 301 with 302 below it.
    root.children.assign(300, Node {});
    root.children.front().children.push_back(Node {});
    root.children.back().children.push_back(Node {});
    const ProcessTree tree(root);
    QVERIFY(tree.isComplete());

    // Pre-order: 1 is the first child, 2 its child, 3 … the following children.
    QList<qint32> expected = pidsOf(tree, {2, 1});
    // The first child and these 255, indices 3 to 257, make 256. The later ones are missing from
    // the result, and so is the last child's own child.
    for (std::size_t index = 3; index < 3 + 255; ++index)
        expected.append(tree[index]);
    QCOMPARE(ProcessLookup::descendants(tree[0]), expected);
}

void SystemTest::findsNoDescendantsOfUnknownProcesses_data()
{
    QTest::addColumn<qint32>("pid");
    QTest::newRow("ended") << qint32(endedProcess());
    QTest::newRow("zero") << 0;
    QTest::newRow("negative") << -1;
}

void SystemTest::findsNoDescendantsOfUnknownProcesses()
{
    QFETCH(qint32, pid);
    QCOMPARE(ProcessLookup::descendants(pid), QList<qint32> {});
    QCOMPARE(ProcessLookup::name(pid), std::nullopt);
}

void SystemTest::tellsWhetherAProcessLives_data()
{
    QTest::addColumn<bool>("zombie");
    QTest::addColumn<bool>("lives");
    QTest::newRow("running") << false << true;
    // Ended but not yet reaped by its parent: the keep-awake tool counts it as ended too.
    QTest::newRow("awaiting its parent") << true << false;
}

void SystemTest::tellsWhetherAProcessLives()
{
    QFETCH(bool, zombie);
    QFETCH(bool, lives);
    // The running child waits in pause(); the other exits at once and stays a zombie until waitpid
    // below.
    const pid_t child = fork();
    if (child == 0) {
        if (!zombie)
            pause();
        _exit(0);
    }
    // Waits for the end without reaping, so the child stays in the process table.
    const auto hasEnded = [child] {
        // Must start zeroed: with WNOHANG, waitid also returns 0 when nothing has ended, and only
        // si_pid tells the two cases apart.
        siginfo_t info {};
        return waitid(P_PID, child, &info, WEXITED | WNOWAIT | WNOHANG) == 0 && info.si_pid == child;
    };
    if (zombie)
        QTRY_VERIFY(hasEnded());
    // Kept in a variable, because a failing QCOMPARE returns from the function and would leave the
    // child behind.
    const bool seen = ProcessLookup::exists(child);
    ::kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    QCOMPARE(seen, lives);
    QVERIFY(!ProcessLookup::exists(endedProcess()));
    QVERIFY(!ProcessLookup::exists(0));
    QVERIFY(!ProcessLookup::exists(-1));
}

void SystemTest::namesProcesses()
{
    QCOMPARE(ProcessLookup::name(getpid()), u"tst_system"_s);
}

void SystemTest::prefersTheApplicationName()
{
    const qint32 own = getpid();
    ProcessLookup::setApplicationNameResolver([own](qint32 pid) -> std::optional<QString> {
        if (pid == own)
            return u"Kavenluft Tests"_s;
        return std::nullopt;
    });
    const std::optional<QString> preferred = ProcessLookup::name(own);
    // The resolver knows only the test itself, so for the parent process the ordinary name must
    // come through.
    const std::optional<QString> fallback = ProcessLookup::name(getppid());
    const std::optional<QString> ended = ProcessLookup::name(endedProcess());
    // The resolver is shared by the whole process. It is removed before the comparisons, since a
    // failing one returns early and would leave it to the other tests.
    ProcessLookup::setApplicationNameResolver({});

    QCOMPARE(preferred, u"Kavenluft Tests"_s);
    QCOMPARE(fallback, ProcessLookup::name(getppid()));
    QVERIFY(fallback.has_value());
    QCOMPARE(ended, std::nullopt);
    QCOMPARE(ProcessLookup::name(own), u"tst_system"_s);
}

void SystemTest::quotesForDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("line");
    QTest::newRow("nothing") << QStringList {} << QString();
    QTest::newRow("plain words") << QStringList {u"pmset"_s, u"sleepnow"_s} << u"pmset sleepnow"_s;
    QTest::newRow("option and number") << QStringList {u"-t"_s, u"3600"_s} << u"-t 3600"_s;
    QTest::newRow("every safe character")
        << QStringList {u"AZaz09_-./=:,+@%"_s, u"/usr/bin/pmset"_s} << u"AZaz09_-./=:,+@% /usr/bin/pmset"_s;
    QTest::newRow("empty argument") << QStringList {u"echo"_s, QString()} << u"echo ''"_s;
    QTest::newRow("space quoted once as a whole")
        << QStringList {u"echo"_s, u"hello world"_s} << u"echo 'hello world'"_s;
    // Nothing can be escaped inside single quotes, so the quoting is closed, an escaped quote
    // added and the quoting opened again: 'it' + \' + 's'.
    QTest::newRow("single quote") << QStringList {u"it's"_s} << u"'it'\\''s'"_s;
    QTest::newRow("only a quote") << QStringList {u"'"_s} << u"''\\'''"_s;
    QTest::newRow("shell characters") << QStringList {u"$HOME"_s, u"*"_s, u"(x)"_s, u"a;b"_s, u"\"q\""_s,
        u"~"_s, u"!"_s} << u"'$HOME' '*' '(x)' 'a;b' '\"q\"' '~' '!'"_s;
    QTest::newRow("tab and line break") << QStringList {u"a\tb"_s, u"c\nd"_s} << u"'a\tb' 'c\nd'"_s;
    QTest::newRow("umlaut") << QStringList {u"Grüße"_s} << u"'Grüße'"_s;
    QTest::newRow("backslash") << QStringList {u"a\\b"_s} << u"'a\\b'"_s;
}

void SystemTest::quotesForDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, line);
    QCOMPARE(Shell::commandLine(arguments), line);
}

void SystemTest::tellsWhyAToolCannotRun_data()
{
    addBrokenToolRows();
}

void SystemTest::tellsWhyAToolCannotRun()
{
    // This column and the next come from addBrokenToolRows(), which other tests can share.
    QFETCH(QString, breakage);
    QFETCH(QString, reason);
    const QTemporaryDir directory;
    const QString tool = directory.filePath(u"libexec/kavenluft/caffeinate"_s);
    QVERIFY(breakTool(tool, breakage));
    // The reason holds a placeholder for the path, as the temporary directory is known only now.
    QCOMPARE(InstalledTool::problem(tool), reason.arg(tool));
    QCOMPARE(InstalledTool::problem(QStringLiteral(KAVENLUFT_FIXTURES "/fake-pmset")), std::nullopt);
}

void SystemTest::reportsTheSleepToolsStatus_data()
{
    QTest::addColumn<QByteArray>("end");
    QTest::addColumn<int>("status");
    QTest::newRow("accepted") << QByteArray("0") << 0;
    QTest::newRow("refused") << QByteArray("1") << 1;
    // For a tool ended by a signal, the status is the signal's number, not an exit code.
    QTest::newRow("ended by a signal") << QByteArray("signal") << SIGTERM;
}

void SystemTest::reportsTheSleepToolsStatus()
{
    QFETCH(QByteArray, end);
    QFETCH(int, status);

    // The fake tool inherits this when it is started, so it has to be set before the call; it is
    // removed afterwards so that later tests don't see it.
    qputenv("KAVENLUFT_FAKE_END", end);
    QList<int> statuses;
    bool onMainThread = false;
    const std::optional<QString> error
        = SystemSleep::now(QStringLiteral(KAVENLUFT_FIXTURES "/fake-pmset"), [&](int received) {
              statuses.append(received);
              onMainThread = QThread::currentThread() == thread();
          });
    qunsetenv("KAVENLUFT_FAKE_END");

    QCOMPARE(error, std::nullopt);
    QTRY_COMPARE(statuses, QList<int> {status});
    QVERIFY(onMainThread);
    // The wait above ends with the first call; this leaves time for a wrong second one to show up.
    QTest::qWait(20);
    QCOMPARE(statuses.size(), 1);
}

void SystemTest::failsAtOnceWithoutTheSleepTool()
{
    const QTemporaryDir directory;
    bool called = false;
    const std::optional<QString> error
        = SystemSleep::now(directory.filePath(u"pmset"_s), [&](int) { called = true; });
    // A missing tool is reported by the return value alone. The callback stays silent, also during
    // the short wait below.
    QCOMPARE(error, directory.filePath(u"pmset"_s) + u" fehlt – die Installation ist unvollständig."_s);
    QTest::qWait(50);
    QVERIFY(!called);
}

QTEST_GUILESS_MAIN(SystemTest)
#include "tst_system.moc"
