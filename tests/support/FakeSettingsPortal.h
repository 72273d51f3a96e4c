#pragma once

#include "BusRegistration.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QHash>
#include <QList>
#include <QObject>

// The desktop portal's org.freedesktop.portal.Settings on a private bus. Read answers as the
// shipped portals do, with the value inside two variants, and with an error for a key it does
// not have. Told to, it holds back its answers until released.
class FakeSettingsPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    struct Setting {
        QString group;
        QString key;
        QVariant value;
    };

    explicit FakeSettingsPortal(QDBusConnection bus, QObject* parent = nullptr);
    // Serving these from the start.
    FakeSettingsPortal(QDBusConnection bus, const QList<Setting>& settings, QObject* parent);

    bool isRegistered() const { return registration.isRegistered(); }
    // Stores the value without telling anyone.
    void preset(const QString& group, const QString& key, const QVariant& value);
    // Stores the value and announces it with SettingChanged.
    void change(const QString& group, const QString& key, const QVariant& value);
    void holdAnswers(bool hold) { holding = hold; }
    // Sends every held answer, each with the value stored when it was asked for.
    void releaseAnswers();
    int heldAnswers() const { return held.size(); }

public slots:
    Q_SCRIPTABLE QDBusVariant Read(const QString& group, const QString& key);

signals:
    Q_SCRIPTABLE void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    static QString name(const QString& group, const QString& key) { return group + u'\n' + key; }
    QDBusMessage answer(const QDBusMessage& call, const QString& group, const QString& key) const;

    QHash<QString, QVariant> values;
    bool holding = false;
    QList<QDBusMessage> held;
    BusRegistration registration;
};
