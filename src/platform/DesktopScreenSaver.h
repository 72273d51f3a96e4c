#pragma once

#include <QDBusConnection>

// The desktop's screen saver on the session bus: GNOME's own, else the freedesktop one that
// KDE and others serve. Without either, both operations do nothing.
class DesktopScreenSaver {
public:
    explicit DesktopScreenSaver(QDBusConnection sessionBus = QDBusConnection::sessionBus());

    bool isRunning() const;
    // Asks the screen saver to start and returns at once; the outcome is not observed.
    void start();

private:
    QDBusConnection sessionBus;
};
