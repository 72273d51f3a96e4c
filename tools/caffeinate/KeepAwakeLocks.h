#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QList>
#include <QObject>

#include <functional>

struct Invocation;
class QTimer;

// The locks one invocation holds for the tool's whole life: logind inhibitors on the
// system bus (each held as an open file descriptor), the desktop's own inhibitions on the
// session bus, and reported user activity. A lock that cannot be taken costs one line on
// standard error; the others stay.
class KeepAwakeLocks : public QObject {
    Q_OBJECT
public:
    KeepAwakeLocks(
        const QDBusConnection& systemBus, const QDBusConnection& sessionBus, QObject* parent = nullptr);
    ~KeepAwakeLocks() override;

    // Asks for every lock the flags name; answers arrive on the event loop.
    void take(const Invocation& invocation);
    // Gives back what the desktop holds for us and closes the logind descriptors.
    void release();

private:
    // One way of asking the desktop; the reply of `request` builds the call that undoes it.
    struct DesktopRoute {
        QString name;
        QDBusMessage request;
        std::function<QDBusMessage(const QDBusMessage& reply)> releaseCall;
    };

    void inhibitLogind(const QString& what, const QString& lockName);
    void inhibitDesktop(const QString& lockName, QList<DesktopRoute> routes, QStringList tried = {});
    void simulateUserActivity(qint64 seconds);

    QDBusConnection systemBus;
    QDBusConnection sessionBus;
    QList<QDBusUnixFileDescriptor> logindLocks;
    QList<QDBusMessage> desktopReleases;
    QTimer* userActivityTimer = nullptr;
    bool userActivityRefused = false;
    bool released = false;
};
