/*
 * Tests the pmset tool from its arguments down to the logind drop-in: which forms are accepted,
 * which path may run which command, how the drop-in is written and removed, and how a change is
 * undone when logind does not take it. Program tests start the tool as a process on a private bus,
 * where FakeLogind records the suspend calls. File and reload tests call the functions directly,
 * on a temporary root folder. Bus and connection serve the whole class, while FakeLogind is new
 * for each run. Tests of blocking calls add a FakeSystemdManager on a thread of its own.
 */
#include "FakeLogind.h"
#include "FakeSystemdManager.h"
#include "LidChange.h"
#include "LidDropIn.h"
#include "LogindReload.h"
#include "PowerCommand.h"
#include "PrivateBus.h"
#include "ServiceThread.h"
#include "ToolRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <grp.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The tool is installed at three places, and the folder it is started from decides which one
// command it may run. KAVENLUFT_TOOLS_DIR must be a string literal, because it is joined to the
// rest by the preprocessor's literal concatenation.
const QString pmsetPath = QStringLiteral(KAVENLUFT_TOOLS_DIR "/pmset");
const QString stayAwakePath = QStringLiteral(KAVENLUFT_TOOLS_DIR "/stay-awake/pmset");
const QString allowSleepPath = QStringLiteral(KAVENLUFT_TOOLS_DIR "/allow-sleep/pmset");

// The views only point into `arguments`, so the strings must outlive them. In
// `parse(views(toStd(...)))` the temporary strings live until the end of the full expression,
// which covers the parse call.
std::vector<std::string_view> views(const std::vector<std::string>& arguments)
{
    return {arguments.begin(), arguments.end()};
}

// std::string carries its length, so a zero byte inside an argument survives the conversion and
// reaches the parser.
std::vector<std::string> toStd(const QStringList& arguments)
{
    std::vector<std::string> result;
    for (const QString& argument : arguments)
        result.push_back(argument.toStdString());
    return result;
}

// A file that is missing, unreadable or empty gives the same empty result; tests that need to tell
// these apart check the file itself as well.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Puts a link to a file that holds "keep me" where the drop-in belongs; returns the file's path.
QString linkDropInToAFile(const QTemporaryDir& root)
{
    QDir(root.path()).mkpath(u"etc/systemd/logind.conf.d"_s);
    const QString target = root.filePath(u"precious"_s);
    QFile precious(target);
    if (precious.open(QIODevice::WriteOnly))
        precious.write("keep me");
    precious.close();
    // The first argument is what the link points to, the second is where the link is created.
    QFile::link(target, LidDropIn::path(root.path()));
    return target;
}

// Starts the tool as an ordinary user even when the tests run as root, so that a lid form
// that slipped through a check could never change this machine.
void startUnprivileged(QProcess& tool, const QString& program, const QStringList& arguments)
{
    // Runs in the child between fork and exec, so the test process keeps its own rights.
    tool.setChildProcessModifier([] {
        const gid_t nobody = 65534;
        // The order matters: once setuid() has given up root, the process may no longer change its
        // groups. When the tests already run as an ordinary user, nothing is dropped and the calls
        // are skipped.
        if (::geteuid() == 0
            && (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0))
            ::_exit(125);
    });
    tool.start(program, arguments);
}

// What stands at the drop-in's place, as one comparable text.
QString dropInState(const QString& root)
{
    const QString file = LidDropIn::path(root);
    // isDir() follows links, so a linked folder counts as a folder here.
    if (!QFileInfo(QFileInfo(file).path()).isDir())
        return u"no folder"_s;
    struct stat status { };
    // lstat() looks at the link itself, so a link is reported as one even if its target is gone.
    // stat() would describe the target instead.
    if (::lstat(QFile::encodeName(file).constData(), &status) != 0)
        return u"nothing"_s;
    if (S_ISLNK(status.st_mode))
        return u"link to "_s + QFile::symLinkTarget(file);
    // Holds permissions and contents together, so a restored file with the right text but the
    // wrong mode still differs: a file with owner read and write begins with `file 600`. Both
    // values go into one arg() call, so a `%1` within the contents is not replaced.
    return u"file %1 %2"_s.arg(QString::number(status.st_mode & 07777, 8), QString::fromUtf8(readFile(file)));
}

