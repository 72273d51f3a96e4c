/*
 * Shows the controller's state as a tray icon with a context menu and turns menu clicks into
 * controller calls. Data runs one way: a click changes the controller, whose change signals then
 * make the menu and the icon read it again. The icon has to wait for a tray, so one class looks
 * for an X11 tray or a status notifier host and signals once when it finds one. Until then the
 * menu exists and stays current, but no icon does.
 */
#include "Views/MenuBar.h"

#include "CaffeinateController.h"
#include "TimeFormat.h"
#include "platform/BusNames.h"
#include "platform/Logging.h"
#include "platform/Xcb.h"

#include <QActionGroup>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QSystemTrayIcon>

namespace {

const BusNames::Object& watcher = BusNames::statusNotifierWatcher;

} // namespace

namespace MenuBarIcon {

MenuBarGlyph::State state(const CaffeinateController& controller)
{
    if (controller.melatoninSession())
        return MenuBarGlyph::State::melatonin;
    if (controller.session())
        return MenuBarGlyph::State::awake;
    return MenuBarGlyph::State::idle;
}

QString accessibilityLabel(const CaffeinateController& controller)
{
    switch (state(controller)) {
    case MenuBarGlyph::State::melatonin:
        return QStringLiteral("Kavenluft – Melatonin aktiv");
    case MenuBarGlyph::State::awake:
        return QStringLiteral("Kavenluft – Rechner bleibt wach");
    case MenuBarGlyph::State::idle:
        // Leaves the switch for the return below it. With no default case, the compiler can warn
        // when a new state is not handled here.
        break;
    }
    return QStringLiteral("Kavenluft – inaktiv");
}

} // namespace MenuBarIcon

MenuBarMenu::MenuBarMenu(CaffeinateController& controller, std::function<void()> openMainWindow,
    std::function<void()> quit, QObject* parent)
    : QObject(parent)
    , m_controller(controller)
    , m_openMainWindow(std::move(openMainWindow))
    , m_quit(std::move(quit))
    , m_startForMenu(QStringLiteral("Starten für"))
    , m_melatoninMenu(QStringLiteral("Melatonin"))
{
    // The rows must exist before the first update, which dereferences the action pointers that are
    // null until now.
    build();
    update();
    // Qt runs slots in the order they were connected, so listeners of opened() are called before
    // the main menu's rows are refreshed for that opening.
    for (QMenu* each : {&m_menu, &m_startForMenu, &m_melatoninMenu})
        connect(each, &QMenu::aboutToShow, this, &MenuBarMenu::opened);
    connect(&m_menu, &QMenu::aboutToShow, this, &MenuBarMenu::update);
    // A controller value that update() reads needs its change signal in this list; otherwise its
    // row stays stale in an open menu until the next opening.
    for (auto changed : {&CaffeinateController::sessionChanged,
             &CaffeinateController::melatoninSessionChanged, &CaffeinateController::staysAwakeClosedChanged,
             &CaffeinateController::isChangingLidChanged, &CaffeinateController::optionsChanged,
             &CaffeinateController::melatoninChanged, &CaffeinateController::willSleepAfterSessionChanged})
        connect(&m_controller, changed, this, &MenuBarMenu::update);
}

MenuBarMenu::~MenuBarMenu() = default;

QAction* MenuBarMenu::addLabel(QMenu& menu, const QString& text)
{
    QAction* label = menu.addAction(text);
    label->setEnabled(false);
    return label;
}

void MenuBarMenu::build()
{
    m_status = addLabel(m_menu, {});
    m_sleepsAfterRunNote = addLabel(m_menu, QStringLiteral("Danach geht der Rechner in den Ruhezustand"));
    // The session is checked at the click, not when the row was labelled, so the action follows
    // the controller even if the text is behind.
    m_startStop = m_menu.addAction({}, this, [this] {
        if (m_controller.session())
            m_controller.stop();
        else
            m_controller.start();
    });
    addStartForMenu();
    m_menu.addSeparator();

    m_staysAwakeClosed = m_menu.addAction(QStringLiteral("Auch zugeklappt wach"));
    m_staysAwakeClosed->setCheckable(true);
    // Listens to triggered, not toggled: setChecked() in update() emits toggled but not triggered,
    // so refreshing the mark cannot call back into the controller. The new value is the opposite
    // of the controller's, not of the mark, which Qt has already flipped by then.
    connect(m_staysAwakeClosed, &QAction::triggered, this,
        [this] { m_controller.setStaysAwakeClosed(!m_controller.staysAwakeClosed()); });
    m_sleepsAfterCaffeinate = m_menu.addAction(QStringLiteral("Danach schlafen"));
    m_sleepsAfterCaffeinate->setCheckable(true);
    connect(m_sleepsAfterCaffeinate, &QAction::triggered, this,
        [this] { m_controller.setSleepsAfterCaffeinate(!m_controller.sleepsAfterCaffeinate()); });
    addMelatoninMenu();
    m_menu.addSeparator();

    addScreenSaverChoice();
    m_menu.addAction(
        QStringLiteral("Bildschirmschoner starten"), this, [this] { m_controller.startScreenSaver(); });
    m_menu.addSeparator();

    m_menu.addAction(QStringLiteral("Kavenluft öffnen …"), this, [this] { m_openMainWindow(); });
    QAction* quit = m_menu.addAction(QStringLiteral("Beenden"), this, [this] { m_quit(); });
    // Context menus may hide shortcuts depending on platform and style, hence the explicit request
    // on the next line.
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setShortcutVisibleInContextMenu(true);
}

