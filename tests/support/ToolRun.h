#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Environment in which a tool finds the given buses (an empty address is one that
// leads nowhere) and nothing else of the machine's.
QProcessEnvironment busEnvironment(const QString& systemBusAddress, const QString& sessionBusAddress);

// Waits on the event loop (so fakes of this process keep answering) until the process
// has ended; false when it still runs after `timeoutMs`.
bool waitForEnd(QProcess& process, int timeoutMs = 10000);

// The lines a process wrote to standard error so far, without the last line break.
QStringList errorLines(QProcess& process);

// The process exists and is not merely a zombie waiting for a parent that does not reap it.
bool isRunning(qint64 pid);
