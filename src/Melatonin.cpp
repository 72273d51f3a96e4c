/*
 * Turns the sleep timer choice into the moment the machine should sleep, and carries that choice
 * to and from JSON. In until mode sleepDate takes just the clock time from untilTime, so the date
 * stored with it has no effect on the result. Reading back is all or nothing: a caller gets a
 * complete record or none.
 */
#include "Melatonin.h"

#include "JsonFields.h"
#include "TimeFormat.h"

#include <QJsonDocument>
#include <QJsonObject>

MelatoninOptions MelatoninOptions::madeAt(const QDateTime& now)
{
    MelatoninOptions options;
    options.untilTime = defaultUntilTime(now);
    return options;
}

QDateTime MelatoninOptions::defaultUntilTime(const QDateTime& now)
{
    return TimeFormat::sameDayAt({23, 0}, now);
}

QDateTime MelatoninOptions::sleepDate(const QDateTime& start) const
{
    if (mode == MelatoninMode::until) {
        const auto moment = TimeFormat::nextOccurrence(TimeFormat::clockTimeOf(untilTime), start);
        // With no next occurrence the timer falls back to one minute after the start, as the
        // caller needs some instant.
        return moment ? *moment : start.addSecs(60);
    }
    // afterCaffeinate takes this path too, so it counts durationMinutes from the given start.
    return start.addSecs(TimeFormat::minutesAsSeconds(durationMinutes));
}

QByteArray MelatoninOptions::toJson() const
{
    const QJsonObject object {
        {QLatin1String("mode"), rawValue(mode)},
        {QLatin1String("durationMinutes"), qint64(durationMinutes)},
        {QLatin1String("untilTime"), JsonFields::secondsSinceReferenceDate(untilTime)},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<MelatoninOptions> MelatoninOptions::fromJson(const QByteArray& json)
{
    using namespace JsonFields;
    const auto object = JsonFields::object(json);
    if (!object)
        return std::nullopt;
    const auto mode = enumeration<MelatoninMode>(*object, QLatin1String("mode"));
    const auto durationMinutes = integer(*object, QLatin1String("durationMinutes"));
    const auto untilTime = instant(*object, QLatin1String("untilTime"));
    // This tests presence, not value: a stored duration of 0 is not refused here.
    if (!mode || !durationMinutes || !untilTime)
        return std::nullopt;
    MelatoninOptions options;
    options.mode = *mode;
    options.durationMinutes = *durationMinutes;
    options.untilTime = *untilTime;
    return options;
}
