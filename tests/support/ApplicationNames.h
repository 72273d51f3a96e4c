#pragma once

#include "platform/RunningApplications.h"

#include <QStringList>

// The applications' names in their order, for comparing a list at a glance.
inline QStringList names(const QList<RunningApplication>& applications)
{
    QStringList result;
    for (const RunningApplication& application : applications)
        result << application.name;
    return result;
}