// What is found at the drop-in's place before a change. With noFolder even logind.conf.d is
// missing; with nothing the folder is there but empty.
enum class Before { noFolder, nothing, ownFile, foreignFile, link };

// Builds on a bare temporary folder and creates etc/systemd itself, so callers do not need
// makeRoot().
void prepare(const QTemporaryDir& root, Before before)
{
    QDir(root.path()).mkpath(u"etc/systemd"_s);
    if (before == Before::noFolder)
        return;
    QDir(root.path()).mkpath(u"etc/systemd/logind.conf.d"_s);
    const QString file = LidDropIn::path(root.path());
    // Made by the real write(), so mode and contents are those the tool itself leaves behind.
    if (before == Before::ownFile)
        QVERIFY(!LidDropIn::write(root.path()));
    // Differs from the tool's own file in contents (lock instead of ignore) and in mode (owner
    // only), so an undo that loses either one is noticed by dropInState().
    if (before == Before::foreignFile) {
        QFile foreign(file);
        QVERIFY(foreign.open(QIODevice::WriteOnly));
        foreign.write("[Login]\nHandleLidSwitch=lock\n");
        foreign.close();
        QVERIFY(foreign.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    }
    if (before == Before::link)
        linkDropInToAFile(root);
}

} // namespace

// Lets the enum travel as a test data column through addColumn() and QFETCH. The macro has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Before)

class TestPmset : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void acceptsExactlyThreeForms_data();
    void acceptsExactlyThreeForms();
    void malformedInvocationsTouchNothing_data();
    void malformedInvocationsTouchNothing();
    void sleepNowAcceptedOrRefused_data();
    void sleepNowAcceptedOrRefused();
    void sleepNowWithoutBus();
    void lidFormNeedsRoot();
    void eachPathRunsOnlyItsOwnCommand_data();
    void eachPathRunsOnlyItsOwnCommand();
    void otherDirectionIsRefused_data();
    void otherDirectionIsRefused();

    void dropInIsWrittenAndRemoved();
    void dropInFolderIsCreatedWhenMissing();
    void dropInReplacesALinkWithoutFollowingIt();
    void dropInRemovalTakesOnlyTheLink();
    void dropInRefusesALinkedFolder();
    void dropInNeedsTheSystemdFolder();

    void logindReloadIsSighupThroughSystemd_data();
    void logindReloadIsSighupThroughSystemd();
    void logindReloadWithoutBus();
    void acceptedChangeStays_data();
    void acceptedChangeStays();
    void changeNotTakenIsTakenBack_data();
    void changeNotTakenIsTakenBack();
    void stateThatCannotBeReadIsLeftAlone();

private:
    QTemporaryDir makeRoot();

    // The order of these members matters: they are destroyed from the last to the first, so the
    // fake goes before its connection and the connection before the bus.
    PrivateBus systemBus;
    // QDBusConnection has no default constructor; this value only stands in until initTestCase()
    // assigns the connected one.
    QDBusConnection systemConnection {QString()};
    std::unique_ptr<FakeLogind> logind;
};

// If a check fails here, Qt Test runs none of the tests, so a tool that was not built shows up
// once and not as a row of unrelated failures.
void TestPmset::initTestCase()
{
    QVERIFY(QFile::exists(pmsetPath));
    QVERIFY(systemBus.start());
    systemConnection = systemBus.connect(u"fake-system"_s);
    QVERIFY(systemConnection.isConnected());
}

// Runs before each data row too, so the list of recorded suspend calls starts empty every time.
void TestPmset::init()
{
    logind = std::make_unique<FakeLogind>(systemConnection);
    QVERIFY(logind->isRegistered());
}

