#pragma once

#include "BusRegistration.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QMap>
#include <QObject>

class QDBusServiceWatcher;

// org.freedesktop.ScreenSaver on a private bus. Like a desktop it drops the inhibitions
// of a client whose connection ends. It reports the session's idle time as told. All calls
// are recorded.
class FakeScreenSaver : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    struct Inhibition {
        QString application;
        QString reason;
        QString owner; // the caller's unique bus name

        bool operator==(const Inhibition&) const = default;
    };

    explicit FakeScreenSaver(QDBusConnection bus, QObject* parent = nullptr);

    bool isRegistered() const { return registration.isRegistered(); }
    // Inhibitions neither given back nor dropped with their client.
    QList<Inhibition> activeInhibitions() const { return active.values(); }
    int inhibitCalls() const { return inhibitCount; }
    int unInhibitCalls() const { return unInhibitCount; }
    int userActivityCalls() const { return userActivityCount; }
    bool isActive() const { return screenSaverActive; }
    // Running or not, without a recorded call.
    void setIsActive(bool running) { screenSaverActive = running; }
    // The argument of every SetActive call.
    QList<bool> setActiveCalls() const { return setActives; }
    void setIdleMilliseconds(uint milliseconds) { idleMilliseconds = milliseconds; }

public slots:
    Q_SCRIPTABLE uint Inhibit(const QString& application, const QString& reason);
    Q_SCRIPTABLE void UnInhibit(uint cookie);
    Q_SCRIPTABLE void SimulateUserActivity();
    Q_SCRIPTABLE bool GetActive();
    Q_SCRIPTABLE bool SetActive(bool active);
    Q_SCRIPTABLE uint GetSessionIdleTime() const { return idleMilliseconds; }

protected:
    // Another screen saver with the same calls, under its own name and path.
    FakeScreenSaver(QDBusConnection bus, QString serviceName, QString path, QObject* parent);

private:
    void dropClient(const QString& owner);

    QDBusServiceWatcher* clients = nullptr;
    QMap<uint, Inhibition> active;
    uint nextCookie = 1;
    int inhibitCount = 0;
    int unInhibitCount = 0;
    int userActivityCount = 0;
    bool screenSaverActive = false;
    QList<bool> setActives;
    uint idleMilliseconds = 0;
    BusRegistration registration;
};

// GNOME's own screen saver: GetActive and SetActive under org.gnome.ScreenSaver.
class FakeGnomeScreenSaver : public FakeScreenSaver {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.ScreenSaver")
public:
    explicit FakeGnomeScreenSaver(QDBusConnection bus, QObject* parent = nullptr);
};
