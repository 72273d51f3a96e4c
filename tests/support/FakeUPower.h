#pragma once

#include "FakeService.h"

// UPower's daemon object, as far as the lid goes.
class FakeUPower : public FakeService {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.UPower")
    Q_PROPERTY(bool LidIsPresent READ lidIsPresent)

public:
    explicit FakeUPower(bool lidIsPresent);

    bool lidIsPresent() const { return hasLid; }

private:
    const bool hasLid;
};
