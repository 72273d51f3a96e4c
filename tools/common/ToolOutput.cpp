/*
 * Writes messages to standard error and builds D-Bus method calls without sending them; the caller
 * chooses the bus and the way to send.
 */
#include "ToolOutput.h"

#include <cstdio>

namespace ToolOutput {

void printLine(const QString& line)
{
    // Passed as an argument, not as the format, so a percent sign in the line is printed as it is.
    std::fprintf(stderr, "%s\n", qUtf8Printable(line));
    std::fflush(stderr);
}

} // namespace ToolOutput

namespace ToolDBus {

QDBusMessage methodCall(const QString& service, const QString& path, const QString& interface,
    const QString& method, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return message;
}

QDBusMessage methodCall(const BusNames::Object& object, const QString& method, const QVariantList& arguments)
{
    return methodCall(object.service, object.path, object.interface, method, arguments);
}

} // namespace ToolDBus
