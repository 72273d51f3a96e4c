#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>

// A service that takes every call to its path and never answers, as a hung daemon does.
class SilentService : public QDBusVirtualObject
{
    Q_OBJECT
public:
    SilentService(QDBusConnection bus, QString service, QString objectPath, QObject *parent = nullptr);
    ~SilentService() override;

    bool isRegistered() const { return registered; }

    bool handleMessage(const QDBusMessage &, const QDBusConnection &) override { return true; }
    QString introspect(const QString &) const override { return {}; }

private:
    QDBusConnection bus;
    const QString service;
    const QString objectPath;
    bool registered = false;
};
