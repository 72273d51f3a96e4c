/*
 * Turns durations and moments into texts with ICU, and finds the moment at which a clock time
 * comes next or falls on a given day. Durations are first cut to whole seconds and then split into
 * their parts. The calendar functions create a new calendar for each call, work in ICU's
 * milliseconds since 1970 and hand moments back in UTC. A failure in ICU does not reach the caller
 * as an error but as a substitute: a plain Qt format, an empty text, 0:00, the given moment or no
 * value.
 */
#include "TimeFormat.h"

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace TimeFormat {
namespace {

// Both classes hold UTF-16, so the units are copied unchanged. The length is passed along because
// ICU's buffer need not end with a zero.
QString toQString(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// Cuts toward zero: 1.9 becomes 1 and -0.5 becomes 0.
std::int64_t wholeSeconds(double seconds)
{
    return static_cast<std::int64_t>(std::trunc(seconds));
}

// The separator between hours, minutes and seconds in the user's locale.
const QString& timeSeparator()
{
    // Looked up once and then kept, so a later change of the default locale does not alter it.
    static const QString separator = [] {
        UErrorCode status = U_ZERO_ERROR;
        icu::DateFormatSymbols symbols(icu::Locale::getDefault(), status);
        icu::UnicodeString text;
        if (U_FAILURE(status) || symbols.getTimeSeparatorString(text).isEmpty())
            return QStringLiteral(":");
        return toQString(text);
    }();
    return separator;
}

std::unique_ptr<icu::Calendar> userCalendar()
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(status));
    if (U_FAILURE(status))
        return nullptr;
    // If the clock jumps from 2:00 to 3:00, a wanted 2:30 becomes 3:00, and if 2:30 comes twice,
    // the first one counts. ICU's defaults would give 3:30 and the second one.
    calendar->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    return calendar;
}

UDate toUDate(const QDateTime& moment)
{
    return static_cast<UDate>(moment.toMSecsSinceEpoch());
}

QDateTime fromUDate(UDate date)
{
    // Rounds down before 1970 as well, where a plain cast would go toward zero: -0.5 ms becomes
    // -1.
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::floor(date)), Qt::UTC);
}

// A date in ICU's own fields: the month counts from 0, and the year counts within its era.
struct Day {
    int era;
    int year;
    int month;
    int day;
};

// `time` on the day `dayOffset` days after `day`.
std::optional<UDate> onDay(icu::Calendar& calendar, Day day, int dayOffset, ClockTime time)
{
    UErrorCode status = U_ZERO_ERROR;
    // Removes the fields of the previous use, among them the milliseconds, which are not set
    // below. The era has to be set after this.
    calendar.clear();
    calendar.set(UCAL_ERA, day.era);
    // The calendar is lenient by default, so a day past the end of the month rolls over: January
    // 32 is February 1.
    calendar.set(day.year, day.month, day.day + dayOffset, time.hour, time.minute, 0);
    const UDate result = calendar.getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return result;
}

// The fixed German locale of every duration text, whatever the user's own locale is.
const icu::Locale& language()
{
    static const icu::Locale german("de", "DE");
    return german;
}

} // namespace

