#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>

#include <unicode/timezone.h>

#include <memory>

// Makes `zone` the user's time zone for as long as the object lives.
class IcuTimeZone {
public:
    explicit IcuTimeZone(const char* zone)
        : previous(icu::TimeZone::createDefault())
    {
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(zone));
    }
    ~IcuTimeZone() { icu::TimeZone::adoptDefault(previous.release()); }
    IcuTimeZone(const IcuTimeZone&) = delete;
    IcuTimeZone& operator=(const IcuTimeZone&) = delete;

private:
    std::unique_ptr<icu::TimeZone> previous;
};

// A wall-clock time in `zone` that exists exactly once.
inline QDateTime wallTime(const char* zone, QDate date, QTime time)
{
    return QDateTime(date, time, QTimeZone(QByteArray(zone)));
}

inline QDateTime utc(QDate date, QTime time)
{
    return QDateTime(date, time, Qt::UTC);
}