void MenuBarMenu::addStartForMenu()
{
    for (const std::int64_t minutes : DurationPreset::minutes)
        m_startForMenu.addAction(DurationPreset::label(minutes), this,
            [this, minutes] { m_controller.start(std::optional(minutes)); });
    m_startForMenu.addSeparator();
    m_startForMenu.addAction(
        QStringLiteral("Unbegrenzt"), this, [this] { m_controller.start(std::nullopt); });
    m_menu.addMenu(&m_startForMenu);
}

void MenuBarMenu::addMelatoninMenu()
{
    addLabel(m_melatoninMenu, QStringLiteral("Ruhezustand in …"));
    for (const std::int64_t minutes : MelatoninPreset::menuMinutes)
        m_melatoninMenu.addAction(
            DurationPreset::label(minutes), this, [this, minutes] { m_controller.startMelatonin(minutes); });
    // addMenu() takes no ownership; the submenu stays a member. The returned action is kept
    // because update() hides and disables the submenu through it.
    m_melatoninSubmenu = m_menu.addMenu(&m_melatoninMenu);
    // These three rows sit in the main menu and take the submenu's place while a timer runs.
    m_melatoninEndsAt = addLabel(m_menu, {});
    m_extendMelatonin = m_menu.addAction(
        QStringLiteral("15 Min. später"), this, [this] { m_controller.extendMelatonin(15); });
    m_cancelMelatonin = m_menu.addAction(
        QStringLiteral("Melatonin abbrechen"), this, [this] { m_controller.cancelMelatonin(); });
}

void MenuBarMenu::addScreenSaverChoice()
{
    // An exported menu drops a section's text, so the title is a disabled item.
    addLabel(m_menu, QStringLiteral("Bildschirmschoner"));
    m_screenSaverGroup = new QActionGroup(this);
    // The option is changed first, because needsRestart() is asked about the new mode. A choice
    // that needs no restart leaves a run untouched.
    const auto choose = [this](ScreenSaverMode mode) {
        m_controller.changeOptions([mode](CaffeinateOptions& options) { options.screenSaverMode = mode; });
        if (m_controller.needsRestart())
            m_controller.restart();
    };
    m_withoutScreenSaver = m_menu.addAction(
        QStringLiteral("Ohne Bildschirmschoner"), this, [choose] { choose(ScreenSaverMode::block); });
    m_withScreenSaver = m_menu.addAction(
        QStringLiteral("Mit Bildschirmschoner"), this, [choose] { choose(ScreenSaverMode::allow); });
    for (QAction* choice : {m_withoutScreenSaver, m_withScreenSaver}) {
        choice->setCheckable(true);
        // The group is exclusive by default, so checking one choice unchecks the other.
        m_screenSaverGroup->addAction(choice);
    }
}

void MenuBarMenu::update()
{
    const bool running = m_controller.session().has_value();
    const bool closedAwake = m_controller.staysAwakeClosed();
    const auto& timer = m_controller.melatoninSession();

    if (running)
        m_status->setText(QStringLiteral("Aktiv – Rechner bleibt wach"));
    else if (closedAwake)
        m_status->setText(QStringLiteral("Inaktiv – Rechner bleibt trotzdem wach"));
    else
        m_status->setText(QStringLiteral("Inaktiv – Ruhezustand erlaubt"));
    m_sleepsAfterRunNote->setVisible(m_controller.willSleepAfterSession());
    m_startStop->setText(running ? QStringLiteral("Stoppen") : QStringLiteral("Starten"));

    // Without a lid the row still shows while the setting is on, so that it can be switched off:
    // hasLid() false and closedAwake true gives a visible, checked row.
    m_staysAwakeClosed->setVisible(m_controller.hasLid() || closedAwake);
    m_staysAwakeClosed->setEnabled(!m_controller.isChangingLid());
    m_staysAwakeClosed->setChecked(closedAwake);
    // Staying awake when closed disables this row but keeps its mark, so the stored choice remains
    // readable.
    m_sleepsAfterCaffeinate->setEnabled(!closedAwake);
    m_sleepsAfterCaffeinate->setChecked(m_controller.sleepsAfterCaffeinate());

    m_melatoninSubmenu->setVisible(!timer);
    m_melatoninSubmenu->setEnabled(!closedAwake);
    for (QAction* row : {m_melatoninEndsAt, m_extendMelatonin, m_cancelMelatonin})
        row->setVisible(timer.has_value());
    if (timer)
        m_melatoninEndsAt->setText(
            QStringLiteral("Melatonin – Ruhezustand um %1").arg(TimeFormat::shortTime(timer->endsAt)));

    // Any mode other than block counts as "with screen saver", so one of the two rows is always
    // marked.
    const bool blocks = m_controller.options().screenSaverMode == ScreenSaverMode::block;
    m_withoutScreenSaver->setChecked(blocks);
    m_withScreenSaver->setChecked(!blocks);
}

