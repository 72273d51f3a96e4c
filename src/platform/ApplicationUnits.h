#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// The applications that the desktop started in units of the systemd user manager
// (app-[<launcher>-]<desktop id>-<random>.scope, app-[<launcher>-]<desktop id>[@<random>].service).
// Reads are asynchronous; the manager's signals are heard only while watching.
class ApplicationUnits : public QObject {
    Q_OBJECT

public:
    struct Application {
        qint32 pid = 0;
        // The desktop ids the unit's name may stand for, the likeliest first.
        QStringList desktopIds;

        bool operator==(const Application&) const = default;
    };

    explicit ApplicationUnits(QDBusConnection sessionBus, QObject* parent = nullptr);

    // As last read, in the manager's order; never a unit that holds this process.
    QList<Application> applications() const { return m_applications; }
    // On: subscribes to the manager's signals and reads the units now and after every
    // application unit that comes or goes, each read ending in `changed`. Off: unsubscribes.
    void setWatching(bool watching);

    // The desktop ids that a unit name may stand for; empty for a unit that is no application's.
    static QStringList desktopIds(const QString& unitName);

signals:
    void changed();

private slots:
    void unitCameOrWent(const QString& unitName);
    void jobRemoved(uint id, const QDBusObjectPath& job, const QString& unitName, const QString& result);

private:
    struct Unit {
        QString name;
        QList<qint32> pids;
    };

    void read();
    void readProcesses(quint64 generation, const QStringList& unitNames);
    void publish(const QList<Unit>& units);
    void connectSignal(const char* name, const char* slot);
    void disconnectSignal(const char* name, const char* slot);

    QDBusConnection m_bus;
    bool m_watching = false;
    // Each read carries the generation it began in; answers of an older read are dropped.
    quint64 m_generation = 0;
    QList<Application> m_applications;
};
