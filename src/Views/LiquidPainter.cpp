#include "Views/LiquidPainter.h"

#include "Views/Components.h"

#include <QPainter>
#include <QSemaphore>
#include <QThread>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <span>

// The pixel loops are plain loops over contiguous floats without branches, so that they
// vectorise (this file is built with -O3 and IEEE-exact maths without errno or traps). The
// functions marked below are built twice, for AVX2 and for the baseline, and the processor's
// best is chosen when the program loads.
#define VECTORISED __attribute__((target_clones("avx2", "default")))

namespace {

// A blur of radius r spreads like a Gaussian whose standard deviation is r.
constexpr double shadowOpacity = 0.42;
constexpr double shadowBlur = 30;
constexpr double shadowOffset = 20;

// Only the inner half of the rim shows: everything additive is clipped to the body.
constexpr double rimOpacity = 0.11;
constexpr double rimWidth = 8;
constexpr double rimBlur = 9;

constexpr double glowOpacity = 0.95;
constexpr double glowClosedWidth = 18;
constexpr double glowOpenNarrowing = 6;
constexpr double coreOpacity = 0.55;
constexpr double coreWidth = 2.2;
constexpr double coreWhitening = 0.55;
constexpr double dotInset = 10;
constexpr double dotRadius = 56;
constexpr double dotOpacity = 0.45;
constexpr double dotWhitening = 0.4;
constexpr double minimumFraction = 0.002;

constexpr double reflectionOpacity = 0.09;
constexpr double reflectionWidth = 2;

constexpr double highlightOpacity = 0.07;
constexpr double highlightLeft = 0.31;
constexpr double highlightTop = 0.19;
constexpr double highlightRadius = 0.31;
constexpr double highlightTurn = -0.6;
constexpr double highlightSquash = 0.5;

// The soft layers' grids, in points per cell: a quarter to an eighth of the resolution, and
// still fine against their blurs. The shadow's blur is the widest, so its grid is the coarsest.
constexpr double rimAndGlowCellPoints = 4;
constexpr double shadowCellPoints = 8;
// Device pixels per cell at most; at larger scales the cells get finer instead.
constexpr int maximumCell = 64;
// On the coarse grids every fourth outline sample is close enough: the chord of four samples
// strays from the curve by well under a tenth of a point even in the panel's corners.
constexpr int coarseSampleStep = 4;

// Room for antialiasing around a shape, in device pixels.
constexpr int edgeMargin = 2;
// Rows of the stroke planes are padded to whole vectors, so the stroke loops never need a
// tail.
constexpr int vectorFloats = 8;

double unitInterval(double value)
{
    return value >= 0 ? std::min(value, 1.0) : 0; // NaN as 0
}

double whitened(double component, double share)
{
    return component + (1 - component) * share;
}

int clampedIndex(double value, int low, int high)
{
    return value >= low ? int(std::min(value, double(high))) : low; // NaN as low
}

int paddedWidth(int width)
{
    return (width + vectorFloats - 1) / vectorFloats * vectorFloats;
}

int cellPixels(double points, qreal scale)
{
    return std::clamp(int(std::lround(points * scale)), 1, maximumCell);
}

// One box of a three-pass blur: 2 · radius + 1 full taps and a tap of weight `edge` on either
// side, so that the spread follows the radius continuously.
struct BoxPass {
    int radius = 0;
    float edge = 0;
    float norm = 1;

    // How far three passes reach, in cells.
    int reach() const { return 3 * (radius + 1); }
};

BoxPass boxForGaussian(double sigma)
{
    const double variance = std::max(sigma, 0.0) * std::max(sigma, 0.0) / 3;
    const int radius = int(std::floor((std::sqrt(1 + 12 * variance) - 1) / 2));
    const double inner = radius * (radius + 1) / 3.0;
    const double edge
        = (2 * radius + 1) * (variance - inner) / (2 * ((radius + 1) * (radius + 1) - variance));
    return {radius, float(edge), float(1 / (2 * radius + 1 + 2 * edge))};
}

// One box pass down the columns of a row-major block; rows outside count as zero. Every inner
// loop runs along a row.
[[gnu::always_inline]] inline void verticalPass(
    const float* source, float* target, int width, int height, BoxPass box, const float* zeros, float* sum)
{
    const auto row = [&](int y) { return y >= 0 && y < height ? source + std::size_t(y) * width : zeros; };
    std::fill(sum, sum + width, 0.f);
    for (int k = -box.radius; k <= box.radius; ++k) {
        const float* in = row(k);
        for (int x = 0; x < width; ++x)
            sum[x] += in[x];
    }
    for (int y = 0; y < height; ++y) {
        const float* above = row(y - box.radius - 1);
        const float* below = row(y + box.radius + 1);
        const float* leaving = row(y - box.radius);
        float* out = target + std::size_t(y) * width;
        for (int x = 0; x < width; ++x)
            out[x] = (sum[x] + box.edge * (above[x] + below[x])) * box.norm;
        for (int x = 0; x < width; ++x)
            sum[x] += below[x] - leaving[x];
    }
}

// Three box passes along each axis of a block: close to a Gaussian, at a cost that does not
// grow with the radius. The horizontal passes run down the transposed block.
VECTORISED void blurBlock(
    float* block, float* other, int width, int height, BoxPass box, float* zeros, float* sum)
{
    for (int axis = 0; axis < 2; ++axis) {
        verticalPass(block, other, width, height, box, zeros, sum);
        verticalPass(other, block, width, height, box, zeros, sum);
        verticalPass(block, other, width, height, box, zeros, sum);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                block[std::size_t(x) * height + y] = other[std::size_t(y) * width + x];
        }
        std::swap(width, height);
    }
}

