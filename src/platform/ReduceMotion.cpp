/*
 * Combines two desktop settings from the settings portal into one wish for less motion. Values
 * arrive by two paths, an asynchronous Read and the SettingChanged signal, and both end in take,
 * which interprets the value and emits changed only when the combined answer flips. The
 * heardChange flag settles the race between the two, so that a late reading does not overwrite a
 * newer change.
 */
#include "platform/ReduceMotion.h"

#include "platform/BusQuery.h"
#include "platform/Logging.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

#include <algorithm>
#include <utility>

namespace {

const BusQuery::Target& portal = BusNames::portalSettings;

// Read wraps its value in one variant too many on the portals that ship; take either form.
QVariant unwrapped(QVariant value)
{
    // Peels off as many layers as there are: a variant holding a variant holding true gives true,
    // and a plain true passes through untouched.
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

std::optional<bool> animationsDisabled(const QVariant& value)
{
    // Checked before converting, because QVariant would turn other types into a bool and an
    // unreadable value would pass for a real answer.
    if (value.metaType() != QMetaType::fromType<bool>())
        return std::nullopt;
    return !value.toBool();
}

std::optional<bool> instantAnimations(const QVariant& value)
{
    // Whole numbers count as well as doubles: 0 asks for less motion, 0.5 or 1 does not, and a
    // string says nothing.
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::UInt:
        return value.toDouble() == 0;
    default:
        return std::nullopt;
    }
}

} // namespace

ReduceMotion::ReduceMotion(QDBusConnection sessionBus, QObject* parent)
    : QObject(parent)
    , bus(std::move(sessionBus))
    , settings {{
          {QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"),
              animationsDisabled, {}, false},
          {QStringLiteral("org.kde.kdeglobals.KDE"), QStringLiteral("AnimationDurationFactor"),
              instantAnimations, {}, false},
      }}
{
    // Without a bus neither setting gets a value, so isOn stays false.
    if (!bus.isConnected())
        return;
    // Subscribed before the first reading, so a change made while that reading is under way is
    // heard.
    bus.connect(portal.service, portal.path, portal.interface, QStringLiteral("SettingChanged"), this,
        SLOT(settingChanged(QString, QString, QDBusVariant)));
    // The portal may start after us: read again whenever it appears.
    auto* watcher
        = new QDBusServiceWatcher(portal.service, bus, QDBusServiceWatcher::WatchForRegistration, this);
    connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, &ReduceMotion::readAll);
    readAll();
}

bool ReduceMotion::isOn() const
{
    // One setting asking for less motion is enough; a setting without a value counts as not
    // asking.
    return std::any_of(settings.begin(), settings.end(),
        [](const Setting& setting) { return setting.value.value_or(false); });
}

void ReduceMotion::readAll()
{
    for (Setting& setting : settings) {
        setting.heardChange = false;
        auto* call = new QDBusPendingCallWatcher(
            BusQuery::asyncCall(bus, portal, QStringLiteral("Read"), {setting.group, setting.key}), this);
        // The reference to the setting stays valid because the array is a member of fixed size,
        // and the connection ends with this object.
        connect(call, &QDBusPendingCallWatcher::finished, this,
            [this, &setting](QDBusPendingCallWatcher* answer) {
                // Deleted later, since the watcher is still emitting the signal handled here.
                answer->deleteLater();
                const QDBusPendingReply<QDBusVariant> reply = *answer;
                // A desktop without the key answers with an error: it says nothing.
                if (reply.isError())
                    qCDebug(lcPlatform).noquote() << "the settings portal has no" << setting.group
                                                  << setting.key << "-" << reply.error().message();
                // After an error the setting keeps the value it had, which matters when a
                // restarted portal is read again.
                if (reply.isError() || setting.heardChange)
                    return;
                take(setting, reply.value().variant());
            });
    }
}

void ReduceMotion::settingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    for (Setting& setting : settings) {
        if (setting.group == group && setting.key == key) {
            setting.heardChange = true;
            take(setting, value.variant());
        }
    }
}

void ReduceMotion::take(Setting& setting, const QVariant& value)
{
    // Taken before the new value is stored. If GNOME's animations are already off and KDE's factor
    // drops to 0, isOn is true before and after, so nothing is emitted.
    const bool wasOn = isOn();
    setting.value = setting.reduces(unwrapped(value));
    if (isOn() != wasOn)
        emit changed();
}
