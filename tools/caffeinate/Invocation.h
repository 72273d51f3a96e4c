#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <sys/types.h>
#include <variant>

// What one command line of the keep-awake tool asks for.
struct Invocation {
    QSet<QChar> flags; // the option letters d, i, m, s, u
    std::optional<qint64> seconds; // -t
    std::optional<pid_t> waitPid; // -w
    QStringList utility; // program and its arguments; empty when none

    bool operator==(const Invocation&) const = default;

    // No flag at all holds the idle lock.
    bool holds(QChar flag) const { return flags.contains(flag) || (flag == u'i' && flags.isEmpty()); }
};

// -h or --help among the options: the usage is wanted, nothing else.
struct UsageRequest {
    bool operator==(const UsageRequest&) const = default;
};

namespace InvocationParser {

// Reads `[-dimsu] [-t seconds] [-w pid] [utility [arguments…]]`; options end at the
// first argument that is not one (or after "--"). Gives the invocation, the request for the
// usage, or a one-line message for the user.
std::variant<Invocation, UsageRequest, QString> parse(const QStringList& arguments);

// The usage line, in the user's language.
QString usage();

} // namespace InvocationParser
