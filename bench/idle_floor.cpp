#include <QApplication>
#include <QImage>
#include <QQuickWindow>
#include <QSystemTrayIcon>

// The floor the idle app is measured against: an empty frameless QQuickWindow on the same scene
// graph backend, drawn once and then hidden, and a tray icon.
int main(int argc, char* argv[])
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QQuickWindow window;
    window.setFlags(Qt::Window | Qt::FramelessWindowHint);
    window.setColor(Qt::transparent);
    window.resize(428, 706);
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, &QWindow::hide, Qt::QueuedConnection);
    window.show();

    QImage dot(22, 22, QImage::Format_ARGB32_Premultiplied);
    dot.fill(Qt::black);
    QSystemTrayIcon tray(QIcon(QPixmap::fromImage(dot)));
    tray.show();
    return app.exec();
}
