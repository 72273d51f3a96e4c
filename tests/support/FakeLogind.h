#pragma once

#include "FakeService.h"

// logind's manager object: the lid-switch handling and the sleep announcement.
class FakeLogind : public FakeService {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
    Q_PROPERTY(QString HandleLidSwitch READ handleLidSwitch)
    Q_PROPERTY(QString HandleLidSwitchExternalPower READ handleLidSwitchExternalPower)
    Q_PROPERTY(QString HandleLidSwitchDocked READ handleLidSwitchDocked)

public:
    struct LidSwitch {
        QString battery = QStringLiteral("suspend");
        QString externalPower = QStringLiteral("suspend");
        QString docked = QStringLiteral("ignore");
    };

    FakeLogind();

    bool publish(QDBusConnection& connection) override;

    void setLidSwitch(const LidSwitch& handling);
    // Sends PrepareForSleep(goingToSleep) as logind does around a suspend.
    void announceSleep(bool goingToSleep);

    QString handleLidSwitch() const;
    QString handleLidSwitchExternalPower() const;
    QString handleLidSwitchDocked() const;

private:
    LidSwitch lidSwitch;
    QDBusConnection connection{QString()};
};
