#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>

#include <array>
#include <optional>

// The desktop's wish for less motion, from the settings portal: GNOME's animations switched
// off, or KDE's animation speed set to instant. Followed as it changes; off where the desktop
// says nothing.
class ReduceMotion : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isOn READ isOn NOTIFY changed)

public:
    explicit ReduceMotion(
        QDBusConnection sessionBus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    bool isOn() const;

signals:
    void changed();

private slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    struct Setting {
        QString group;
        QString key;
        // Whether a value of this setting asks for less motion; absent for a value it cannot read.
        std::optional<bool> (*reduces)(const QVariant& value);
        std::optional<bool> value;
        // A change arrived while the first reading was under way: that reading is stale.
        bool heardChange = false;
    };

    void readAll();
    void take(Setting& setting, const QVariant& value);

    QDBusConnection bus;
    std::array<Setting, 2> settings;
};
