/*
 * Starts Xvfb as a child process, reads the display number it chose from its standard output, and
 * ends it on destruction.
 */
#include "VirtualDisplay.h"

VirtualDisplay::~VirtualDisplay()
{
    if (server.state() == QProcess::NotRunning)
        return;
    server.terminate();
    if (!server.waitForFinished(3000))
        server.kill();
    server.waitForFinished(3000);
}

bool VirtualDisplay::start(QSize size)
{
    server.setProcessChannelMode(QProcess::SeparateChannels);
    server.setStandardErrorFile(QProcess::nullDevice());
    // The server writes its display number once it accepts connections.
    server.start(QStringLiteral("Xvfb"),
        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
            QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
            QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height())});
    // Loops until a whole line is there, as one read may bring part of it; it also leaves when the
    // server fails to start or stays silent for ten seconds.
    while (server.waitForStarted() && !server.canReadLine() && server.waitForReadyRead(10000)) { }
    const QByteArray number = server.readLine().trimmed();
    if (number.isEmpty()) {
        qWarning("VirtualDisplay: Xvfb did not start: %s", qPrintable(server.errorString()));
        return false;
    }
    display = u':' + QString::fromLatin1(number);
    return true;
}