enum class Caps { Round, Flat };

struct Segment {
    float ax = 0;
    float ay = 0;
    float abx = 0;
    float aby = 0;
    float ux = 0;
    float uy = 0;
    float inverseLength = 0;
    float length = 0;
    // How far before its start and beyond its end the segment is cut: far for round caps and
    // joins, half a pixel (for antialiasing) for flat caps.
    float startOpen = 0;
    float endOpen = 0;
};

// Coverage of a stroke along a polyline on a grid whose cells have their centres at
// (i + 0.5, j + 0.5). Every cell keeps the largest coverage of any segment, so the stroke is the
// union of its segments with round joins, and no self-crossing of the line can cut a hole. Each
// `every`-th point is used (and always the last). `full` is the value of full coverage. Answers
// the cells it touched.
template <typename Cell>
[[gnu::always_inline]] inline QRect strokeInto(Cell* plane, int stride, QSize size,
    std::span<const QPointF> points, int every, double toGrid, double halfWidth, Caps caps, float full)
{
    QRect touched;
    if (points.empty() || size.isEmpty())
        return touched;
    const float half = float(halfWidth * toGrid);
    const float reach = half + 1;
    constexpr float open = 1e9f;
    const std::size_t last = points.size() - 1;
    std::size_t i = 0;
    do {
        const std::size_t j = std::min(i + every, last);
        const QPointF a = points[i] * toGrid;
        const QPointF b = points[j] * toGrid;
        Segment s;
        s.ax = float(a.x());
        s.ay = float(a.y());
        s.abx = float(b.x() - a.x());
        s.aby = float(b.y() - a.y());
        s.length = std::sqrt(s.abx * s.abx + s.aby * s.aby);
        if (s.length > 1e-6f) {
            s.ux = s.abx / s.length;
            s.uy = s.aby / s.length;
            s.inverseLength = 1 / s.length;
        }
        s.startOpen = caps == Caps::Flat && i == 0 ? 0.5f : open;
        s.endOpen = caps == Caps::Flat && j == last ? 0.5f : open;

        const int top = clampedIndex(std::floor(std::min(a.y(), b.y()) - reach), 0, size.height() - 1);
        const int bottom = clampedIndex(std::ceil(std::max(a.y(), b.y()) + reach), 0, size.height() - 1);
        const float inverseRise = std::abs(s.aby) > 1e-6f ? 1 / s.aby : 0;
        int segmentLeft = INT_MAX;
        int segmentRight = INT_MIN;
        for (int y = top; y <= bottom; ++y) {
            const float py = float(y) + 0.5f;
            // The part of the segment within reach of this row.
            float t0 = 0;
            float t1 = 1;
            if (inverseRise != 0) {
                t0 = std::clamp((py - reach - s.ay) * inverseRise, 0.f, 1.f);
                t1 = std::clamp((py + reach - s.ay) * inverseRise, 0.f, 1.f);
            }
            const float x0 = s.ax + t0 * s.abx;
            const float x1 = s.ax + t1 * s.abx;
            const int from = clampedIndex(std::floor(std::min(x0, x1) - reach), 0, size.width() - 1)
                / vectorFloats * vectorFloats;
            const int to = std::min(stride,
                paddedWidth(clampedIndex(std::ceil(std::max(x0, x1) + reach), 0, size.width() - 1) + 1));
            Cell* row = plane + std::size_t(y) * stride;
            const float dy = py - s.ay;
            for (int x = from; x < to; ++x) {
                const float dx = float(x) + 0.5f - s.ax;
                const float along = dx * s.ux + dy * s.uy;
                const float t = std::clamp(along * s.inverseLength, 0.f, 1.f);
                const float ex = dx - t * s.abx;
                const float ey = dy - t * s.aby;
                const float cut = std::clamp(along + s.startOpen, 0.f, 1.f)
                    * std::clamp(s.length - along + s.endOpen, 0.f, 1.f);
                const float coverage = std::clamp(half + 0.5f - std::sqrt(ex * ex + ey * ey), 0.f, 1.f) * cut;
                row[x] = std::max(row[x], Cell(coverage * full + (full > 1 ? 0.5f : 0.f)));
            }
            segmentLeft = std::min(segmentLeft, from);
            segmentRight = std::max(segmentRight, to - 1);
        }
        if (segmentLeft <= segmentRight)
            touched |= QRect(QPoint(segmentLeft, top), QPoint(segmentRight, bottom));
        i = j;
    } while (i < last);
    return touched;
}