void TestPmset::cleanup()
{
    // Released here and not by the next assignment in init(), which would construct the new fake
    // while the old one still exists on the same connection.
    logind.reset();
}

// Contains etc/systemd but not logind.conf.d. The folder is deleted along with the returned
// object, so the caller has to keep it for the whole test.
QTemporaryDir TestPmset::makeRoot()
{
    QTemporaryDir root;
    QDir(root.path()).mkpath(u"etc/systemd"_s);
    return root;
}

// The command is passed as an int, so PowerCommand needs no registration as a metatype.
void TestPmset::acceptsExactlyThreeForms_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("command");
    QTest::newRow("sleepnow") << QStringList {u"sleepnow"_s} << int(PowerCommand::sleepNow);
    QTest::newRow("disablesleep 1") << QStringList {u"-a"_s, u"disablesleep"_s, u"1"_s}
                                    << int(PowerCommand::preventLidSleep);
    QTest::newRow("disablesleep 0") << QStringList {u"-a"_s, u"disablesleep"_s, u"0"_s}
                                    << int(PowerCommand::allowLidSleep);
}

void TestPmset::acceptsExactlyThreeForms()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, command);
    const auto parsed = PowerCommandParser::parse(views(toStd(arguments)));
    QVERIFY(parsed);
    QCOMPARE(int(*parsed), command);
}

// Near misses of the three forms. Number, order, case and every character of the arguments must
// match; `01` is not read as the number 1, and spaces are not trimmed.
void TestPmset::malformedInvocationsTouchNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("nothing") << QStringList {};
    QTest::newRow("sleepnow with more") << QStringList {u"sleepnow"_s, u"now"_s};
    QTest::newRow("upper case") << QStringList {u"SLEEPNOW"_s};
    QTest::newRow("trailing space") << QStringList {u"sleepnow "_s};
    QTest::newRow("disablesleep without value") << QStringList {u"-a"_s, u"disablesleep"_s};
    QTest::newRow("value 2") << QStringList {u"-a"_s, u"disablesleep"_s, u"2"_s};
    QTest::newRow("value 01") << QStringList {u"-a"_s, u"disablesleep"_s, u"01"_s};
    QTest::newRow("value with space") << QStringList {u"-a"_s, u"disablesleep"_s, u" 1"_s};
    QTest::newRow("value empty") << QStringList {u"-a"_s, u"disablesleep"_s, u""_s};
    QTest::newRow("extra argument") << QStringList {u"-a"_s, u"disablesleep"_s, u"1"_s, u"x"_s};
    QTest::newRow("without -a") << QStringList {u"disablesleep"_s, u"1"_s};
    QTest::newRow("other scope") << QStringList {u"-b"_s, u"disablesleep"_s, u"1"_s};
    QTest::newRow("other setting") << QStringList {u"-a"_s, u"sleep"_s, u"1"_s};
    QTest::newRow("options end marker") << QStringList {u"--"_s, u"sleepnow"_s};
    // Read as a C string this argument would end after the `1` and look like a valid form. The
    // parser has to compare the full length of three characters.
    QTest::newRow("embedded zero byte")
        << QStringList {u"-a"_s, u"disablesleep"_s, QString(u"1"_s) + QChar(0) + u"x"_s};
}

void TestPmset::malformedInvocationsTouchNothing()
{
    QFETCH(QStringList, arguments);
    // These run as root on a test machine, so make sure first that none is a real form.
    QVERIFY(!PowerCommandParser::parse(views(toStd(arguments))));
    if (arguments.join(QString()).contains(QChar(0)))
        return; // a process argument cannot carry a zero byte; the parser check is the test

    const QString realDropIn = LidDropIn::path(u"/"_s);
    // The machine may really have the drop-in in place, so the test demands only that its presence
    // is the same before and after.
    const bool dropInExisted = QFileInfo::exists(realDropIn);
    QProcess tool;
    // Points the tool at the private bus, so a suspend call made by mistake would arrive at
    // FakeLogind and be counted.
    tool.setProcessEnvironment(busEnvironment(systemBus.address(), QString()));
    tool.start(pmsetPath, arguments);
    QVERIFY(waitForEnd(tool));
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    // 64 means the invocation itself was refused. An accepted form that fails later ends with 1,
    // as in sleepNowWithoutBus().
    QCOMPARE(tool.exitCode(), 64);
    const QStringList lines = errorLines(tool);
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().startsWith(u"pmset: "_s));
    // FakeLogind is served by this thread's event loop. Calls that are still waiting have to be
    // handled before an empty list proves anything.
    QCoreApplication::processEvents();
    QCOMPARE(logind->suspendCalls(), QList<bool>());
    QCOMPARE(QFileInfo::exists(realDropIn), dropInExisted);
}

