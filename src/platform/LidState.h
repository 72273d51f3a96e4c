#pragma once

#include <QDBusConnection>
#include <QString>

#include <optional>

// What the system says about the lid, asked afresh on every call: the lid-switch handling
// changes behind our back (an administrator, our own power tool), and nothing signals it.
class LidState {
public:
    explicit LidState(QDBusConnection systemBus = QDBusConnection::systemBus(),
        QString procRoot = QStringLiteral("/proc"), QString sysRoot = QStringLiteral("/sys"));

    // Whether logind ignores closing the lid in every situation (on battery, on external
    // power, docked). Absent when logind cannot be asked.
    std::optional<bool> sleepDisabled() const;

    // Whether the machine has a lid: UPower's answer when it runs, else the kernel's lid
    // switch (an ACPI lid button, or an input device that reports SW_LID).
    bool hasLid() const;

private:
    bool kernelHasLid() const;

    QDBusConnection systemBus;
    QString procRoot;
    QString sysRoot;
};