VECTORISED QRect strokeCells(float* plane, int stride, QSize size, std::span<const QPointF> points, int every,
    double toGrid, double halfWidth, Caps caps)
{
    return strokeInto(plane, stride, size, points, every, toGrid, halfWidth, caps, 1.f);
}

VECTORISED QRect strokePixels(
    std::uint8_t* plane, int stride, QSize size, std::span<const QPointF> points, double halfWidth, Caps caps)
{
    return strokeInto(plane, stride, size, points, 1, 1, halfWidth, caps, 255.f);
}

template <typename Cell>
void clearRect(Cell* plane, int stride, QRect rect)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        std::fill_n(plane + std::size_t(y) * stride + rect.left(), rect.width(), Cell(0));
}

std::vector<QPointF> polyline(const QPainterPath& path, qreal scale)
{
    std::vector<QPointF> points;
    points.reserve(path.elementCount());
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        points.emplace_back(element.x * scale, element.y * scale);
    }
    return points;
}

// Linear interpolation between the centres of cells `first` … `last` + 1, written to the
// device pixels between them. `Cell` is the pixels per cell when known at compile time, so
// that the inner loop becomes vector code.
template <int Cell>
[[gnu::always_inline]] inline void spreadCells(
    const float* cells, int first, int last, int cellPixels, float* out)
{
    const int cell = Cell > 0 ? Cell : cellPixels;
    const float offset = cell % 2 == 0 ? 0.5f : 0.f;
    float weights[maximumCell];
    for (int m = 0; m < cell; ++m)
        weights[m] = (float(m) + offset) / float(cell);
    for (int k = first; k <= last; ++k) {
        const float base = cells[k];
        const float step = cells[k + 1] - cells[k];
        float* target = out + cell / 2 + k * cell;
        for (int m = 0; m < cell; ++m)
            target[m] = base + step * weights[m];
    }
}

VECTORISED void spreadRow(const float* cells, int first, int last, int cell, float* out)
{
    switch (cell) {
    case 4:
        spreadCells<4>(cells, first, last, cell, out);
        break;
    case 8:
        spreadCells<8>(cells, first, last, cell, out);
        break;
    case 16:
        spreadCells<16>(cells, first, last, cell, out);
        break;
    default:
        spreadCells<0>(cells, first, last, cell, out);
        break;
    }
}

// Rows are composed in bands, every other band by the helper thread, so that both threads get
// about as much of the body.
constexpr int bandRows = 16;

bool isFinite(const LiquidOutline& outline)
{
    return std::all_of(outline.points.begin(), outline.points.end(),
        [](QPointF p) { return std::isfinite(p.x()) && std::isfinite(p.y()); });
}

// One frame's layers as the per-pixel pass needs them: opacities and colours.
struct Layers {
    std::array<float, 3> body {};
    float shadow = 0;
    float rim = 0;
    float glow = 0;
    std::array<float, 3> tint {};
    float core = 0;
    std::array<float, 3> light {};
    std::array<float, 3> dot {};
    float reflection = 0;
};

std::uint32_t toByte(float value)
{
    return std::uint32_t(std::int32_t(value * 255.f + 0.5f));
}

// Outside the body only its shadow shows.
VECTORISED void shadeRow(std::uint32_t* pixels, int count, const float* shadow, float opacity)
{
    for (int x = 0; x < count; ++x)
        pixels[x] = toByte(std::min(1.f, shadow[x] * opacity)) << 24;
}

