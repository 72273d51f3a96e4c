/*
 * Builds ControllerState values around one fixed moment, 10:00 on 10 March 2026 in Berlin, so the
 * real clock plays no part. idle() makes the base state and applies a change to it; running() goes
 * through idle() and puts a session in first. The session helpers take a session by value and
 * return the altered copy, so they can be nested inside a running() call.
 */
#pragma once

#include "IcuTimeZone.h"
#include "Views/Panels.h"

#include <QCoreApplication>
#include <QMetaType>

#include <limits>

Q_DECLARE_METATYPE(ControllerState)

using namespace Qt::StringLiterals;

// Controller states for the tables of the presentation tests, all seen on one day in Berlin.
inline const char* const zone = "Europe/Berlin";

inline QDateTime berlin(int hour, int minute, int second = 0)
{
    return wallTime(zone, QDate(2026, 3, 10), QTime(hour, minute, second));
}

// The moment every case looks at.
inline QDateTime now()
{
    return berlin(10, 0);
}

// `change` runs last, so it finds both options already filled in and may overwrite them.
template <typename Change>
inline ControllerState idle(Change change)
{
    ControllerState state;
    state.options = CaffeinateOptions::madeAt(now());
    state.melatonin = MelatoninOptions::madeAt(now());
    change(state);
    return state;
}

inline ControllerState idle()
{
    return idle([](ControllerState&) {});
}

inline Session run(const QDateTime& startedAt, std::optional<QDateTime> endsAt)
{
    Session session;
    session.pid = 4000;
    session.startedAt = startedAt;
    session.endsAt = endsAt;
    return session;
}

// The session is in place before `change` runs, so a change can still edit it.
template <typename Change>
inline ControllerState running(Session session, Change change)
{
    return idle([&](ControllerState& state) {
        state.session = session;
        change(state);
    });
}

inline ControllerState running(Session session)
{
    return running(session, [](ControllerState&) {});
}

inline Session withCommand(Session session)
{
    session.command = u"make"_s;
    return session;
}

inline Session waitingFor(Session session, std::optional<QString> name)
{
    session.waitPID = 4242;
    session.waitName = name;
    return session;
}

inline void sleepAfterRun(ControllerState& state)
{
    state.melatonin.mode = MelatoninMode::afterCaffeinate;
}

inline MelatoninSession timer(const QDateTime& startedAt, const QDateTime& endsAt)
{
    return MelatoninSession {startedAt, endsAt};
}

// 2147483647 lies far above the highest process ID Linux gives out (4194304), so no process can
// have it.
inline qint32 deadPID()
{
    return std::numeric_limits<qint32>::max();
}
