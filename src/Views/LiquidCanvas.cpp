#include "Views/LiquidCanvas.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGRenderNode>
#include <QSGRendererInterface>

#include <cmath>
#include <cstdint>
#include <optional>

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

// The dirty area in window points. The software scene graph hands its painter unclipped.
QRegion dirtyArea(const QSGRenderNode::RenderState* state, const QRect& within)
{
    const QRegion* dirty = state->clipRegion();
    return dirty && !dirty->isEmpty() ? *dirty & within : QRegion(within);
}

// A node's rectangle in whole window points, as the scene graph repaints it.
QRect windowRect(const QSGRenderNode& node, const QRectF& rect)
{
    return rect.isEmpty() ? QRect() : node.matrix()->toTransform().mapRect(rect).toAlignedRect();
}

// The window's own pixels, where the painter draws straight into an image a node may write to:
// premultiplied ARGB, a whole number of device pixels to the point.
QImage* windowImage(QPainter& painter)
{
    QPaintDevice* device = painter.device();
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    auto* image = static_cast<QImage*>(device);
    const qreal scale = image->devicePixelRatio();
    const bool whole = scale >= 1 && scale == std::round(scale);
    return image->format() == QImage::Format_ARGB32_Premultiplied && whole ? image : nullptr;
}

QRegion inDevicePixels(const QRegion& points, const QImage& window)
{
    const qreal scale = window.devicePixelRatio();
    return QTransform::fromScale(scale, scale).map(points) & window.rect();
}

// Where `point` of the node lies in the window's device pixels, if it lies on a pixel's corner.
std::optional<QPoint> devicePixel(const QSGRenderNode& node, QPointF point, const QImage& window)
{
    const QTransform toWindow = node.matrix()->toTransform();
    const QPointF exact = toWindow.map(point) * window.devicePixelRatio();
    const QPoint pixel = exact.toPoint();
    if (toWindow.type() > QTransform::TxTranslate || QLineF(exact, pixel).length() >= 1e-3)
        return std::nullopt;
    return pixel;
}

std::uint32_t* pixelRow(QImage& image, int y)
{
    return reinterpret_cast<std::uint32_t*>(image.bits() + qsizetype(y) * image.bytesPerLine());
}

// Row by row of `parts` (device pixels) of the window: cleared outside `liquid`, the liquid's
// image placed on the window, and handed to `within(row, liquidRow, liquidX, count)` inside it,
// `row` and `liquidX` at the first pixel within.
template <typename Within>
void forEachRowOfParts(
    QImage& window, const QRegion& parts, const QImage& image, QPoint origin, const Within& within)
{
    const QRect liquid = image.rect().translated(origin);
    for (const QRect& part : parts) {
        const QRect inside = part & liquid;
        for (int y = part.top(); y <= part.bottom(); ++y) {
            std::uint32_t* row = pixelRow(window, y);
            if (inside.isEmpty() || y < inside.top() || y > inside.bottom()) {
                std::fill_n(row + part.left(), part.width(), 0u);
                continue;
            }
            std::fill(row + part.left(), row + inside.left(), 0u);
            std::fill(row + inside.right() + 1, row + part.right() + 1, 0u);
            within(row + inside.left(), y - origin.y(), inside.left() - origin.x(), inside.width());
        }
    }
}

// Shows the canvas's image. A node of its own rather than a texture: the window's pixels come
// straight from the image, with no texture made of it, and only the liquid's rectangle repaints.
class LiquidImageNode : public QSGRenderNode {
public:
    // `beneath` is the window's colour where the canvas is the window's background: the node
    // then paints every pixel of its rectangle, so that the window clears nothing beneath it.
    void show(std::shared_ptr<const LiquidPainter> frame, QQuickWindow* window, std::optional<QColor> beneath)
    {
        m_frame = std::move(frame);
        m_window = window;
        m_beneath = beneath;
        markDirty(QSGNode::DirtyMaterial);
    }

    void render(const RenderState* state) override
    {
        QPainter* painter = windowPainter(m_window);
        if (!painter || !m_frame || m_frame->deviceBounds().isEmpty())
            return;
        if (!copyPixels(*painter, state))
            drawWithPainter(*painter, state);
    }

