#pragma once

#include <xcb/xcb.h>

// The few X11 requests the tray and the orb window make on Qt's own connection.
namespace Xcb {

// Qt's connection to the X server; null on other platforms.
xcb_connection_t* connection();
// XCB_ATOM_NONE when the server does not answer.
xcb_atom_t atom(xcb_connection_t* connection, const char* name);
// Whether some client owns the selection `name` (a tray, a compositing manager).
bool isSelectionOwned(xcb_connection_t* connection, xcb_atom_t selection);

} // namespace Xcb
