/*
 * Checks the settings record behind the caffeinate command line: the arguments it builds, its
 * timeouts, how it reads and validates a process ID, and its JSON form. The tests start from a
 * record made at a fixed noon in Berlin, change a few fields and compare the result, so an
 * expectation names just what differs from the defaults. Tables in the functions ending in _data
 * feed the test of the same name one row at a time. A time zone object is created before and
 * destroyed after each row. Two tests fork real child processes, because validation depends on
 * which processes exist and who owns them.
 */
#include "IcuTimeZone.h"
#include "Options.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <sys/wait.h>
#include <unistd.h>

using Flags = std::set<CaffeinateFlag>;
// Lets the record travel through Qt's metatype system, which is how QTest::addColumn stores a
// table value and QFETCH gets it back.
Q_DECLARE_METATYPE(CaffeinateOptions)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

const char* berlin = "Europe/Berlin";
// Built during static initialisation, before init() has run for any test, so it names its zone
// itself.
const QDateTime newYearNoon = wallTime(berlin, {2025, 1, 1}, {12, 0});

// A fixed start instead of the system clock keeps the derived end time predictable: made at noon,
// the record's untilTime is 18:00 on the same day.
CaffeinateOptions defaults()
{
    return CaffeinateOptions::madeAt(newYearNoon);
}

// The ID of a process that has ended and been reaped.
pid_t endedProcessID()
{
    // The child leaves through _exit, so it runs none of the exit handlers and flushes none of the
    // buffers it inherited from the test program.
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    // Until it is waited for, an ended child stays in the process table as a zombie and its ID
    // still counts as existing.
    waitpid(child, nullptr, 0);
    return child;
}

// A complete, valid record as an editable object. The JSON tests change or remove single keys in
// it, so a rejection can be traced to that one change.
QJsonObject defaultJsonObject()
{
    return QJsonDocument::fromJson(defaults().toJson()).object();
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order of
// declaration. It treats init, cleanup and the names ending in _data specially, so renaming one of
// them silently changes its role.
class OptionsTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function and, for a test with a table, before each row, so no row
    // inherits the zone object of the one before.
    void init() { zone = std::make_unique<IcuTimeZone>(berlin); }
    void cleanup() { zone.reset(); }

    void defaultRecord();
    void arguments_data();
    void arguments();
    void untilTime_data();
    void untilTime();
    void waitPID_data();
    void waitPID();
    void validationOfRunningAndEndedProcesses();
    void processOfAnotherUserIsAccepted();
    void endsByItself();
    void loginShell_data();
    void loginShell();
    void durationPresets();
    void jsonRoundTrip();
    void jsonExample();
    void jsonMissingKeyRejectsTheRecord();
    void jsonInvalid_data();
    void jsonInvalid();
    void jsonLenientParts();

private:
    std::unique_ptr<IcuTimeZone> zone;
};

void OptionsTest::defaultRecord()
{
    const CaffeinateOptions options = defaults();
    // The extra parentheses keep the preprocessor from splitting the braced list at its comma into
    // further macro arguments.
    QCOMPARE(options.effectiveFlags(), (std::vector {CaffeinateFlag::display, CaffeinateFlag::idle}));
    QCOMPARE(options.arguments(newYearNoon), QStringList {QStringLiteral("-di")});
    QVERIFY(!options.endsByItself());
    QVERIFY(!options.validationError());
    QCOMPARE(options.untilTime, wallTime(berlin, {2025, 1, 1}, {18, 0}));
}