// The body over its shadow, then every additive layer clipped to the body, in one pass. The
// body's coverage comes in as the alpha of `pixels`, where it has just been filled.
// The coverage is kept in `covered` too.
VECTORISED void composeRow(std::uint32_t* pixels, std::uint8_t* covered, int count, const Layers& l,
    const float* shadow, const float* rim, const float* glow, const std::uint8_t* core,
    const std::uint8_t* reflection, const float* white, const float* dot)
{
    constexpr float byte = 1.f / 255;
    const float core255 = l.core * byte;
    const float reflection255 = l.reflection * byte;
    // Apart, so that the byte stores cannot stand in the way of the vector code below.
    for (int x = 0; x < count; ++x)
        covered[x] = std::uint8_t(pixels[x] >> 24);
    for (int x = 0; x < count; ++x) {
        const float cover = float(pixels[x] >> 24) * byte;
        const float w = rim[x] * l.rim + white[x] + float(reflection[x]) * reflection255;
        const float g = glow[x] * l.glow;
        const float c = float(core[x]) * core255;
        const float d = dot[x];
        const float red = w + l.tint[0] * g + l.light[0] * c + l.dot[0] * d;
        const float green = w + l.tint[1] * g + l.light[1] * c + l.dot[1] * d;
        const float blue = w + l.tint[2] * g + l.light[2] * c + l.dot[2] * d;
        const float alpha = w + g + c + d;
        const float under = shadow[x] * l.shadow;
        const float a = std::min(1.f, cover + under - under * cover + cover * alpha);
        const float r = std::min(1.f, cover * (l.body[0] + red));
        const float gr = std::min(1.f, cover * (l.body[1] + green));
        const float b = std::min(1.f, cover * (l.body[2] + blue));
        pixels[x] = toByte(a) << 24 | toByte(r) << 16 | toByte(gr) << 8 | toByte(b);
    }
}

[[gnu::always_inline]] inline void mixPixels(
    std::uint32_t* pixels, const std::uint32_t* liquid, const std::uint8_t* cover, int count)
{
    for (int x = 0; x < count; ++x) {
        const std::uint32_t kept = cover[x];
        const std::uint32_t through = 255 - kept;
        std::uint32_t result = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const std::uint32_t mixed
                = ((pixels[x] >> shift) & 0xff) * kept + ((liquid[x] >> shift) & 0xff) * through + 128;
            result |= ((mixed + (mixed >> 8)) >> 8) << shift;
        }
        pixels[x] = result;
    }
}

// Each pixel as much as the body covers it, the liquid beneath for the rest. Most of a row lies
// wholly inside the body, where the content stays as it is, or wholly outside, where only the
// liquid shows: only the pixels along the outline are mixed.
VECTORISED void keepInsideRow(
    std::uint32_t* pixels, const std::uint32_t* liquid, const std::uint8_t* cover, int count)
{
    constexpr int run = 32;
    for (int x = 0; x < count; x += run) {
        const int n = std::min(run, count - x);
        std::uint8_t all = 255;
        std::uint8_t any = 0;
        for (int i = 0; i < n; ++i) {
            all &= cover[x + i];
            any |= cover[x + i];
        }
        if (all == 255)
            continue;
        if (any == 0)
            std::copy_n(liquid + x, n, pixels + x);
        else
            mixPixels(pixels + x, liquid + x, cover + x, n);
    }
}

// A radial gradient from `peak` at the centre to nothing at `inverseReach`⁻¹, along one row.
VECTORISED void dotRow(float* out, int from, int to, float centreX, float dy, float inverseReach, float peak)
{
    const float dy2 = dy * dy;
    for (int x = from; x <= to; ++x) {
        const float dx = float(x) + 0.5f - centreX;
        out[x] = peak * std::max(0.f, 1 - std::sqrt(dx * dx + dy2) * inverseReach);
    }
}

// The same through an affine map: (qx, qy) is the row's first pixel in the gradient's unit
// circle, (stepX, stepY) the step from one pixel to the next.
VECTORISED void ellipseRow(float* out, int count, float qx, float qy, float stepX, float stepY, float peak)
{
    for (int i = 0; i < count; ++i) {
        const float hx = qx + stepX * float(i);
        const float hy = qy + stepY * float(i);
        out[i] = peak * std::max(0.f, 1 - std::sqrt(hx * hx + hy * hy));
    }
}

} // namespace

LiquidLook LiquidLook::drawable() const
{
    LiquidLook look;
    look.fraction = std::isnan(fraction) ? 0 : std::clamp(fraction, 0.0, 1.0);
    if (look.fraction <= minimumFraction)
        look.fraction = 0;
    const QColor rgb = tint.spec() == QColor::ExtendedRgb ? tint : tint.toRgb();
    look.tint = QColor::fromRgbF(
        float(unitInterval(rgb.redF())), float(unitInterval(rgb.greenF())), float(unitInterval(rgb.blueF())));
    look.intensity = unitInterval(intensity);
    return look;
}

void LiquidPainter::SoftLayer::resize(QSize image, int pixelsPerCell)
{
    cell = pixelsPerCell;
    width = (image.width() + cell - 1) / cell + 1;
    height = (image.height() + cell - 1) / cell + 1;
    stride = paddedWidth(width);
    cells.assign(std::size_t(stride) * height, 0.f);
    content = {};
}

LiquidPainter::SoftLayer::Row LiquidPainter::SoftLayer::row(QSize image) const
{
    return {std::vector<float>(stride, 0.f), std::vector<float>(std::size_t(image.width()) + 2 * cell, 0.f)};
}

