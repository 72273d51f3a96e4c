#pragma once

#include <QProcess>
#include <QSize>
#include <QString>

// An Xvfb of the test's own on a free display number; ends with the object.
class VirtualDisplay {
public:
    VirtualDisplay() = default;
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // Starts the server and waits until it takes clients; false (with a warning) if it fails.
    bool start(QSize size = QSize(1280, 900));
    // ":N", for DISPLAY.
    QString name() const { return display; }

private:
    QProcess server;
    QString display;
};