// Streaming options into a row stores a copy, so the same variable can be changed further for the
// next row without touching earlier ones.
void OptionsTest::arguments_data()
{
    QTest::addColumn<CaffeinateOptions>("options");
    QTest::addColumn<QStringList>("expected");
    // Depends on the account that runs the test, so the expected command row asks for the path
    // instead of spelling one out.
    const QString shell = LoginShell::path();

    CaffeinateOptions options = defaults();
    options.flags = {};
    // Blocking the screen saver adds d by itself, even with an empty flag set. The default record
    // gives -di for the same reason: its own set holds only i.
    QTest::newRow("no flags with block") << options << QStringList {"-d"};
    options.screenSaverMode = ScreenSaverMode::allow;
    QTest::newRow("no flags with allow") << options << QStringList {};

    options = defaults();
    // Listed out of order on purpose: the letters must come out as d, i, m, s, u whatever the
    // order of insertion.
    options.flags = {CaffeinateFlag::user, CaffeinateFlag::system, CaffeinateFlag::disk, CaffeinateFlag::idle,
        CaffeinateFlag::display};
    QTest::newRow("all flags in letter order") << options << QStringList {"-dimsu"};

    options = defaults();
    options.flags = {CaffeinateFlag::disk, CaffeinateFlag::idle};
    options.screenSaverMode = ScreenSaverMode::allow;
    options.timeoutMode = TimeoutMode::duration;
    // Minutes become seconds: 90 * 60 = 5400. As the screen saver is allowed here, no d joins the
    // flags i and m.
    options.durationMinutes = 90;
    options.waitEnabled = true;
    options.waitPIDText = QStringLiteral("4711");
    QTest::newRow("duration and wait") << options << QStringList {"-im", "-t", "5400", "-w", "4711"};

    options = defaults();
    options.timeoutMode = TimeoutMode::duration;
    options.durationMinutes = 0;
    // A duration below one minute is raised to one when the arguments are built, so 0 and -30 both
    // give 60 seconds.
    QTest::newRow("zero minutes count as one") << options << QStringList {"-di", "-t", "60"};
    options.durationMinutes = -30;
    QTest::newRow("negative minutes count as one") << options << QStringList {"-di", "-t", "60"};

    options = defaults();
    options.timeoutMode = TimeoutMode::duration;
    options.waitEnabled = true;
    options.waitPIDText = QStringLiteral("4711");
    options.commandEnabled = true;
    // The command is trimmed at both ends and handed to the login shell as one argument. While it
    // is in force, neither the timeout nor the process ID appears.
    options.command = QStringLiteral("  rsync -a ~/a /b\n");
    QTest::newRow("command in force decides alone")
        << options << QStringList {"-di", shell, "-lc", "rsync -a ~/a /b"};

    // Whitespace alone does not count as a command although the switch is on. The timeout and
    // process ID still set above then return, with the default 60 minutes as 3600 seconds.
    options.command = QStringLiteral(" \n\t ");
    QTest::newRow("blank command is not in force")
        << options << QStringList {"-di", "-t", "3600", "-w", "4711"};
}

void OptionsTest::arguments()
{
    QFETCH(CaffeinateOptions, options);
    QFETCH(QStringList, expected);
    QCOMPARE(options.arguments(newYearNoon), expected);
}

// Only the time of day of untilTime matters: the record says 18:00 on 1 January, yet a start in
// March or October counts to the next 18:00 in Berlin. The clock change in the night after the
// start makes that 23 hours (82800 s) or 25 hours (90000 s).
void OptionsTest::untilTime_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<qint64>("seconds");
    QTest::newRow("half a second before rounds up to one")
        << wallTime(berlin, {2025, 1, 1}, {17, 59, 59, 500}) << qint64(1);
    QTest::newRow("exactly at the time waits a whole day")
        << wallTime(berlin, {2025, 1, 1}, {18, 0}) << qint64(86400);
    QTest::newRow("a day with a skipped hour is shorter")
        << wallTime(berlin, {2025, 3, 29}, {18, 0}) << qint64(82800);
    QTest::newRow("a day with a repeated hour is longer")
        << wallTime(berlin, {2025, 10, 25}, {18, 0}) << qint64(90000);
}

void OptionsTest::untilTime()
{
    QFETCH(QDateTime, start);
    QFETCH(qint64, seconds);
    CaffeinateOptions options = defaults();
    options.timeoutMode = TimeoutMode::until;
    // QCOMPARE needs the same type on both sides, and qint64 and std::int64_t can be different
    // types, hence the explicit optional.
    QCOMPARE(options.timeoutSeconds(start), std::optional<std::int64_t>(seconds));
    QCOMPARE(options.arguments(start), (QStringList {"-di", "-t", QString::number(seconds)}));
}

