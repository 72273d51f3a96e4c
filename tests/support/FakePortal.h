#pragma once

#include "BusRegistration.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QList>
#include <QObject>
#include <QVariantMap>

#include <optional>

// The desktop portal's org.freedesktop.portal.Inhibit on a private bus. Each inhibition
// lives at the request path Inhibit returns until org.freedesktop.portal.Request.Close is
// called there; told to, it refuses every Inhibit. All calls are recorded.
class FakePortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Inhibit")
public:
    struct Inhibition {
        QString window;
        uint flags = 0;
        QString reason;
        QString handle; // empty when refused
        bool refused = false;
        bool closed = false;

        bool operator==(const Inhibition&) const = default;
    };

    explicit FakePortal(QDBusConnection bus, QObject* parent = nullptr);

    bool isRegistered() const { return registration.isRegistered(); }
    // Every Inhibit call so far, in order, each marked once its request was closed.
    QList<Inhibition> inhibitions() const { return calls; }
    // A message makes Inhibit fail with it; std::nullopt makes it succeed.
    void setRefusal(std::optional<QString> message) { refusal = std::move(message); }

public slots:
    Q_SCRIPTABLE QDBusObjectPath Inhibit(const QString& window, uint flags, const QVariantMap& options);

private:
    QList<Inhibition> calls;
    std::optional<QString> refusal;
    BusRegistration registration;
};