void TestPmset::sleepNowAcceptedOrRefused_data()
{
    QTest::addColumn<QString>("refusal");
    QTest::newRow("accepted") << QString();
    QTest::newRow("refused") << u"Interactive authentication required."_s;
}

void TestPmset::sleepNowAcceptedOrRefused()
{
    QFETCH(QString, refusal);
    if (!refusal.isEmpty())
        logind->setSuspendRefusal(refusal);
    QProcess tool;
    tool.setProcessEnvironment(busEnvironment(systemBus.address(), QString()));
    tool.start(pmsetPath, {u"sleepnow"_s});
    // The tool waits for an answer that comes from this thread, so the event loop must run first;
    // QTRY_COMPARE does that until the call is recorded. The boolean of logind's Suspend() says
    // whether the user may be asked to authenticate, and the tool passes false.
    QTRY_COMPARE(logind->suspendCalls(), QList<bool> {false});
    QVERIFY(waitForEnd(tool));
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    const QStringList lines = errorLines(tool);
    if (refusal.isEmpty()) {
        QCOMPARE(tool.exitCode(), 0);
        QCOMPARE(lines, QStringList());
    } else {
        // A refusal by logind is a failure of an accepted form, hence 1, and the text logind gave
        // must reach the user in a single line.
        QCOMPARE(tool.exitCode(), 1);
        QVERIFY2(lines.size() == 1, qPrintable(lines.join(u'\n')));
        QVERIFY2(lines.first().contains(refusal), qPrintable(lines.first()));
    }
}

// The form is valid, so a bus that cannot be reached gives 1 and not 64, with one line that names
// the system bus.
void TestPmset::sleepNowWithoutBus()
{
    QProcess tool;
    tool.setProcessEnvironment(busEnvironment(QString(), QString()));
    tool.start(pmsetPath, {u"sleepnow"_s});
    QVERIFY(waitForEnd(tool));
    QCOMPARE(tool.exitCode(), 1);
    const QStringList lines = errorLines(tool);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(u"Systembus"_s), qPrintable(lines.first()));
}

void TestPmset::lidFormNeedsRoot()
{
    QProcess tool;
    // Uses the folder that permits exactly this form. The refusal then comes from the missing root
    // rights, with 1, and not from the path check, which would give 64.
    startUnprivileged(tool, stayAwakePath, {u"-a"_s, u"disablesleep"_s, u"1"_s});
    QVERIFY(waitForEnd(tool));
    QCOMPARE(tool.exitCode(), 1);
    QCOMPARE(errorLines(tool).size(), 1);
}

