#pragma once

#include <QObject>

class QSocketNotifier;

// A one-shot timer on the boot clock, which keeps counting while the machine sleeps, so
// "-t 3600" ends an hour of wall time after the start. Takes any number of seconds.
class BootClockTimer : public QObject {
    Q_OBJECT
public:
    explicit BootClockTimer(QObject* parent = nullptr);
    ~BootClockTimer() override;

    void start(qint64 seconds);

signals:
    void timeout();

private:
    int timerFd = -1;
    QSocketNotifier* notifier = nullptr;
};
