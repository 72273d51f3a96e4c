#include "Views/LiquidPainter.h"

#include "Views/Components.h"

#include <QLineF>
#include <QSemaphore>
#include <QThread>
#include <QTransform>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <numbers>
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

// Fainter than this, a soft layer adds less than a tenth of a colour step: it is left out.
constexpr float quietLevel = 1.f / 4096;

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

// Rows are composed in bands, every other band by the helper thread, so that both threads get
// about as much of the body.
constexpr int bandRows = 16;

using Caps = LiquidPainter::Caps;

struct Segment {
    float ax = 0;
    float ay = 0;
    float abx = 0;
    float aby = 0;
    float ux = 0;
    float uy = 0;
    float inverseLength = 0;
    float length = 0;
};

// Coverage of a stroke with round caps along a polyline on a grid whose cells have their
// centres at (i + 0.5, j + 0.5). Every cell keeps the largest coverage of any segment, so the
// stroke is the union of its segments with round joins, and no self-crossing of the line can cut
// a hole. Each `every`-th point is used (and always the last). Answers the cells it touched.
VECTORISED QRect strokeCells(float* plane, int stride, QSize size, std::span<const QPointF> points, int every,
    double toGrid, double halfWidth)
{
    QRect touched;
    if (points.empty() || size.isEmpty())
        return touched;
    const float half = float(halfWidth * toGrid);
    const float reach = half + 1;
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
            float* row = plane + std::size_t(y) * stride;
            const float dy = py - s.ay;
            for (int x = from; x < to; ++x) {
                const float dx = float(x) + 0.5f - s.ax;
                const float along = dx * s.ux + dy * s.uy;
                const float t = std::clamp(along * s.inverseLength, 0.f, 1.f);
                const float ex = dx - t * s.abx;
                const float ey = dy - t * s.aby;
                row[x] = std::max(row[x], std::clamp(half + 0.5f - std::sqrt(ex * ex + ey * ey), 0.f, 1.f));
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

// The outline of a stroke `halfWidth` either side of a polyline that bends gently against its
// width: both sides offset along the normals at the points, joined by the caps.
void strokeOutline(std::span<const QPointF> line, double halfWidth, Caps caps, std::vector<QPointF>& outline)
{
    outline.clear();
    std::vector<QPointF> points;
    points.reserve(line.size());
    for (const QPointF& point : line)
        if (points.empty() || QLineF(points.back(), point).length() > 1e-6)
            points.push_back(point);
    const auto cap = [&](QPointF centre, QPointF from) {
        // Half a circle from `from` round `centre`, turning from one side to the other round the
        // line's end.
        constexpr int steps = 8;
        const QPointF arm = from - centre;
        for (int k = 1; k < steps; ++k) {
            const double angle = -std::numbers::pi * k / steps;
            outline.push_back(centre
                + QPointF(arm.x() * std::cos(angle) - arm.y() * std::sin(angle),
                    arm.x() * std::sin(angle) + arm.y() * std::cos(angle)));
        }
    };
    if (points.size() < 2) {
        if (points.size() == 1 && caps == Caps::Round && halfWidth > 0) {
            const QPointF side(0, -halfWidth);
            outline.push_back(points[0] + side);
            cap(points[0], points[0] + side);
            outline.push_back(points[0] - side);
            cap(points[0], points[0] - side);
        }
        return;
    }
    const auto normal = [](QPointF a, QPointF b) {
        const QPointF d = b - a;
        const double length = std::hypot(d.x(), d.y());
        return QPointF(-d.y(), d.x()) / length;
    };
    const std::size_t count = points.size();
    std::vector<QPointF> offsets(count);
    for (std::size_t i = 0; i < count; ++i) {
        const QPointF before = normal(points[i == 0 ? 0 : i - 1], points[i == 0 ? 1 : i]);
        const QPointF after
            = normal(points[i + 1 < count ? i : count - 2], points[i + 1 < count ? i + 1 : count - 1]);
        QPointF mean = before + after;
        const double length = std::hypot(mean.x(), mean.y());
        mean = length > 1e-9 ? mean / length : before;
        // Along the mean normal the side lies farther out by the cosine of half the bend.
        const double stretch = 1 / std::max(QPointF::dotProduct(mean, before), 0.5);
        offsets[i] = mean * halfWidth * stretch;
    }
    for (std::size_t i = 0; i < count; ++i)
        outline.push_back(points[i] + offsets[i]);
    if (caps == Caps::Round)
        cap(points[count - 1], points[count - 1] + offsets[count - 1]);
    for (std::size_t i = count; i-- > 0;)
        outline.push_back(points[i] - offsets[i]);
    if (caps == Caps::Round)
        cap(points[0], points[0] - offsets[0]);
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

// The body over its shadow, then every additive layer clipped to the body, in one pass.
VECTORISED void composeRow(std::uint32_t* pixels, const std::uint8_t* covers, int count, const Layers& l,
    const float* shadow, const float* rim, const float* glow, const std::uint8_t* core,
    const std::uint8_t* reflection, const float* white, const float* dot)
{
    constexpr float byte = 1.f / 255;
    const float core255 = l.core * byte;
    const float reflection255 = l.reflection * byte;
    for (int x = 0; x < count; ++x) {
        const float cover = float(covers[x]) * byte;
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

VECTORISED bool isBlank(const std::uint8_t* plane, int count)
{
    std::uint8_t any = 0;
    for (int x = 0; x < count; ++x)
        any |= plane[x];
    return any == 0;
}

// The pixels between `left` and `right` of the row through `py` whose centres `toUnit` maps
// into the unit circle.
LiquidPainter::Run chordOfUnitCircle(const QTransform& toUnit, double py, LiquidPainter::Run within)
{
    // |toUnit(x, py)|² = a x² + 2 b x + c, less than 1 between the roots.
    const double a1 = toUnit.m11();
    const double a2 = toUnit.m12();
    const double b1 = toUnit.m21() * py + toUnit.dx();
    const double b2 = toUnit.m22() * py + toUnit.dy();
    const double a = a1 * a1 + a2 * a2;
    const double b = a1 * b1 + a2 * b2;
    const double c = b1 * b1 + b2 * b2 - 1;
    const double discriminant = b * b - a * c;
    if (!(a > 0) || !(discriminant > 0))
        return {};
    const double root = std::sqrt(discriminant);
    const double first = (-b - root) / a - 0.5;
    const double last = (-b + root) / a - 0.5;
    if (last < within.from || first > within.to)
        return {};
    return {clampedIndex(std::floor(first), within.from, within.to),
        clampedIndex(std::ceil(last), within.from, within.to)};
}

// At most three runs of a row, left to right.
struct Runs {
    std::array<LiquidPainter::Run, 3> runs;
    int count = 0;

    void add(LiquidPainter::Run run)
    {
        if (!run.isEmpty())
            runs[std::size_t(count++)] = run;
    }
    const LiquidPainter::Run* begin() const { return runs.data(); }
    const LiquidPainter::Run* end() const { return runs.data() + count; }
};

// `run` without the pixels of `a` and of `b`.
Runs without(LiquidPainter::Run run, LiquidPainter::Run a, LiquidPainter::Run b)
{
    if (a.isEmpty() || (!b.isEmpty() && b.from < a.from))
        std::swap(a, b);
    Runs left;
    int from = run.from;
    for (const LiquidPainter::Run cut : {a, b}) {
        if (cut.isEmpty())
            continue;
        left.add({from, std::min(run.to, cut.from - 1)});
        from = std::max(from, cut.to + 1);
    }
    left.add({from, run.to});
    return left;
}

// Pixels wholly inside the body where no soft layer shows: without a sharp line they take
// `plain`; `compose` draws the rest, judged in pieces of 32 pixels.
template <typename Compose>
void composeCalm(std::uint32_t* pixels, const std::uint8_t* core, const std::uint8_t* reflection,
    LiquidPainter::Run run, std::uint32_t plain, const Compose& compose)
{
    const auto isPlain = [&](int from, int to) {
        const int count = to - from + 1;
        return isBlank(core + from, count) && isBlank(reflection + from, count);
    };
    if (isPlain(run.from, run.to)) {
        std::fill(pixels + run.from, pixels + run.to + 1, plain);
        return;
    }
    constexpr int piece = 32;
    for (int from = run.from; from <= run.to; from += piece) {
        const int to = std::min(run.to, from + piece - 1);
        if (isPlain(from, to))
            std::fill(pixels + from, pixels + to + 1, plain);
        else
            compose(LiquidPainter::Run {from, to});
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
    Row row;
    row.cells.assign(std::size_t(stride), 0.f);
    row.pixels.assign(std::size_t(image.width()) + 2 * cell, 0.f);
    return row;
}

void LiquidPainter::SoftLayer::clear()
{
    clearRect(cells.data(), stride, content);
    content = {};
}

void LiquidPainter::SoftLayer::blur(double sigma)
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

void LiquidPainter::SoftLayer::seek(int y, Row& row) const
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
    row.active = !content.isEmpty() && j + 1 >= content.top() && j <= content.bottom();
    row.gridRow = j;
    row.upper = cells.data() + std::size_t(j) * stride;
    row.lower = row.upper + stride;
    row.down = t;
}

LiquidPainter::Run LiquidPainter::SoftLayer::pixelsBetween(int first, int last) const
{
    if (last <= first)
        return {};
    const int half = cell / 2;
    return {first == 0 ? 0 : half + first * cell, last >= width - 1 ? INT_MAX : half + last * cell - 1};
}

LiquidPainter::Run LiquidPainter::SoftLayer::loudPixels(Row& row, float opacity) const
{
    if (!row.active)
        return {};
    if (row.loudFor == row.gridRow)
        return row.loud;
    const float loud = quietLevel / std::max(opacity, 1e-12f);
    int first = 0;
    while (first < width && !isLoud(row, first, loud))
        ++first;
    int last = width - 1;
    while (last > first && !isLoud(row, last, loud))
        --last;
    row.loud = first == width ? Run {} : pixelsBetween(std::max(first - 1, 0), std::min(last + 1, width - 1));
    row.loudFor = row.gridRow;
    return row.loud;
}

LiquidPainter::Run LiquidPainter::SoftLayer::quietPixels(Row& row, float opacity) const
{
    if (!row.active)
        return {0, INT_MAX};
    if (row.quietFor == row.gridRow)
        return row.quiet;
    const float loud = quietLevel / std::max(opacity, 1e-12f);
    int bestFirst = 0;
    int bestLast = -1;
    for (int first = 0; first < width;) {
        if (isLoud(row, first, loud)) {
            ++first;
            continue;
        }
        int last = first;
        while (last + 1 < width && !isLoud(row, last + 1, loud))
            ++last;
        if (last - first > bestLast - bestFirst) {
            bestFirst = first;
            bestLast = last;
        }
        first = last + 1;
    }
    row.quiet = pixelsBetween(bestFirst, bestLast);
    row.quietFor = row.gridRow;
    return row.quiet;
}

const float* LiquidPainter::SoftLayer::spread(Row& row, int left, int right) const
{
    if (!row.active)
        return nullptr;
    const int first = firstCell(left);
    const int last = firstCell(right);
    for (int i = first; i <= last + 1; ++i)
        row.cells[i] = row.upper[i] + (row.lower[i] - row.upper[i]) * row.down;
    const int half = cell / 2;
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
    const std::vector<QPointF> bottom = polyline(outline.bottom(LiquidModel::origin), m_scale);
    together(
        [&] {
            drawShadow();
            drawGlow(drawn, arc, unitInterval(outline.morph));
            drawSharpLine(m_core, arc, coreWidth, Caps::Round);
        },
        [&] {
            coverBody();
            drawRim();
            drawSharpLine(m_reflection, bottom, reflectionWidth, Caps::Flat);
        });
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
    for (SharpLine* line : {&m_core, &m_reflection}) {
        line->plane.assign(m_cover.size(), 0);
        line->shape = {};
    }

    m_shadow.resize(size, cellPixels(shadowCellPoints, scale));
    m_rim.resize(size, cellPixels(rimAndGlowCellPoints, scale));
    m_glow.resize(size, cellPixels(rimAndGlowCellPoints, scale));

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

void LiquidPainter::coverBody()
{
    clearRect(m_cover.data(), m_stride, m_painted);
    m_body.rasterise(
        std::span(m_devicePolygon.constData(), std::size_t(m_devicePolygon.size())), m_image.size());
    m_body.write(m_cover.data(), m_stride, 255.f);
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

void LiquidPainter::drawShadow()
{
    // The body's fill, dropped, on its coarse grid.
    m_shadow.clear();
    const double cellsPerPoint = m_scale / m_shadow.cell;
    m_shadowPolygon.clear();
    for (const QPointF& point : m_outline)
        m_shadowPolygon.push_back((point + QPointF(0, shadowOffset)) * cellsPerPoint);
    m_shadowShape.rasterise(m_shadowPolygon, QSize(m_shadow.width, m_shadow.height));
    m_shadowShape.write(m_shadow.cells.data(), m_shadow.stride, 1.f);
    m_shadow.content = m_shadowShape.bounds();
    m_shadow.blur(shadowBlur * m_scale / m_shadow.cell);
}

void LiquidPainter::drawRim()
{
    const std::span<const QPointF> ring(m_devicePolygon.constData(), std::size_t(m_devicePolygon.size()));
    m_rim.clear();
    m_rim.content = strokeCells(m_rim.cells.data(), m_rim.stride, QSize(m_rim.width, m_rim.height), ring,
        coarseSampleStep, 1.0 / m_rim.cell, rimWidth / 2 * m_scale);
    m_rim.blur(rimBlur * m_scale / m_rim.cell);
}

void LiquidPainter::drawGlow(const LiquidLook& look, const std::vector<QPointF>& arc, double morph)
{
    m_glow.clear();
    if (arc.empty() || look.intensity <= 0)
        return;
    const double width = glowClosedWidth - glowOpenNarrowing * morph;
    m_glow.content = strokeCells(m_glow.cells.data(), m_glow.stride, QSize(m_glow.width, m_glow.height), arc,
        coarseSampleStep, 1.0 / m_glow.cell, width / 2 * m_scale);
    m_glow.blur(width * m_scale / m_glow.cell);
}

void LiquidPainter::drawSharpLine(
    SharpLine& line, const std::vector<QPointF>& points, double width, Caps caps)
{
    clearRect(line.plane.data(), m_stride, line.shape.bounds());
    strokeOutline(points, width / 2 * m_scale, caps, line.outline);
    line.shape.rasterise(line.outline, m_image.size());
    line.shape.write(line.plane.data(), m_stride, 255.f);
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

    // Every pixel of the painted rectangle is written below.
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
    const bool highlighted = highlight > 1e-6;
    const QTransform unplace = place.inverted()
        * QTransform::fromScale(1 / std::max(highlight, 1e-6), 1 / std::max(highlight, 1e-6));

    // A pixel wholly inside the body where no other layer shows.
    std::uint32_t plainBody = 0;
    {
        const std::uint8_t whole = 255;
        const std::uint8_t none = 0;
        const float nothing = 0;
        composeRow(
            &plainBody, &whole, 1, layers, &nothing, &nothing, &nothing, &none, &none, &nothing, &nothing);
    }

    const auto composeRows = [&](int first, int last, RowScratch& rows) {
        for (int y = first; y <= last; ++y) {
            auto* pixels = reinterpret_cast<std::uint32_t*>(m_image.scanLine(y));
            const auto orZeros = [this](const float* layer) { return layer ? layer : m_zeros.data(); };
            m_shadow.seek(y, rows.shadow);
            // Outside the body only its shadow shows, and only where it is not too faint.
            const Run shadowed = m_shadow.loudPixels(rows.shadow, layers.shadow);
            const auto shade = [&](Run run) {
                const Run dark = run & shadowed;
                if (dark.isEmpty()) {
                    std::fill(pixels + run.from, pixels + run.to + 1, 0u);
                    return;
                }
                std::fill(pixels + run.from, pixels + dark.from, 0u);
                shadeRow(pixels + dark.from, dark.to - dark.from + 1,
                    orZeros(m_shadow.spread(rows.shadow, dark.from, dark.to)) + dark.from, layers.shadow);
                std::fill(pixels + dark.to + 1, pixels + run.to + 1, 0u);
            };
            const PolygonCoverage::Span span = m_body.rows()[std::size_t(y)];
            const Run inside = Run {span.left, span.right} & Run {painted.left(), painted.right()};
            if (inside.isEmpty()) {
                shade({painted.left(), painted.right()});
                continue;
            }
            shade({painted.left(), inside.from - 1});
            shade({inside.to + 1, painted.right()});

            m_rim.seek(y, rows.rim);
            m_glow.seek(y, rows.glow);
            const double py = y + 0.5;
            const double dy = py - dotCentre.y();
            Run dot;
            if (dotPeak > 0 && std::abs(dy) < dotReach) {
                const double chord = std::sqrt(dotReach * dotReach - dy * dy);
                dot = {clampedIndex(std::floor(dotCentre.x() - chord), inside.from, inside.to),
                    clampedIndex(std::ceil(dotCentre.x() + chord), inside.from, inside.to)};
                dotRow(rows.dot.data(), dot.from, dot.to, float(dotCentre.x()), float(dy),
                    float(1 / dotReach), dotPeak);
            }
            const Run lit = highlighted ? chordOfUnitCircle(unplace, py, inside) : Run {};
            if (!lit.isEmpty()) {
                const QPointF start = unplace.map(QPointF(lit.from + 0.5, py));
                ellipseRow(rows.white.data() + lit.from, lit.to - lit.from + 1, float(start.x()),
                    float(start.y()), float(unplace.m11()), float(unplace.m12()), float(highlightOpacity));
            }

            const std::size_t offset = std::size_t(y) * m_stride;
            const std::uint8_t* covers = m_cover.data() + offset;
            const std::uint8_t* core = m_core.plane.data() + offset;
            const std::uint8_t* reflection = m_reflection.plane.data() + offset;
            // Only along the outline does the shadow show through the body.
            const PolygonCoverage::Span wholeRow = m_body.wholeRows()[std::size_t(y)];
            const Run whole = Run {wholeRow.left, wholeRow.right} & inside;
            const auto compose = [&](Run run, bool shaded) {
                if (run.isEmpty())
                    return;
                const int from = run.from;
                const int to = run.to;
                composeRow(pixels + from, covers + from, to - from + 1, layers,
                    (shaded ? orZeros(m_shadow.spread(rows.shadow, from, to)) : m_zeros.data()) + from,
                    orZeros(m_rim.spread(rows.rim, from, to)) + from,
                    orZeros(m_glow.spread(rows.glow, from, to)) + from, core + from, reflection + from,
                    rows.white.data() + from, rows.dot.data() + from);
            };
            const auto composeAcross = [&](Run run) {
                if (whole.isEmpty()) {
                    compose(run, true);
                    return;
                }
                compose(run & Run {INT_MIN, whole.from - 1}, true);
                compose(run & whole, false);
                compose(run & Run {whole.to + 1, INT_MAX}, true);
            };
            // Where neither rim nor glow shows, and neither dot nor highlight, the pixels wholly
            // inside the body without a sharp line take the body's plain colour.
            const Run quiet = m_rim.quietPixels(rows.rim, layers.rim)
                & m_glow.quietPixels(rows.glow, layers.glow) & whole;
            int next = inside.from;
            for (const Run& calm : without(quiet, dot, lit)) {
                composeAcross({next, calm.from - 1});
                composeCalm(pixels, core, reflection, calm, plainBody, [&](Run run) { compose(run, false); });
                next = calm.to + 1;
            }
            composeAcross({next, inside.to});

            if (!dot.isEmpty())
                std::fill(rows.dot.begin() + dot.from, rows.dot.begin() + dot.to + 1, 0.f);
            if (!lit.isEmpty())
                std::fill(rows.white.begin() + lit.from, rows.white.begin() + lit.to + 1, 0.f);
        }
    };
    for (RowScratch& rows : m_rows) {
        rows.shadow.forget();
        rows.rim.forget();
        rows.glow.forget();
    }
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