// Only the name of the folder directly around the program counts. `/tmp/allow-sleep/bin/pmset`
// lies in `bin`, so it gets sleepNow, the command for every path without one of the two special
// folders.
void TestPmset::eachPathRunsOnlyItsOwnCommand_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("command");
    QTest::newRow("stay-awake") << u"/usr/libexec/kavenluft/stay-awake/pmset"_s
                                << int(PowerCommand::preventLidSleep);
    QTest::newRow("allow-sleep") << u"/usr/libexec/kavenluft/allow-sleep/pmset"_s
                                 << int(PowerCommand::allowLidSleep);
    QTest::newRow("relative stay-awake") << u"stay-awake/pmset"_s << int(PowerCommand::preventLidSleep);
    QTest::newRow("the tool's own path") << u"/usr/libexec/kavenluft/pmset"_s << int(PowerCommand::sleepNow);
    QTest::newRow("name only") << u"pmset"_s << int(PowerCommand::sleepNow);
    QTest::newRow("no path at all") << QString() << int(PowerCommand::sleepNow);
    QTest::newRow("folder that only begins alike")
        << u"/tmp/stay-awake-x/pmset"_s << int(PowerCommand::sleepNow);
    QTest::newRow("folder further up") << u"/tmp/allow-sleep/bin/pmset"_s << int(PowerCommand::sleepNow);
    // Here `stay-awake` is the last part and therefore the program's name; its folder is
    // `kavenluft`, which gives sleepNow.
    QTest::newRow("folder name as the program")
        << u"/usr/libexec/kavenluft/stay-awake"_s << int(PowerCommand::sleepNow);
}

void TestPmset::eachPathRunsOnlyItsOwnCommand()
{
    QFETCH(QString, path);
    QFETCH(int, command);
    const std::string bytes = path.toStdString();
    QCOMPARE(int(PowerCommandParser::allowedFor(bytes)), command);
}

// Three paths with the two forms each of them does not permit make six rows. The parser accepts
// all of these forms, so only the path can be the reason for the refusal.
void TestPmset::otherDirectionIsRefused_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    const QStringList on {u"-a"_s, u"disablesleep"_s, u"1"_s};
    const QStringList off {u"-a"_s, u"disablesleep"_s, u"0"_s};
    QTest::newRow("stay-awake asked to allow sleep") << stayAwakePath << off;
    QTest::newRow("allow-sleep asked to stay awake") << allowSleepPath << on;
    QTest::newRow("stay-awake asked to sleep now") << stayAwakePath << QStringList {u"sleepnow"_s};
    QTest::newRow("allow-sleep asked to sleep now") << allowSleepPath << QStringList {u"sleepnow"_s};
    QTest::newRow("own path asked to stay awake") << pmsetPath << on;
    QTest::newRow("own path asked to allow sleep") << pmsetPath << off;
}

void TestPmset::otherDirectionIsRefused()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    const QString realDropIn = LidDropIn::path(u"/"_s);
    const bool dropInExisted = QFileInfo::exists(realDropIn);
    QProcess tool;
    tool.setProcessEnvironment(busEnvironment(systemBus.address(), QString()));
    startUnprivileged(tool, program, arguments);
    QVERIFY(waitForEnd(tool));
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), 64);
    const QStringList lines = errorLines(tool);
    QCOMPARE(lines.size(), 1);
    // The line starts with the path the tool was called by and goes on to the one command
    // permitted there, so the user can see why a valid form was turned down.
    QVERIFY2(lines.first().startsWith(u"pmset: "_s + program + u" erlaubt nur »pmset "_s),
        qPrintable(lines.first()));
    QCoreApplication::processEvents();
    QCOMPARE(logind->suspendCalls(), QList<bool>());
    QCOMPARE(QFileInfo::exists(realDropIn), dropInExisted);
}

