#pragma once

#include "BusRegistration.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusUnixFileDescriptor>
#include <QList>
#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

// org.freedesktop.login1 on a private bus: Inhibit hands out the write end of a pipe and
// notices when every copy of it is closed; Suspend accepts or refuses as told. All calls
// are recorded. It shows the lid-switch handling as properties and announces sleep as told.
// Lives on the thread that made it and answers from its event loop.
class FakeLogind : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
    Q_PROPERTY(QString HandleLidSwitch READ handleLidSwitch)
    Q_PROPERTY(QString HandleLidSwitchExternalPower READ handleLidSwitchExternalPower)
    Q_PROPERTY(QString HandleLidSwitchDocked READ handleLidSwitchDocked)
public:
    struct Inhibitor {
        QString what;
        QString who;
        QString why;
        QString mode;
        bool released = false;

        bool operator==(const Inhibitor&) const = default;
    };

    // What logind does when the lid closes: on battery, on external power, docked.
    struct LidSwitch {
        QString battery = QStringLiteral("suspend");
        QString externalPower = QStringLiteral("suspend");
        QString docked = QStringLiteral("ignore");
    };

    explicit FakeLogind(QDBusConnection bus, QObject* parent = nullptr);
    ~FakeLogind() override;

    // False when the name or the object could not be registered.
    bool isRegistered() const { return registration.isRegistered(); }

    // Every Inhibit call so far, in order, each marked once its descriptor was closed.
    QList<Inhibitor> inhibitors() const;
    // The `what` of each inhibitor still held, in call order.
    QStringList heldLocks() const;

    // A message makes Suspend fail with it; std::nullopt makes it succeed.
    void setSuspendRefusal(std::optional<QString> message) { suspendRefusal = std::move(message); }
    // The `interactive` argument of every Suspend call.
    QList<bool> suspendCalls() const { return suspends; }

    void setLidSwitch(const LidSwitch& handling) { lidSwitch = handling; }
    QString handleLidSwitch() const { return lidSwitch.battery; }
    QString handleLidSwitchExternalPower() const { return lidSwitch.externalPower; }
    QString handleLidSwitchDocked() const { return lidSwitch.docked; }

    // Sends PrepareForSleep(goingToSleep), as logind does before a suspend (true) and after
    // the wake-up (false).
    void announceSleep(bool goingToSleep);

public slots:
    Q_SCRIPTABLE QDBusUnixFileDescriptor Inhibit(
        const QString& what, const QString& who, const QString& why, const QString& mode);
    Q_SCRIPTABLE void Suspend(bool interactive);

private:
    struct Held;

    std::vector<std::unique_ptr<Held>> held;
    std::optional<QString> suspendRefusal;
    QList<bool> suspends;
    LidSwitch lidSwitch;
    BusRegistration registration;
};
