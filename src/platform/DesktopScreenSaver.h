#pragma once

#include <QDBusConnection>
#include <QString>

#include <functional>
#include <optional>

// The desktop's screen saver on the session bus: GNOME's own, else the freedesktop one that
// KDE and others serve.
class DesktopScreenSaver {
public:
    // Nothing when the screen saver started, else why not, in German.
    using Started = std::function<void(std::optional<QString> failure)>;

    explicit DesktopScreenSaver(QDBusConnection sessionBus = QDBusConnection::sessionBus());

    // False also when the desktop has no screen saver.
    bool isRunning() const;
    // Asks the screen saver to start and returns at once; `started` hears the outcome through
    // the event loop.
    void start(Started started);

private:
    QDBusConnection sessionBus;
};