// Spaces and tabs around the number are dropped, a line break is not. Reading is separate from
// judging: 0 and -5 are read as numbers here and are refused later by validationError().
void OptionsTest::waitPID_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<std::int32_t>>("pid");
    QTest::newRow("spaces at both ends") << " 123 " << std::optional<std::int32_t>(123);
    QTest::newRow("tab") << "\t123" << std::optional<std::int32_t>(123);
    QTest::newRow("plus sign") << "+42" << std::optional<std::int32_t>(42);
    QTest::newRow("smallest") << "-2147483648" << std::optional<std::int32_t>(INT32_MIN);
    QTest::newRow("largest") << "2147483647" << std::optional<std::int32_t>(INT32_MAX);
    QTest::newRow("zero is read") << "0" << std::optional<std::int32_t>(0);
    QTest::newRow("negative is read") << "-5" << std::optional<std::int32_t>(-5);
    QTest::newRow("letter") << "12a" << std::optional<std::int32_t>();
    QTest::newRow("sign alone") << "+" << std::optional<std::int32_t>();
    QTest::newRow("too large") << "99999999999" << std::optional<std::int32_t>();
    // One more than INT32_MAX, so it must fail instead of wrapping round to a negative ID.
    QTest::newRow("just too large") << "2147483648" << std::optional<std::int32_t>();
    QTest::newRow("empty") << "" << std::optional<std::int32_t>();
    QTest::newRow("line break at the end") << "123\n" << std::optional<std::int32_t>();
    // These are digits to Unicode, but only the ASCII digits are accepted.
    QTest::newRow("arabic-indic digits") << QStringLiteral("\u0661\u0662") << std::optional<std::int32_t>();
}

void OptionsTest::waitPID()
{
    QFETCH(QString, text);
    QFETCH(std::optional<std::int32_t>, pid);
    CaffeinateOptions options = defaults();
    options.waitEnabled = true;
    options.waitPIDText = text;
    QCOMPARE(options.waitPID(), pid);
    // Unreadable text and IDs of zero or less share one message. For a positive ID nothing is
    // checked here, since whether process 123 runs depends on the machine.
    if (!pid || *pid <= 0)
        QCOMPARE(options.validationError(), QStringLiteral("Bitte eine gültige PID für -w angeben."));
    // The switch alone decides this, even when the text cannot be read.
    QVERIFY(options.endsByItself());

    // With the switch off the text stays in the record but yields no ID.
    options.waitEnabled = false;
    QCOMPARE(options.waitPID(), std::nullopt);
}

void OptionsTest::validationOfRunningAndEndedProcesses()
{
    CaffeinateOptions options = defaults();
    options.waitEnabled = true;
    // The test's own process is certain to be running.
    options.waitPIDText = QString::number(getpid());
    QCOMPARE(options.validationError(), std::nullopt);

    const pid_t ended = endedProcessID();
    options.waitPIDText = QString::number(ended);
    QCOMPARE(options.validationError(), QStringLiteral("Prozess %1 läuft nicht.").arg(ended));

    // The command is still empty, and that message now takes the place of the one about the ended
    // process.
    options.commandEnabled = true;
    QCOMPARE(options.validationError(),
        QStringLiteral("Bitte einen Befehl eingeben oder »Befehl ausführen« ausschalten."));
    // A command in force makes the process ID irrelevant: the field still names the ended process,
    // yet the record is valid.
    options.command = QStringLiteral("true");
    QCOMPARE(options.validationError(), std::nullopt);
}

