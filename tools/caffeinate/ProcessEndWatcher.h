#pragma once

#include <QObject>

#include <sys/types.h>

class QSocketNotifier;
class QTimer;

// Tells when another process (not a child) has ended: a pidfd becomes readable then.
// Where no pidfd can be had, a once-a-second kill(pid, 0) test stands in.
class ProcessEndWatcher : public QObject {
    Q_OBJECT
public:
    ProcessEndWatcher(pid_t pid, QObject* parent = nullptr);
    ~ProcessEndWatcher() override;

    // Emits ended() at once (queued) when the process does not exist at all.
    void start();

signals:
    void ended();

private:
    bool exists() const;

    pid_t pid;
    int pidFd = -1;
    QSocketNotifier* notifier = nullptr;
    QTimer* pollTimer = nullptr;
};
