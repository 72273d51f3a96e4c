#include "Views/LiquidCanvas.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGRenderNode>
#include <QSGRendererInterface>

#include <cmath>

namespace {

QPainter* windowPainter(QQuickWindow* window)
{
    if (!window)
        return nullptr;
    QSGRendererInterface* renderer = window->rendererInterface();
    return renderer
        ? static_cast<QPainter*>(renderer->getResource(window, QSGRendererInterface::PainterResource))
        : nullptr;
}

// The software scene graph hands its painter unclipped; the dirty area comes as a region.
void clipToDirtyArea(QPainter& painter, const QSGRenderNode::RenderState* state)
{
    if (const QRegion* dirty = state->clipRegion(); dirty && !dirty->isEmpty())
        painter.setClipRegion(*dirty);
}

// Shows the canvas's image. A node of its own rather than a texture: the window's painter
// draws straight from the image, so nothing is copied, and only the liquid's rectangle repaints.
class LiquidImageNode : public QSGRenderNode {
public:
    void show(std::shared_ptr<const LiquidPainter> frame, QQuickWindow* window)
    {
        m_frame = std::move(frame);
        m_window = window;
        markDirty(QSGNode::DirtyMaterial);
    }

    // Part by part of the dirty area: the painter blits an image quickly only within a
    // rectangular clip, and blends span by span within any other.
    void render(const RenderState* state) override
    {
        QPainter* painter = windowPainter(m_window);
        if (!painter || !m_frame || m_frame->deviceBounds().isEmpty())
            return;
        const QRegion* dirty = state->clipRegion();
        const QRegion parts = dirty && !dirty->isEmpty() ? *dirty : QRegion();
        const auto draw = [&] {
            painter->setTransform(matrix()->toTransform());
            painter->setOpacity(inheritedOpacity());
            painter->drawImage(m_frame->bounds(), m_frame->image(), m_frame->deviceBounds());
        };
        painter->save();
        if (parts.isEmpty())
            draw();
        for (const QRect& part : parts) {
            painter->resetTransform();
            painter->setClipRect(part);
            draw();
        }
        painter->restore();
    }

    StateFlags changedStates() const override { return {}; }
    RenderingFlags flags() const override { return BoundedRectRendering; }
    QRectF rect() const override { return m_frame ? m_frame->bounds() : QRectF(); }

private:
    std::shared_ptr<const LiquidPainter> m_frame;
    QQuickWindow* m_window = nullptr;
};

class LiquidMaskNode : public QSGRenderNode {
public:
    // `offset` places the canvas in the mask's coordinates; `area` is the mask's own rectangle.
    void show(std::shared_ptr<const LiquidPainter> frame, QQuickWindow* window, QPointF offset, QRectF area)
    {
        m_frame = std::move(frame);
        m_window = window;
        m_offset = offset;
        m_area = area;
        markDirty(QSGNode::DirtyMaterial);
    }

    void render(const RenderState* state) override
    {
        QPainter* painter = windowPainter(m_window);
        if (!painter)
            return;
        if (!maskPixels(*painter, state))
            maskWithPainter(*painter, state);
    }

    StateFlags changedStates() const override { return {}; }
    // Never opaque: the content beneath would vanish.
    RenderingFlags flags() const override { return BoundedRectRendering; }
    QRectF rect() const override
    {
        return m_frame ? m_area | m_frame->bounds().translated(m_offset) : m_area;
    }

private:
    // Straight on the window's pixels where they are at hand, in one pass: each pixel stays as
    // much as the liquid covers it, and the liquid shows through the rest.
    bool maskPixels(QPainter& painter, const RenderState* state) const
    {
        QPaintDevice* device = painter.device();
        if (!m_frame || !device || device->devType() != QInternal::Image)
            return false;
        auto* target = static_cast<QImage*>(device);
        const QImage& liquid = m_frame->image();
        const qreal scale = target->devicePixelRatio();
        const QTransform toWindow = matrix()->toTransform();
        const QPointF origin = toWindow.map(m_offset) * scale;
        const QPoint shift = origin.toPoint();
        const bool aligned = toWindow.type() <= QTransform::TxTranslate && scale == std::round(scale)
            && QLineF(origin, shift).length() < 1e-3;
        if (target->format() != QImage::Format_ARGB32_Premultiplied || liquid.isNull()
            || liquid.devicePixelRatio() != scale || !aligned)
            return false;

        const QRectF inWindow = toWindow.mapRect(rect());
        const QRect area
            = QRectF(inWindow.topLeft() * scale, inWindow.size() * scale).toAlignedRect() & target->rect();
        const QRect liquidArea = liquid.rect().translated(shift);
        const QRegion dirty = state->clipRegion() && !state->clipRegion()->isEmpty()
            ? QTransform::fromScale(scale, scale).map(*state->clipRegion()) & area
            : QRegion(area);
        for (const QRect& part : dirty) {
            const QRect through = part & liquidArea;
            for (int y = part.top(); y <= part.bottom(); ++y) {
                auto* row = reinterpret_cast<std::uint32_t*>(target->scanLine(y));
                if (through.isEmpty() || y < through.top() || y > through.bottom()) {
                    std::fill_n(row + part.left(), part.width(), 0u);
                    continue;
                }
                std::fill(row + part.left(), row + through.left(), 0u);
                std::fill(row + through.right() + 1, row + part.right() + 1, 0u);
                const int liquidY = y - shift.y();
                const int liquidX = through.left() - shift.x();
                LiquidPainter::keepInside(row + through.left(),
                    reinterpret_cast<const std::uint32_t*>(liquid.constScanLine(liquidY)) + liquidX,
                    m_frame->coverRow(liquidY) + liquidX, through.width());
            }
        }
        return true;
    }

