#pragma once

#include "FakeService.h"

#include <QList>

// A desktop screen saver that records what it was asked to do.
class ScreenSaverRecorder : public FakeService {
    Q_OBJECT

public:
    ScreenSaverRecorder(QString service, QString path, bool active);

    QList<bool> setActiveCalls() const;

public slots:
    bool GetActive() const;
    bool SetActive(bool active);

private:
    bool isActive;
    QList<bool> calls;
};

// The freedesktop screen saver as KDE serves it, with the session's idle time.
class FakeScreenSaver : public ScreenSaverRecorder {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    explicit FakeScreenSaver(bool active = false, uint idleMilliseconds = 0);

public slots:
    uint GetSessionIdleTime() const { return idleMilliseconds; }

private:
    const uint idleMilliseconds;
};

// GNOME's own screen saver.
class FakeGnomeScreenSaver : public ScreenSaverRecorder {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.ScreenSaver")

public:
    explicit FakeGnomeScreenSaver(bool active = false);
};