void TestPmset::dropInIsWrittenAndRemoved()
{
    const QTemporaryDir root = makeRoot();
    const QString file = LidDropIn::path(root.path());
    QCOMPARE(file, root.path() + u"/etc/systemd/logind.conf.d/90-kavenluft-lid.conf"_s);

    QCOMPARE(LidDropIn::write(root.path()), std::nullopt);
    const QByteArray contents = readFile(file);
    // The leading line break requires the section header to stand on a line of its own, with at
    // least one line before it.
    QVERIFY(contents.contains("\n[Login]\n"));
    // logind has separate settings for the lid in general, on external power and when docked. The
    // line break at the end of each text makes sure the value is exactly `ignore`.
    for (const char* setting : {"HandleLidSwitch=ignore\n", "HandleLidSwitchExternalPower=ignore\n",
             "HandleLidSwitchDocked=ignore\n"})
        QVERIFY2(contents.contains(setting), setting);
    // Of the three bits in the mask only ReadOther may be left: others can read the file, but
    // neither they nor the group can write it.
    QCOMPARE(QFileInfo(file).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::WriteGroup),
        QFile::ReadOther);
    // Written twice, the file is the same and no temporary file is left behind.
    QCOMPARE(LidDropIn::write(root.path()), std::nullopt);
    QCOMPARE(readFile(file), contents);
    // Hidden entries are listed as well, so a temporary file whose name starts with a dot would be
    // found.
    QCOMPARE(QDir(QFileInfo(file).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList {u"90-kavenluft-lid.conf"_s});

    QCOMPARE(LidDropIn::remove(root.path()), std::nullopt);
    QVERIFY(!QFileInfo::exists(file));
    // Removing what is not there counts as success, so switching off twice gives no error.
    QCOMPARE(LidDropIn::remove(root.path()), std::nullopt);
}

void TestPmset::dropInFolderIsCreatedWhenMissing()
{
    const QTemporaryDir root = makeRoot();
    QVERIFY(!QFileInfo::exists(root.path() + u"/etc/systemd/logind.conf.d"_s));
    // Without the folder there is nothing to remove, and remove() must not create it on the way.
    // Only write() does that.
    QCOMPARE(LidDropIn::remove(root.path()), std::nullopt);
    QVERIFY(!QFileInfo::exists(root.path() + u"/etc/systemd/logind.conf.d"_s));
    QCOMPARE(LidDropIn::write(root.path()), std::nullopt);
    QVERIFY(QFileInfo(LidDropIn::path(root.path())).isFile());
}

void TestPmset::dropInReplacesALinkWithoutFollowingIt()
{
    const QTemporaryDir root = makeRoot();
    const QString target = linkDropInToAFile(root);
    QVERIFY(QFileInfo(LidDropIn::path(root.path())).isSymLink());

    QCOMPARE(LidDropIn::write(root.path()), std::nullopt);
    // Writing through the link would have replaced these contents. The link itself has to give way
    // to a regular file.
    QCOMPARE(readFile(target), QByteArray("keep me"));
    const QFileInfo written(LidDropIn::path(root.path()));
    QVERIFY(!written.isSymLink());
    QVERIFY(written.isFile());
}

void TestPmset::dropInRemovalTakesOnlyTheLink()
{
    const QTemporaryDir root = makeRoot();
    const QString target = linkDropInToAFile(root);
    QVERIFY(QFileInfo(LidDropIn::path(root.path())).isSymLink());

    QCOMPARE(LidDropIn::remove(root.path()), std::nullopt);
    // Asks for the link and not with exists(), which follows a link and so tells about its target.
    QVERIFY(!QFileInfo(LidDropIn::path(root.path())).isSymLink());
    QCOMPARE(readFile(target), QByteArray("keep me"));
}

