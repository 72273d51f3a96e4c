/*
 * Reads the window manager's client list from the X server and reduces it to one entry per
 * process, with the desktop ids its windows suggest. The connection is opened lazily by
 * connectOnce, which clients and setWatching both call first, and which also resolves the atoms
 * and creates the socket notifier. While watching, property events on the root window pass through
 * readEvents and become changed. xcb also takes events off the socket while it waits for replies,
 * so its queue has to be drained at more moments than the notifier's.
 */
#include "platform/X11Clients.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// xcb allocates replies with malloc and leaves them to the caller, so they need free and not
// delete.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, FreeReply>;

template <typename Value>
QList<Value> values(const PropertyReply& reply)
{
    // The format is the item size in bits, and 0 for a property that is not set; a mismatch gives
    // an empty list instead of misread data.
    if (!reply || reply->format != sizeof(Value) * 8)
        return {};
    const auto* data = static_cast<const Value*>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 12 bytes of window ids are 12 / 4 = 3 windows.
    return QList<Value>(data, data + xcb_get_property_value_length(reply.get()) / sizeof(Value));
}

QString text(const PropertyReply& reply)
{
    if (!reply || reply->format != 8)
        return {};
    return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
        xcb_get_property_value_length(reply.get()));
}

} // namespace

X11Clients::X11Clients(QObject* parent)
    : QObject(parent)
{
}

// Connects on first use only. Not in a Wayland session: the desktop's units list its
// applications there, and a connection could start the X server of X11 applications for nothing.
bool X11Clients::connectOnce()
{
    if (m_triedToConnect)
        return m_connection != nullptr;
    // Set before the attempt, so a failure is remembered as well and the connection is not tried
    // again.
    m_triedToConnect = true;
    if (qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return false;
    int screenNumber = 0;
    m_connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect returns an object even when it fails, and that object must be released too.
    // Resetting the pointer to null is what later calls take as "no connection".
    if (xcb_connection_has_error(m_connection)) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        return false;
    }
    xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    // The screen number comes from DISPLAY: ":0.1" gives 1, so one screen is skipped and the
    // second one's root is used.
    for (int skipped = 0; skipped < screenNumber && screen.rem > 0; ++skipped)
        xcb_screen_next(&screen);
    m_root = screen.data->root;

    // The order must match the Atom enumeration, since its values index both this array and
    // m_atoms.
    static const char* const names[atomCount] = {"_NET_CLIENT_LIST", "_NET_WM_PID", "_GTK_APPLICATION_ID",
        "_KDE_NET_WM_DESKTOP_FILE", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DOCK",
        "_NET_WM_WINDOW_TYPE_DESKTOP", "_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR", "UTF8_STRING"};
    xcb_intern_atom_cookie_t cookies[atomCount];
    // All requests are sent before the first reply is awaited, so ten names cost about one round
    // trip and not ten.
    for (int atom = 0; atom < atomCount; ++atom)
        cookies[atom] = xcb_intern_atom(m_connection, 0, std::strlen(names[atom]), names[atom]);
    for (int atom = 0; atom < atomCount; ++atom) {
        // After a failed reply the atom stays 0, its initial value.
        if (xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(m_connection, cookies[atom], nullptr)) {
            m_atoms[atom] = reply->atom;
            std::free(reply);
        }
    }

    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
    // Off until setWatching turns it on; its enabled state also serves as the record of whether
    // changes are to be reported.
    m_notifier->setEnabled(false);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11Clients::readEvents);
    return true;
}

X11Clients::~X11Clients()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

