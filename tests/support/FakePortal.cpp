/*
 * Records Inhibit calls and gives each accepted one its own request object on the bus. Closing
 * that object marks the recorded call closed and takes the object away. A refused call is recorded
 * without a handle, while one whose request path is taken gets an error and is not recorded.
 */
#include "FakePortal.h"

#include <QDBusMessage>

#include <functional>
#include <utility>

namespace {

// One inhibition's request object; it goes from the bus once closed, as the portal's does.
class PortalRequest : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")
public:
    PortalRequest(
        QDBusConnection connection, QString objectPath, std::function<void()> closed, QObject* parent)
        : QObject(parent)
        , bus(std::move(connection))
        , path(std::move(objectPath))
        , onClose(std::move(closed))
    {
        registered = this->bus.registerObject(this->path, this, QDBusConnection::ExportScriptableSlots);
    }

    ~PortalRequest() override
    {
        if (registered)
            bus.unregisterObject(path);
    }

    bool isRegistered() const { return registered; }

public slots:
    Q_SCRIPTABLE void Close()
    {
        onClose();
        // The object is still handling this very call, so its deletion waits for the event loop;
        // the destructor then frees the path.
        deleteLater();
    }

private:
    QDBusConnection bus;
    const QString path;
    const std::function<void()> onClose;
    bool registered = false;
};

// The handle the portal documents: the caller's unique name without ':' and with '_' for '.'.
QString requestPath(const QString& sender, const QString& token)
{
    // Sender ":1.42" with token "t0" becomes "1_42" and gives a path ending in "/request/1_42/t0".
    QString caller = sender.mid(1);
    caller.replace(u'.', u'_');
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(caller, token);
}

} // namespace

FakePortal::FakePortal(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , registration(bus, QStringLiteral("org.freedesktop.portal.Desktop"),
          QStringLiteral("/org/freedesktop/portal/desktop"), this, QDBusConnection::ExportScriptableSlots)
{
}

QDBusObjectPath FakePortal::Inhibit(const QString& window, uint flags, const QVariantMap& options)
{
    Inhibition call;
    call.window = window;
    call.flags = flags;
    call.reason = options.value(QStringLiteral("reason")).toString();
    if (refusal) {
        call.refused = true;
        calls.append(call);
        sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.Failed"), *refusal);
        return {};
    }
    // Without a token from the caller, the number of calls recorded so far makes one: "t0" for the
    // first, "t1" for the next. Refused calls count as well.
    const QString token
        = options.value(QStringLiteral("handle_token"), QStringLiteral("t%1").arg(calls.size())).toString();
    call.handle = requestPath(message().service(), token);
    // This is the place the append below will fill. The callback keeps the index because a pointer
    // into the list could go stale as the list grows.
    const qsizetype index = calls.size();
    auto* request = new PortalRequest(
        registration.bus(), call.handle, [this, index] { calls[index].closed = true; }, this);
    if (!request->isRegistered()) {
        // This request never got the path, so its destructor leaves the registration of the one
        // holding it alone.
        delete request;
        sendErrorReply(QDBusError::Failed, QStringLiteral("request path %1 is taken").arg(call.handle));
        return {};
    }
    // Appended only after registration worked; the callback's index is valid from here on, before
    // any Close can be handled.
    calls.append(call);
    return QDBusObjectPath(call.handle);
}

#include "FakePortal.moc"
