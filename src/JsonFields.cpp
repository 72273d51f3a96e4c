/*
 * Reads typed values out of stored JSON and converts points in time between QDateTime and seconds
 * since 2001. Each reader by key takes the same path: look the key up, test the JSON type,
 * convert. A missing key needs no test of its own, because QJsonObject::value() then gives an
 * undefined value, which fails the type test. instant() and secondsSinceReferenceDate() are
 * inverses up to the rounding to milliseconds.
 */
#include "JsonFields.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace JsonFields {
namespace {

// 2001-01-01 00:00:00 UTC in milliseconds since the Unix epoch.
constexpr qint64 referenceDateMSecs = 978307200000;
// Instants beyond about ±285,000 years cannot be stored in a millisecond count exactly enough.
constexpr double largestMSecs = 9.0e15;

} // namespace

std::optional<bool> boolean(const QJsonObject& object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    return value.isBool() ? std::optional(value.toBool()) : std::nullopt;
}

std::optional<std::int64_t> integer(const QJsonObject& object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    // Integers that fit 64 bits keep their exact value; other numbers arrive as doubles.
    if (const QVariant exact = value.toVariant(); exact.typeId() == QMetaType::LongLong)
        return exact.toLongLong();
    const double number = value.toDouble();
    // The upper bound is exclusive: 0x1p63 is one more than the largest 64-bit integer, and
    // casting it would be undefined. -0x1p63 is the smallest one and passes.
    if (std::trunc(number) != number || number < -0x1p63 || number >= 0x1p63)
        return std::nullopt;
    return static_cast<std::int64_t>(number);
}

std::optional<QString> string(const QJsonObject& object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

std::optional<QDateTime> instant(const QJsonObject& object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    // A stored 0.5 becomes 500 + 978307200000 = 978307200500 ms, half a second into 2001.
    const double msecs = value.toDouble() * 1000.0 + static_cast<double>(referenceDateMSecs);
    if (!std::isfinite(msecs) || std::fabs(msecs) > largestMSecs)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(msecs)), Qt::UTC);
}

double secondsSinceReferenceDate(const QDateTime& moment)
{
    return static_cast<double>(moment.toMSecsSinceEpoch() - referenceDateMSecs) / 1000.0;
}

std::optional<QJsonObject> object(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace JsonFields