    // Anywhere else: everything outside the outline erased, the liquid laid beneath the rest.
    void maskWithPainter(QPainter& painter, const RenderState* state) const
    {
        const QRectF area = rect();
        painter.save();
        clipToDirtyArea(painter, state);
        painter.setTransform(matrix()->toTransform());
        painter.setClipRect(area, Qt::IntersectClip);
        painter.setRenderHint(QPainter::Antialiasing);

        // Clearing with Source is far cheaper than DestinationOut on this painter.
        QPainterPath outside;
        outside.setFillRule(Qt::OddEvenFill);
        outside.addRect(area);
        if (m_frame)
            outside.addPolygon(m_frame->outline().translated(m_offset));
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillPath(outside, Qt::transparent);

        if (m_frame && !m_frame->deviceBounds().isEmpty()) {
            painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
            painter.drawImage(
                m_frame->bounds().translated(m_offset), m_frame->image(), m_frame->deviceBounds());
        }
        painter.restore();
    }

    std::shared_ptr<const LiquidPainter> m_frame;
    QQuickWindow* m_window = nullptr;
    QPointF m_offset;
    QRectF m_area;
};

bool sameNumber(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// The window's size of the canvas: the orb window's content.
constexpr QSizeF canvasSize {428, 706};

} // namespace

LiquidCanvas::LiquidCanvas(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
    setImplicitSize(canvasSize.width(), canvasSize.height());
    // Made inside a scene, it heard of no scene change.
    watchWindow(window());
}

void LiquidCanvas::setLiquid(LiquidModel* liquid)
{
    if (liquid == m_liquid)
        return;
    if (m_liquid)
        disconnect(m_liquid, nullptr, this, nullptr);
    m_liquid = liquid;
    if (liquid) {
        connect(liquid, &LiquidModel::frameChanged, this, &LiquidCanvas::scheduleRedraw);
        connect(liquid, &QObject::destroyed, this, &LiquidCanvas::scheduleRedraw);
    }
    emit liquidChanged();
    scheduleRedraw();
}

void LiquidCanvas::setFraction(double fraction)
{
    if (sameNumber(fraction, m_look.fraction))
        return;
    LiquidLook look = m_look;
    look.fraction = fraction;
    changeLook(look);
    emit fractionChanged();
}

void LiquidCanvas::setTint(const QColor& tint)
{
    if (tint == m_look.tint)
        return;
    LiquidLook look = m_look;
    look.tint = tint;
    changeLook(look);
    emit tintChanged();
}

void LiquidCanvas::setIntensity(double intensity)
{
    if (sameNumber(intensity, m_look.intensity))
        return;
    LiquidLook look = m_look;
    look.intensity = intensity;
    changeLook(look);
    emit intensityChanged();
}

void LiquidCanvas::changeLook(const LiquidLook& look)
{
    const bool drawsDifferently = !(look.drawable() == m_look.drawable());
    m_look = look;
    if (drawsDifferently)
        scheduleRedraw();
}

void LiquidCanvas::scheduleRedraw()
{
    m_needsRedraw = true;
    update();
    emit contentChanged();
}

void LiquidCanvas::itemChange(ItemChange change, const ItemChangeData& value)
{
    if (change == ItemSceneChange)
        watchWindow(value.window);
    if (change == ItemDevicePixelRatioHasChanged || change == ItemSceneChange)
        scheduleRedraw();
    QQuickItem::itemChange(change, value);
}

void LiquidCanvas::watchWindow(QQuickWindow* window)
{
    disconnect(m_windowVisibility);
    if (window)
        m_windowVisibility
            = connect(window, &QWindow::visibleChanged, this, &LiquidCanvas::windowVisibilityChanged);
}

// A hidden window draws nothing, so it holds no frame: the buffers are as large as the window.
void LiquidCanvas::windowVisibilityChanged(bool visible)
{
    if (visible) {
        scheduleRedraw();
        return;
    }
    m_painter->release();
    m_needsRedraw = true;
}

void LiquidCanvas::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    if (newGeometry.size() != oldGeometry.size())
        scheduleRedraw();
    QQuickItem::geometryChange(newGeometry, oldGeometry);
}

QSGNode* LiquidCanvas::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    auto* node = static_cast<LiquidImageNode*>(old);
    if (!node) {
        node = new LiquidImageNode;
        m_needsRedraw = true;
    }
    if (m_needsRedraw) {
        m_needsRedraw = false;
        if (m_liquid && window())
            m_painter->paint(m_liquid->outline(), m_look, size(), window()->effectiveDevicePixelRatio());
        else
            m_painter->clear();
        node->show(m_painter, window());
    }
    return node;
}

LiquidMask::LiquidMask(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
    setImplicitSize(canvasSize.width(), canvasSize.height());
}

void LiquidMask::setCanvas(LiquidCanvas* canvas)
{
    if (canvas == m_canvas)
        return;
    disconnect(m_contentConnection);
    m_canvas = canvas;
    if (canvas)
        m_contentConnection = connect(canvas, &LiquidCanvas::contentChanged, this, &QQuickItem::update);
    emit canvasChanged();
    update();
}

void LiquidMask::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    update();
    QQuickItem::geometryChange(newGeometry, oldGeometry);
}

QSGNode* LiquidMask::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    auto* node = static_cast<LiquidMaskNode*>(old);
    if (!node)
        node = new LiquidMaskNode;
    const QPointF offset = m_canvas ? mapFromItem(m_canvas, QPointF(0, 0)) : QPointF();
    node->show(m_canvas ? m_canvas->frame() : nullptr, window(), offset, boundingRect());
    return node;
}
