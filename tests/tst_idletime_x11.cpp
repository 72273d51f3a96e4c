#include "platform/IdleTime.h"

#include <QGuiApplication>
#include <QProcess>
#include <QtTest>

// The X11 path needs a GUI application on xcb, so this program brings its own X server and
// makes the application itself. No bus: only the server's screen-saver extension can answer.
class IdleTimeX11Test : public QObject {
    Q_OBJECT

private slots:
    void idleTimeFromTheServer();
};

// A server that has never seen input counts its idle time from its start.
void IdleTimeX11Test::idleTimeFromTheServer()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const IdleTime idleTime(
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("dead")));
    QTRY_VERIFY(idleTime.seconds() > 0);
}

int main(int argc, char** argv)
{
    QProcess server;
    server.setProcessChannelMode(QProcess::SeparateChannels);
    server.start(QStringLiteral("Xvfb"),
        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
            QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
            QStringLiteral("640x480x24")});
    while (server.waitForStarted() && !server.canReadLine() && server.waitForReadyRead(10000)) { }
    const QByteArray display = server.readLine().trimmed();
    if (display.isEmpty()) {
        qCritical("Xvfb did not start: %s", qPrintable(server.errorString()));
        return 1;
    }
    qputenv("DISPLAY", ":" + display);
    qputenv("QT_QPA_PLATFORM", "xcb");

    int status = 0;
    {
        QGuiApplication application(argc, argv);
        IdleTimeX11Test test;
        status = QTest::qExec(&test, argc, argv);
    }
    server.terminate();
    server.waitForFinished();
    return status;
}

#include "tst_idletime_x11.moc"
