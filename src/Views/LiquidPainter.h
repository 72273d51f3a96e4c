#pragma once

#include "Views/Liquid.h"

#include <QColor>
#include <QImage>
#include <QPolygonF>
#include <QRect>
#include <QThreadPool>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// What the liquid shows besides its shape.
struct LiquidLook {
    // Progress shown as a line clockwise from the top, 0…1.
    double fraction = 0;
    // The line's accent colour.
    QColor tint;
    // Dims the line, its glow and its end dot: 1 while a run is active, 0.3 otherwise.
    double intensity = 1;

    // The look as drawn: the fraction clamped to 0…1 (NaN and anything too small to see as no
    // line), tint components and intensity clamped to 0…1.
    LiquidLook drawable() const;

    bool operator==(const LiquidLook&) const = default;
};

// Draws the liquid on the CPU into one premultiplied image: a near-black body with a soft drop
// shadow, a faint inner rim, the glowing progress line with its end dot, a reflection along the
// bottom and a small highlight. The soft layers (shadow, rim, glow) are drawn on coarse grids
// and blurred there; body, clip and every additive layer are composed in one pass per pixel.
// Each frame rewrites only the part that holds the liquid and clears what the last one left.
class LiquidPainter {
public:
    // Draws `outline` (canvas points) on a canvas of `canvasSize` points at `scale` device pixels
    // per point. An outline with points that are not finite draws nothing.
    void paint(const LiquidOutline& outline, const LiquidLook& look, QSizeF canvasSize, qreal scale);
    // Draws nothing.
    void clear();
    // Draws nothing and gives back every buffer; the next frame allocates them afresh.
    void release();

    // Premultiplied ARGB at the scale of the last frame; transparent where nothing is drawn.
    const QImage& image() const { return m_image; }
    // Where the last frame drew (liquid and shadow), in device pixels and in canvas points.
    QRect deviceBounds() const { return m_painted; }
    QRectF bounds() const;
    // The outline of the last frame in canvas points; empty when nothing was drawn.
    const QPolygonF& outline() const { return m_outline; }
    // How much the body covers each device pixel (0…255) in row `y` of the image.
    const std::uint8_t* coverRow(int y) const { return m_cover.data() + std::size_t(y) * m_stride; }

    // Masks `count` premultiplied pixels by the body's coverage and lets `liquid` through the rest.
    static void keepInside(
        std::uint32_t* pixels, const std::uint32_t* liquid, const std::uint8_t* cover, int count);

private:
    // One blurred layer on a grid coarser than the image.
    struct SoftLayer {
        int width = 0;
        int height = 0;
        int stride = 0;
        // Device pixels per cell.
        int cell = 1;
        std::vector<float> cells;
        // The cells that may hold anything.
        QRect content;

        // One image row: the grid's rows interpolated, then spread over the device pixels.
        struct Row {
            std::vector<float> cells;
            std::vector<float> pixels;
        };

        void resize(QSize image, int cellPixels);
        Row row(QSize image) const;
        void clear();
        void blur(double sigma, std::vector<float>& scratch);
        // The layer along image row `y`, valid from `left` to `right`, in `row`.
        const float* spread(int y, int left, int right, Row& row) const;
    };

    // What composing a row needs besides the frame: each soft layer's row, the highlight's
    // and the dot's. One for each thread that composes.
    struct RowScratch {
        SoftLayer::Row shadow;
        SoftLayer::Row rim;
        SoftLayer::Row glow;
        std::vector<float> white;
        std::vector<float> dot;
    };

    bool prepare(QSizeF canvasSize, qreal scale);
    void clearDrawn();
    // Runs `there` on the helper thread, if there is one, while `here` runs on this one.
    void together(const std::function<void()>& here, const std::function<void()>& there);
    // Fills the body on cleared pixels, so that their alpha is its coverage, and clears the
    // last frame's coverage.
    void fillBody();
    // Clears what the last frame drew and the next will not draw over.
    void clearStale(QRect painted);
    void drawSoftLayers(const LiquidLook& look, const std::vector<QPointF>& arc, double morph);
    void drawSharpLines(const LiquidOutline& outline, const std::vector<QPointF>& arc);
    void findBodyRows();
    void compose(const LiquidLook& look, QPointF dotCentre, bool hasLine);

    QImage m_image;
    qreal m_scale = 1;
    int m_stride = 0;
    QRect m_painted;
    QPolygonF m_outline;
    QPolygonF m_devicePolygon;

    SoftLayer m_shadow;
    SoftLayer m_rim;
    SoftLayer m_glow;
    QImage m_shadowCoverage;
    std::vector<float> m_scratch;

    // Full resolution, one byte per pixel.
    std::vector<std::uint8_t> m_cover;
    std::vector<std::uint8_t> m_core;
    std::vector<std::uint8_t> m_reflection;
    QRect m_coreDrawn;
    QRect m_reflectionDrawn;

    // Per image row, the pixels the body may cover.
    std::vector<int> m_bodyLeft;
    std::vector<int> m_bodyRight;
    // With two cores, a second thread composes every other band of rows and fills the body
    // while the soft layers are drawn.
    std::unique_ptr<QThreadPool> m_helper;
    std::vector<RowScratch> m_rows;
    std::vector<float> m_zeros;
};
