#include "platform/Logging.h"

// Defines the shared log category; debug messages stay off by default.
Q_LOGGING_CATEGORY(lcPlatform, "kavenluft.platform", QtInfoMsg)
