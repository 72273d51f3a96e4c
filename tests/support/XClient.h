#pragma once

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QRegion>
#include <QSize>
#include <QString>

#include <initializer_list>

#include <xcb/shape.h>
#include <xcb/xcb.h>

// A client of the test's X server that looks at the app's windows and acts as a user or the
// desktop would.
class XClient {
public:
    // The display named, else the one of $DISPLAY.
    explicit XClient(const QString& display = QString());
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool isConnected() const { return root != XCB_NONE; }

    xcb_atom_t atom(const char* name);

    // The top-level window of process `pid` with that title and window type
    // ("_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_DIALOG"), or none.
    xcb_window_t findWindow(
        qint64 pid, const QByteArray& title, const char* type = "_NET_WM_WINDOW_TYPE_NORMAL");
    // The first top-level window of process `pid` that is shown, whatever its title, or none.
    xcb_window_t shownWindowOf(qint64 pid);
    bool isViewable(xcb_window_t window);
    QSize size(xcb_window_t window);
    // On the screen: no window manager puts a frame around it.
    QPoint origin(xcb_window_t window);
    // Where the window takes clicks (input) or is drawn (bounding), in its own coordinates.
    QRegion shape(xcb_window_t window, xcb_shape_kind_t kind);

    // Owns a selection, as a tray or a compositing manager does, through a window of its own.
    xcb_window_t own(const char* selection);
    // A 32-bit client message of `type` about `window`, sent to `to` with the event mask.
    void sendMessage(xcb_window_t to, xcb_window_t window, const char* type,
        std::initializer_list<uint32_t> data, uint32_t mask = XCB_EVENT_MASK_NO_EVENT);
    // The close request a window manager sends for its close button.
    void close(xcb_window_t window);

    // As a click on it would.
    void focus(xcb_window_t window);
    xcb_window_t focusedWindow();
    // Presses the keys in order and lets them go in reverse.
    bool type(const QList<xcb_keysym_t>& keys);
    // The pointer to a point of the screen, or the first button pressed or let go there.
    bool movePointer(QPoint to);
    bool pressButton();
    bool releaseButton();

    xcb_connection_t* const connection;
    xcb_window_t root = XCB_NONE;

private:
    QList<xcb_window_t> windowsOf(qint64 pid);
    QByteArray property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type);
    // One event through the server's test extension; false when the server refuses it.
    bool fake(uint8_t kind, uint8_t detail, QPoint at = {});
    xcb_keycode_t keycode(xcb_keysym_t key);
};