void LiquidPainter::SoftLayer::clear()
{
    clearRect(cells.data(), stride, content);
    content = {};
}

void LiquidPainter::SoftLayer::blur(double sigma, std::vector<float>& scratch)
{
    const BoxPass box = boxForGaussian(sigma);
    const int reach = box.reach();
    content = content.adjusted(-reach, -reach, reach, reach) & QRect(0, 0, width, height);
    if (content.isEmpty())
        return;
    const int w = content.width();
    const int h = content.height();
    const std::size_t area = std::size_t(w) * h;
    const int longest = std::max(w, h);
    scratch.resize(2 * area + 2 * std::size_t(longest));
    float* block = scratch.data();
    float* other = block + area;
    float* zeros = other + area;
    float* sum = zeros + longest;
    std::fill(zeros, zeros + longest, 0.f);
    for (int y = 0; y < h; ++y)
        std::copy_n(cells.data() + std::size_t(content.top() + y) * stride + content.left(), w,
            block + std::size_t(y) * w);
    blurBlock(block, other, w, h, box, zeros, sum);
    for (int y = 0; y < h; ++y)
        std::copy_n(block + std::size_t(y) * w, w,
            cells.data() + std::size_t(content.top() + y) * stride + content.left());
}

const float* LiquidPainter::SoftLayer::spread(int y, int left, int right, Row& row) const
{
    const double v = (y + 0.5) / cell - 0.5;
    int j = int(std::floor(v));
    float t = float(v - j);
    if (j < 0) {
        j = 0;
        t = 0;
    } else if (j >= height - 1) {
        j = height - 2;
        t = 1;
    }
    if (content.isEmpty() || j + 1 < content.top() || j > content.bottom())
        return nullptr;

    const int half = cell / 2;
    const int first = left < half ? 0 : std::min(width - 2, (left - half) / cell);
    const int last = right < half ? 0 : std::min(width - 2, (right - half) / cell);
    const float* upper = cells.data() + std::size_t(j) * stride;
    const float* lower = upper + stride;
    for (int i = first; i <= last + 1; ++i)
        row.cells[i] = upper[i] + (lower[i] - upper[i]) * t;
    if (left < half)
        std::fill_n(row.pixels.data(), half, row.cells[0]);
    spreadRow(row.cells.data(), first, last, cell, row.pixels.data());
    return row.pixels.data();
}

QRectF LiquidPainter::bounds() const
{
    if (m_painted.isEmpty())
        return {};
    return {m_painted.x() / m_scale, m_painted.y() / m_scale, m_painted.width() / m_scale,
        m_painted.height() / m_scale};
}

void LiquidPainter::paint(
    const LiquidOutline& outline, const LiquidLook& look, QSizeF canvasSize, qreal scale)
{
    if (!prepare(canvasSize, scale) || !isFinite(outline)) {
        clear();
        return;
    }
    const LiquidLook drawn = look.drawable();

    m_outline.resize(qsizetype(outline.points.size()));
    m_devicePolygon.resize(qsizetype(outline.points.size()));
    for (std::size_t i = 0; i < outline.points.size(); ++i) {
        m_outline[qsizetype(i)] = outline.points[i];
        m_devicePolygon[qsizetype(i)] = outline.points[i] * m_scale;
    }

    std::vector<QPointF> arc;
    QPointF dotCentre;
    if (drawn.fraction > 0) {
        const LiquidOutline::Stretch stretch = outline.stretch(drawn.fraction);
        arc = polyline(stretch.path, m_scale);
        const QPointF towardsOrigin = LiquidModel::origin - stretch.end;
        const double distance = std::max(std::hypot(towardsOrigin.x(), towardsOrigin.y()), 1.0);
        dotCentre = (stretch.end + towardsOrigin / distance * dotInset) * m_scale;
    }
    findBodyRows();
    together(
        [&] {
            drawSoftLayers(drawn, arc, unitInterval(outline.morph));
            drawSharpLines(outline, arc);
        },
        [this] { fillBody(); });
    compose(drawn, dotCentre, !arc.empty());
}

void LiquidPainter::clear()
{
    clearDrawn();
    m_outline.clear();
}

void LiquidPainter::release()
{
    *this = LiquidPainter();
}

