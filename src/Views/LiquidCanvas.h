#pragma once

#include "Views/LiquidPainter.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <memory>

// The liquid, drawn on the CPU and handed to the scene graph as one image. It redraws when the
// model's frame, the fraction, the tint or the intensity change (as drawn), and at no other
// time. While its window is hidden it holds no drawing buffers. It takes no clicks and is not
// seen by accessibility.
// As its window's background it lays its drawing over the window's colour itself, so that the
// window clears nothing beneath the liquid: whatever else lies beneath the liquid's rectangle
// then stays hidden.
class LiquidCanvas : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // The simulation whose outline is drawn.
    Q_PROPERTY(LiquidModel* liquid READ liquid WRITE setLiquid NOTIFY liquidChanged)
    // Progress shown as a line clockwise from the top: none up to 0.002, the whole way from 1.
    Q_PROPERTY(double fraction READ fraction WRITE setFraction NOTIFY fractionChanged)
    // The line's accent colour (opaque; components outside 0…1 are clamped).
    Q_PROPERTY(QColor tint READ tint WRITE setTint NOTIFY tintChanged)
    // 1 while a run is active, 0.3 otherwise: dims the line's glow, core and end dot.
    Q_PROPERTY(double intensity READ intensity WRITE setIntensity NOTIFY intensityChanged)
    // The canvas is the bottom of its window, with nothing beneath it but the window's colour.
    Q_PROPERTY(bool windowBackground READ isWindowBackground WRITE setWindowBackground NOTIFY
            windowBackgroundChanged)

public:
    explicit LiquidCanvas(QQuickItem* parent = nullptr);

    LiquidModel* liquid() const { return m_liquid; }
    void setLiquid(LiquidModel* liquid);
    double fraction() const { return m_look.fraction; }
    void setFraction(double fraction);
    QColor tint() const { return m_look.tint; }
    void setTint(const QColor& tint);
    double intensity() const { return m_look.intensity; }
    void setIntensity(double intensity);
    bool isWindowBackground() const { return m_windowBackground; }
    void setWindowBackground(bool windowBackground);

    // The frame the scene graph shows, shared with the nodes that draw it.
    std::shared_ptr<const LiquidPainter> frame() const { return m_painter; }

signals:
    void liquidChanged();
    void fractionChanged();
    void tintChanged();
    void intensityChanged();
    void windowBackgroundChanged();
    // The drawing changes with the next frame: its outline moved or its look changed.
    void contentChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    friend class LiquidMask;

    // Draws the frame if anything changed since the last; while the scene graph synchronises.
    void drawIfNeeded();
    void changeLook(const LiquidLook& look);
    void scheduleRedraw();
    void watchWindow(QQuickWindow* window);
    void windowVisibilityChanged(bool visible);

    QPointer<LiquidModel> m_liquid;
    LiquidLook m_look;
    bool m_needsRedraw = true;
    bool m_windowBackground = false;
    std::shared_ptr<LiquidPainter> m_painter = std::make_shared<LiquidPainter>();
    QMetaObject::Connection m_windowVisibility;
    QMetaObject::Connection m_windowColor;
};

// Shows what lies beneath it in the scene (the unfolded panel's content) only inside the
// liquid's outline, also while the liquid wobbles, and lays the canvas's drawing beneath what
// is left. The software scene graph clips only to rectangles, so this is a node of its own that
// erases the pixels outside the outline: it must be the last child of the content it masks, with
// nothing above it that must stay unmasked. It covers its own rectangle and the liquid's, and
// finds the canvas wherever it is put, as long as the content it lies in stays in its place.
// A frame of the liquid repaints only the liquid's rectangle.
class LiquidMask : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // The canvas whose outline masks and whose drawing comes back beneath.
    Q_PROPERTY(LiquidCanvas* canvas READ canvas WRITE setCanvas NOTIFY canvasChanged)

public:
    explicit LiquidMask(QQuickItem* parent = nullptr);

    LiquidCanvas* canvas() const { return m_canvas; }
    void setCanvas(LiquidCanvas* canvas);

signals:
    void canvasChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    QPointer<LiquidCanvas> m_canvas;
    QMetaObject::Connection m_contentConnection;
};
