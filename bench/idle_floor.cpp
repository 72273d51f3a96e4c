#include <QApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSystemTrayIcon>

#include <memory>

// The floors the idle app is measured against, each drawn once and then hidden, with a tray icon
// on the same scene graph backend:
//   (no argument)  an empty frameless QQuickWindow;
//   --controls     the least a Qt Quick Controls interface loads: a QML engine and a window with
//                  a text, a button and a switch in the Basic style.
namespace {

constexpr char controlsWindow[] = R"(
import QtQuick
import QtQuick.Controls.Basic
Window {
    id: window
    flags: Qt.Window | Qt.FramelessWindowHint
    color: "transparent"
    width: 428; height: 706
    visible: true
    Column {
        Text { text: "Läuft – noch 12 Minuten" }
        Button { text: "Starten" }
        Switch {}
    }
    onFrameSwapped: Qt.callLater(window.hide)
}
)";

} // namespace

int main(int argc, char* argv[])
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQmlApplicationEngine> engine;
    if (app.arguments().contains(QStringLiteral("--controls"))) {
        engine = std::make_unique<QQmlApplicationEngine>();
        engine->loadData(controlsWindow);
        if (engine->rootObjects().isEmpty())
            return 1;
    } else {
        window = std::make_unique<QQuickWindow>();
        window->setFlags(Qt::Window | Qt::FramelessWindowHint);
        window->setColor(Qt::transparent);
        window->resize(428, 706);
        QObject::connect(
            window.get(), &QQuickWindow::frameSwapped, window.get(), &QWindow::hide, Qt::QueuedConnection);
        window->show();
    }

    QImage dot(22, 22, QImage::Format_ARGB32_Premultiplied);
    dot.fill(Qt::black);
    QSystemTrayIcon tray(QIcon(QPixmap::fromImage(dot)));
    tray.show();
    return app.exec();
}
