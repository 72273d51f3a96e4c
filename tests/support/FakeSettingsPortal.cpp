/*
 * Answers Read from a hash keyed by group and key. Each reply is built when the call arrives, then
 * sent at once or queued while answers are held. Changing a value stores it before the signal goes
 * out, so a listener that reads in response gets the new one.
 */
#include "FakeSettingsPortal.h"

#include <utility>

FakeSettingsPortal::FakeSettingsPortal(QDBusConnection bus, QObject* parent)
    : FakeSettingsPortal(std::move(bus), {}, parent)
{
}

// The values are in before the registration, so no reader can see the portal without them.
FakeSettingsPortal::FakeSettingsPortal(QDBusConnection bus, const QList<Setting>& settings, QObject* parent)
    : QObject(parent)
    , values([&] {
        QHash<QString, QVariant> initial;
        // A setting listed twice keeps its last value.
        for (const Setting& setting : settings)
            initial.insert(name(setting.group, setting.key), setting.value);
        return initial;
    }())
    , registration(bus, QStringLiteral("org.freedesktop.portal.Desktop"),
          QStringLiteral("/org/freedesktop/portal/desktop"), this,
          QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportScriptableSignals)
{
}

void FakeSettingsPortal::preset(const QString& group, const QString& key, const QVariant& value)
{
    values.insert(name(group, key), value);
}

void FakeSettingsPortal::change(const QString& group, const QString& key, const QVariant& value)
{
    preset(group, key, value);
    emit SettingChanged(group, key, QDBusVariant(value));
}

QDBusVariant FakeSettingsPortal::Read(const QString& group, const QString& key)
{
    // Tells QtDBus not to reply with the return value; the empty variant returned below never
    // reaches the caller.
    setDelayedReply(true);
    const QDBusMessage reply = answer(message(), group, key);
    if (holding)
        held.append(reply);
    else
        registration.bus().send(reply);
    return {};
}

void FakeSettingsPortal::releaseAnswers()
{
    // The queue is emptied before sending. Holding stays as it was, so later reads may queue
    // again.
    for (const QDBusMessage& reply : std::exchange(held, {}))
        registration.bus().send(reply);
}

QDBusMessage FakeSettingsPortal::answer(
    const QDBusMessage& call, const QString& group, const QString& key) const
{
    const auto value = values.constFind(name(group, key));
    if (value == values.constEnd())
        return call.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
            QStringLiteral("Requested setting not found"));
    // A stored 1 travels as a variant holding a variant holding 1, and the reader has to unwrap it
    // twice.
    const QVariant inner = QVariant::fromValue(QDBusVariant(*value));
    return call.createReply(QVariant::fromValue(QDBusVariant(inner)));
}
