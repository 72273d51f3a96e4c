#pragma once

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

// One QML scene in a window of its own, shown on the software scene graph, for view tests.
// Items are found by objectName and driven with real mouse and key events.
class QmlWindow {
public:
    QmlWindow()
    {
        window.resize(388, 700);
        window.setColor(Qt::black);
    }

    // Loads `qml` (with `properties` as context properties) as the window's content.
    bool load(const QByteArray& qml, const QVariantMap& properties = {})
    {
        for (auto property = properties.begin(); property != properties.end(); ++property)
            engine.rootContext()->setContextProperty(property.key(), property.value());
        QQmlComponent component(&engine);
        component.setData(qml, QUrl(QStringLiteral("qrc:/test/Scene.qml")));
        root.reset(qobject_cast<QQuickItem*>(component.create()));
        if (!root) {
            qWarning().noquote() << component.errorString();
            return false;
        }
        root->setParentItem(window.contentItem());
        root->setWidth(window.width());
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }

    // The first item named `name` in the item tree (delegates of repeaters included).
    template <typename T = QQuickItem>
    T* find(const QString& name) const
    {
        return qobject_cast<T*>(findItem(root.get(), name));
    }
    template <typename T = QQuickItem>
    T* find(const char* name) const
    {
        return find<T>(QLatin1String(name));
    }

    // A click in the middle of a visible item.
    void click(QQuickItem* item)
    {
        QVERIFY(item);
        QVERIFY(item->isVisible());
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
    }

    // Focuses a text field, selects its text and types `text` (ASCII) over it, key by key.
    void typeInto(QQuickItem* field, const QString& text)
    {
        QVERIFY(field);
        field->forceActiveFocus();
        QTest::keyClick(&window, Qt::Key_A, Qt::ControlModifier);
        for (const QChar character : text)
            QTest::keyClick(&window, character.toLatin1());
    }

    // Every item named `name` below `item`, in tree order.
    static QList<QQuickItem*> findAll(QQuickItem* item, const QString& name)
    {
        QList<QQuickItem*> found;
        if (item->objectName() == name)
            found << item;
        for (QQuickItem* child : item->childItems())
            found << findAll(child, name);
        return found;
    }

    static QQuickItem* findItem(QQuickItem* item, const QString& name)
    {
        const QList<QQuickItem*> found = findAll(item, name);
        return found.isEmpty() ? nullptr : found.first();
    }

private:
    // Chosen before the first window exists, as the scene graph takes it only then.
    static bool softwareScene()
    {
        static const bool chosen = (QQuickWindow::setGraphicsApi(QSGRendererInterface::Software), true);
        return chosen;
    }
    const bool software = softwareScene();

public:
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
};
