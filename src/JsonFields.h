#pragma once

#include "EnumText.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cstdint>
#include <optional>

// Strict readers for the stored settings: a key that is missing or has another JSON type gives
// absent, and the caller then rejects the whole record.
namespace JsonFields {

std::optional<bool> boolean(const QJsonObject& object, QLatin1String key);
// An integral number that fits a signed 64-bit integer (1 and 1.0, not 1.5 or 1e30).
std::optional<std::int64_t> integer(const QJsonObject& object, QLatin1String key);
std::optional<QString> string(const QJsonObject& object, QLatin1String key);
// Seconds since 2001-01-01 00:00:00 UTC, with fractions.
std::optional<QDateTime> instant(const QJsonObject& object, QLatin1String key);
double secondsSinceReferenceDate(const QDateTime& moment);

template <typename Enum>
std::optional<Enum> enumeration(const QJsonObject& object, QLatin1String key)
{
    const auto text = string(object, key);
    return text ? fromRawValue<Enum>(*text) : std::nullopt;
}

// The top-level object of `json`, absent when the bytes are no JSON object.
std::optional<QJsonObject> object(const QByteArray& json);

} // namespace JsonFields
