/*
 * Works out from the user's choices what a keep-awake run will do: the tool's argument list, the
 * time limit, the process to wait for and the message that forbids a start. commandInForce is
 * asked first, because a command that counts takes the place of both the time limit and the PID.
 * The chosen fields travel to and from JSON as one record, which is accepted whole or not at all.
 * The rest picks the shell that runs the command and words the duration presets.
 */
#include "Options.h"

#include "JsonFields.h"
#include "System.h"
#include "TimeFormat.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <pwd.h>
#include <unistd.h>

namespace {

constexpr TimeFormat::ClockTime defaultUntilClock {18, 0};

// Removes spaces and tabs at both ends, but not line breaks.
QString trimmedSpacesAndTabs(const QString& text)
{
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    // For text made of blanks alone begin has already reached end, so this loop does not run and
    // the result is empty.
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

// A decimal signed 32-bit integer: an optional sign, one or more digits, nothing else.
std::optional<std::int32_t> strictInt32(const QString& text)
{
    qsizetype position = 0;
    bool negative = false;
    if (position < text.size() && (text[position] == u'+' || text[position] == u'-')) {
        negative = text[position] == u'-';
        ++position;
    }
    // Empty text and a lone sign stop here, as no digit follows.
    if (position == text.size())
        return std::nullopt;
    std::int64_t value = 0;
    for (; position < text.size(); ++position) {
        const char16_t c = text[position].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        // The sign is applied after the loop, so the bound is one above INT32_MAX: "-2147483648"
        // has to get through, and the same digits without the minus are refused by the range check
        // below. Testing after each digit also keeps the 64-bit value from overflowing on very
        // long input.
        if (value > std::int64_t {INT32_MAX} + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

} // namespace

CaffeinateOptions CaffeinateOptions::madeAt(const QDateTime& now)
{
    CaffeinateOptions options;
    // The member initialiser has already used the current time; replacing it makes the record
    // depend on `now` alone.
    options.untilTime = defaultUntilTime(now);
    return options;
}

QDateTime CaffeinateOptions::defaultUntilTime(const QDateTime& now)
{
    return TimeFormat::sameDayAt(defaultUntilClock, now);
}

std::vector<CaffeinateFlag> CaffeinateOptions::effectiveFlags() const
{
    std::vector<CaffeinateFlag> result;
    // Going through the cases instead of the set puts a forced display flag in its place and
    // avoids listing it twice: {idle} with block gives display, idle.
    for (const CaffeinateFlag flag : allCases<CaffeinateFlag>()) {
        const bool forcedByScreenSaver
            = flag == CaffeinateFlag::display && screenSaverMode == ScreenSaverMode::block;
        if (flags.contains(flag) || forcedByScreenSaver)
            result.push_back(flag);
    }
    return result;
}

std::optional<QString> CaffeinateOptions::commandInForce() const
{
    if (!commandEnabled)
        return std::nullopt;
    const QString trimmed = command.trimmed();
    // A command of nothing but whitespace counts as none here, although commandEnabled stays true;
    // validationError relies on that difference.
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

QStringList CaffeinateOptions::arguments(const QDateTime& start) const
{
    QStringList result;
    const auto flagsInEffect = effectiveFlags();
    // Without this test an empty selection in allow mode would pass a bare "-". The default
    // options give "-di".
    if (!flagsInEffect.empty()) {
        QString letters = QStringLiteral("-");
        for (const CaffeinateFlag flag : flagsInEffect)
            letters += rawValue(flag);
        result << letters;
    }
    if (const auto commandText = commandInForce()) {
        // The command stays one list element, so its spaces and quotes reach the shell unsplit.
        // Returning here leaves out -t and -w.
        result << LoginShell::path() << QStringLiteral("-lc") << *commandText;
        return result;
    }
    // A time limit and a PID can both apply, in which case both options are passed.
    if (const auto seconds = timeoutSeconds(start))
        result << QStringLiteral("-t") << QString::number(*seconds);
    if (const auto pid = waitPID())
        result << QStringLiteral("-w") << QString::number(*pid);
    return result;
}

std::optional<std::int64_t> CaffeinateOptions::timeoutSeconds(const QDateTime& from) const
{
    if (commandInForce())
        return std::nullopt;
    switch (timeoutMode) {
    case TimeoutMode::unlimited:
        return std::nullopt;
    case TimeoutMode::duration:
        return TimeFormat::minutesAsSeconds(durationMinutes);
    case TimeoutMode::until: {
        const auto end = TimeFormat::nextOccurrence(TimeFormat::clockTimeOf(untilTime), from);
        // When there is no next occurrence the run gets no time limit.
        if (!end)
            return std::nullopt;
        const std::int64_t msecs = from.msecsTo(*end);
        // Rounds up so that the run does not end before the chosen clock time: 1500 ms gives 2499
        // / 1000 = 2 seconds. A distance of 0 ms would give 0, which the lower bound raises to 1.
        return std::max<std::int64_t>((msecs + 999) / 1000, 1);
    }
    }
    return std::nullopt;
}

std::optional<std::int32_t> CaffeinateOptions::waitPID() const
{
    if (!waitEnabled || commandInForce())
        return std::nullopt;
    // A line break at either end is not trimmed and makes the text invalid. "0" and "-5" do parse,
    // so a caller that needs a usable PID must check the sign, as validationError does.
    return strictInt32(trimmedSpacesAndTabs(waitPIDText));
}

bool CaffeinateOptions::endsByItself() const
{
    // waitEnabled counts even while the PID text is unreadable; that case is left to
    // validationError.
    return commandInForce() || waitEnabled || timeoutMode != TimeoutMode::unlimited;
}

std::optional<QString> CaffeinateOptions::validationError() const
{
    if (commandEnabled && !commandInForce())
        return QStringLiteral("Bitte einen Befehl eingeben oder »Befehl ausführen« ausschalten.");
    // From here on only the PID can be wrong, and it plays no part when a command is in force or
    // waiting is off.
    if (commandInForce() || !waitEnabled)
        return std::nullopt;
    const auto pid = waitPID();
    if (!pid || *pid <= 0)
        return QStringLiteral("Bitte eine gültige PID für -w angeben.");
    if (ProcessLookup::exists(*pid))
        return std::nullopt;
    return QStringLiteral("Prozess %1 läuft nicht.").arg(*pid);
}

QByteArray CaffeinateOptions::toJson() const
{
    // The keys must match those in fromJson, which refuses a record lacking one of them. Flags are
    // stored as chosen, without the display flag that block forces, so that flag does not stick
    // after a change to allow.
    const QJsonObject object {
        {QLatin1String("flags"), QJsonArray::fromStringList(flagValues())},
        {QLatin1String("screenSaverMode"), rawValue(screenSaverMode)},
        {QLatin1String("autoScreenSaver"), autoScreenSaver},
        {QLatin1String("autoScreenSaverMinutes"), qint64(autoScreenSaverMinutes)},
        {QLatin1String("timeoutMode"), rawValue(timeoutMode)},
        {QLatin1String("durationMinutes"), qint64(durationMinutes)},
        {QLatin1String("untilTime"), JsonFields::secondsSinceReferenceDate(untilTime)},
        {QLatin1String("waitEnabled"), waitEnabled},
        {QLatin1String("waitPIDText"), waitPIDText},
        {QLatin1String("commandEnabled"), commandEnabled},
        {QLatin1String("command"), command},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<CaffeinateOptions> CaffeinateOptions::fromJson(const QByteArray& json)
{
    using namespace JsonFields;
    const auto object = JsonFields::object(json);
    if (!object)
        return std::nullopt;

    const QJsonValue flagsValue = object->value(QLatin1String("flags"));
    if (!flagsValue.isArray())
        return std::nullopt;
    std::set<CaffeinateFlag> flags;
    for (const QJsonValue& item : flagsValue.toArray()) {
        const auto flag = item.isString() ? fromRawValue<CaffeinateFlag>(item.toString()) : std::nullopt;
        // One unknown letter rejects the whole record, unlike setFlagValues, which skips it.
        // Repeated letters merge in the set.
        if (!flag)
            return std::nullopt;
        flags.insert(*flag);
    }

    const auto screenSaverMode = enumeration<ScreenSaverMode>(*object, QLatin1String("screenSaverMode"));
    const auto autoScreenSaver = boolean(*object, QLatin1String("autoScreenSaver"));
    const auto autoScreenSaverMinutes = integer(*object, QLatin1String("autoScreenSaverMinutes"));
    const auto timeoutMode = enumeration<TimeoutMode>(*object, QLatin1String("timeoutMode"));
    const auto durationMinutes = integer(*object, QLatin1String("durationMinutes"));
    const auto untilTime = instant(*object, QLatin1String("untilTime"));
    const auto waitEnabled = boolean(*object, QLatin1String("waitEnabled"));
    const auto waitPIDText = string(*object, QLatin1String("waitPIDText"));
    const auto commandEnabled = boolean(*object, QLatin1String("commandEnabled"));
    const auto command = string(*object, QLatin1String("command"));
    // Each test asks whether the field was read, so a stored false, 0 or empty text is accepted.
    if (!screenSaverMode || !autoScreenSaver || !autoScreenSaverMinutes || !timeoutMode || !durationMinutes
        || !untilTime || !waitEnabled || !waitPIDText || !commandEnabled || !command)
        return std::nullopt;

    CaffeinateOptions options;
    options.flags = flags;
    options.screenSaverMode = *screenSaverMode;
    options.autoScreenSaver = *autoScreenSaver;
    options.autoScreenSaverMinutes = *autoScreenSaverMinutes;
    options.timeoutMode = *timeoutMode;
    options.durationMinutes = *durationMinutes;
    options.untilTime = *untilTime;
    options.waitEnabled = *waitEnabled;
    options.waitPIDText = *waitPIDText;
    options.commandEnabled = *commandEnabled;
    options.command = *command;
    return options;
}

QStringList CaffeinateOptions::flagValues() const
{
    QStringList values;
    for (const CaffeinateFlag flag : flags)
        values << rawValue(flag);
    return values;
}

void CaffeinateOptions::setFlagValues(const QStringList& values)
{
    // The list replaces the old selection, so an empty list clears every flag.
    flags.clear();
    for (const QString& value : values) {
        if (const auto flag = fromRawValue<CaffeinateFlag>(value))
            flags.insert(*flag);
    }
}

void CaffeinateOptions::setScreenSaverModeValue(const QString& value)
{
    // Unknown text leaves the current mode in place.
    screenSaverMode = fromRawValue<ScreenSaverMode>(value).value_or(screenSaverMode);
}

void CaffeinateOptions::setTimeoutModeValue(const QString& value)
{
    timeoutMode = fromRawValue<TimeoutMode>(value).value_or(timeoutMode);
}

namespace LoginShell {

QString chooseFor(const char* passwordShell)
{
    const QString shell = passwordShell ? QString::fromLocal8Bit(passwordShell) : QString();
    const QFileInfo file(shell);
    // A relative path is refused because its meaning would depend on the working directory. A null
    // entry has become an empty string above and also ends at /bin/sh.
    if (shell.isEmpty() || !file.isAbsolute() || !file.isFile() || !file.isExecutable())
        return QStringLiteral("/bin/sh");
    return shell;
}

QString path()
{
    // Looked up on the first call and kept for the life of the process, so a later change of login
    // shell has no effect until a restart. getpwuid returns null when the user has no entry, and
    // its result lives in storage that later calls may overwrite, hence the copy into a QString.
    static const QString shell = [] {
        const passwd* entry = ::getpwuid(::getuid());
        return chooseFor(entry ? entry->pw_shell : nullptr);
    }();
    return shell;
}

} // namespace LoginShell

namespace DurationPreset {

QString label(std::int64_t presetMinutes)
{
    // 90 is passed on as 1 and 30, 15 as 0 and 15.
    return TimeFormat::hoursAndMinutes(presetMinutes / 60, presetMinutes % 60);
}

} // namespace DurationPreset