void OptionsTest::processOfAnotherUserIsAccepted()
{
    // Only root can take on another user's identity to see EPERM.
    if (geteuid() != 0)
        QSKIP("needs root to act as another user");
    // The identity is given up in a child, so the test program itself stays root for the tests
    // that follow.
    const pid_t child = fork();
    if (child == 0) {
        // The group has to change first, because after setuid the process no longer has the right
        // to change it. Exit code 2 tells a failed switch from a failed validation.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        CaffeinateOptions options = CaffeinateOptions::madeAt(QDateTime::currentDateTimeUtc());
        options.waitEnabled = true;
        // The parent is the test program, which still runs as root, so it exists but belongs to
        // someone else.
        options.waitPIDText = QString::number(getppid());
        // A failed check in the child would not reach the parent's report, so the result travels
        // as the exit code.
        _exit(options.validationError() ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // The exit code means something only if the child exited normally and was not ended by a
    // signal.
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
}

void OptionsTest::endsByItself()
{
    CaffeinateOptions options = defaults();
    QVERIFY(!options.endsByItself());
    options.timeoutMode = TimeoutMode::until;
    QVERIFY(options.endsByItself());
    options = defaults();
    // The switch without a command text does not count. The run ends by itself only once a command
    // is there.
    options.commandEnabled = true;
    QVERIFY(!options.endsByItself());
    options.command = QStringLiteral("sleep 1");
    QVERIFY(options.endsByItself());
}

// Everything but an absolute path to an executable file falls back to /bin/sh.
void OptionsTest::loginShell_data()
{
    QTest::addColumn<QByteArray>("passwordShell");
    QTest::addColumn<QString>("expected");
    QTest::newRow("existing shell") << QByteArray("/bin/sh") << "/bin/sh";
    QTest::newRow("unset") << QByteArray() << "/bin/sh";
    QTest::newRow("missing file") << QByteArray("/nonexistent/zsh") << "/bin/sh";
    QTest::newRow("relative") << QByteArray("bash") << "/bin/sh";
    QTest::newRow("not executable") << QByteArray("/etc/passwd") << "/bin/sh";
}

void OptionsTest::loginShell()
{
    QFETCH(QByteArray, passwordShell);
    QFETCH(QString, expected);
    // constData() of a null QByteArray points to an empty string, so the null pointer for the
    // unset row has to be passed explicitly.
    QCOMPARE(LoginShell::chooseFor(passwordShell.isNull() ? nullptr : passwordShell.constData()), expected);
}

void OptionsTest::durationPresets()
{
    QCOMPARE(DurationPreset::minutes, (std::array<std::int64_t, 6> {15, 30, 60, 120, 240, 480}));
    QCOMPARE(DurationPreset::label(15), QStringLiteral("15 Min."));
    QCOMPARE(DurationPreset::label(60), QStringLiteral("1 Std."));
    // 90 is not among the presets, but the label must still split it into one hour and 30 minutes.
    QCOMPARE(DurationPreset::label(90), QStringLiteral("1 Std., 30 Min."));
    QCOMPARE(DurationPreset::label(480), QStringLiteral("8 Std."));
}

void OptionsTest::jsonRoundTrip()
{
    CaffeinateOptions options = defaults();
    QCOMPARE(CaffeinateOptions::fromJson(options.toJson()), options);

    options.flags = {CaffeinateFlag::user, CaffeinateFlag::disk};
    options.screenSaverMode = ScreenSaverMode::allow;
    options.autoScreenSaver = true;
    // Out-of-range numbers must survive storage unchanged, as the record corrects them only on
    // use. The largest 64-bit integer below also shows that no value passes through a double,
    // which could not hold it exactly.
    options.autoScreenSaverMinutes = -7;
    options.timeoutMode = TimeoutMode::until;
    options.durationMinutes = std::numeric_limits<std::int64_t>::max();
    // The 123 milliseconds must come back too, so the time cannot be stored in whole seconds.
    options.untilTime = QDateTime::fromMSecsSinceEpoch(1735750800123, Qt::UTC);
    options.waitEnabled = true;
    options.waitPIDText = QStringLiteral(" 12a\n");
    options.commandEnabled = true;
    options.command = QStringLiteral("echo \"ä\" 'ß' \\ $HOME");
    QCOMPARE(CaffeinateOptions::fromJson(options.toJson()), options);
}

void OptionsTest::jsonExample()
{
    const QByteArray json = R"({"flags":["i"],"screenSaverMode":"block","autoScreenSaver":false,)"
                            R"("autoScreenSaverMinutes":5,"timeoutMode":"unlimited","durationMinutes":60,)"
                            R"("untilTime":757443600,"waitEnabled":false,"waitPIDText":"",)"
                            R"("commandEnabled":false,"command":""})";
    const auto options = CaffeinateOptions::fromJson(json);
    QVERIFY(options);
    // The stored number counts seconds from 1 January 2001 UTC. Adding 978307200 gives the Unix
    // time 1735750800, which is 17:00 UTC or 18:00 in Berlin.
    QCOMPARE(options->untilTime, utc({2025, 1, 1}, {17, 0}));
    CaffeinateOptions expected = defaults();
    // The time was compared just above. Copying it leaves the whole-record comparison to the other
    // ten fields.
    expected.untilTime = options->untilTime;
    QCOMPARE(*options, expected);
}

void OptionsTest::jsonMissingKeyRejectsTheRecord()
{
    const QJsonObject complete = defaultJsonObject();
    // Fails as soon as a key is added or dropped, a reminder to look after the stored form as
    // well.
    QCOMPARE(complete.size(), 11);
    for (const QString& key : complete.keys()) {
        QJsonObject object = complete;
        object.remove(key);
        QVERIFY2(!CaffeinateOptions::fromJson(QJsonDocument(object).toJson()), qPrintable(key));
    }
}

// Each row swaps one valid value for a wrong one. Types are strict and names are case-sensitive:
// "60" is not a number, 0 is not false, and "Block" is not "block".
void OptionsTest::jsonInvalid_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");
    QTest::newRow("unknown timeout mode") << "timeoutMode" << QJsonValue("forever");
    QTest::newRow("unknown screen saver mode") << "screenSaverMode" << QJsonValue("Block");
    QTest::newRow("unknown flag") << "flags" << QJsonValue(QJsonArray {"i", "x"});
    QTest::newRow("flag of another type") << "flags" << QJsonValue(QJsonArray {"i", 1});
    QTest::newRow("flags not an array") << "flags" << QJsonValue("di");
    QTest::newRow("fraction in an integer") << "durationMinutes" << QJsonValue(1.5);
    QTest::newRow("integer beyond 64 bits") << "autoScreenSaverMinutes" << QJsonValue(1e30);
    QTest::newRow("integer as text") << "durationMinutes" << QJsonValue("60");
    QTest::newRow("boolean as number") << "waitEnabled" << QJsonValue(0);
    QTest::newRow("text as number") << "command" << QJsonValue(3);
    QTest::newRow("until time as text") << "untilTime" << QJsonValue("18:00");
    // A proper JSON number, but in milliseconds it is far beyond what 64 bits can hold.
    QTest::newRow("until time beyond any calendar") << "untilTime" << QJsonValue(1e300);
    QTest::newRow("null") << "waitPIDText" << QJsonValue(QJsonValue::Null);
}

void OptionsTest::jsonInvalid()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QJsonObject object = defaultJsonObject();
    object.insert(key, value);
    QVERIFY(!CaffeinateOptions::fromJson(QJsonDocument(object).toJson()));
}

