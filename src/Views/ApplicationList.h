#pragma once

#include "platform/RunningApplications.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqml.h>

#include <unicode/locid.h>

// The platform's source of running applications, handed to the views.
struct RunningApplicationsForeign {
    Q_GADGET
    QML_FOREIGN(RunningApplications)
    QML_NAMED_ELEMENT(RunningApplications)
    QML_UNCREATABLE("The platform provides the running applications.")
};

// The running applications the process panel offers, sorted by name. Read when it becomes
// active and again on every launch and end while it stays active; deaf while inactive.
class ApplicationList : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RunningApplications* source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        pidRole = Qt::UserRole + 1,
        // The process ID in decimal, as a row compares it with the typed text.
        pidTextRole,
        // The application's name, or "PID {pid}" when it has none.
        nameRole,
        iconNameRole,
    };

    explicit ApplicationList(QObject* parent = nullptr);
    // Stops the source's watching if it is still active.
    ~ApplicationList() override;

    RunningApplications* source() const { return m_source; }
    void setSource(RunningApplications* source);
    bool isActive() const { return m_active; }
    void setActive(bool active);
    int count() const { return int(m_rows.size()); }
    const QList<RunningApplication>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // By name with the locale's collation: case-insensitive, digit runs by their numeric value,
    // equal names in the order given. A missing name counts as the empty text.
    static QList<RunningApplication> sorted(
        QList<RunningApplication> applications, const icu::Locale& locale = icu::Locale::getDefault());

signals:
    void sourceChanged();
    void activeChanged();
    void countChanged();

private:
    void listen(bool on);
    void reload();

    QPointer<RunningApplications> m_source;
    bool m_active = false;
    QList<RunningApplication> m_rows;
};
