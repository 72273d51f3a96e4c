/*
 * Helpers for the X11 connection that Qt already holds: finding it, resolving atoms, asking
 * whether a selection has an owner, and calling back when that owner changes. SelectionWatch asks
 * the server for XFIXES events and picks them out of Qt's event stream as a native event filter.
 * The atom and owner queries block until the server replies.
 */
#include "platform/Xcb.h"

#include <QGuiApplication>

#include <cstdlib>
#include <cstring>

#include <xcb/xfixes.h>

namespace Xcb {

xcb_connection_t* connection()
{
    // Null before the application object exists and on platforms other than X11. The connection
    // belongs to Qt, so callers must not close it.
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    // The false means that the server creates the atom if it does not exist yet, so a name nobody
    // has used still gets a valid one.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, false, std::strlen(name), name), nullptr);
    // A failed request gives XCB_ATOM_NONE, which isSelectionOwned and SelectionWatch both check
    // for.
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

bool isSelectionOwned(xcb_connection_t* connection, xcb_atom_t selection)
{
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t* reply
        = xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    // No reply counts as not owned.
    const bool owned = reply && reply->owner != XCB_NONE;
    std::free(reply);
    return owned;
}

SelectionWatch::SelectionWatch(
    xcb_connection_t* connection, xcb_atom_t selection, std::function<void()> changed)
    : m_selection(selection)
    , m_changed(std::move(changed))
{
    // This data is cached by xcb and must not be freed, unlike the replies.
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present || selection == XCB_ATOM_NONE)
        return;
    // XFIXES expects a client to announce its version before other requests; only the exchange
    // matters, so the reply is dropped unread.
    std::free(
        xcb_xfixes_query_version_reply(connection, xcb_xfixes_query_version(connection, 5, 0), nullptr));
    // The server assigns extension event numbers at run time, so the number is its base plus the
    // event's offset. A value of 0 or more also tells the destructor that there is a filter to
    // remove.
    m_notifyEvent = xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // The same events Qt asks for on this connection, so its own tracking is unchanged.
    xcb_xfixes_select_selection_input(connection, root, selection,
        XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
            | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
            | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    xcb_flush(connection);
    qGuiApp->installNativeEventFilter(this);
}

SelectionWatch::~SelectionWatch()
{
    // The application object may already be gone, and with it the list of filters.
    if (m_notifyEvent >= 0 && qGuiApp)
        qGuiApp->removeNativeEventFilter(this);
}

bool SelectionWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The same event number arrives for other selections watched on this connection, hence the
    // second comparison.
    if ((event->response_type & ~0x80) == m_notifyEvent
        && static_cast<const xcb_xfixes_selection_notify_event_t*>(message)->selection == m_selection)
        m_changed();
    // False even after a match, so that Qt still handles the event itself.
    return false;
}

} // namespace Xcb