bool LiquidPainter::prepare(QSizeF canvasSize, qreal scale)
{
    if (!(scale > 0) || !std::isfinite(scale))
        scale = 1;
    const auto pixels = [scale](double points) {
        constexpr double largest = 1 << 15;
        const double length = points * scale;
        return length > 0 ? int(std::ceil(std::min(length, largest))) : 0; // NaN as 0
    };
    const QSize size(pixels(canvasSize.width()), pixels(canvasSize.height()));
    if (size.isEmpty()) {
        m_image = QImage();
        m_painted = {};
        return false;
    }
    if (m_image.size() == size && m_scale == scale)
        return true;

    m_scale = scale;
    m_painted = {};
    m_image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    if (m_image.isNull())
        return false;
    m_image.fill(Qt::transparent);
    m_image.setDevicePixelRatio(scale);

    m_stride = paddedWidth(size.width());
    m_cover.assign(std::size_t(m_stride) * size.height(), 0);
    m_core.assign(m_cover.size(), 0);
    m_reflection.assign(m_cover.size(), 0);
    m_coreDrawn = {};
    m_reflectionDrawn = {};

    m_shadow.resize(size, cellPixels(shadowCellPoints, scale));
    m_rim.resize(size, cellPixels(rimAndGlowCellPoints, scale));
    m_glow.resize(size, cellPixels(rimAndGlowCellPoints, scale));
    m_shadowCoverage = QImage(m_shadow.width, m_shadow.height, QImage::Format_ARGB32_Premultiplied);

    m_bodyLeft.resize(size.height());
    m_bodyRight.resize(size.height());
    if (!m_helper && QThread::idealThreadCount() >= 2) {
        m_helper = std::make_unique<QThreadPool>();
        m_helper->setMaxThreadCount(1);
        m_helper->setExpiryTimeout(-1);
    }
    m_rows.resize(m_helper ? 2 : 1);
    for (RowScratch& rows : m_rows) {
        rows.shadow = m_shadow.row(size);
        rows.rim = m_rim.row(size);
        rows.glow = m_glow.row(size);
        rows.white.assign(size.width(), 0.f);
        rows.dot.assign(size.width(), 0.f);
    }
    m_zeros.assign(size.width(), 0.f);
    return true;
}

void LiquidPainter::clearDrawn()
{
    if (!m_image.isNull()) {
        for (int y = m_painted.top(); y <= m_painted.bottom(); ++y)
            std::memset(m_image.scanLine(y) + m_painted.left() * 4, 0, std::size_t(m_painted.width()) * 4);
        clearRect(m_cover.data(), m_stride, m_painted);
    }
    m_painted = {};
}

void LiquidPainter::together(const std::function<void()>& here, const std::function<void()>& there)
{
    if (!m_helper) {
        here();
        there();
        return;
    }
    QSemaphore done;
    m_helper->start([&] {
        there();
        done.release();
    });
    here();
    done.acquire();
}

