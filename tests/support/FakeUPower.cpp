#include "FakeUPower.h"

FakeUPower::FakeUPower(bool lidIsPresent)
    : FakeService(QStringLiteral("org.freedesktop.UPower"), QStringLiteral("/org/freedesktop/UPower")),
      hasLid(lidIsPresent)
{
}
