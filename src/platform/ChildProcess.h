#pragma once

#include "Utf8Decoder.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QSocketNotifier;

// One child process, watched through the main thread's event loop: standard input comes from
// the null device, standard output and error either share one pipe whose text is delivered as
// it arrives, or go to the null device as well. Nothing blocks.
//
// Destroying the object while the child still runs sends it no signal (it may be doing
// something that must not be cut short) and it is reaped when it ends, so no zombie stays
// behind. Its pipe is closed, though: a child that still writes output then gets SIGPIPE.
class ChildProcess : public QObject {
    Q_OBJECT

public:
    // capture: standard output and error share the pipe that is read; captureErrors: only
    // standard error is read, standard output goes to the null device; discard: both go there.
    enum class OutputMode { capture, captureErrors, discard };
    Q_ENUM(OutputMode)

    explicit ChildProcess(QObject* parent = nullptr);
    ~ChildProcess() override;

    // Launches `program` (a path, not searched in PATH) once per object. Returns the system's
    // description of the error, in the user's language, when the child cannot be launched;
    // `finished` is then never emitted.
    std::optional<QString> start(const QString& program, const QStringList& arguments, OutputMode mode);

    // The child's process ID; 0 before a successful start. Stays set after the end.
    qint32 pid() const { return m_pid; }
    // Launched and its end not yet handled.
    bool isRunning() const;
    // Output may still arrive.
    bool isReadingOutput() const { return m_outputFd >= 0; }

    // SIGTERM and SIGKILL to the child itself; nothing once it has ended.
    void terminate();
    void kill();

    // Valid once `finished` was emitted: whether a signal ended the child, and the exit status
    // or that signal's number. -1 when the status was lost to someone else reaping the child.
    bool endedBySignal() const { return m_endedBySignal; }
    int terminationStatus() const { return m_terminationStatus; }

signals:
    // A decoded chunk of the child's output; a character split between two reads comes whole
    // in the later chunk. Output of processes that the child left behind still arrives after
    // `finished`, until the last writer closes the pipe.
    void outputReceived(const QString& text);
    // The child has ended and been reaped; output available at that moment came before.
    void finished();
    // The last writer closed the pipe: no more output will come.
    void outputClosed();

private:
    // Delivers what the pipe holds now; false when a receiver destroyed this object.
    bool readOutput();
    void stopReadingOutput();
    void handleExit();
    void sendSignal(int signal);

    qint32 m_pid = 0;
    int m_processFd = -1;
    int m_outputFd = -1;
    std::unique_ptr<QSocketNotifier> m_exitNotifier;
    std::unique_ptr<QSocketNotifier> m_outputNotifier;
    Utf8Decoder m_decoder;
    bool m_endedBySignal = false;
    int m_terminationStatus = 0;
};
