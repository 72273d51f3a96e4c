/*
 * Draws a small round glyph, two stroked arcs and a crescent, into a given painter, a square image
 * or a tray icon. The icon's engine keeps nothing but the state, so each request for a picture
 * comes back to draw() with the palette's current text colour. draw() alone knows how the states
 * differ. It maps an 18-unit square onto the target, and the arc and crescent helpers work in
 * those units, so they count on that transform being set.
 */
#include "Views/MenuBarGlyph.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <cmath>
#include <numbers>

namespace MenuBarGlyph {

namespace {

constexpr double units = 18;
constexpr QPointF ringCentre(9, 9);
constexpr double ringRadius = 6.4;

// θ grows clockwise from the right, as y grows downwards.
QPointF ringPoint(double degrees)
{
    // ringPoint(-90) is the top of the ring, (9, 2.6), and ringPoint(0) its rightmost point,
    // (15.4, 9).
    const double radians = degrees * std::numbers::pi / 180;
    return ringCentre + QPointF(ringRadius * std::cos(radians), ringRadius * std::sin(radians));
}

QPainterPath arc(double fromDegrees, double toDegrees)
{
    // The path has to start exactly where the arc does, or arcTo would join the two with a
    // straight line. arc(-90, 96) starts at Qt's 90° and sweeps by -186°.
    QPainterPath path(ringPoint(fromDegrees));
    const QRectF ring(ringCentre - QPointF(ringRadius, ringRadius), QSizeF(2 * ringRadius, 2 * ringRadius));
    // Qt counts angles counter-clockwise, so the clockwise sweep is negative.
    path.arcTo(ring, -fromDegrees, -(toDegrees - fromDegrees));
    return path;
}

void strokeArc(QPainter& painter, const QPainterPath& path, QColor colour, double alpha, double width)
{
    // Multiplies the alpha instead of replacing it, so a translucent colour stays translucent: 0.5
    // with a factor of 0.3 gives 0.15.
    colour.setAlphaF(colour.alphaF() * alpha);
    QPen pen(colour, width);
    pen.setCapStyle(Qt::RoundCap);
    painter.strokePath(path, pen);
}

void drawCrescent(QPainter& painter, const QColor& colour)
{
    painter.save();
    QPainterPath clip;
    clip.setFillRule(Qt::OddEvenFill);
    clip.addRect(0, 0, units, units);
    clip.addEllipse(QRectF(4.977747478138259, 1.4042229538296418, 3.3115384615384613, 3.3115384615384613));
    // The circle lies inside the rectangle, so the odd-even rule cuts it out and the disc filled
    // below loses its upper right part. Intersecting keeps a clip the caller has set.
    painter.setClipPath(clip, Qt::IntersectClip);
    QPainterPath disc;
    disc.addEllipse(QRectF(3.755632093522874, 1.6407614153681034, 4.1, 4.1));
    painter.fillPath(disc, colour);
    painter.restore();
}

class GlyphEngine : public QIconEngine {
public:
    explicit GlyphEngine(State glyphState)
        : m_state(glyphState)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        draw(*painter, rect, m_state, QGuiApplication::palette().color(QPalette::WindowText));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        // The glyph is square, so the shorter side decides: a request for 22 × 16 gives 16 × 16.
        const int pixels = std::min(size.width(), size.height());
        return QPixmap::fromImage(
            image(m_state, pixels, QGuiApplication::palette().color(QPalette::WindowText)));
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State iconState, qreal scale) override
    {
        // A size of 22 at scale 2 is drawn with 44 pixels, and the ratio then makes it count as 22
        // again.
        QPixmap result = pixmap(size * scale, mode, iconState);
        result.setDevicePixelRatio(scale);
        return result;
    }

    // Trays that ask for a list of sizes get the usual ones; any other size is drawn too.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return {QSize(16, 16), QSize(22, 22), QSize(24, 24), QSize(32, 32), QSize(48, 48), QSize(64, 64)};
    }

    QIconEngine* clone() const override { return new GlyphEngine(m_state); }
    QString key() const override { return QStringLiteral("KavenluftGlyph"); }

private:
    const State m_state;
};

QIcon makeIcon(State state)
{
    // QIcon takes ownership of the engine, so nothing here deletes it.
    QIcon icon(new GlyphEngine(state));
    icon.setIsMask(true);
    return icon;
}

} // namespace

void draw(QPainter& painter, const QRectF& target, State state, const QColor& colour)
{
    // In glyph units: in a 22-pixel target, 1.6 becomes about 1.96 pixels.
    const double width = state == State::idle ? 1.05 : 1.6;
    const double firstAlpha = state == State::melatonin ? 0.3 : 1.0;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(target.topLeft());
    painter.scale(target.width() / units, target.height() / units);
    // The two arcs leave gaps from 96° to 124° and from 206° to 270°, and the round caps reach
    // half a stroke into each. The crescent's fixed coordinates fit the second gap, so they must
    // follow if an arc's end moves.
    strokeArc(painter, arc(-90, 96), colour, firstAlpha, width);
    strokeArc(painter, arc(124, 206), colour, 1.0, width);
    drawCrescent(painter, colour);
    painter.restore();
}

QImage image(State state, int pixels, const QColor& colour)
{
    QImage result(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, which would show through around the strokes.
    result.fill(Qt::transparent);
    QPainter painter(&result);
    draw(painter, QRectF(0, 0, pixels, pixels), state, colour);
    return result;
}

const QIcon& icon(State state)
{
    // The first call builds all three, whichever state it asks for. Being static, they outlive the
    // call, so the returned reference stays valid.
    static const QIcon idle = makeIcon(State::idle);
    static const QIcon awake = makeIcon(State::awake);
    static const QIcon melatonin = makeIcon(State::melatonin);
    switch (state) {
    case State::awake:
        return awake;
    case State::melatonin:
        return melatonin;
    // Without a default case the compiler can warn about a state added later.
    case State::idle:
        break;
    }
    return idle;
}

} // namespace MenuBarGlyph
