#pragma once

#include <QAbstractNativeEventFilter>

#include <functional>

#include <xcb/xcb.h>

// The few X11 requests the tray and the orb window make on Qt's own connection.
namespace Xcb {

// Qt's connection to the X server; null on other platforms.
xcb_connection_t* connection();
// XCB_ATOM_NONE when the server does not answer.
xcb_atom_t atom(xcb_connection_t* connection, const char* name);
// Whether some client owns the selection `name` (a tray, a compositing manager).
bool isSelectionOwned(xcb_connection_t* connection, xcb_atom_t selection);

// Calls `changed` whenever a selection gets a new owner or loses its owner, as when a tray or
// a compositing manager starts or ends. Needs the server's XFixes extension; quiet without it.
class SelectionWatch : public QAbstractNativeEventFilter {
public:
    SelectionWatch(xcb_connection_t* connection, xcb_atom_t selection, std::function<void()> changed);
    ~SelectionWatch() override;
    SelectionWatch(const SelectionWatch&) = delete;
    SelectionWatch& operator=(const SelectionWatch&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    const xcb_atom_t m_selection;
    const std::function<void()> m_changed;
    int m_notifyEvent = -1;
};

} // namespace Xcb