TrayHost::TrayHost(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
    // X11 is tried first. If a tray already owns the selection, the constructor ends here and sets
    // up no D-Bus watch.
    if (xcb_connection_t* connection = Xcb::connection()) {
        const xcb_atom_t tray = Xcb::atom(connection, "_NET_SYSTEM_TRAY_S0");
        if (Xcb::isSelectionOwned(connection, tray)) {
            // Set directly, without the signal: nobody can be connected during construction, so
            // the owner has to read isAvailable() afterwards.
            m_available = true;
            return;
        }
        m_x11Tray = std::make_unique<Xcb::SelectionWatch>(connection, tray, [this, connection, tray] {
            // Ownership is checked again in the callback, so a call that finds no owner does not
            // announce a tray.
            if (Xcb::isSelectionOwned(connection, tray))
                setAvailable();
        });
    }
    if (!m_bus.isConnected())
        return;
    m_watcher
        = new QDBusServiceWatcher(watcher.service, m_bus, QDBusServiceWatcher::WatchForRegistration, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, this, &TrayHost::askWatcher);
    m_bus.connect(watcher.service, watcher.path, watcher.interface,
        QStringLiteral("StatusNotifierHostRegistered"), this, SLOT(watcherHostChanged()));
    // Asked after both subscriptions are in place, so a watcher that appears in between is not
    // missed. Asking twice does no harm, since availability is announced only once.
    if (m_bus.interface()->isServiceRegistered(watcher.service))
        askWatcher();
}

TrayHost::~TrayHost() = default;

// The string-based D-Bus connection finds its target by name among the declared slots, which
// askWatcher() is not.
void TrayHost::watcherHostChanged()
{
    askWatcher();
}

// Reads the property asynchronously, so the caller does not wait. An answer of false changes
// nothing; the host's registration signal or a newly registered watcher leads to another question.
void TrayHost::askWatcher()
{
    if (m_available)
        return;
    QDBusMessage get = QDBusMessage::createMethodCall(
        watcher.service, watcher.path, BusNames::propertiesInterface, QStringLiteral("Get"));
    get << watcher.interface << QStringLiteral("IsStatusNotifierHostRegistered");
    auto* call = new QDBusPendingCallWatcher(m_bus.asyncCall(get), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        // Properties.Get wraps its result in a variant, so the boolean is unpacked in two steps.
        const QDBusPendingReply<QDBusVariant> reply = *finished;
        if (reply.isError())
            qCDebug(lcPlatform) << "The tray watcher does not say whether a host is there:"
                                << reply.error().message();
        else if (reply.value().variant().toBool())
            setAvailable();
    });
}

void TrayHost::setAvailable()
{
    // The X11 watch and several pending replies can all arrive here; only the first emits. The
    // flag is never reset.
    if (m_available)
        return;
    m_available = true;
    emit available();
}

// The callback is copied into the member before it is moved into the menu. This relies on
// m_openMainWindow being declared before m_menu, since members are initialised in declaration
// order.
MenuBar::MenuBar(CaffeinateController& controller, std::function<void()> openMainWindow,
    std::function<void()> quit, QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_controller(controller)
    , m_openMainWindow(openMainWindow)
    , m_menu(controller, std::move(openMainWindow), std::move(quit))
    , m_host(std::move(bus))
{
    if (m_host.isAvailable())
        makeTrayIcon();
    else
        connect(&m_host, &TrayHost::available, this, &MenuBar::makeTrayIcon);
}

// Defined here, where QSystemTrayIcon is a complete type, as its unique_ptr requires. The icon is
// declared after the menu and so is destroyed before the menu it points to, which it does not own.
MenuBar::~MenuBar() = default;

void MenuBar::makeTrayIcon()
{
    if (m_trayIcon)
        return;
    m_trayIcon = std::make_unique<QSystemTrayIcon>();
    m_trayIcon->setContextMenu(m_menu.menu());
    // Sets the icon before show(), since Qt warns about a tray icon shown without one.
    updateIcon();
    connect(&m_controller, &CaffeinateController::sessionChanged, this, &MenuBar::updateIcon);
    connect(&m_controller, &CaffeinateController::melatoninSessionChanged, this, &MenuBar::updateIcon);
    connect(m_trayIcon.get(), &QSystemTrayIcon::activated, this,
        [this](QSystemTrayIcon::ActivationReason reason) {
            // Only a plain click opens the window; double, middle and context clicks are ignored
            // here.
            if (reason == QSystemTrayIcon::Trigger)
                m_openMainWindow();
        });
    m_trayIcon->show();
}

// Dereferences m_trayIcon, so it may run only after makeTrayIcon() has created it; the
// controller's signals are connected there for that reason.
void MenuBar::updateIcon()
{
    m_trayIcon->setIcon(MenuBarGlyph::icon(MenuBarIcon::state(m_controller)));
    m_trayIcon->setToolTip(MenuBarIcon::accessibilityLabel(m_controller));
}
