#pragma once

#include "CaffeinateController.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

#include <memory>

// QML objects made from source that sees `controller` as `theController`.
class ControllerQml {
public:
    explicit ControllerQml(CaffeinateController& controller)
    {
        engine.rootContext()->setContextProperty(QStringLiteral("theController"), &controller);
    }

    // The object, or nothing with the reason in errorString().
    std::unique_ptr<QObject> create(const QByteArray& source)
    {
        component.setData(source, QUrl());
        return std::unique_ptr<QObject>(component.create());
    }
    QString errorString() const { return component.errorString(); }

private:
    QQmlEngine engine;
    QQmlComponent component {&engine};
};
