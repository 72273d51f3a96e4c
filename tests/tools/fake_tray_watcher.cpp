#include "FakeStatusNotifierWatcher.h"

#include <QCoreApplication>

#include <cstdio>

// A status-notifier watcher with a host on the session bus, for looking at the app's tray
// under Xvfb and for the end-to-end test. Says "ready" once it is there.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    FakeStatusNotifierWatcher watcher(QDBusConnection::sessionBus(), true);
    if (!watcher.isRegistered()) {
        std::fputs("fake-tray-watcher: cannot register on the session bus\n", stderr);
        return 1;
    }
    QObject::connect(
        &watcher, &FakeStatusNotifierWatcher::StatusNotifierItemRegistered, [](const QString& item) {
            std::printf("item %s\n", qPrintable(item));
            std::fflush(stdout);
        });
    std::puts("ready");
    std::fflush(stdout);
    return app.exec();
}
