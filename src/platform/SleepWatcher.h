#pragma once

#include <QDBusConnection>
#include <QObject>

// Tells when the machine is about to sleep: logind's PrepareForSleep(true) on the system bus.
// Without logind it stays silent.
class SleepWatcher : public QObject {
    Q_OBJECT

public:
    explicit SleepWatcher(
        QDBusConnection systemBus = QDBusConnection::systemBus(), QObject* parent = nullptr);

signals:
    void willSleep();

private slots:
    void prepareForSleep(bool goingToSleep);
};
