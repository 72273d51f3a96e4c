/*
 * Wraps an XCB connection in small synchronous calls. Queries send a request and wait for its
 * reply, which `owned` frees; a missing reply becomes an empty, false or zero value. `windowsOf`
 * narrows the root's children to one process and feeds both window searches, with `property`
 * reading the raw bytes. Requests that have no reply are flushed at once, while simulated input
 * goes through `fake`, which waits for the server's verdict.
 */
#include "XClient.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <xcb/xtest.h>

namespace {

// XCB allocates replies with malloc, so they must go to free and not to delete.
template <class Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

template <class Reply>
ReplyPointer<Reply> owned(Reply* reply)
{
    return ReplyPointer<Reply>(reply, &std::free);
}

} // namespace

XClient::XClient(const QString& display)
    : connection(xcb_connect(display.isEmpty() ? nullptr : qPrintable(display), nullptr))
{
    // xcb_connect returns an object even when it fails, so the error is asked for separately;
    // `root` then stays XCB_NONE, which `isConnected` reports. Only the first screen is used.
    if (!xcb_connection_has_error(connection))
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

XClient::~XClient()
{
    xcb_disconnect(connection);
}

xcb_atom_t XClient::atom(const char* name)
{
    const auto reply = owned(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, false, std::strlen(name), name), nullptr));
    return reply ? reply->atom : XCB_NONE;
}

xcb_window_t XClient::findWindow(qint64 pid, const QByteArray& title, const char* type)
{
    const xcb_atom_t nameAtom = atom("_NET_WM_NAME");
    const xcb_atom_t typeAtom = atom("_NET_WM_WINDOW_TYPE");
    const xcb_atom_t utf8 = atom("UTF8_STRING");
    const xcb_atom_t wanted = atom(type);
    for (const xcb_window_t window : windowsOf(pid)) {
        // The property is a list of atoms, and the wanted one may stand anywhere in it. Eight
        // bytes give two atoms; an absent property gives an empty range, so the window is passed
        // over.
        const QByteArray types = property(window, typeAtom, XCB_ATOM_ATOM);
        const auto* first = reinterpret_cast<const xcb_atom_t*>(types.constData());
        const auto* last = first + types.size() / sizeof(xcb_atom_t);
        if (property(window, nameAtom, utf8) == title && std::find(first, last, wanted) != last)
            return window;
    }
    return XCB_NONE;
}

xcb_window_t XClient::shownWindowOf(qint64 pid)
{
    // The server lists children in stacking order, bottom first, so of several shown windows the
    // lowest is returned.
    const QList<xcb_window_t> windows = windowsOf(pid);
    const auto shown = std::find_if(
        windows.cbegin(), windows.cend(), [this](xcb_window_t window) { return isViewable(window); });
    return shown == windows.cend() ? XCB_NONE : *shown;
}

bool XClient::isViewable(xcb_window_t window)
{
    const auto attributes = owned(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

QSize XClient::size(xcb_window_t window)
{
    const auto geometry
        = owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    return geometry ? QSize(geometry->width, geometry->height) : QSize();
}

QPoint XClient::origin(xcb_window_t window)
{
    const auto geometry
        = owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    return geometry ? QPoint(geometry->x, geometry->y) : QPoint();
}

QRegion XClient::shape(xcb_window_t window, xcb_shape_kind_t kind)
{
    const auto reply = owned(xcb_shape_get_rectangles_reply(
        connection, xcb_shape_get_rectangles(connection, window, kind), nullptr));
    QRegion region;
    if (!reply)
        return region;
    const xcb_rectangle_t* rectangles = xcb_shape_get_rectangles_rectangles(reply.get());
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply.get()); ++i)
        region += QRect(rectangles[i].x, rectangles[i].y, rectangles[i].width, rectangles[i].height);
    return region;
}

xcb_window_t XClient::own(const char* selection)
{
    // A selection needs a window as its owner; this one is never mapped. Being input-only, it must
    // have zero depth and border width.
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, root, 0, 0, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_set_selection_owner(connection, window, atom(selection), XCB_CURRENT_TIME);
    xcb_flush(connection);
    return window;
}

