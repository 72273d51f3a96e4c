#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class CaffeinateController;
class MenuBar;
class OrbWindow;
class Platform;
class QSocketNotifier;

// The question before quitting while something would be lost; absent when there is nothing to ask.
struct QuitQuestion {
    QString text;
    QString informativeText;

    static std::optional<QuitQuestion> about(const CaffeinateController& controller);
    bool operator==(const QuitQuestion&) const = default;
};

// SIGTERM, SIGINT and SIGHUP, delivered through the event loop. The newest instance hears them.
class QuitSignals : public QObject {
    Q_OBJECT

public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

signals:
    void received();

private:
    int m_sockets[2] = {-1, -1};
    QSocketNotifier* m_notifier = nullptr;
};

// The application's delegate: owns the platform, the one controller, the tray and the orb
// window for the life of the process, asks before quitting and stops the run when it ends.
// SIGTERM, SIGINT, SIGHUP and the end of the session quit without asking.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    // Shows the question and tells whether the user chose to quit.
    using QuitAsker = std::function<bool(const QuitQuestion&)>;

    AppDelegate(std::unique_ptr<Platform> platform, QDBusConnection sessionBus, QObject* parent = nullptr);
    ~AppDelegate() override;

    CaffeinateController& controller() { return *m_controller; }
    OrbWindow& mainWindow() { return *m_mainWindow; }
    MenuBar& menuBar() { return *m_menuBar; }

    // The end of the start-up: shows the orb window and re-reads the lid state whenever a menu
    // opens or the application becomes active.
    void didFinishLaunching();
    // Shows the orb window in front; `activationToken` is the launcher's, if any.
    void openMainWindow(const QString& activationToken = {});
    // Quits, after asking when something would be lost; "Abbrechen" changes nothing.
    void requestQuit();
    // Quits at once: nobody is there to answer (a signal, the end of the session).
    void quitWithoutAsking();

    void setQuitAsker(QuitAsker asker) { m_askQuit = std::move(asker); }

signals:
    // The run is stopped and the event loop is told to end.
    void quitting();

private:
    // Ends the run and waits, within bounds, until its tool has ended.
    void stopRun();

    std::unique_ptr<Platform> m_platform;
    std::unique_ptr<CaffeinateController> m_controller;
    std::unique_ptr<MenuBar> m_menuBar;
    std::unique_ptr<OrbWindow> m_mainWindow;
    QuitSignals m_quitSignals;
    QuitAsker m_askQuit;
    bool m_asking = false;
    bool m_quitting = false;
};

// One instance per session: the first start owns the session-bus name and answers
// org.freedesktop.Application's Activate; a later start calls it and ends.
namespace SingleInstance {

inline const QString serviceName = QStringLiteral("org.kavenluft.Kavenluft");
inline const QString objectPath = QStringLiteral("/org/kavenluft/Kavenluft");

// The launcher's token of this start: the Wayland activation token or the X11 startup id.
// Read before the application object exists, which takes them from the environment.
QVariantMap platformDataFromEnvironment();
// Asks the running instance to show itself; false when none answers.
bool activateRunning(QDBusConnection bus, const QVariantMap& platformData);

} // namespace SingleInstance

// The first instance's side: org.freedesktop.Application on the object it is made for.
class ApplicationService : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    explicit ApplicationService(QObject* exported);

    // Registers the object, then the name; false when another instance owns the name.
    bool claim(QDBusConnection bus);

public slots:
    void Activate(const QVariantMap& platformData);

signals:
    // A later start asks to be shown, with the launcher's token for this platform (or none).
    void activated(const QString& activationToken);
};

// Qt's own texts (a text field's context menu, standard buttons) in the interface's German.
void installQtTranslations();