// Here the folder, not the file, is a link. write() has to fail before it puts anything into the
// linked place, not even a hidden temporary file.
void TestPmset::dropInRefusesALinkedFolder()
{
    const QTemporaryDir root = makeRoot();
    QDir(root.path()).mkpath(u"elsewhere"_s);
    QVERIFY(QFile::link(root.filePath(u"elsewhere"_s), root.path() + u"/etc/systemd/logind.conf.d"_s));

    QVERIFY(LidDropIn::write(root.path()).has_value());
    QCOMPARE(
        QDir(root.filePath(u"elsewhere"_s)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList());
}

void TestPmset::dropInNeedsTheSystemdFolder()
{
    // Deliberately not from makeRoot(): etc itself is missing. write() creates logind.conf.d at
    // most, never the system folders above it, and its error names the part that is missing.
    const QTemporaryDir root;
    const std::optional<QString> error = LidDropIn::write(root.path());
    QVERIFY(error.has_value());
    QVERIFY2(error->contains(u"etc"_s), qPrintable(*error));
    QVERIFY(!QFileInfo::exists(root.path() + u"/etc"_s));
}

void TestPmset::logindReloadIsSighupThroughSystemd_data()
{
    QTest::addColumn<QString>("refusal");
    QTest::newRow("accepted") << QString();
    QTest::newRow("refused") << u"Access denied"_s;
}

void TestPmset::logindReloadIsSighupThroughSystemd()
{
    QFETCH(QString, refusal);
    // The call blocks, so systemd answers from a thread of its own.
    ServiceThread services(systemBus);
    FakeSystemdManager* systemd = services.add<FakeSystemdManager>();
    QVERIFY(systemd);
    // The fake belongs to the service thread, so it is set up and read only through run(), never
    // directly from here.
    if (!refusal.isEmpty())
        services.run([&] { systemd->setKillUnitRefusal(refusal); });

    const std::optional<QString> reason = LogindReload::request(systemConnection);
    const QList<FakeSystemdManager::KillUnitCall> calls
        = services.run([&] { return systemd->killUnitCalls(); });
    // Expected in both rows, because a refused call has been made too. `main` limits the signal to
    // the unit's main process, so systemd delivers SIGHUP to logind without restarting it.
    QCOMPARE(
        calls, (QList<FakeSystemdManager::KillUnitCall> {{u"systemd-logind.service"_s, u"main"_s, SIGHUP}}));
    if (refusal.isEmpty()) {
        QCOMPARE(reason, std::nullopt);
    } else {
        // The tool prints this one line and ends with status 1.
        QVERIFY(reason.has_value());
        QVERIFY2(reason->contains(refusal) && !reason->contains(u'\n'), qPrintable(*reason));
    }
}

void TestPmset::logindReloadWithoutBus()
{
    const QString name = u"nowhere"_s;
    // connectToBus() returns an object even when nobody listens at the address, so request() has
    // to notice the dead connection and report it.
    const std::optional<QString> reason = LogindReload::request(
        QDBusConnection::connectToBus(u"unix:path=/nonexistent/kavenluft-system"_s, name));
    // The connection is kept under its name until it is released here. The temporary object passed
    // to request() is already gone by then.
    QDBusConnection::disconnectFromBus(name);
    QVERIFY(reason.has_value());
    QVERIFY2(reason->contains(u"Systembus"_s) && !reason->contains(u'\n'), qPrintable(*reason));
}

// In each row the file exists afterwards exactly when lid sleep is prevented, whatever stood there
// before.
void TestPmset::acceptedChangeStays_data()
{
    QTest::addColumn<bool>("prevented");
    QTest::addColumn<Before>("before");
    QTest::addColumn<bool>("fileAfter");
    QTest::newRow("on, no folder yet") << true << Before::noFolder << true;
    QTest::newRow("on over a foreign file") << true << Before::foreignFile << true;
    QTest::newRow("off, own file") << false << Before::ownFile << false;
    QTest::newRow("off, nothing there") << false << Before::nothing << false;
}

void TestPmset::acceptedChangeStays()
{
    QFETCH(bool, prevented);
    QFETCH(Before, before);
    QFETCH(bool, fileAfter);
    const QTemporaryDir root;
    prepare(root, before);
    ServiceThread services(systemBus);
    FakeSystemdManager* systemd = services.add<FakeSystemdManager>();
    QVERIFY(systemd);

    QCOMPARE(LidChange::apply(prevented, root.path(), systemConnection), std::nullopt);
    // One reload is requested even in the row where there was no file to remove.
    QCOMPARE(services.run([&] { return systemd->killUnitCalls().size(); }), 1);
    QCOMPARE(QFileInfo(LidDropIn::path(root.path())).isFile(), fileAfter);
    // A foreign file contained `HandleLidSwitch=lock`, so this shows that it was replaced and not
    // merely left in place.
    if (fileAfter)
        QVERIFY(readFile(LidDropIn::path(root.path())).contains("HandleLidSwitch=ignore\n"));
}

// Switching on is tried from all five starting states. Switching off is tried from the four that
// have a folder.
void TestPmset::changeNotTakenIsTakenBack_data()
{
    QTest::addColumn<bool>("prevented");
    QTest::addColumn<Before>("before");
    QTest::newRow("on, no folder") << true << Before::noFolder;
    QTest::newRow("on, empty folder") << true << Before::nothing;
    QTest::newRow("on, own file") << true << Before::ownFile;
    QTest::newRow("on, foreign file") << true << Before::foreignFile;
    QTest::newRow("on, a link") << true << Before::link;
    QTest::newRow("off, own file") << false << Before::ownFile;
    QTest::newRow("off, foreign file") << false << Before::foreignFile;
    QTest::newRow("off, a link") << false << Before::link;
    QTest::newRow("off, nothing there") << false << Before::nothing;
}

void TestPmset::changeNotTakenIsTakenBack()
{
    QFETCH(bool, prevented);
    QFETCH(Before, before);
    const QTemporaryDir root;
    prepare(root, before);
    // Taken after prepare() and compared as one text after the attempt, so folder, mode, contents
    // and link target all have to come back. A foreign file, for example, must again be `file 600`
    // with its `lock` line, not the tool's own file.
    const QString stateBefore = dropInState(root.path());
    ServiceThread services(systemBus);
    FakeSystemdManager* systemd = services.add<FakeSystemdManager>();
    QVERIFY(systemd);
    // Set before apply(), so the drop-in is already changed when the reload fails and there is
    // something to take back.
    services.run([&] { systemd->setKillUnitRefusal(u"Access denied"_s); });

    const std::optional<QString> reason = LidChange::apply(prevented, root.path(), systemConnection);
    // Still a single call: logind is not asked a second time after the old state has been
    // restored.
    QCOMPARE(services.run([&] { return systemd->killUnitCalls().size(); }), 1);
    QCOMPARE(dropInState(root.path()), stateBefore);
    QVERIFY(reason.has_value());
    // The line has to say that the change was not taken over, give systemd's reason and confirm
    // that the former state is back.
    QVERIFY2(reason->contains(u"nicht übernommen"_s) && reason->contains(u"Access denied"_s)
            && reason->contains(u"wiederhergestellt"_s) && !reason->contains(u"geschrieben"_s)
            && !reason->contains(u'\n'),
        qPrintable(*reason));
    // Nothing of the attempt is left behind, not even a temporary file.
    if (before != Before::noFolder)
        QCOMPARE(QDir(QFileInfo(LidDropIn::path(root.path())).path())
                     .entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)
                     .filter(u".tmp"_s),
            QStringList());
}

