/*
 * Walks the arguments from left to right with one index that the option loop and the value lookup
 * share, and returns at the first error or usage request. Whatever lies from that index on when
 * the loop stops becomes the utility with its arguments.
 */
#include "Invocation.h"

#include <algorithm>

namespace {

const QString flagLetters = QStringLiteral("dimsu");

// Needed beside the Qt conversions, which also take a sign or surrounding blanks: "+5" converts
// but is refused here. The empty text is checked apart because all_of is true for it.
bool isDecimal(const QString& text)
{
    return !text.isEmpty()
        && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

namespace InvocationParser {

std::variant<Invocation, UsageRequest, QString> parse(const QStringList& arguments)
{
    Invocation invocation;
    int index = 0;
    for (; index < arguments.size(); ++index) {
        const QString& argument = arguments[index];
        if (argument == u"--") {
            ++index;
            break;
        }
        if (argument == u"--help")
            return UsageRequest {};
        // A lone "-" or an empty argument is too short for an option and so begins the utility.
        if (argument.size() < 2 || !argument.startsWith(u'-'))
            break;
        for (int position = 1; position < argument.size(); ++position) {
            const QChar letter = argument[position];
            if (letter == u'h')
                return UsageRequest {};
            if (flagLetters.contains(letter)) {
                invocation.flags.insert(letter);
                continue;
            }
            if (letter != u't' && letter != u'w')
                return QStringLiteral("caffeinate: unbekannte Option -%1").arg(letter);
            // The value is the rest of this argument or the next argument.
            QString value = argument.mid(position + 1);
            // "-dt60" sets d and finds "60" here; "-dt 60" finds nothing and takes the next
            // argument.
            if (value.isEmpty()) {
                // Moving the shared index keeps the outer loop from reading the value again as an
                // option.
                if (++index >= arguments.size())
                    return QStringLiteral("caffeinate: -%1 braucht einen Wert").arg(letter);
                value = arguments[index];
            }
            bool ok = false;
            if (letter == u't') {
                const qint64 seconds = value.toLongLong(&ok);
                // The digits may still exceed 64 bits, which only ok reveals.
                if (!isDecimal(value) || !ok)
                    return QStringLiteral(
                        "caffeinate: -t braucht eine ganze Zahl von Sekunden ≥ 0, nicht »%1«")
                        .arg(value);
                invocation.seconds = seconds;
            } else {
                const int pid = value.toInt(&ok);
                if (!isDecimal(value) || !ok || pid <= 0)
                    return QStringLiteral("caffeinate: -w braucht eine Prozess-ID, nicht »%1«").arg(value);
                invocation.waitPid = pid;
            }
            // The value used up the rest of the argument: "-t5d" is refused for the value "5d",
            // not read as -t 5 -d.
            break;
        }
    }
    invocation.utility = arguments.mid(index);
    return invocation;
}

QString usage()
{
    return QStringLiteral(
        "Aufruf: caffeinate [-dimsu] [-t Sekunden] [-w Prozess-ID] [Programm [Argumente …]]");
}

} // namespace InvocationParser
