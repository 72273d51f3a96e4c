#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QtTest>

// Leaves `path` as a broken installation would: "missing" (nothing there), "not executable" (a
// script without execute rights) or "folder" (a folder of that name). False when that failed.
inline bool breakTool(const QString& path, const QString& breakage)
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    if (breakage == u"missing")
        return !QFileInfo::exists(path);
    if (breakage == u"folder")
        return QDir().mkpath(path);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("#!/bin/sh\nexit 0\n") > 0
        && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The columns "breakage" (for breakTool) and "reason" (what the log says, %1 the tool's path).
inline void addBrokenToolRows()
{
    QTest::addColumn<QString>("breakage");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "missing"
                             << "%1 fehlt – die Installation ist unvollständig.";
    QTest::newRow("not executable") << "not executable"
                                    << "%1 ist nicht ausführbar – die Installation ist unvollständig.";
    QTest::newRow("a folder") << "folder"
                              << "%1 ist nicht ausführbar – die Installation ist unvollständig.";
}
