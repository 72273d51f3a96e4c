#pragma once

#include <QString>

// The D-Bus names of the system's and the desktop's services that the app and its two tools
// talk to: each service with the object and the interface they ask.
namespace BusNames {

struct Object {
    QString service;
    QString path;
    QString interface;
};

// The system bus.
inline const Object logind {QStringLiteral("org.freedesktop.login1"),
    QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager")};
inline const Object systemd {QStringLiteral("org.freedesktop.systemd1"),
    QStringLiteral("/org/freedesktop/systemd1"), QStringLiteral("org.freedesktop.systemd1.Manager")};
inline const Object upower {QStringLiteral("org.freedesktop.UPower"),
    QStringLiteral("/org/freedesktop/UPower"), QStringLiteral("org.freedesktop.UPower")};

// The session bus.
inline const Object portalInhibit {QStringLiteral("org.freedesktop.portal.Desktop"),
    QStringLiteral("/org/freedesktop/portal/desktop"), QStringLiteral("org.freedesktop.portal.Inhibit")};
inline const Object portalSettings {QStringLiteral("org.freedesktop.portal.Desktop"),
    QStringLiteral("/org/freedesktop/portal/desktop"), QStringLiteral("org.freedesktop.portal.Settings")};
// The portal's request objects have paths of their own, handed out with each request.
inline const QString portalRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
inline const Object gnomeSessionManager {QStringLiteral("org.gnome.SessionManager"),
    QStringLiteral("/org/gnome/SessionManager"), QStringLiteral("org.gnome.SessionManager")};
inline const Object powerManagement {QStringLiteral("org.freedesktop.PowerManagement"),
    QStringLiteral("/org/freedesktop/PowerManagement/Inhibit"),
    QStringLiteral("org.freedesktop.PowerManagement.Inhibit")};
inline const Object freedesktopScreenSaver {QStringLiteral("org.freedesktop.ScreenSaver"),
    QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("org.freedesktop.ScreenSaver")};
inline const Object gnomeScreenSaver {QStringLiteral("org.gnome.ScreenSaver"),
    QStringLiteral("/org/gnome/ScreenSaver"), QStringLiteral("org.gnome.ScreenSaver")};
inline const Object mutterIdleMonitor {QStringLiteral("org.gnome.Mutter.IdleMonitor"),
    QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"), QStringLiteral("org.gnome.Mutter.IdleMonitor")};
// The desktop's tray: status-notifier items register with it.
inline const Object statusNotifierWatcher {QStringLiteral("org.kde.StatusNotifierWatcher"),
    QStringLiteral("/StatusNotifierWatcher"), QStringLiteral("org.kde.StatusNotifierWatcher")};

// Every service's properties.
inline const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

} // namespace BusNames
