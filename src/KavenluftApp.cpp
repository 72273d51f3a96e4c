/*
 * Ties the controller, the tray menu and the orb window together and sees to an orderly end of the
 * process. Requests from the menu and the window pass through requestQuit(), which may ask first;
 * Unix signals and the end of the session go straight to quitWithoutAsking(), which stops the run
 * before it ends the event loop. A second start reaches the first over D-Bus: activateRunning()
 * calls Activate(), which passes the launcher's token on as a signal. QuitSignals turns a Unix
 * signal into a Qt signal by way of a socket pair.
 */
#include "KavenluftApp.h"

#include "CaffeinateController.h"
#include "MainWindow.h"
#include "Views/MenuBar.h"
#include "platform/Platform.h"

#include <QApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QEventLoop>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>
#include <QTranslator>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Long enough for the run's own escalation to a kill.
constexpr int stopWaitMSecs = 5000;

bool askWithDialog(const QuitQuestion& question)
{
    QMessageBox box;
    box.setWindowTitle(QStringLiteral("Kavenluft"));
    box.setText(question.text);
    box.setInformativeText(question.informativeText);
    QPushButton* quit = box.addButton(QStringLiteral("Beenden"), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
    box.setDefaultButton(quit);
    // Escape and closing the dialog count as "Abbrechen", so neither can quit by accident.
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == quit;
}

} // namespace

// A running command takes precedence over the lost sleep: when both apply, the title names the
// command and the informative text mentions both.
std::optional<QuitQuestion> QuitQuestion::about(const CaffeinateController& controller)
{
    const bool commandRuns = controller.session() && controller.session()->command;
    const bool sleepWouldBeLost = controller.melatoninSession() || controller.willSleepAfterSession();
    if (commandRuns)
        return QuitQuestion {QStringLiteral("Ein Befehl läuft noch"),
            sleepWouldBeLost
                ? QStringLiteral("Beim Beenden wird der Befehl abgebrochen und der Rechner schläft nicht "
                                 "automatisch ein.")
                : QStringLiteral("Beim Beenden wird der Befehl abgebrochen.")};
    if (sleepWouldBeLost)
        return QuitQuestion {QStringLiteral("Melatonin ist aktiv"),
            QStringLiteral("Beim Beenden schläft der Rechner nicht automatisch ein.")};
    return std::nullopt;
}

AppDelegate::AppDelegate(std::unique_ptr<Platform> platform, QDBusConnection sessionBus, QObject* parent)
    : QObject(parent)
    , m_platform(std::move(platform))
    , m_controller(std::make_unique<CaffeinateController>(*m_platform))
    , m_askQuit(askWithDialog)
{
    // openMainWindow() uses m_mainWindow, which is made in the next statement, so this callback
    // may run only after that.
    m_menuBar = std::make_unique<MenuBar>(
        *m_controller, [this] { openMainWindow(); }, [this] { requestQuit(); }, std::move(sessionBus));
    m_mainWindow = std::make_unique<OrbWindow>(*m_controller, *m_platform);
    connect(m_mainWindow.get(), &OrbWindow::quitRequested, this, &AppDelegate::requestQuit);
    // However the application ends, the run ends with it.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &AppDelegate::stopRun);
    connect(qApp, &QGuiApplication::commitDataRequest, this, &AppDelegate::quitWithoutAsking);
    connect(&m_quitSignals, &QuitSignals::received, this, &AppDelegate::quitWithoutAsking);
}

AppDelegate::~AppDelegate()
{
    // Both hold on to the controller, so they go first; the controller and then the platform
    // follow as members, in reverse order of declaration.
    m_mainWindow.reset();
    m_menuBar.reset();
}

void AppDelegate::didFinishLaunching()
{
    openMainWindow();
    connect(&m_menuBar->menu(), &MenuBarMenu::opened, m_controller.get(), &CaffeinateController::refreshLid);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            m_controller->refreshLid();
    });
}

void AppDelegate::openMainWindow(const QString& activationToken)
{
    m_mainWindow->present(activationToken);
}

void AppDelegate::requestQuit()
{
    // The dialog runs its own event loop, so a second request can arrive while it is open. It is
    // dropped instead of opening another dialog.
    if (m_asking || m_quitting)
        return;
    if (const std::optional<QuitQuestion> question = QuitQuestion::about(*m_controller)) {
        m_asking = true;
        const bool quit = m_askQuit(*question);
        m_asking = false;
        // A signal may have quit the application while the dialog was open; then the answer no
        // longer matters.
        if (!quit || m_quitting)
            return;
    }
    quitWithoutAsking();
}

void AppDelegate::quitWithoutAsking()
{
    if (m_quitting)
        return;
    // Set before stopRun(), whose event loop can deliver another quit request. Without the flag
    // that request would start the whole sequence again.
    m_quitting = true;
    stopRun();
    emit quitting();
    // This leads to aboutToQuit and so to stopRun() once more, which does not wait again if the
    // session is already gone.
    QCoreApplication::quit();
}

