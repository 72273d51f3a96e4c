#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

#include <xcb/xcb.h>

class QSocketNotifier;

// The processes behind the windows that the X11 window manager lists (_NET_CLIENT_LIST with
// each window's _NET_WM_PID), on a connection of its own to $DISPLAY. Nothing without a server
// or in a Wayland session.
class X11Clients : public QObject {
    Q_OBJECT

public:
    struct Client {
        qint32 pid = 0;
        // The desktop ids the window's hints name, the likeliest first.
        QStringList desktopIds;

        bool operator==(const Client&) const = default;
    };

    explicit X11Clients(QObject* parent = nullptr);
    ~X11Clients() override;
    X11Clients(const X11Clients&) = delete;
    X11Clients& operator=(const X11Clients&) = delete;

    // Read from the server now, one entry per process, in the window manager's order. Docks,
    // desktops and windows kept off the task bar are left out.
    QList<Client> clients();
    // On: `changed` follows every change of the client list. Off: the server tells nothing.
    void setWatching(bool watching);

signals:
    void changed();

private:
    enum Atom {
        clientList,
        pid,
        gtkApplicationId,
        kdeDesktopFile,
        windowType,
        typeDock,
        typeDesktop,
        state,
        skipTaskbar,
        utf8String,
        atomCount
    };

    bool connectOnce();
    void readEvents();

    bool m_triedToConnect = false;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_atoms[atomCount] {};
    QSocketNotifier* m_notifier = nullptr;
};
