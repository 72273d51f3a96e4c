#pragma once

#include <QDBusConnection>

// Seconds since the user's last input of any kind. On X11 the server's screen-saver
// extension knows; elsewhere the desktop's idle monitor on the session bus (GNOME's Mutter,
// then the freedesktop screen saver that KDE serves). 0 when nobody can say.
class IdleTime {
public:
    explicit IdleTime(QDBusConnection sessionBus = QDBusConnection::sessionBus());

    double seconds() const;

private:
    QDBusConnection sessionBus;
};
