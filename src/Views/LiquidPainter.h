#pragma once

#include "Views/Liquid.h"
#include "Views/PolygonCoverage.h"

#include <QColor>
#include <QImage>
#include <QPolygonF>
#include <QRect>
#include <QThreadPool>

#include <algorithm>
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
// and blurred there; body, clip and every additive layer are composed in one pass per pixel,
// and where no layer shows on the body, its one colour is written as it is. Each frame rewrites
// only the part that holds the liquid and clears what the last one left.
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

    // The pixels `from` … `to` of a row; none when `from` > `to`.
    struct Run {
        int from = 0;
        int to = -1;
        bool isEmpty() const { return from > to; }
        Run operator&(Run other) const { return {std::max(from, other.from), std::min(to, other.to)}; }
    };

    // How a sharp line ends.
    enum class Caps { Round, Flat };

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
        // The blur's own, so that layers can be drawn on both threads.
        std::vector<float> scratch;

        // One image row: the grid's rows around it interpolated, then spread over the device
        // pixels.
        struct Row {
            std::vector<float> cells;
            std::vector<float> pixels;
            // Whether the layer holds anything along the row.
            bool active = false;
            // The grid's rows above and below, and how far down between them the row lies.
            int gridRow = -1;
            const float* upper = nullptr;
            const float* lower = nullptr;
            float down = 0;
            // What was found for the pair of grid rows: it holds for each image row between.
            int loudFor = -1;
            int quietFor = -1;
            Run loud;
            Run quiet;

            // Forgets what was found in the last frame.
            void forget() { loudFor = quietFor = -1; }
        };

        void resize(QSize image, int cellPixels);
        Row row(QSize image) const;
        void clear();
        void blur(double sigma);
        // Finds the grid's rows around image row `y`.
        void seek(int y, Row& row) const;
        // The pixels of the row where the layer, at `opacity`, may show: from the first to the
        // last cell loud enough.
        Run loudPixels(Row& row, float opacity) const;
        // The longest stretch of the row where it cannot show.
        Run quietPixels(Row& row, float opacity) const;
        // The layer from image pixel `left` to `right` of the row (indexed by image x), or
        // nothing where the row holds nothing.
        const float* spread(Row& row, int left, int right) const;

    private:
        // Image pixel x lies between the centres of cells firstCell(x) and firstCell(x) + 1.
        int firstCell(int x) const { return x < cell / 2 ? 0 : std::min(width - 2, (x - cell / 2) / cell); }
        // The pixels that lie between the centres of cells `first` … `last`.
        Run pixelsBetween(int first, int last) const;
        // Whether cell `i` is loud enough to show in either grid row around the image row.
        static bool isLoud(const Row& row, int i, float loud)
        {
            return std::max(row.upper[i], row.lower[i]) >= loud;
        }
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
    // The body's coverage of each pixel, in place of the last frame's.
    void coverBody();
    // Clears what the last frame drew and the next will not draw over.
    void clearStale(QRect painted);
    // The soft layers, each on its grid: the dropped shadow, the rim along the outline, the glow
    // along the progress line.
    void drawShadow();
    void drawRim();
    void drawGlow(const LiquidLook& look, const std::vector<QPointF>& arc, double morph);
    // A thin line at full resolution: the progress line's core, the bottom's reflection.
    struct SharpLine {
        // One byte per pixel.
        std::vector<std::uint8_t> plane;
        PolygonCoverage shape;
        std::vector<QPointF> outline;
    };
    void drawSharpLine(SharpLine& line, const std::vector<QPointF>& points, double width, Caps caps);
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
    PolygonCoverage m_shadowShape;
    std::vector<QPointF> m_shadowPolygon;

    // Full resolution, one byte per pixel.
    std::vector<std::uint8_t> m_cover;
    SharpLine m_core;
    SharpLine m_reflection;

    // The body's outline on the image, with the pixels each row of it may cover.
    PolygonCoverage m_body;
    // With two cores, a second thread covers the body, draws the rim and the reflection while
    // this one draws the shadow, the glow and the progress line's core; then each composes every
    // other band of rows.
    std::unique_ptr<QThreadPool> m_helper;
    std::vector<RowScratch> m_rows;
    std::vector<float> m_zeros;
};