// The counterpart to the strict rows: unknown keys are ignored, repeated flags collapse in the
// set, and 90.0 passes as an integer because it has no fraction.
void OptionsTest::jsonLenientParts()
{
    QJsonObject object = defaultJsonObject();
    object.insert(QStringLiteral("future"), QJsonObject {{QStringLiteral("x"), 1}});
    object.insert(QStringLiteral("flags"), QJsonArray {"u", "i", "u"});
    object.insert(QStringLiteral("durationMinutes"), 90.0);
    // The quarter second becomes 250 ms: 978307200 + 757443600.25 = 1735750800.25 seconds of Unix
    // time.
    object.insert(QStringLiteral("untilTime"), 757443600.25);
    const auto options = CaffeinateOptions::fromJson(QJsonDocument(object).toJson());
    QVERIFY(options);
    QCOMPARE(options->flags, (Flags {CaffeinateFlag::idle, CaffeinateFlag::user}));
    QCOMPARE(options->durationMinutes, 90);
    QCOMPARE(options->untilTime, QDateTime::fromMSecsSinceEpoch(1735750800250, Qt::UTC));

    // No input at all, an unfinished object, an array at the top, a byte that is not valid UTF-8,
    // and a good record cut short by three bytes.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("{"), QByteArray("[]"),
             QByteArray("{\"flags\":[\"\xff\"]}"), defaults().toJson().chopped(3)})
        QVERIFY(!CaffeinateOptions::fromJson(bytes));
}

// Starts a QCoreApplication only, so these tests need no display.
QTEST_GUILESS_MAIN(OptionsTest)
#include "tst_options.moc"
