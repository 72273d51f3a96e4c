#pragma once

#include "platform/ApplicationUnits.h"
#include "platform/X11Clients.h"

#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// One running application as the desktop knows it.
struct RunningApplication {
    qint32 pid = 0;
    // The localised name of its desktop entry, else the process name; empty when neither is known.
    QString name;
    // The entry's icon: a theme icon name or an absolute file path; empty when it has none.
    QString iconName;

    bool operator==(const RunningApplication&) const = default;
};

// The user's running regular applications, never Kavenluft itself. Launches and ends are
// heard only while watching, so nothing wakes the app while nobody looks at the list.
class RunningApplications : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // In the desktop's order, as last read.
    virtual QList<RunningApplication> applications() const = 0;
    // On: reads the list now and again on every launch and end, each time followed by
    // `applicationsChanged`. Off: hears nothing.
    virtual void setWatching(bool watching) = 0;

signals:
    void applicationsChanged();
};

// The real source: the systemd user manager's application units, and the X11 client list for
// whatever runs outside them; names and icons from the desktop entries.
class DesktopApplications : public RunningApplications {
    Q_OBJECT

public:
    explicit DesktopApplications(
        QDBusConnection sessionBus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    QList<RunningApplication> applications() const override { return m_applications; }
    void setWatching(bool watching) override;
    // The desktop entry's name of a listed application, as last read; absent for one without an
    // entry. Answers at once, so it can tell names to ProcessLookup.
    std::optional<QString> applicationName(qint32 pid) const;

private:
    void collect();

    ApplicationUnits m_units;
    X11Clients m_clients;
    bool m_watching = false;
    bool m_unitsRead = false;
    QList<RunningApplication> m_applications;
    QHash<qint32, QString> m_entryNames;
};
