#pragma once

#include "platform/BusNames.h"

#include <QDBusMessage>
#include <QString>
#include <QVariantList>

// What both system tools share: their one-line messages and their D-Bus method calls.
namespace ToolOutput {

// Writes one line to standard error at once (the caller may die right after).
void printLine(const QString& line);

} // namespace ToolOutput

namespace ToolDBus {

QDBusMessage methodCall(const QString& service, const QString& path, const QString& interface,
    const QString& method, const QVariantList& arguments = {});
QDBusMessage methodCall(
    const BusNames::Object& object, const QString& method, const QVariantList& arguments = {});

} // namespace ToolDBus