    StateFlags changedStates() const override { return {}; }
    RenderingFlags flags() const override
    {
        return m_beneath ? BoundedRectRendering | OpaqueRendering : BoundedRectRendering;
    }
    QRectF rect() const override { return m_frame ? m_frame->bounds() : QRectF(); }

private:
    // Over a clear window the pixels are the image's own: copied row by row, and cleared where
    // the rectangle reaches beyond the image.
    bool copyPixels(QPainter& painter, const RenderState* state) const
    {
        QImage* window = windowImage(painter);
        if (!window || !m_beneath || m_beneath->alpha() != 0 || inheritedOpacity() < 1)
            return false;
        const QImage& liquid = m_frame->image();
        const std::optional<QPoint> origin = devicePixel(*this, QPointF(0, 0), *window);
        if (!origin || liquid.devicePixelRatio() != window->devicePixelRatio())
            return false;
        forEachRowOfParts(*window, inDevicePixels(dirtyArea(state, windowRect(*this, rect())), *window),
            liquid, *origin, [&](std::uint32_t* row, int liquidY, int liquidX, int count) {
                const auto* source = reinterpret_cast<const std::uint32_t*>(liquid.constScanLine(liquidY));
                std::copy_n(source + liquidX, count, row);
            });
        return true;
    }

    // Part by part of the dirty area: the painter blits an image quickly only within a
    // rectangular clip, and blends span by span within any other. As the window's background,
    // the window's colour goes beneath first, over the whole points the rectangle touches.
    void drawWithPainter(QPainter& painter, const RenderState* state) const
    {
        const QTransform toWindow = matrix()->toTransform();
        const QRect touched = windowRect(*this, rect());
        painter.save();
        for (const QRect& part : dirtyArea(state, touched)) {
            painter.resetTransform();
            painter.setClipRect(part);
            painter.setOpacity(1);
            if (m_beneath && toWindow.type() <= QTransform::TxScale) {
                painter.setCompositionMode(QPainter::CompositionMode_Source);
                painter.fillRect(touched, *m_beneath);
                painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            }
            painter.setTransform(toWindow);
            painter.setOpacity(inheritedOpacity());
            painter.drawImage(m_frame->bounds(), m_frame->image(), m_frame->deviceBounds());
        }
        painter.restore();
    }

    std::shared_ptr<const LiquidPainter> m_frame;
    QQuickWindow* m_window = nullptr;
    std::optional<QColor> m_beneath;
};

// One part of the mask: the liquid's rectangle, which repaints with each frame of the liquid,
// or the rest of the mask's own rectangle, where everything is erased and which repaints only
// where something beneath it does. Two nodes, so that a moving liquid repaints no more of the
// window than its own rectangle. Both find the liquid's rectangle in the same frame, so each
// pixel is the work of one of them.
class LiquidMaskNode : public QSGRenderNode {
public:
    enum class Part { Liquid, Rest };

    explicit LiquidMaskNode(Part part)
        : m_part(part)
    {
    }

    // `offset` places the canvas in the mask's coordinates; `area` is the mask's own rectangle.
    void show(std::shared_ptr<const LiquidPainter> frame, QQuickWindow* window, QPointF offset, QRectF area)
    {
        const bool moved = frame != m_frame || window != m_window || offset != m_offset || area != m_area;
        m_frame = std::move(frame);
        m_window = window;
        m_offset = offset;
        m_area = area;
        if (m_part == Part::Liquid || moved)
            markDirty(QSGNode::DirtyMaterial);
    }

    void render(const RenderState* state) override
    {
        QPainter* painter = windowPainter(m_window);
        if (!painter)
            return;
        if (m_part == Part::Rest)
            erase(*painter, dirtyArea(state, windowRect(*this, m_area)) - windowRect(*this, liquidRect()));
        else if (!maskPixels(*painter, state))
            maskWithPainter(*painter, state);
    }

    StateFlags changedStates() const override { return {}; }
    // Never opaque: the content beneath would vanish.
    RenderingFlags flags() const override { return BoundedRectRendering; }
    QRectF rect() const override { return m_part == Part::Liquid ? liquidRect() : m_area; }

private:
    QRectF liquidRect() const { return m_frame ? m_frame->bounds().translated(m_offset) : QRectF(); }

    // Beyond the liquid nothing shows.
    static void erase(QPainter& painter, const QRegion& area)
    {
        if (QImage* window = windowImage(painter)) {
            for (const QRect& part : inDevicePixels(area, *window)) {
                for (int y = part.top(); y <= part.bottom(); ++y)
                    std::fill_n(pixelRow(*window, y) + part.left(), part.width(), 0u);
            }
            return;
        }
        painter.save();
        painter.resetTransform();
        painter.setClipRegion(area);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(area.boundingRect(), Qt::transparent);
        painter.restore();
    }

