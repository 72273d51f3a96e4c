#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

// Duration texts for the interface, and the wall-clock searches that the "until" settings need.
// Texts use ICU's CLDR data; the calendar searches run in the user's current ICU calendar and
// time zone at the moment of the call.
namespace TimeFormat {

// A running countdown such as 1:02:03; hours have no upper limit, everything below 1 s is 0:00:00.
QString clock(double seconds);

// Hours and minutes in German words such as "1 Std., 30 Min."; never shorter than one minute.
QString span(double seconds);

// "1 Std., 30 Min." for the given parts; a part that is 0 is left out.
QString hoursAndMinutes(std::int64_t hours, std::int64_t minutes);

// The clock time of `moment` in the short time style of the user's locale and zone ("23:00").
QString shortTime(const QDateTime& moment);

// The clock time of `moment` with hour, minute and second, as the user's locale writes them ("09:05:03").
QString timeWithSeconds(const QDateTime& moment);

// max(minutes, 1) × 60: a length of 0 or less counts as one minute. Lengths beyond about
// 1,900 years are cut there, so that every moment computed from them stays representable.
std::int64_t minutesAsSeconds(std::int64_t minutes);

struct ClockTime {
    int hour = 0;
    int minute = 0;
};

// The hour and minute that the user's clock shows at `moment`.
ClockTime clockTimeOf(const QDateTime& moment);

// The first moment strictly after `after` at which the clock shows `time` with 0 seconds.
// A time that a clock change skips moves to the next existing time; a repeated time takes
// its first occurrence. Absent when the calendar finds none.
std::optional<QDateTime> nextOccurrence(ClockTime time, const QDateTime& after);

// `time` on the day of `now` (with the same gap and repeat rules); `now` itself when the
// calendar cannot produce it.
QDateTime sameDayAt(ClockTime time, const QDateTime& now);

} // namespace TimeFormat
