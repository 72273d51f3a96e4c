#pragma once

#include "EnumText.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

// One assertion of the keep-awake tool; the raw value is the tool's option letter.
enum class CaffeinateFlag { display, idle, disk, system, user };
template <>
struct EnumText<CaffeinateFlag> {
    static constexpr std::array<std::string_view, 5> rawValues {"d", "i", "m", "s", "u"};
};

enum class TimeoutMode { unlimited, duration, until };
template <>
struct EnumText<TimeoutMode> {
    static constexpr std::array<std::string_view, 3> rawValues {"unlimited", "duration", "until"};
};

// `block` keeps the display on (it forces the display assertion); `allow` lets the screen saver start.
enum class ScreenSaverMode { block, allow };
template <>
struct EnumText<ScreenSaverMode> {
    static constexpr std::array<std::string_view, 2> rawValues {"block", "allow"};
};

// Everything the user can choose about a keep-awake run. The views read and write single
// fields through the properties; enumerations appear there as their raw values.
struct CaffeinateOptions {
    Q_GADGET
    Q_PROPERTY(QStringList flags READ flagValues WRITE setFlagValues)
    Q_PROPERTY(QString screenSaverMode READ screenSaverModeValue WRITE setScreenSaverModeValue)
    Q_PROPERTY(bool autoScreenSaver MEMBER autoScreenSaver)
    Q_PROPERTY(qint64 autoScreenSaverMinutes MEMBER autoScreenSaverMinutes)
    Q_PROPERTY(QString timeoutMode READ timeoutModeValue WRITE setTimeoutModeValue)
    Q_PROPERTY(qint64 durationMinutes MEMBER durationMinutes)
    Q_PROPERTY(QDateTime untilTime MEMBER untilTime)
    Q_PROPERTY(bool waitEnabled MEMBER waitEnabled)
    Q_PROPERTY(QString waitPIDText MEMBER waitPIDText)
    Q_PROPERTY(bool commandEnabled MEMBER commandEnabled)
    Q_PROPERTY(QString command MEMBER command)

public:
    std::set<CaffeinateFlag> flags {CaffeinateFlag::idle};
    ScreenSaverMode screenSaverMode = ScreenSaverMode::block;
    bool autoScreenSaver = false;
    qint64 autoScreenSaverMinutes = 5;
    TimeoutMode timeoutMode = TimeoutMode::unlimited;
    qint64 durationMinutes = 60;
    QDateTime untilTime = defaultUntilTime(QDateTime::currentDateTimeUtc());
    bool waitEnabled = false;
    QString waitPIDText;
    bool commandEnabled = false;
    QString command;

    // A default record made at `now` (its until time is 18:00 of that day).
    static CaffeinateOptions madeAt(const QDateTime& now);
    static QDateTime defaultUntilTime(const QDateTime& now);

    // The assertions actually requested, in case order.
    std::vector<CaffeinateFlag> effectiveFlags() const;
    // The keep-awake tool's argument list for a run that starts at `start`.
    QStringList arguments(const QDateTime& start) const;
    // The run's length in seconds, absent when it has no time limit.
    std::optional<std::int64_t> timeoutSeconds(const QDateTime& from) const;
    // The process the run waits for, absent when there is none.
    std::optional<std::int32_t> waitPID() const;
    bool endsByItself() const;
    // The message that forbids a start, absent when a start is allowed.
    std::optional<QString> validationError() const;

    // The command trimmed at both ends when it decides the run's end, else absent.
    std::optional<QString> commandInForce() const;

    QByteArray toJson() const;
    // Absent unless every key is there with its type; nothing is taken from an invalid record.
    static std::optional<CaffeinateOptions> fromJson(const QByteArray& json);

    QStringList flagValues() const;
    void setFlagValues(const QStringList& values);
    QString screenSaverModeValue() const { return rawValue(screenSaverMode); }
    void setScreenSaverModeValue(const QString& value);
    QString timeoutModeValue() const { return rawValue(timeoutMode); }
    void setTimeoutModeValue(const QString& value);

    bool operator==(const CaffeinateOptions&) const = default;
};

// The shell that runs a command: the user's login shell, /bin/sh when it is unset or missing.
namespace LoginShell {
QString path();
// The choice for a password-database entry, for tests.
QString chooseFor(const char* passwordShell);
} // namespace LoginShell

// The preset run durations of menus and panels.
namespace DurationPreset {
inline constexpr std::array<std::int64_t, 6> minutes {15, 30, 60, 120, 240, 480};
// "15 Min.", "1 Std.", "1 Std., 30 Min."
QString label(std::int64_t minutes);
} // namespace DurationPreset
