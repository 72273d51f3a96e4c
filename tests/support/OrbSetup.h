#pragma once

#include "ControllerFixture.h"

// Where the orb's tests start: the sleeping tool, and the settings or the run of the case.
enum class OrbSetup { defaults, invalidProcess, running };
Q_DECLARE_METATYPE(OrbSetup)

inline void prepare(ControllerFixture& f, OrbSetup setup)
{
    f.useTool("sleeper");
    if (setup == OrbSetup::invalidProcess) {
        CaffeinateOptions options;
        options.waitEnabled = true;
        options.waitPIDText = QStringLiteral("abc");
        f.platform.stored.insert(QStringLiteral("options"), options.toJson());
    }
    if (setup == OrbSetup::running)
        f.controller().start();
}
