#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QObject>
#include <QString>

// A fake D-Bus service: one well-known name and one object path on a test bus. Subclasses
// give the interface with Q_CLASSINFO("D-Bus Interface", …) and their slots, signals and
// properties. State that the test reads or writes while the fake serves is guarded by `mutex`.
class FakeService : public QObject {
    Q_OBJECT

public:
    FakeService(QString service, QString path);

    const QString service;
    const QString path;

    virtual bool publish(QDBusConnection& connection);
    void unpublish(QDBusConnection& connection);

protected:
    mutable QMutex mutex;
};

// A service that takes every call and never answers, as a hung daemon does.
class SilentService : public FakeService {
    Q_OBJECT

public:
    using FakeService::FakeService;

    bool publish(QDBusConnection& connection) override;

private:
    class Swallower : public QDBusVirtualObject {
    public:
        using QDBusVirtualObject::QDBusVirtualObject;
        bool handleMessage(const QDBusMessage&, const QDBusConnection&) override { return true; }
        QString introspect(const QString&) const override { return {}; }
    };
    Swallower swallower{this};
};
