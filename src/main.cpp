#include "KavenluftApp.h"

#include "platform/LinuxPlatform.h"

#include <QApplication>
#include <QDBusConnectionInterface>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(KavenluftPlugin)

int main(int argc, char* argv[])
{
    // The application object takes the launcher's token from the environment.
    const QVariantMap launch = SingleInstance::platformDataFromEnvironment();
    // The liquid is drawn on the CPU: no GPU context, a third of the memory.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // The controls are drawn on the Basic style, also those Qt makes itself (the tool tips),
    // whichever style module loads first.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kavenluft"));
    QApplication::setApplicationName(QStringLiteral("Kavenluft"));
    QApplication::setDesktopFileName(SingleInstance::serviceName);
    QApplication::setQuitOnLastWindowClosed(false);
    installQtTranslations();

    QDBusConnection bus = QDBusConnection::sessionBus();
    const auto activateRunning = [&] {
        if (SingleInstance::activateRunning(bus, launch))
            return 0;
        std::fputs("Kavenluft läuft schon, antwortet aber nicht.\n", stderr);
        return 1;
    };
    if (bus.isConnected() && bus.interface()->isServiceRegistered(SingleInstance::serviceName))
        return activateRunning();

    AppDelegate delegate(std::make_unique<LinuxPlatform>(), bus);
    auto* service = new ApplicationService(&delegate);
    if (bus.isConnected() && !service->claim(bus))
        return activateRunning();
    QObject::connect(service, &ApplicationService::activated, &delegate,
        [&delegate](const QString& token) { delegate.openMainWindow(token); });
    delegate.didFinishLaunching();
    return app.exec();
}