void XClient::sendMessage(xcb_window_t to, xcb_window_t window, const char* type,
    std::initializer_list<uint32_t> data, uint32_t mask)
{
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom(type);
    // The event has room for five values: more are dropped and absent ones stay zero, so the two
    // from `close` leave three zeros.
    std::copy_n(data.begin(), std::min<std::size_t>(data.size(), 5), event.data.data32);
    // With an empty mask the server delivers the event to the client that created `to`.
    xcb_send_event(connection, false, to, mask, reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
}

void XClient::close(xcb_window_t window)
{
    sendMessage(window, window, "WM_PROTOCOLS", {atom("WM_DELETE_WINDOW"), XCB_CURRENT_TIME});
}

void XClient::focus(xcb_window_t window)
{
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    xcb_flush(connection);
}

xcb_window_t XClient::focusedWindow()
{
    const auto reply = owned(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    return reply ? reply->focus : XCB_NONE;
}

bool XClient::type(const QList<xcb_keysym_t>& keys)
{
    QList<xcb_keycode_t> codes;
    for (const xcb_keysym_t key : keys) {
        // All codes are looked up before the first press, so a key missing from the keyboard map
        // leaves nothing held down.
        const xcb_keycode_t code = keycode(key);
        if (code == 0)
            return false;
        codes << code;
    }
    bool accepted = true;
    // `fake` stands left of && so that it still runs after a refusal; otherwise later keys would
    // be skipped, their releases included.
    for (const xcb_keycode_t code : codes)
        accepted = fake(XCB_KEY_PRESS, code) && accepted;
    for (auto code = codes.crbegin(); code != codes.crend(); ++code)
        accepted = fake(XCB_KEY_RELEASE, *code) && accepted;
    return accepted;
}

bool XClient::movePointer(QPoint to)
{
    return fake(XCB_MOTION_NOTIFY, 0, to);
}

bool XClient::pressButton()
{
    return fake(XCB_BUTTON_PRESS, 1);
}

bool XClient::releaseButton()
{
    return fake(XCB_BUTTON_RELEASE, 1);
}

QList<xcb_window_t> XClient::windowsOf(qint64 pid)
{
    const auto tree = owned(xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr));
    if (!tree)
        return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const xcb_atom_t pidAtom = atom("_NET_WM_PID");
    QList<xcb_window_t> windows;
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const QByteArray windowPid = property(children[i], pidAtom, XCB_ATOM_CARDINAL);
        // A pid is one 32-bit value. A window without the property yields zero bytes and is
        // skipped before the cast.
        if (windowPid.size() == 4 && *reinterpret_cast<const quint32*>(windowPid.constData()) == quint32(pid))
            windows << children[i];
    }
    return windows;
}

QByteArray XClient::property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    // The length counts 4-byte units, so at most 4096 bytes come back. A property of another type
    // than `type` yields an empty value.
    const auto reply = owned(xcb_get_property_reply(
        connection, xcb_get_property(connection, false, window, name, type, 0, 1024), nullptr));
    if (!reply)
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
        xcb_get_property_value_length(reply.get()));
}

bool XClient::fake(uint8_t kind, uint8_t detail, QPoint at)
{
    // The checked request waits for the server and returns null on success. Root and point matter
    // for motion alone, where detail 0 means absolute coordinates.
    const auto error = owned(xcb_request_check(connection,
        xcb_test_fake_input_checked(
            connection, kind, detail, XCB_CURRENT_TIME, root, int16_t(at.x()), int16_t(at.y()), 0)));
    return !error;
}

xcb_keycode_t XClient::keycode(xcb_keysym_t key)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    const auto map = owned(xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), nullptr));
    if (!map)
        return 0;
    const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(map.get());
    // The map is a table with `keysyms_per_keycode` columns per key, and just the first, unshifted
    // one is compared. With a lowest keycode of 8, a match in row 30 gives keycode 38. No valid
    // keycode is 0, so 0 can mean not found.
    for (int code = 0; code < count; ++code)
        if (symbols[code * map->keysyms_per_keycode] == key)
            return xcb_keycode_t(setup->min_keycode + code);
    return 0;
}