// The session may outlast stop(), so a local event loop waits for the first sessionChanged or for
// 5000 ms, whichever comes first. Both connections are bound to the local loop and vanish with it.
void AppDelegate::stopRun()
{
    m_controller->stop();
    if (!m_controller->session())
        return;
    QEventLoop ended;
    QTimer::singleShot(stopWaitMSecs, &ended, &QEventLoop::quit);
    connect(m_controller.get(), &CaffeinateController::sessionChanged, &ended, &QEventLoop::quit);
    ended.exec();
}

namespace SingleInstance {

// An unset or empty variable adds no key. Both tokens are sent when present, because the receiving
// instance picks the one for its platform.
QVariantMap platformDataFromEnvironment()
{
    QVariantMap data;
    if (const QString token = qEnvironmentVariable("XDG_ACTIVATION_TOKEN"); !token.isEmpty())
        data.insert(QStringLiteral("activation-token"), token);
    if (const QString startupId = qEnvironmentVariable("DESKTOP_STARTUP_ID"); !startupId.isEmpty())
        data.insert(QStringLiteral("desktop-startup-id"), startupId);
    return data;
}

bool activateRunning(QDBusConnection bus, const QVariantMap& platformData)
{
    QDBusMessage activate = QDBusMessage::createMethodCall(
        serviceName, objectPath, QStringLiteral("org.freedesktop.Application"), QStringLiteral("Activate"));
    activate << platformData;
    // The call blocks until an answer comes. An error, such as a name without an owner, is a
    // different message type and gives false.
    return bus.call(activate).type() == QDBusMessage::ReplyMessage;
}

} // namespace SingleInstance

ApplicationService::ApplicationService(QObject* exported)
    : QDBusAbstractAdaptor(exported)
{
}

bool ApplicationService::claim(QDBusConnection bus)
{
    // The object comes before the name, so whoever sees the name can already call Activate().
    // ExportAdaptors makes this adaptor visible through its parent.
    if (!bus.registerObject(SingleInstance::objectPath, parent(), QDBusConnection::ExportAdaptors))
        return false;
    // Without queueing, a name already taken is refused at once; otherwise this process would wait
    // in line and inherit it later.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply
        = bus.interface()->registerService(SingleInstance::serviceName,
            QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered)
        return true;
    bus.unregisterObject(SingleInstance::objectPath);
    return false;
}

void ApplicationService::Activate(const QVariantMap& platformData)
{
    // A key that was not sent gives an empty token, and the activation still goes through.
    const QString token = platformData
                              .value(OrbWindow::placesItself() ? QStringLiteral("activation-token")
                                                               : QStringLiteral("desktop-startup-id"))
                              .toString();
    emit activated(token);
}

namespace {

constexpr int quitSignalNumbers[] = {SIGTERM, SIGINT, SIGHUP};
// The write end of the newest QuitSignals: the handler may do no more than write to it.
volatile sig_atomic_t signalWriteEnd = -1;

void noteSignal(int)
{
    const char byte = 1;
    // write() is among the few calls allowed in a signal handler. Its result is ignored, as
    // nothing could be done about a failure here.
    [[maybe_unused]] const ssize_t written = ::write(signalWriteEnd, &byte, 1);
}

} // namespace

QuitSignals::QuitSignals(QObject* parent)
    : QObject(parent)
{
    // Socket 0 is written by the handler, socket 1 is read by the event loop. Close-on-exec keeps
    // both out of child programs. On failure m_notifier stays null, which tells the destructor
    // that there is nothing to undo.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_sockets) != 0) {
        qWarning("Kavenluft: Signale zum Beenden können nicht empfangen werden.");
        return;
    }
    m_notifier = new QSocketNotifier(m_sockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        // One byte stands for one signal. Bytes still waiting activate the notifier again.
        if (::read(m_sockets[1], &byte, 1) == 1)
            emit received();
    });
    // Set before the handlers are installed, so that the first signal already finds its socket.
    signalWriteEnd = m_sockets[0];
    struct sigaction action { };
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : quitSignalNumbers)
        ::sigaction(number, &action, nullptr);
}

QuitSignals::~QuitSignals()
{
    if (!m_notifier)
        return;
    // An older instance must leave the handlers of a newer one alone. For the newest, the handlers
    // go before the sockets close, so that none writes to a closed descriptor.
    if (signalWriteEnd == m_sockets[0]) {
        for (const int number : quitSignalNumbers)
            ::signal(number, SIG_DFL);
        signalWriteEnd = -1;
    }
    delete m_notifier;
    ::close(m_sockets[0]);
    ::close(m_sockets[1]);
}

void installQtTranslations()
{
    // The interface is German, so Qt's texts are too, in the user's variant where there is one.
    QLocale locale;
    // A user's de_AT stays as it is, while en_US becomes de_DE.
    if (locale.language() != QLocale::German)
        locale = QLocale(QLocale::German, QLocale::Germany);
    auto* translator = new QTranslator(qApp);
    if (translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}
