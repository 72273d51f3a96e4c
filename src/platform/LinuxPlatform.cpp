#include "platform/LinuxPlatform.h"

#include <QApplication>
#include <QFileInfo>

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
    return {};
}

} // namespace

LinuxPlatform::LinuxPlatform(QObject* parent)
    : Platform(parent)
    , m_settings(QStringLiteral("Kavenluft"), QStringLiteral("Kavenluft"))
{
}

QDateTime LinuxPlatform::now() const
{
    return QDateTime::currentDateTimeUtc();
}

QByteArray LinuxPlatform::storedData(const QString& key) const
{
    return m_settings.value(key).toByteArray();
}

void LinuxPlatform::store(const QString& key, const QByteArray& data)
{
    m_settings.setValue(key, data);
}

QString LinuxPlatform::toolPath(Tool tool) const
{
    if (tool == Tool::pkexec)
        return QStringLiteral("/usr/bin/pkexec");
    const QString besideApp = QCoreApplication::applicationDirPath() + u'/' + toolName(tool);
    if (QFileInfo(besideApp).isExecutable())
        return besideApp;
    return QStringLiteral(KAVENLUFT_LIBEXECDIR) + u'/' + toolName(tool);
}

void LinuxPlatform::beep()
{
    QApplication::beep();
}

std::optional<QVariant> LinuxPlatform::lidProperty(const QString&) const
{
    return std::nullopt;
}

double LinuxPlatform::idleSeconds() const
{
    return 0;
}

bool LinuxPlatform::isScreenSaverRunning() const
{
    return false;
}

void LinuxPlatform::startScreenSaver()
{
}