QString clock(double seconds)
{
    // Negative input counts as 0. For 3723.9 the whole seconds are 3723, which gives 1 hour, 62 %
    // 60 = 2 minutes and 3 seconds.
    const std::int64_t whole = std::max<std::int64_t>(wholeSeconds(seconds), 0);
    const QString& separator = timeSeparator();
    return QString::number(whole / 3600) + separator
        + QStringLiteral("%1").arg(whole / 60 % 60, 2, 10, QLatin1Char('0')) + separator
        + QStringLiteral("%1").arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QString hoursAndMinutes(std::int64_t hours, std::int64_t minutes)
{
    std::vector<icu::Measure> parts;
    // One status runs through all the calls. ICU does nothing more once it holds a failure, so the
    // single test at the end covers them all.
    UErrorCode status = U_ZERO_ERROR;
    if (hours != 0)
        parts.emplace_back(icu::Formattable(hours), icu::MeasureUnit::createHour(status), status);
    if (minutes != 0)
        parts.emplace_back(icu::Formattable(minutes), icu::MeasureUnit::createMinute(status), status);

    icu::MeasureFormat format(language(), UMEASFMT_WIDTH_SHORT, status);
    icu::UnicodeString text;
    icu::FieldPosition position;
    format.formatMeasures(parts.data(), static_cast<int32_t>(parts.size()), text, position, status);
    if (U_FAILURE(status))
        return {};
    return toQString(text);
}

QString span(double seconds)
{
    const std::int64_t whole = std::max<std::int64_t>(wholeSeconds(seconds), 60);
    // Nearest whole minute, a half minute going to the even neighbour.
    std::int64_t minutes = whole / 60;
    const std::int64_t rest = whole % 60;
    // 90 s is 1 minute and a half and becomes 2; 150 s is 2 minutes and a half and stays 2. 3570 s
    // becomes 60 minutes, which the split below turns into 1 hour without minutes.
    if (rest > 30 || (rest == 30 && minutes % 2 == 1))
        ++minutes;
    return hoursAndMinutes(minutes / 60, minutes % 60);
}

QString shortTime(const QDateTime& moment)
{
    const std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createTimeInstance(icu::DateFormat::kShort));
    if (!format)
        return moment.toLocalTime().time().toString(QStringLiteral("HH:mm"));
    icu::UnicodeString text;
    format->format(toUDate(moment), text);
    return toQString(text);
}

QString timeWithSeconds(const QDateTime& moment)
{
    UErrorCode status = U_ZERO_ERROR;
    // The j in the pattern stands for the hour form the locale prefers, with 12 or 24 hours.
    const std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createInstanceForSkeleton(u"jms", icu::Locale::getDefault(), status));
    if (!format || U_FAILURE(status))
        return moment.toLocalTime().time().toString(QStringLiteral("HH:mm:ss"));
    icu::UnicodeString text;
    format->format(toUDate(moment), text);
    return toQString(text);
}

std::int64_t minutesAsSeconds(std::int64_t minutes)
{
    // Limited before the multiplication, so the product cannot overflow; the largest result is
    // 60,000,000,000 seconds.
    constexpr std::int64_t longestMinutes = 1'000'000'000;
    return std::clamp<std::int64_t>(minutes, 1, longestMinutes) * 60;
}

ClockTime clockTimeOf(const QDateTime& moment)
{
    const auto calendar = userCalendar();
    if (!calendar)
        return {};
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(toUDate(moment), status);
    const ClockTime time {calendar->get(UCAL_HOUR_OF_DAY, status), calendar->get(UCAL_MINUTE, status)};
    return U_SUCCESS(status) ? time : ClockTime {};
}

std::optional<QDateTime> nextOccurrence(ClockTime time, const QDateTime& after)
{
    const auto calendar = userCalendar();
    if (!calendar)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const UDate start = toUDate(after);
    calendar->setTime(start, status);
    const Day day {calendar->get(UCAL_ERA, status), calendar->get(UCAL_YEAR, status),
        calendar->get(UCAL_MONTH, status), calendar->get(UCAL_DATE, status)};
    if (U_FAILURE(status))
        return std::nullopt;

    // A week covers every day that a time zone has ever skipped.
    for (int dayOffset = 0; dayOffset <= 7; ++dayOffset) {
        // Each day is built from the date fields instead of adding 24 hours, so a day of 23 or 25
        // hours does not shift the clock time.
        const auto candidate = onDay(*calendar, day, dayOffset, time);
        if (!candidate)
            return std::nullopt;
        // Strictly later: at exactly 23:00, a search for 23:00 passes over today and finds
        // tomorrow's.
        if (*candidate > start)
            return fromUDate(*candidate);
    }
    return std::nullopt;
}

QDateTime sameDayAt(ClockTime time, const QDateTime& now)
{
    const auto calendar = userCalendar();
    if (!calendar)
        return now;
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(toUDate(now), status);
    // Only the time fields are replaced and the date stays, so the result can lie before `now`.
    calendar->set(UCAL_HOUR_OF_DAY, time.hour);
    calendar->set(UCAL_MINUTE, time.minute);
    calendar->set(UCAL_SECOND, 0);
    calendar->set(UCAL_MILLISECOND, 0);
    const UDate result = calendar->getTime(status);
    return U_SUCCESS(status) ? fromUDate(result) : now;
}

} // namespace TimeFormat
