#include "VirtualDisplay.h"
#include "platform/IdleTime.h"

#include <QGuiApplication>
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
    VirtualDisplay display;
    if (!display.start(QSize(640, 480)))
        return 1;
    qputenv("DISPLAY", display.name().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");

    QGuiApplication application(argc, argv);
    IdleTimeX11Test test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_idletime_x11.moc"
