#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the event loop (self-pipe), so the
// end can release locks with ordinary code. Handlers, unlike a blocked mask, reset to the
// default on exec, so a utility started later sees the signals as usual.
class SignalRelay : public QObject {
    Q_OBJECT
public:
    explicit SignalRelay(QObject* parent = nullptr);
    ~SignalRelay() override;

    // Restores the default disposition of the signal and raises it: the process ends
    // by that signal, as its parent will see.
    [[noreturn]] static void dieBy(int signalNumber);

signals:
    void received(int signalNumber);

private:
    void readPending();

    QSocketNotifier* notifier = nullptr;
};