// Events that xcb picks up while replies are awaited are handled in a queued call, so changed is
// not emitted before the caller has its list.
QList<X11Clients::Client> X11Clients::clients()
{
    if (!connectOnce() || xcb_connection_has_error(m_connection))
        return {};
    // The limit counts units of four bytes, so 4096 allows 16384 bytes, or 4096 window ids. A
    // property of a type other than the one asked for comes back without data.
    const auto property = [this](xcb_window_t window, Atom name, xcb_atom_t type) {
        return xcb_get_property(m_connection, 0, window, m_atoms[name], type, 0, 4096);
    };
    const auto reply = [this](xcb_get_property_cookie_t cookie) {
        return PropertyReply(xcb_get_property_reply(m_connection, cookie, nullptr));
    };

    const QList<xcb_window_t> windows
        = values<xcb_window_t>(reply(property(m_root, clientList, XCB_ATOM_WINDOW)));
    // Every question goes out before the first answer is read: one round trip for all windows.
    struct Questions {
        xcb_get_property_cookie_t pid, wmClass, gtkId, kdeFile, type, state;
    };
    QList<Questions> questions;
    questions.reserve(windows.size());
    for (const xcb_window_t window : windows) {
        questions.append({property(window, pid, XCB_ATOM_CARDINAL),
            xcb_get_property(m_connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 1024),
            property(window, gtkApplicationId, m_atoms[utf8String]),
            property(window, kdeDesktopFile, m_atoms[utf8String]),
            property(window, windowType, XCB_ATOM_ATOM), property(window, state, XCB_ATOM_ATOM)});
    }

    QList<Client> result;
    for (const Questions& asked : questions) {
        const QList<quint32> pids = values<quint32>(reply(asked.pid));
        // WM_CLASS holds the instance and the class name, each ending in a zero byte.
        const QStringList wmClass = text(reply(asked.wmClass)).split(QChar(0), Qt::SkipEmptyParts);
        const QString gtkId = text(reply(asked.gtkId));
        const QString kdeFile = text(reply(asked.kdeFile));
        const QList<xcb_atom_t> types = values<xcb_atom_t>(reply(asked.type));
        const QList<xcb_atom_t> states = values<xcb_atom_t>(reply(asked.state));
        // A window without a usable process id cannot be attributed: 0 is no client process, and
        // anything above 2147483647 does not fit qint32.
        if (pids.isEmpty() || pids.first() == 0 || pids.first() > quint32(std::numeric_limits<qint32>::max())
            || types.contains(m_atoms[typeDock]) || types.contains(m_atoms[typeDesktop])
            || states.contains(m_atoms[skipTaskbar]))
            continue;
        const auto pidValue = qint32(pids.first());
        QStringList ids;
        // The toolkits' own ids come before the guesses from WM_CLASS, class before instance. A
        // missing part yields an empty string and is skipped.
        for (const QString& name : {gtkId, kdeFile, wmClass.value(1), wmClass.value(0)}) {
            if (name.isEmpty())
                continue;
            // The lower-case form is added because class names are often capitalised where file
            // names are not: "Firefox" gives "Firefox.desktop" and "firefox.desktop".
            const QString id = name.endsWith(u".desktop"_s) ? name : name + u".desktop"_s;
            ids << id << id.toLower();
        }
        ids.removeDuplicates();
        // A process with several windows keeps the place of its first one; ids from later windows
        // are appended behind those already known.
        const auto known = std::find_if(result.begin(), result.end(),
            [pidValue](const Client& client) { return client.pid == pidValue; });
        if (known == result.end())
            result.append({pidValue, ids});
        else {
            known->desktopIds.append(ids);
            known->desktopIds.removeDuplicates();
        }
    }
    // Events that arrived while waiting for the answers are already off the socket.
    if (m_notifier->isEnabled())
        QMetaObject::invokeMethod(this, &X11Clients::readEvents, Qt::QueuedConnection);
    return result;
}

void X11Clients::setWatching(bool watching)
{
    if (!connectOnce())
        return;
    const uint32_t mask = watching ? XCB_EVENT_MASK_PROPERTY_CHANGE : XCB_EVENT_MASK_NO_EVENT;
    // The event mask belongs to this connection alone, so other clients' selections on the root
    // window are unaffected. The request sits in xcb's buffer until the flush.
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_connection);
    // Set before the queue is drained: when watching ends, leftover events are discarded without a
    // signal.
    m_notifier->setEnabled(watching);
    readEvents();
}

// Qt's socket notifier only wakes for bytes on the socket; events xcb has already read are
// waiting in its queue, so the queue is drained here each time.
void X11Clients::readEvents()
{
    bool listChanged = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        // The top bit marks events sent by another client and is masked out: 0x9C becomes 0x1C,
        // which is 28, PropertyNotify.
        if ((event->response_type & ~0x80) == XCB_PROPERTY_NOTIFY) {
            const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
            // The root window reports changes to all its properties, so the atom is compared too.
            // Several changes in one pass lead to a single signal.
            listChanged = listChanged || (notify->window == m_root && notify->atom == m_atoms[clientList]);
        }
        std::free(event);
    }
    // A broken connection does not recover, and its socket could stay readable and wake the
    // notifier over and over.
    if (xcb_connection_has_error(m_connection))
        m_notifier->setEnabled(false);
    else if (listChanged && m_notifier->isEnabled())
        emit changed();
}
