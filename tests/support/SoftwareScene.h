#pragma once

#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickRenderControl>
#include <QQuickRenderTarget>
#include <QQuickWindow>

#include <memory>

// A Qt Quick scene drawn by the software scene graph into an image, one frame when asked, the
// way a window draws into its backing store: each frame repaints only what changed. The device
// pixel ratio is the screen's (QT_SCALE_FACTOR). Needs the software backend chosen first.
class SoftwareScene {
public:
    explicit SoftwareScene(QSize size, QImage::Format format = QImage::Format_ARGB32_Premultiplied)
        : m_window(&m_control)
    {
        m_scale = m_window.effectiveDevicePixelRatio();
        m_image = QImage(size * m_scale, format);
        m_image.setDevicePixelRatio(m_scale);
        m_image.fill(Qt::transparent);
        m_window.setColor(Qt::transparent);
        m_window.setGeometry(QRect(QPoint(0, 0), size));
        m_window.contentItem()->setSize(size);
        QQuickRenderTarget target = QQuickRenderTarget::fromPaintDevice(&m_image);
        target.setDevicePixelRatio(m_scale);
        // No initialize(): that would ask for a GPU, and the software scene graph needs none.
        m_window.setRenderTarget(target);
    }

    qreal scale() const { return m_scale; }
    QQuickWindow& window() { return m_window; }
    QQmlEngine& engine() { return m_engine; }

    // Builds `qml` (an Item) into the scene; answers it, or nothing with the errors in `errors`.
    QQuickItem* load(const QByteArray& qml, QString* errors = nullptr)
    {
        QQmlComponent component(&m_engine);
        component.setData(qml, QUrl());
        auto* item = qobject_cast<QQuickItem*>(component.create());
        if (!item) {
            if (errors)
                *errors = component.errorString();
            return nullptr;
        }
        m_root.reset(item);
        item->setParentItem(m_window.contentItem());
        return item;
    }

    // One frame: polish, synchronise, render.
    const QImage& renderFrame()
    {
        m_control.polishItems();
        m_control.beginFrame();
        m_control.sync();
        m_control.render();
        m_control.endFrame();
        return m_image;
    }

    const QImage& image() const { return m_image; }
    // The pixels themselves, for marks that only a repaint takes away.
    QImage& pixels() { return m_image; }

private:
    QQuickRenderControl m_control;
    QQuickWindow m_window;
    QQmlEngine m_engine;
    QImage m_image;
    qreal m_scale = 1;
    std::unique_ptr<QQuickItem> m_root;
};