void TestPmset::stateThatCannotBeReadIsLeftAlone()
{
    // A change that could not be taken back is not begun, and logind is not asked.
    const QTemporaryDir root = makeRoot();
    QDir(root.path()).mkpath(u"elsewhere"_s);
    QVERIFY(QFile::link(root.filePath(u"elsewhere"_s), root.path() + u"/etc/systemd/logind.conf.d"_s));
    ServiceThread services(systemBus);
    FakeSystemdManager* systemd = services.add<FakeSystemdManager>();
    QVERIFY(systemd);

    // The linked folder is the one that write() refuses in dropInRefusesALinkedFolder(). Here
    // apply() must stop earlier, with a message that nothing was changed, unlike the one for a
    // change that was taken back.
    const std::optional<QString> reason = LidChange::apply(true, root.path(), systemConnection);
    QVERIFY(reason.has_value());
    QVERIFY2(reason->contains(u"nicht geändert"_s) && !reason->contains(u'\n'), qPrintable(*reason));
    QCOMPARE(services.run([&] { return systemd->killUnitCalls().size(); }), 0);
    QCOMPARE(
        QDir(root.filePath(u"elsewhere"_s)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList());
}

// A core application without a GUI is enough: processes and D-Bus need an event loop but no
// display.
QTEST_GUILESS_MAIN(TestPmset)
#include "tst_pmset.moc"