    // Straight on the window's pixels where they are at hand, in one pass: each pixel stays as
    // much as the liquid covers it, and the liquid shows through the rest.
    bool maskPixels(QPainter& painter, const RenderState* state) const
    {
        QImage* window = windowImage(painter);
        if (!window || !m_frame)
            return false;
        const QImage& liquid = m_frame->image();
        const std::optional<QPoint> shift = devicePixel(*this, m_offset, *window);
        if (!shift || liquid.isNull() || liquid.devicePixelRatio() != window->devicePixelRatio())
            return false;

        forEachRowOfParts(*window, inDevicePixels(dirtyArea(state, windowRect(*this, rect())), *window),
            liquid, *shift, [&](std::uint32_t* row, int liquidY, int liquidX, int count) {
                LiquidPainter::keepInside(row,
                    reinterpret_cast<const std::uint32_t*>(liquid.constScanLine(liquidY)) + liquidX,
                    m_frame->coverRow(liquidY) + liquidX, count);
            });
        return true;
    }

    // Anywhere else: everything outside the outline erased, the liquid laid beneath the rest.
    void maskWithPainter(QPainter& painter, const RenderState* state) const
    {
        if (!m_frame || m_frame->deviceBounds().isEmpty())
            return;
        const QTransform toWindow = matrix()->toTransform();
        const QRect area = windowRect(*this, rect());
        painter.save();
        painter.setClipRegion(dirtyArea(state, area));
        painter.setRenderHint(QPainter::Antialiasing);

        // Clearing with Source is far cheaper than DestinationOut on this painter.
        QPainterPath outside;
        outside.setFillRule(Qt::OddEvenFill);
        outside.addRect(area);
        outside.addPolygon(toWindow.map(m_frame->outline().translated(m_offset)));
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillPath(outside, Qt::transparent);

        painter.setTransform(toWindow);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
        painter.drawImage(m_frame->bounds().translated(m_offset), m_frame->image(), m_frame->deviceBounds());
        painter.restore();
    }

    Part m_part;
    std::shared_ptr<const LiquidPainter> m_frame;
    QQuickWindow* m_window = nullptr;
    QPointF m_offset;
    QRectF m_area;
};

// The mask's two parts, the liquid's in front: when the liquid's rectangle shrinks, what it
// leaves is dirty for the rest.
class LiquidMaskNodes : public QSGNode {
public:
    LiquidMaskNodes()
    {
        appendChildNode(rest);
        appendChildNode(liquid);
    }

    LiquidMaskNode* rest = new LiquidMaskNode(LiquidMaskNode::Part::Rest);
    LiquidMaskNode* liquid = new LiquidMaskNode(LiquidMaskNode::Part::Liquid);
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

void LiquidCanvas::setWindowBackground(bool windowBackground)
{
    if (windowBackground == m_windowBackground)
        return;
    m_windowBackground = windowBackground;
    update();
    emit windowBackgroundChanged();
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
    disconnect(m_windowColor);
    if (!window)
        return;
    m_windowVisibility
        = connect(window, &QWindow::visibleChanged, this, &LiquidCanvas::windowVisibilityChanged);
    // As the window's background the canvas paints the window's colour.
    m_windowColor = connect(window, &QQuickWindow::colorChanged, this, &QQuickItem::update);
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

void LiquidCanvas::drawIfNeeded()
{
    if (!m_needsRedraw)
        return;
    m_needsRedraw = false;
    if (m_liquid && window())
        m_painter->paint(m_liquid->outline(), m_look, size(), window()->effectiveDevicePixelRatio());
    else
        m_painter->clear();
}

QSGNode* LiquidCanvas::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    auto* node = static_cast<LiquidImageNode*>(old);
    if (!node) {
        node = new LiquidImageNode;
        m_needsRedraw = true;
    }
    drawIfNeeded();
    const auto beneath = m_windowBackground && window() ? std::optional(window()->color()) : std::nullopt;
    node->show(m_painter, window(), beneath);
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
    auto* nodes = static_cast<LiquidMaskNodes*>(old);
    if (!nodes)
        nodes = new LiquidMaskNodes;
    const QPointF offset = m_canvas ? mapFromItem(m_canvas, QPointF(0, 0)) : QPointF();
    // The scene graph reads the liquid's rectangle now, so the frame must be this one.
    if (m_canvas)
        m_canvas->drawIfNeeded();
    const std::shared_ptr<const LiquidPainter> frame = m_canvas ? m_canvas->frame() : nullptr;
    nodes->rest->show(frame, window(), offset, boundingRect());
    nodes->liquid->show(frame, window(), offset, boundingRect());
    return nodes;
}
