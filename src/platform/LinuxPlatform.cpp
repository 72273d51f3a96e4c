/*
 * Answers the controller's questions to the operating system, mostly by passing each on to a
 * member object that knows one source: settings, lid, idle time, screen saver, sleep signal or
 * running applications. Only the lid keys and the tool paths are translated here. The constructor
 * also hands ProcessLookup a callback into this object, which the destructor takes back.
 */
#include "platform/LinuxPlatform.h"

#include "System.h"

#include <QApplication>
#include <QDir>

#include <utility>

namespace {

QString toolName(Platform::Tool tool)
{
    switch (tool) {
    case Platform::Tool::caffeinate:
        return QStringLiteral("caffeinate");
    case Platform::Tool::pmset:
        return QStringLiteral("pmset");
    case Platform::Tool::pkexec:
        return QStringLiteral("pkexec");
    }
    // Reached only for a value outside the enumeration; without a default label the compiler can
    // warn when a new tool has no case.
    return {};
}

} // namespace

LinuxPlatform::LinuxPlatform(QObject* parent)
    : Platform(parent)
    , m_settings(QStringLiteral("Kavenluft"), QStringLiteral("Kavenluft"))
    // Without "..": pkexec matches the program path against the polkit action's literally.
    , m_toolsFolder(QDir::cleanPath(
          QCoreApplication::applicationDirPath() + QStringLiteral("/" KAVENLUFT_TOOLS_FROM_BINDIR)))
{
    connect(&m_sleepWatcher, &SleepWatcher::willSleep, this, &Platform::willSleep);
    // The callback captures this object and reads its application list, so it must not outlive it.
    ProcessLookup::setApplicationNameResolver(
        [this](qint32 pid) { return m_applications.applicationName(pid); });
}

LinuxPlatform::~LinuxPlatform()
{
    // Runs before the members are destroyed, so no lookup can reach m_applications once it is
    // gone.
    ProcessLookup::setApplicationNameResolver({});
}

QDateTime LinuxPlatform::now() const
{
    return QDateTime::currentDateTimeUtc();
}

QByteArray LinuxPlatform::storedData(const QString& key) const
{
    // A missing key reads as an invalid QVariant, which converts to an empty array; a stored empty
    // array looks the same to the caller.
    return m_settings.value(key).toByteArray();
}

void LinuxPlatform::store(const QString& key, const QByteArray& data)
{
    m_settings.setValue(key, data);
}

// Only the app's own libexec folder, never PATH: other packages have programs of these names.
QString LinuxPlatform::toolPath(Tool tool) const
{
    // The one tool taken from a fixed system path and not from the app's folder.
    if (tool == Tool::pkexec)
        return QStringLiteral("/usr/bin/pkexec");
    return m_toolsFolder + u'/' + toolName(tool);
}

void LinuxPlatform::beep()
{
    QApplication::beep();
}

std::optional<QVariant> LinuxPlatform::lidProperty(const QString& key) const
{
    if (key == u"SleepDisabled") {
        const auto disabled = m_lid.sleepDisabled();
        // Keeps three answers apart: true, false, and absent when logind could not be asked. A
        // false is still a present value.
        return disabled ? std::optional<QVariant>(*disabled) : std::nullopt;
    }
    // The presence of the value is the answer: it is true with a lid and absent without one, never
    // false.
    if (key == u"AppleClamshellState")
        return m_lid.hasLid() ? std::optional<QVariant>(true) : std::nullopt;
    return std::nullopt;
}

double LinuxPlatform::idleSeconds() const
{
    return m_idleTime.seconds();
}

bool LinuxPlatform::isScreenSaverRunning() const
{
    return m_screenSaver.isRunning();
}

void LinuxPlatform::startScreenSaver(ScreenSaverStarted started)
{
    m_screenSaver.start(std::move(started));
}
