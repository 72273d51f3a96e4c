#pragma once

#include "EnumText.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>

#include <cstdint>
#include <optional>

enum class MelatoninMode { afterCaffeinate, duration, until };
template <>
struct EnumText<MelatoninMode> {
    static constexpr std::array<std::string_view, 3> rawValues {"afterCaffeinate", "duration", "until"};
};

// The user's choice for the sleep timer. The views read and write single fields through the
// properties; the mode appears there as its raw value.
struct MelatoninOptions {
    Q_GADGET
    Q_PROPERTY(QString mode READ modeValue WRITE setModeValue)
    Q_PROPERTY(qint64 durationMinutes MEMBER durationMinutes)
    Q_PROPERTY(QDateTime untilTime MEMBER untilTime)

public:
    MelatoninMode mode = MelatoninMode::duration;
    qint64 durationMinutes = 30;
    QDateTime untilTime = defaultUntilTime(QDateTime::currentDateTimeUtc());

    // A default record made at `now` (its until time is 23:00 of that day).
    static MelatoninOptions madeAt(const QDateTime& now);
    static QDateTime defaultUntilTime(const QDateTime& now);

    // When the machine should sleep for a timer started at `start`.
    QDateTime sleepDate(const QDateTime& start) const;

    QByteArray toJson() const;
    // Absent unless all three keys are there with their types.
    static std::optional<MelatoninOptions> fromJson(const QByteArray& json);

    QString modeValue() const { return rawValue(mode); }
    void setModeValue(const QString& value) { mode = fromRawValue<MelatoninMode>(value).value_or(mode); }

    bool operator==(const MelatoninOptions&) const = default;
};

// A running sleep timer; never stored.
struct MelatoninSession {
    Q_GADGET
    Q_PROPERTY(QDateTime startedAt MEMBER startedAt CONSTANT)
    Q_PROPERTY(QDateTime endsAt MEMBER endsAt CONSTANT)

public:
    QDateTime startedAt;
    QDateTime endsAt;

    bool operator==(const MelatoninSession&) const = default;
};

namespace MelatoninPreset {
// The sleep timer panel's choices.
inline constexpr std::array<std::int64_t, 5> minutes {15, 30, 45, 60, 90};
// The menu's choices.
inline constexpr std::array<std::int64_t, 6> menuMinutes {15, 30, 45, 60, 90, 120};
} // namespace MelatoninPreset
