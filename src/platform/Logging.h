#pragma once

#include <QLoggingCategory>

// Why the system gave no answer: a bus call that failed, a source that could not be read. The
// callers carry on with "unknown"; QT_LOGGING_RULES="kavenluft.platform.debug=true" shows why.
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
