#pragma once

#include <QIcon>
#include <QQuickPaintedItem>
#include <QtQml/qqml.h>

// An application's icon by the name its desktop entry gives: a theme icon name or an absolute
// file path. `isAvailable` is false when neither the theme nor the file has it.
class ApplicationIcon : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(bool isAvailable READ isAvailable NOTIFY nameChanged)

public:
    explicit ApplicationIcon(QQuickItem* parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString& name);
    bool isAvailable() const { return !m_icon.isNull(); }

    void paint(QPainter* painter) override;

    static QIcon iconNamed(const QString& name);

signals:
    void nameChanged();

private:
    QString m_name;
    QIcon m_icon;
};
