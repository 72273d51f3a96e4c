#pragma once

#include "Views/MenuBarGlyph.h"

#include <QDBusConnection>
#include <QMenu>
#include <QObject>

#include <functional>
#include <memory>

class CaffeinateController;
namespace Xcb {
class SelectionWatch;
}
class QAction;
class QActionGroup;
class QDBusServiceWatcher;
class QSystemTrayIcon;

// What the tray icon shows for the controller's state; a running sleep timer wins over a run.
namespace MenuBarIcon {
MenuBarGlyph::State state(const CaffeinateController& controller);
QString accessibilityLabel(const CaffeinateController& controller);
} // namespace MenuBarIcon

// The tray's menu. It holds no state of its own: every row is set from the controller
// whenever the menu opens and whenever an observed field changes, also while it is open.
class MenuBarMenu : public QObject {
    Q_OBJECT

public:
    MenuBarMenu(CaffeinateController& controller, std::function<void()> openMainWindow,
        std::function<void()> quit, QObject* parent = nullptr);
    ~MenuBarMenu() override;

    QMenu* menu() { return &m_menu; }
    // Sets every row from the controller's current state.
    void update();

signals:
    // The menu or one of its submenus opens.
    void opened();

private:
    void build();
    void addStartForMenu();
    void addMelatoninMenu();
    void addScreenSaverChoice();
    QAction* addLabel(QMenu& menu, const QString& text);

    CaffeinateController& m_controller;
    const std::function<void()> m_openMainWindow;
    const std::function<void()> m_quit;

    QMenu m_menu;
    QMenu m_startForMenu;
    QMenu m_melatoninMenu;
    QAction* m_status = nullptr;
    QAction* m_sleepsAfterRunNote = nullptr;
    QAction* m_startStop = nullptr;
    QAction* m_staysAwakeClosed = nullptr;
    QAction* m_sleepsAfterCaffeinate = nullptr;
    QAction* m_melatoninSubmenu = nullptr;
    QAction* m_melatoninEndsAt = nullptr;
    QAction* m_extendMelatonin = nullptr;
    QAction* m_cancelMelatonin = nullptr;
    QActionGroup* m_screenSaverGroup = nullptr;
    QAction* m_withoutScreenSaver = nullptr;
    QAction* m_withScreenSaver = nullptr;
};

// Tells when a tray exists: a status-notifier watcher with a registered host on the session
// bus, or an X11 system tray. Qt decides once per process whether a tray exists, so the icon
// must not be made before one does.
class TrayHost : public QObject {
    Q_OBJECT

public:
    explicit TrayHost(QDBusConnection bus, QObject* parent = nullptr);
    ~TrayHost() override;

    bool isAvailable() const { return m_available; }

signals:
    // A tray became available. Once the icon exists, Qt registers it again with a watcher
    // that comes back, and an X11 tray that is replaced takes it in again.
    void available();

private slots:
    void watcherHostChanged();

private:
    void askWatcher();
    void setAvailable();

    QDBusConnection m_bus;
    QDBusServiceWatcher* m_watcher = nullptr;
    std::unique_ptr<Xcb::SelectionWatch> m_x11Tray;
    bool m_available = false;
};

// The tray icon with its menu. Left click (activation) opens the orb window; the menu opens
// on the context click. Made once a tray exists; without any tray the orb window is the way in.
class MenuBar : public QObject {
    Q_OBJECT

public:
    MenuBar(CaffeinateController& controller, std::function<void()> openMainWindow,
        std::function<void()> quit, QDBusConnection bus, QObject* parent = nullptr);
    ~MenuBar() override;

    MenuBarMenu& menu() { return m_menu; }
    // Absent until a tray exists.
    QSystemTrayIcon* trayIcon() { return m_trayIcon.get(); }

private:
    void makeTrayIcon();
    void updateIcon();

    CaffeinateController& m_controller;
    const std::function<void()> m_openMainWindow;
    MenuBarMenu m_menu;
    TrayHost m_host;
    std::unique_ptr<QSystemTrayIcon> m_trayIcon;
};
