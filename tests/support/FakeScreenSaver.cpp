#include "FakeScreenSaver.h"

#include <utility>

ScreenSaverRecorder::ScreenSaverRecorder(QString service, QString path, bool active)
    : FakeService(std::move(service), std::move(path)), isActive(active)
{
}

QList<bool> ScreenSaverRecorder::setActiveCalls() const
{
    const QMutexLocker lock(&mutex);
    return calls;
}

bool ScreenSaverRecorder::GetActive() const
{
    const QMutexLocker lock(&mutex);
    return isActive;
}

bool ScreenSaverRecorder::SetActive(bool active)
{
    const QMutexLocker lock(&mutex);
    calls.append(active);
    isActive = active;
    return true;
}

FakeScreenSaver::FakeScreenSaver(bool active, uint idleMilliseconds)
    : ScreenSaverRecorder(QStringLiteral("org.freedesktop.ScreenSaver"),
                          QStringLiteral("/org/freedesktop/ScreenSaver"), active),
      idleMilliseconds(idleMilliseconds)
{
}

FakeGnomeScreenSaver::FakeGnomeScreenSaver(bool active)
    : ScreenSaverRecorder(QStringLiteral("org.gnome.ScreenSaver"),
                          QStringLiteral("/org/gnome/ScreenSaver"), active)
{
}
