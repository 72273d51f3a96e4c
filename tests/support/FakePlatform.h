#pragma once

#include "FakeRunningApplications.h"
#include "platform/Platform.h"

#include <QHash>
#include <QStringList>

#include <map>

// A pretend operating system: a clock that the test sets, an in-memory settings store, tool
// paths that point at fixtures, and a lid, idle time, screen saver and running applications
// that the test controls.
class FakePlatform : public Platform {
    Q_OBJECT

public:
    QDateTime clock = QDateTime::currentDateTimeUtc();
    QHash<QString, QByteArray> stored;
    int storeCount = 0;
    std::map<Tool, QString> tools;
    QHash<QString, QVariant> lid;
    int beeps = 0;
    double idle = 0;
    bool screenSaverRunning = false;
    int screenSaverStarts = 0;
    // Why the screen saver does not start; none: it does.
    std::optional<QString> screenSaverFailure;
    QStringList activities;
    FakeRunningApplications applications;

    QDateTime now() const override { return clock; }
    QByteArray storedData(const QString& key) const override { return stored.value(key); }
    void store(const QString& key, const QByteArray& data) override
    {
        stored.insert(key, data);
        ++storeCount;
    }
    QString toolPath(Tool tool) const override
    {
        const auto path = tools.find(tool);
        return path == tools.end() ? QStringLiteral("/nonexistent/tool") : path->second;
    }
    std::optional<QVariant> lidProperty(const QString& key) const override
    {
        const auto value = lid.find(key);
        return value == lid.end() ? std::nullopt : std::optional(*value);
    }
    void beep() override { ++beeps; }
    double idleSeconds() const override { return idle; }
    bool isScreenSaverRunning() const override { return screenSaverRunning; }
    void startScreenSaver(ScreenSaverStarted started) override
    {
        ++screenSaverStarts;
        started(screenSaverFailure);
    }
    void beginActivity(const QString& reason) override { activities << reason; }
    void endActivity(const QString& reason) override { activities.removeOne(reason); }
    RunningApplications& runningApplications() override { return applications; }
};
