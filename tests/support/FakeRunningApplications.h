#pragma once

#include "platform/RunningApplications.h"

// Running applications that the test launches and ends; like the real source it tells of
// them only while watched.
class FakeRunningApplications : public RunningApplications {
    Q_OBJECT

public:
    QList<RunningApplication> running;
    bool watching = false;
    int reads = 0;

    QList<RunningApplication> applications() const override { return running; }
    void setWatching(bool on) override
    {
        watching = on;
        if (on)
            announce();
    }

    void launch(const RunningApplication& application)
    {
        running.append(application);
        if (watching)
            announce();
    }
    void end(qint32 pid)
    {
        running.removeIf([pid](const RunningApplication& application) { return application.pid == pid; });
        if (watching)
            announce();
    }

private:
    void announce()
    {
        ++reads;
        emit applicationsChanged();
    }
};
