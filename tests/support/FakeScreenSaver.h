#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QMap>
#include <QObject>

class QDBusServiceWatcher;

// org.freedesktop.ScreenSaver on a private bus. Like a desktop it drops the inhibitions
// of a client whose connection ends. All calls are recorded.
class FakeScreenSaver : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    struct Inhibition
    {
        QString application;
        QString reason;
        QString owner;      // the caller's unique bus name

        bool operator==(const Inhibition &) const = default;
    };

    explicit FakeScreenSaver(QDBusConnection bus, QObject *parent = nullptr);
    ~FakeScreenSaver() override;

    bool isRegistered() const { return registered; }
    // Inhibitions neither given back nor dropped with their client.
    QList<Inhibition> activeInhibitions() const { return active.values(); }
    int inhibitCalls() const { return inhibitCount; }
    int unInhibitCalls() const { return unInhibitCount; }
    int userActivityCalls() const { return userActivityCount; }
    bool isActive() const { return screenSaverActive; }

public slots:
    Q_SCRIPTABLE uint Inhibit(const QString &application, const QString &reason);
    Q_SCRIPTABLE void UnInhibit(uint cookie);
    Q_SCRIPTABLE void SimulateUserActivity();
    Q_SCRIPTABLE bool GetActive();
    Q_SCRIPTABLE bool SetActive(bool active);

private:
    void dropClient(const QString &owner);

    QDBusConnection bus;
    QDBusServiceWatcher *clients = nullptr;
    bool registered = false;
    QMap<uint, Inhibition> active;
    uint nextCookie = 1;
    int inhibitCount = 0;
    int unInhibitCount = 0;
    int userActivityCount = 0;
    bool screenSaverActive = false;
};