void LiquidPainter::fillBody()
{
    clearRect(m_cover.data(), m_stride, m_painted);
    for (int y = 0; y < m_image.height(); ++y) {
        if (m_bodyLeft[y] <= m_bodyRight[y]) {
            auto* row = reinterpret_cast<std::uint32_t*>(m_image.scanLine(y));
            std::fill(row + m_bodyLeft[y], row + m_bodyRight[y] + 1, 0u);
        }
    }
    QPainter painter(&m_image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPolygon(m_outline, Qt::WindingFill);
}

void LiquidPainter::clearStale(QRect painted)
{
    const auto clear = [](std::uint32_t* row, int from, int to) {
        if (from <= to)
            std::fill(row + from, row + to + 1, 0u);
    };
    for (int y = m_painted.top(); y <= m_painted.bottom(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(m_image.scanLine(y));
        if (y < painted.top() || y > painted.bottom()) {
            clear(row, m_painted.left(), m_painted.right());
            continue;
        }
        clear(row, m_painted.left(), std::min(m_painted.right(), painted.left() - 1));
        clear(row, std::max(m_painted.left(), painted.right() + 1), m_painted.right());
    }
}

void LiquidPainter::keepInside(
    std::uint32_t* pixels, const std::uint32_t* liquid, const std::uint8_t* cover, int count)
{
    keepInsideRow(pixels, liquid, cover, count);
}

void LiquidPainter::drawSoftLayers(const LiquidLook& look, const std::vector<QPointF>& arc, double morph)
{
    // The shadow: the body's fill, dropped, on its coarse grid.
    m_shadow.clear();
    m_shadowCoverage.fill(Qt::transparent);
    {
        const double cellsPerPoint = m_scale / m_shadow.cell;
        QPainter painter(&m_shadowCoverage);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.setTransform(QTransform::fromScale(cellsPerPoint, cellsPerPoint).translate(0, shadowOffset));
        painter.drawPolygon(m_outline, Qt::WindingFill);
        const QRectF dropped = m_outline.boundingRect().translated(0, shadowOffset);
        m_shadow.content = painter.transform().mapRect(dropped).toAlignedRect().adjusted(-1, -1, 1, 1)
            & m_shadowCoverage.rect();
    }
    for (int y = m_shadow.content.top(); y <= m_shadow.content.bottom(); ++y) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(m_shadowCoverage.constScanLine(y));
        float* cells = m_shadow.cells.data() + std::size_t(y) * m_shadow.stride;
        for (int x = m_shadow.content.left(); x <= m_shadow.content.right(); ++x)
            cells[x] = float(line[x] >> 24) * (1.f / 255);
    }
    m_shadow.blur(shadowBlur * m_scale / m_shadow.cell, m_scratch);

    const std::span<const QPointF> ring(m_devicePolygon.constData(), std::size_t(m_devicePolygon.size()));
    m_rim.clear();
    m_rim.content = strokeCells(m_rim.cells.data(), m_rim.stride, QSize(m_rim.width, m_rim.height), ring,
        coarseSampleStep, 1.0 / m_rim.cell, rimWidth / 2 * m_scale, Caps::Round);
    m_rim.blur(rimBlur * m_scale / m_rim.cell, m_scratch);

    m_glow.clear();
    if (!arc.empty() && look.intensity > 0) {
        const double width = glowClosedWidth - glowOpenNarrowing * morph;
        m_glow.content = strokeCells(m_glow.cells.data(), m_glow.stride, QSize(m_glow.width, m_glow.height),
            arc, coarseSampleStep, 1.0 / m_glow.cell, width / 2 * m_scale, Caps::Round);
        m_glow.blur(width * m_scale / m_glow.cell, m_scratch);
    }
}

void LiquidPainter::drawSharpLines(const LiquidOutline& outline, const std::vector<QPointF>& arc)
{
    clearRect(m_core.data(), m_stride, m_coreDrawn);
    clearRect(m_reflection.data(), m_stride, m_reflectionDrawn);
    m_coreDrawn
        = strokePixels(m_core.data(), m_stride, m_image.size(), arc, coreWidth / 2 * m_scale, Caps::Round);
    const std::vector<QPointF> bottom = polyline(outline.bottom(LiquidModel::origin), m_scale);
    m_reflectionDrawn = strokePixels(
        m_reflection.data(), m_stride, m_image.size(), bottom, reflectionWidth / 2 * m_scale, Caps::Flat);
}

void LiquidPainter::findBodyRows()
{
    const int height = m_image.height();
    const int width = m_image.width();
    std::fill(m_bodyLeft.begin(), m_bodyLeft.end(), INT_MAX);
    std::fill(m_bodyRight.begin(), m_bodyRight.end(), INT_MIN);
    const qsizetype count = m_devicePolygon.size();
    for (qsizetype i = 0; i < count; ++i) {
        // The polygon closes on itself even where its last point is not its first.
        const QPointF a = m_devicePolygon[i];
        const QPointF b = m_devicePolygon[(i + 1) % count];
        const int top = clampedIndex(std::floor(std::min(a.y(), b.y())), 0, height - 1);
        const int bottom = clampedIndex(std::floor(std::max(a.y(), b.y())), 0, height - 1);
        const double rise = b.y() - a.y();
        for (int y = top; y <= bottom; ++y) {
            double t0 = 0;
            double t1 = 1;
            if (rise != 0) {
                t0 = std::clamp((y - a.y()) / rise, 0.0, 1.0);
                t1 = std::clamp((y + 1 - a.y()) / rise, 0.0, 1.0);
            }
            const double x0 = a.x() + t0 * (b.x() - a.x());
            const double x1 = a.x() + t1 * (b.x() - a.x());
            m_bodyLeft[y]
                = std::min(m_bodyLeft[y], clampedIndex(std::floor(std::min(x0, x1)) - 1, 0, width - 1));
            m_bodyRight[y]
                = std::max(m_bodyRight[y], clampedIndex(std::ceil(std::max(x0, x1)) + 1, 0, width - 1));
        }
    }
}

void LiquidPainter::compose(const LiquidLook& look, QPointF dotCentre, bool hasLine)
{
    const QRect imageRect = m_image.rect();
    const QRect body = m_devicePolygon.boundingRect().toAlignedRect().adjusted(
        -edgeMargin, -edgeMargin, edgeMargin, edgeMargin);
    const QRect& dropped = m_shadow.content;
    const int cell = m_shadow.cell;
    const QRect shadow((dropped.left() - 1) * cell, (dropped.top() - 1) * cell, (dropped.width() + 2) * cell,
        (dropped.height() + 2) * cell);
    const QRect painted = (body | (dropped.isEmpty() ? QRect() : shadow)) & imageRect;

    // The body is filled already; its alpha is the body's coverage. Every other pixel of the
    // painted rectangle is written below.
    clearStale(painted);
    m_painted = painted;
    if (painted.isEmpty())
        return;

    Layers layers;
    layers.body = {float(Theme::liquid.red), float(Theme::liquid.green), float(Theme::liquid.blue)};
    layers.shadow = float(shadowOpacity);
    layers.rim = float(rimOpacity);
    layers.glow = float(glowOpacity * look.intensity);
    layers.core = hasLine ? float(coreOpacity * look.intensity) : 0.f;
    layers.reflection = float(reflectionOpacity);
    const std::array<double, 3> tint {look.tint.redF(), look.tint.greenF(), look.tint.blueF()};
    for (int i = 0; i < 3; ++i) {
        layers.tint[i] = float(tint[i]);
        layers.light[i] = float(whitened(tint[i], coreWhitening));
        layers.dot[i] = float(whitened(tint[i], dotWhitening));
    }
    const float dotPeak = hasLine ? float(dotOpacity * look.intensity) : 0.f;
    const double dotReach = dotRadius * m_scale;

    // The highlight: a circle squashed and turned, mapped back from the device pixels.
    const QRectF box = m_outline.boundingRect();
    const double size = std::min(box.width(), box.height());
    const double highlight = highlightRadius * size;
    QTransform place;
    place.translate(box.left() + highlightLeft * box.width(), box.top() + highlightTop * size);
    place.rotateRadians(highlightTurn);
    place.scale(1, highlightSquash);
    place *= QTransform::fromScale(m_scale, m_scale);
    const bool lit = highlight > 1e-6;
    const QRect highlightBox = lit
        ? place.mapRect(QRectF(-highlight, -highlight, 2 * highlight, 2 * highlight)).toAlignedRect()
            & painted
        : QRect();
    const QTransform unplace = place.inverted()
        * QTransform::fromScale(1 / std::max(highlight, 1e-6), 1 / std::max(highlight, 1e-6));

    const auto composeRows = [&](int first, int last, RowScratch& rows) {
        for (int y = first; y <= last; ++y) {
            auto* pixels = reinterpret_cast<std::uint32_t*>(m_image.scanLine(y));
            const float* shadowRow = m_shadow.spread(y, painted.left(), painted.right(), rows.shadow);
            if (!shadowRow)
                shadowRow = m_zeros.data();
            const int left = std::max(painted.left(), m_bodyLeft[y]);
            const int right = std::min(painted.right(), m_bodyRight[y]);
            if (left > right) {
                shadeRow(pixels + painted.left(), painted.width(), shadowRow + painted.left(), layers.shadow);
                continue;
            }
            shadeRow(
                pixels + painted.left(), left - painted.left(), shadowRow + painted.left(), layers.shadow);
            shadeRow(pixels + right + 1, painted.right() - right, shadowRow + right + 1, layers.shadow);

            const float* rimRow = m_rim.spread(y, left, right, rows.rim);
            const float* glowRow = m_glow.spread(y, left, right, rows.glow);
            const double py = y + 0.5;
            const double dy = py - dotCentre.y();
            int dotFrom = 0;
            int dotTo = -1;
            if (dotPeak > 0 && std::abs(dy) < dotReach) {
                const double chord = std::sqrt(dotReach * dotReach - dy * dy);
                dotFrom = clampedIndex(std::floor(dotCentre.x() - chord), left, right);
                dotTo = clampedIndex(std::ceil(dotCentre.x() + chord), left, right);
                dotRow(rows.dot.data(), dotFrom, dotTo, float(dotCentre.x()), float(dy), float(1 / dotReach),
                    dotPeak);
            }
            const int litFrom = std::max(left, highlightBox.left());
            const int litTo = std::min(right, highlightBox.right());
            const bool litRow
                = lit && y >= highlightBox.top() && y <= highlightBox.bottom() && litFrom <= litTo;
            if (litRow) {
                const QPointF start = unplace.map(QPointF(litFrom + 0.5, py));
                ellipseRow(rows.white.data() + litFrom, litTo - litFrom + 1, float(start.x()),
                    float(start.y()), float(unplace.m11()), float(unplace.m12()), float(highlightOpacity));
            }

            const std::size_t offset = std::size_t(y) * m_stride + left;
            composeRow(pixels + left, m_cover.data() + offset, right - left + 1, layers, shadowRow + left,
                (rimRow ? rimRow : m_zeros.data()) + left, (glowRow ? glowRow : m_zeros.data()) + left,
                m_core.data() + offset, m_reflection.data() + offset, rows.white.data() + left,
                rows.dot.data() + left);

            if (dotTo >= dotFrom)
                std::fill(rows.dot.begin() + dotFrom, rows.dot.begin() + dotTo + 1, 0.f);
            if (litRow)
                std::fill(rows.white.begin() + litFrom, rows.white.begin() + litTo + 1, 0.f);
        }
    };
    const auto bands = [&](std::size_t thread) {
        const int threads = int(m_rows.size());
        for (int top = painted.top() + int(thread) * bandRows; top <= painted.bottom();
             top += threads * bandRows)
            composeRows(top, std::min(painted.bottom(), top + bandRows - 1), m_rows[thread]);
    };
    if (m_rows.size() < 2)
        bands(0);
    else
        together([&] { bands(0); }, [&] { bands(1); });
}
