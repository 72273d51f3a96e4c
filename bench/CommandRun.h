#pragma once

#include "CaffeinateController.h"
#include "FakePlatform.h"

#include <QEventLoop>

#include <functional>

// A controller on the real keep-awake tool, set to run one shell command.
struct CommandRun {
    explicit CommandRun(const QString& command)
    {
        // The keep-awake tool takes no lock of the machine's own while it is measured.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/kavenluft-bench");
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kavenluft-bench");
        platform.tools[Platform::Tool::caffeinate] = QStringLiteral(KAVENLUFT_TOOLS_DIR "/caffeinate");
        controller.changeOptions([&](CaffeinateOptions& options) {
            options.commandEnabled = true;
            options.command = command;
        });
    }

    // Starts the run and returns once it has ended; `started` runs right after the start.
    void toItsEnd(const std::function<void()>& started = {})
    {
        QEventLoop loop;
        QObject::connect(&controller, &CaffeinateController::sessionChanged, &loop, [&] {
            if (!controller.session())
                loop.quit();
        });
        controller.start();
        if (started)
            started();
        loop.exec();
    }

    FakePlatform platform;
    CaffeinateController controller {platform};
};
