#pragma once

#include <QProcess>

// A process of the test's own that stands in for an application; ends with the object.
class StandInProcess {
public:
    StandInProcess()
    {
        process.start(QStringLiteral("sleep"), {QStringLiteral("600")});
        process.waitForStarted();
    }
    ~StandInProcess()
    {
        process.kill();
        process.waitForFinished();
    }
    StandInProcess(const StandInProcess&) = delete;
    StandInProcess& operator=(const StandInProcess&) = delete;

    qint32 pid() const { return qint32(process.processId()); }
    // As D-Bus and X11 carry it.
    uint wirePid() const { return uint(process.processId()); }

private:
    QProcess process;
};
