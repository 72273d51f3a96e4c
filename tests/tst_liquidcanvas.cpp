/*
 * Checks how the liquid shape and its progress line are drawn, first as bare painter images, then
 * as canvas signals, then as whole frames of QML scenes rendered in software. The painter tests
 * turn a model's outline into an image and mostly subtract an unlit picture from a lit one, so
 * that what remains is the line's light. The scene tests move a model by a clock they advance by
 * hand, render one long-lived scene frame by frame and compare it with a newly built scene showing
 * the same moment. The software backend has to be chosen before the first window exists, which the
 * initial slot takes care of.
 */
#include "Views/Components.h"
#include "Views/LiquidCanvas.h"
#include "Views/LiquidPainter.h"

#include "SoftwareScene.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <array>
#include <cmath>
#include <limits>

// Links in the statically built QML module; without it the "import Kavenluft" in the scenes below
// would not find its types.
Q_IMPORT_QML_PLUGIN(KavenluftPlugin)

namespace {

// In logical points, the same 428 by 706 as the root items of the QML scenes. At scale 2 the image
// is 856 by 1412 device pixels.
constexpr QSizeF canvasSize {428, 706};
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// The closed orb: a circle of radius 130 around (214, 166).
constexpr QPointF orbCentre {214, 166};
constexpr double orbRadius = 130;

const QColor awake = Theme::awake.color();

// A premultiplied pixel, components 0…1.
struct Pixel {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 0;
};

// Takes a point in logical coordinates and reads the raw 32-bit word, so the components stay
// premultiplied, where QImage::pixelColor would divide by alpha. The image must therefore be laid
// out as QRgb, and the point must lie inside it, since nothing here checks the range. At scale 2
// the point (427.5, 705.5) reads the last pixel, (855, 1411).
Pixel pixelAt(const QImage& image, QPointF point)
{
    const QPointF scaled = point * image.devicePixelRatio();
    // Rounding down picks the pixel that covers the point: (0.5, 0.5) at scale 1 is pixel (0, 0),
    // where rounding to nearest would give (1, 1).
    const QPoint device(int(std::floor(scaled.x())), int(std::floor(scaled.y())));
    const QRgb raw = reinterpret_cast<const QRgb*>(image.constScanLine(device.y()))[device.x()];
    return {qRed(raw) / 255.0, qGreen(raw) / 255.0, qBlue(raw) / 255.0, qAlpha(raw) / 255.0};
}

// A new model that was never opened or ticked gives the orb at rest, so repeated calls can be
// compared pixel by pixel.
LiquidOutline closedOutline()
{
    return LiquidModel().outline();
}

// Reduced motion is set before opening so that a single step is enough; the tests using this
// outline measure it against the finished open rectangle, not against a frame on the way there.
LiquidOutline openOutline()
{
    LiquidModel model;
    model.setReduceMotion(true);
    model.setOpen(true);
    model.step(1.0 / 60);
    return model.outline();
}

QImage draw(
    const LiquidOutline& outline, double fraction, qreal scale, double intensity = 1, QColor tint = awake)
{
    // A new painter for each picture keeps earlier frames out of the result. The returned QImage
    // shares its data by reference count, so it outlives the painter.
    LiquidPainter painter;
    painter.paint(outline, {fraction, tint, intensity}, canvasSize, scale);
    return painter.image();
}

// How much the line adds to a pixel's green over the same liquid without a line.
double lineGreen(const QImage& withLine, const QImage& without, QPointF point)
{
    return pixelAt(withLine, point).green - pixelAt(without, point).green;
}

// A point `depth` inside the closed orb's outline, in the direction `angle` (0 up, clockwise).
QPointF insideOrb(double angle, double depth)
{
    // y grows downwards, hence the negated cosine. An angle of pi/2 with a depth of 20 gives a
    // distance of 110 and so the point (324, 166), on the right side.
    const double distance = orbRadius - depth;
    return orbCentre + QPointF(std::sin(angle), -std::cos(angle)) * distance;
}

// Projects the point onto each segment between neighbouring outline points and keeps the shortest
// distance found.
double distanceToPolyline(const LiquidOutline& outline, QPointF point)
{
    double nearest = std::numeric_limits<double>::max();
    for (std::size_t i = 0; i + 1 < outline.points.size(); ++i) {
        const QPointF a = outline.points[i];
        const QPointF ab = outline.points[i + 1] - a;
        const double length2 = QPointF::dotProduct(ab, ab);
        // Clamping keeps the foot of the perpendicular on the segment: from (0, 0) to (10, 0), the
        // point (15, 0) gives 1.5, clamped to 1, and so a distance of 5. Two equal neighbours have
        // length zero, and t = 0 avoids dividing by it.
        const double t = length2 > 0 ? std::clamp(QPointF::dotProduct(point - a, ab) / length2, 0.0, 1.0) : 0;
        nearest = std::min(nearest, QLineF(a + t * ab, point).length());
    }
    return nearest;
}

// `qml` with the canvas as its window's background, or not: each "%1" stands for the choice.
QByteArray canvasAsBackground(const char* qml, bool background)
{
    // QString::arg replaces a percent sign directly followed by a digit. The scenes write their
    // modulo with a space, as in "tick % 2", so it is left alone.
    return QString::fromUtf8(qml).arg(background ? u"true" : u"false").toUtf8();
}

// The scales every drawing is checked at.
constexpr std::array<qreal, 2> scales {1.0, 2.0};

// Call this before adding other columns: the rows stream the scale first, and Qt Test matches
// values to columns by order and type.
void addScales()
{
    QTest::addColumn<qreal>("scale");
}

// A table of the scales alone.
void addScaleRows()
{
    addScales();
    for (const qreal scale : scales)
        QTest::addRow("scale %g", scale) << scale;
}

} // namespace

// Qt Test runs the private slots in the order declared, each once per row of the slot with the
// same name and the suffix _data. The class has no fields, so a test can't depend on what another
// one left in it.
class LiquidCanvasTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void drawableLook_data();
    void drawableLook();

    void noLineUpToTheSmallestFraction_data();
    void noLineUpToTheSmallestFraction();
    void endDotSitsWhereTheLineEnds_data();
    void endDotSitsWhereTheLineEnds();
    void lineGrowsClockwiseFromTheTop_data();
    void lineGrowsClockwiseFromTheTop();
    void glowWidthFollowsTheMorph_data();
    void glowWidthFollowsTheMorph();
    void intensityDimsOnlyTheLine_data();
    void intensityDimsOnlyTheLine();
    void bodyDarkInsideShadowBelowClearFarOutside_data();
    void bodyDarkInsideShadowBelowClearFarOutside();
    void framesLeaveNothingBehind_data();
    void framesLeaveNothingBehind();

    void badOutlinesDrawSoundlyOrNothing_data();
    void badOutlinesDrawSoundlyOrNothing();
    void badScaleDrawsAtScaleOne();

    void redrawsOnlyWhenTheDrawingChanges();
    void canvasWithoutWindowOrModelIsHarmless();
    void hiddenWindowHoldsNoFrame();
    void maskShowsPanelOnlyInsideTheLiquid_data();
    void maskShowsPanelOnlyInsideTheLiquid();
    void repaintsOfOtherItemsShowTheCurrentLiquid_data();
    void repaintsOfOtherItemsShowTheCurrentLiquid();
    void canvasAsBackgroundLooksAsBlended_data();
    void canvasAsBackgroundLooksAsBlended();
    void whatLiesBeneathTheCanvas_data();
    void whatLiesBeneathTheCanvas();
    void framesOfTheLiquidRepaintOnlyItsRectangle_data();
    void framesOfTheLiquidRepaintOnlyItsRectangle();
};

void LiquidCanvasTest::initTestCase()
{
    // Qt reads this choice when the scene graph is set up, so it has to come before any
    // QQuickWindow. The software backend paints into ordinary images and repaints only changed
    // regions, which the scene tests below rely on.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

// Each row pairs a look as given with the look expected from drawable(), which brings any input
// into the range the painter can work with.
void LiquidCanvasTest::drawableLook_data()
{
    QTest::addColumn<LiquidLook>("look");
    QTest::addColumn<LiquidLook>("drawn");

    const QColor red = QColor::fromRgbF(1, 0, 0);
    QTest::newRow("as it is") << LiquidLook {0.5, awake, 0.3} << LiquidLook {0.5, awake, 0.3};
    // The threshold itself still counts as nothing: 0.002 becomes 0, while 0.0021 in the next row
    // is kept unchanged.
    QTest::newRow("too small to see") << LiquidLook {0.002, red, 1} << LiquidLook {0, red, 1};
    QTest::newRow("just visible") << LiquidLook {0.0021, red, 1} << LiquidLook {0.0021, red, 1};
    QTest::newRow("above one") << LiquidLook {1.7, red, 1} << LiquidLook {1, red, 1};
    QTest::newRow("negative") << LiquidLook {-0.4, red, 1} << LiquidLook {0, red, 1};
    // NaN fails every comparison, so a plain clamp does not reliably catch it; here it has to come
    // out as no line, whereas positive infinity counts as a whole line.
    QTest::newRow("NaN") << LiquidLook {notANumber, red, 1} << LiquidLook {0, red, 1};
    QTest::newRow("infinite") << LiquidLook {infinity, red, 1} << LiquidLook {1, red, 1};
    QTest::newRow("minus infinite") << LiquidLook {-infinity, red, 1} << LiquidLook {0, red, 1};
    // QColor keeps components beyond 0…1 in its extended format, so they do reach drawable(),
    // which limits each one separately: (1.7, -0.4, 0.5) becomes (1, 0, 0.5).
    QTest::newRow("tint beyond 0…1") << LiquidLook {0.5, QColor::fromRgbF(1.7f, -0.4f, 0.5f), 1}
                                     << LiquidLook {0.5, QColor::fromRgbF(1, 0, 0.5f), 1};
    // A default QColor is invalid; it has to turn into opaque black rather than stay invalid.
    QTest::newRow("no tint") << LiquidLook {0.5, QColor(), 1}
                             << LiquidLook {0.5, QColor::fromRgbF(0, 0, 0), 1};
    // The tint's alpha is dropped, not multiplied in: red at alpha 0.2 comes out as full red.
    // Dimming is the business of intensity alone.
    QTest::newRow("tint not opaque") << LiquidLook {0.5, QColor::fromRgbF(1, 0, 0, 0.2f), 1}
                                     << LiquidLook {0.5, red, 1};
    QTest::newRow("intensity beyond one") << LiquidLook {0.5, red, 4} << LiquidLook {0.5, red, 1};
    QTest::newRow("intensity NaN") << LiquidLook {0.5, red, notANumber} << LiquidLook {0.5, red, 0};
}

void LiquidCanvasTest::drawableLook()
{
    QFETCH(LiquidLook, look);
    QFETCH(LiquidLook, drawn);
    const LiquidLook result = look.drawable();
    QCOMPARE(result.fraction, drawn.fraction);
    QCOMPARE(result.tint, drawn.tint);
    QCOMPARE(result.intensity, drawn.intensity);
}

void LiquidCanvasTest::noLineUpToTheSmallestFraction_data()
{
    addScales();
    QTest::addColumn<double>("fraction");
    for (const qreal scale : scales) {
        // The values up to the threshold, a negative one and two that aren't finite all have to
        // give the same picture.
        for (double fraction : {0.0, 0.001, 0.002, -0.5, notANumber, -infinity})
            QTest::addRow("scale %g, fraction %g", scale, fraction) << scale << fraction;
    }
}

void LiquidCanvasTest::noLineUpToTheSmallestFraction()
{
    QFETCH(qreal, scale);
    QFETCH(double, fraction);
    // Without intensity no part of the line can show: the same picture means no line at all.
    const QImage unlit = draw(closedOutline(), 1, scale, 0);
    QCOMPARE(draw(closedOutline(), fraction, scale), unlit);
    // Guards the comparison above: if the painter never drew a line at all, that one would pass
    // too. A hundredth of the circle is about 8 points of arc, enough to change the image.
    QVERIFY(draw(closedOutline(), 0.01, scale) != unlit);
}

void LiquidCanvasTest::endDotSitsWhereTheLineEnds_data()
{
    addScales();
    QTest::addColumn<double>("fraction");
    // The side where the line ends, counted clockwise in quarter turns: 0 top, 1 right, 2 bottom,
    // 3 left. It is the index into the light measured by the test.
    QTest::addColumn<int>("quarter");
    for (const qreal scale : scales) {
        QTest::addRow("scale %g, a quarter ends right", scale) << scale << 0.25 << 1;
        QTest::addRow("scale %g, half ends at the bottom", scale) << scale << 0.5 << 2;
        QTest::addRow("scale %g, three quarters end left", scale) << scale << 0.75 << 3;
        // A whole line comes back to where it began, so its end dot is at the top, side 0,
        // although the fraction is 1.
        QTest::addRow("scale %g, all ends beside the top", scale) << scale << 1.0 << 0;
        QTest::addRow("scale %g, beyond all as all", scale) << scale << 1.5 << 0;
    }
}

void LiquidCanvasTest::endDotSitsWhereTheLineEnds()
{
    QFETCH(qreal, scale);
    QFETCH(double, fraction);
    QFETCH(int, quarter);
    // Seen from the same depth inside the outline, the end dot outshines the glow elsewhere.
    const QImage lit = draw(closedOutline(), fraction, scale);
    const QImage unlit = draw(closedOutline(), 0, scale);
    std::array<double, 4> light {};
    // At depth 20 the four samples are (214, 56), (324, 166), (214, 276) and (104, 166). Equal
    // depth matters because the glow fades inwards; only then does a difference between sides come
    // from the dot or from where the line runs.
    for (int side = 0; side < 4; ++side)
        light[side] = lineGreen(lit, unlit, insideOrb(side * std::numbers::pi / 2, 20));
    const auto brightest = std::max_element(light.begin(), light.end()) - light.begin();
    QCOMPARE(brightest, quarter);
    // A fraction of 1.5 must give exactly the picture of 1, not merely a dot on the same side.
    if (fraction >= 1)
        QCOMPARE(lit, draw(closedOutline(), 1, scale));
}

void LiquidCanvasTest::lineGrowsClockwiseFromTheTop_data()
{
    addScaleRows();
}

void LiquidCanvasTest::lineGrowsClockwiseFromTheTop()
{
    QFETCH(qreal, scale);
    // A short line: its sharp core runs from the top to the right, not to the left.
    const QImage lit = draw(closedOutline(), 0.05, scale);
    const QImage unlit = draw(closedOutline(), 0, scale);
    // The angle that covers 20 points of arc on the orb, about 0.154 radians. The line of fraction
    // 0.05 is about 41 points long, so one step to the right lands near its middle.
    const double step = 20 / orbRadius;
    // A depth of 0.6 is just inside the outline, where the sharp core lies; samples further in
    // would catch the wide glow instead.
    const double right = lineGreen(lit, unlit, insideOrb(step, 0.6));
    const double left = lineGreen(lit, unlit, insideOrb(-step, 0.6));
    QVERIFY2(right > 0.15, qPrintable(QString::number(right)));
    // Some glow also reaches the left side, so the test asks for a clear ratio and not for
    // darkness.
    QVERIFY2(left < right / 3, qPrintable(QStringLiteral("%1 against %2").arg(left).arg(right)));
    // Beyond its end nothing sharp is left: from there on only the glow fades out.
    const double beyond = lineGreen(lit, unlit, insideOrb(0.05 * 2 * std::numbers::pi + 4 * step, 0.6));
    // The sample lies four steps, 80 points of arc, past the end of the line, well clear of the
    // end dot.
    QVERIFY2(beyond < right / 3, qPrintable(QString::number(beyond)));
    // Its core ends round, reaching half its width back beyond the top; a few points further back
    // only the glow is left.
    const double capped = lineGreen(lit, unlit, insideOrb(-0.5 / orbRadius, 0.6));
    const double before = lineGreen(lit, unlit, insideOrb(-3.5 / orbRadius, 0.6));
    // The two samples are only 3 points apart, over which the wide glow hardly changes. A
    // difference above 0.1, about 26 of 255 levels, can therefore only come from the core's
    // rounded start.
    QVERIFY2(capped > before + 0.1, qPrintable(QStringLiteral("%1 against %2").arg(capped).arg(before)));
}

void LiquidCanvasTest::glowWidthFollowsTheMorph_data()
{
    addScales();
    QTest::addColumn<bool>("open");
    QTest::addColumn<double>("width");
    for (const qreal scale : scales) {
        // The width serves twice in the reference, as the width of the blurred line and as the
        // standard deviation of the blur.
        QTest::addRow("scale %g, closed", scale) << scale << false << 18.0;
        QTest::addRow("scale %g, open", scale) << scale << true << 12.0;
    }
}

// Finds the depth at which the painted glow has fallen to half, does the same for a numerically
// blurred line, and compares the two depths. Comparing depths instead of brightness leaves tint
// and strength out of it.
void LiquidCanvasTest::glowWidthFollowsTheMorph()
{
    QFETCH(qreal, scale);
    QFETCH(bool, open);
    QFETCH(double, width);
    // Inwards across a side of the liquid, the line's glow fades to half of what it is near the
    // edge as deep as a line `width` wide blurred by `width` does, summed here point by point.
    const auto distanceToOutline = [open](QPointF q) {
        if (!open)
            return std::abs(QLineF(q, orbCentre).length() - orbRadius);
        // The open shape is a rounded rectangle of 340 by 470 with corners of radius 34, centred
        // on (214, 271).
        const QPointF centre(214, 36 + 470.0 / 2);
        // The usual distance formula for a rounded rectangle: qx and qy measure how far the point
        // lies beyond the inner rectangle of half size 136 by 201. At (384, 271) they are 34 and
        // -201, giving 34 + 0 - 34 = 0, on the outline. At the centre the result is -170, whose
        // magnitude is the distance to the nearer side.
        const double qx = std::abs(q.x() - centre.x()) - (170 - 34);
        const double qy = std::abs(q.y() - centre.y()) - (235 - 34);
        return std::abs(
            std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - 34);
    };
    // The rightmost point of the shape at half its height, 214 + 170 or 214 + 130. From here a
    // step inwards is simply a step to the left.
    const QPointF edge = open ? QPointF(384, 271) : QPointF(344, 166);
    const auto referenceGlow = [&](double depth) {
        const QPointF p = edge - QPointF(depth, 0);
        // Four standard deviations out the Gaussian weight is about 0.0003, so cutting the sum off
        // there doesn't move the half-way depth noticeably.
        const double reach = 4 * width;
        double sum = 0;
        for (double y = -reach; y <= reach; y += 1) {
            for (double x = -reach; x <= reach; x += 1) {
                // Adds the weight of each grid point that lies on the line, that is within half
                // its width of the outline. The sum isn't normalised, because only its ratio to
                // another depth is used.
                if (distanceToOutline(p + QPointF(x, y)) <= width / 2)
                    sum += std::exp(-(x * x + y * y) / (2 * width * width));
            }
        }
        return sum;
    };
    // Three points in, the sharp core at the outline no longer adds to the reading, so only glow
    // is measured. Both the reference and the painted image take their full value at this depth.
    constexpr double nearEdge = 3;
    const double half = referenceGlow(nearEdge) / 2;
    double expected = nearEdge;
    while (referenceGlow(expected) > half)
        expected += 0.5;

    const LiquidOutline outline = open ? openOutline() : closedOutline();
    // The whole line has to be lit, because the reference sums the light of the entire outline.
    const QImage lit = draw(outline, 1, scale);
    const QImage unlit = draw(outline, 0, scale);
    const double reference = lineGreen(lit, unlit, edge - QPointF(nearEdge, 0));
    double measured = nearEdge;
    // The limit of 80 points ends the search if the glow never falls to half; the comparison with
    // the expected depth then decides.
    while (measured < 80 && lineGreen(lit, unlit, edge - QPointF(measured, 0)) > reference / 2)
        measured += 0.5;
    // Three boxes stand in for the Gaussian: a little flatter, a point or two wider at half.
    QVERIFY2(std::abs(measured - expected) <= 3,
        qPrintable(QStringLiteral("half the glow %1 points deep, expected %2").arg(measured).arg(expected)));
}

void LiquidCanvasTest::intensityDimsOnlyTheLine_data()
{
    addScaleRows();
}

void LiquidCanvasTest::intensityDimsOnlyTheLine()
{
    QFETCH(qreal, scale);
    const QImage unlit = draw(closedOutline(), 0, scale);
    // Half a line runs down the right side from top to bottom and leaves the left side unlit, so
    // one image offers both places to measure.
    const QImage bright = draw(closedOutline(), 0.5, scale, 1);
    const QImage dim = draw(closedOutline(), 0.5, scale, 0.3);
    // The glow and the core, on the right side.
    for (double depth : {0.6, 5.0, 12.0}) {
        const QPointF point = insideOrb(std::numbers::pi / 2, depth);
        const double full = lineGreen(bright, unlit, point);
        // Without a visible light to begin with, the proportional check below would hold for any
        // intensity, as 0.3 times nothing is nothing.
        QVERIFY(full > 0.05);
        // Allows two and a half 8-bit levels, about 0.01, for rounding in the images subtracted. A
        // full light of 0.40 may thus be dimmed to anything from 0.11 to 0.13.
        QVERIFY2(std::abs(lineGreen(dim, unlit, point) - 0.3 * full) <= 2.5 / 255,
            qPrintable(QStringLiteral("%1 deep: %2 against %3")
                           .arg(depth)
                           .arg(lineGreen(dim, unlit, point))
                           .arg(full)));
    }
    // Far from the line: body, rim, reflection, highlight and shadow stay as they are.
    for (QPointF point : {insideOrb(-std::numbers::pi / 2, 2), insideOrb(-std::numbers::pi / 2, 40),
             insideOrb(-2.3, 1), orbCentre + QPointF(0, orbRadius + 25)}) {
        const Pixel a = pixelAt(bright, point);
        const Pixel b = pixelAt(dim, point);
        // Exact equality, with no tolerance. The last of the points lies just 25 points beneath
        // the line's end, so it also shows that the glow doesn't pass the outline.
        QCOMPARE(b.green, a.green);
        QCOMPARE(b.alpha, a.alpha);
    }
}

void LiquidCanvasTest::bodyDarkInsideShadowBelowClearFarOutside_data()
{
    addScales();
    QTest::addColumn<bool>("open");
    for (const qreal scale : scales) {
        QTest::addRow("scale %g, closed", scale) << scale << false;
        QTest::addRow("scale %g, open", scale) << scale << true;
    }
}

void LiquidCanvasTest::bodyDarkInsideShadowBelowClearFarOutside()
{
    QFETCH(qreal, scale);
    QFETCH(bool, open);
    const LiquidOutline outline = open ? openOutline() : closedOutline();
    const QImage image = draw(outline, 0.6, scale);
    // Taken from the outline itself, so the same sample positions work for both shapes: the closed
    // orb reaches down to y = 296, the open one to about 506.
    const QRectF box = QPolygonF(QList<QPointF>(outline.points.begin(), outline.points.end())).boundingRect();

    const Pixel centre = pixelAt(image, box.center());
    QCOMPARE(centre.alpha, 1.0);
    QVERIFY2(centre.red < 0.1 && centre.green < 0.1 && centre.blue < 0.1, "the body is near black");

    // The shadow falls below the body: black, translucent.
    const Pixel below = pixelAt(image, QPointF(box.center().x(), box.bottom() + 20));
    QVERIFY2(below.alpha > 0.1 && below.alpha < 0.42, qPrintable(QString::number(below.alpha)));
    // At fraction 0.6 the line of the closed orb has passed the bottom, yet not a single level of
    // green may show here: the light has to end at the outline.
    QCOMPARE(below.green, 0.0);
    // Above the body the dropped shadow is fainter than below it.
    QVERIFY(pixelAt(image, QPointF(box.center().x(), box.top() - 10)).alpha < below.alpha);

    // Points half a unit inside the canvas's corners, so that rounding down keeps them within the
    // image at both scales.
    for (QPointF corner : {QPointF(0.5, 0.5), QPointF(427.5, 705.5), QPointF(0.5, 705.5)}) {
        const Pixel clear = pixelAt(image, corner);
        QCOMPARE(clear.alpha, 0.0);
    }
}

void LiquidCanvasTest::framesLeaveNothingBehind_data()
{
    addScaleRows();
}

void LiquidCanvasTest::framesLeaveNothingBehind()
{
    QFETCH(qreal, scale);
    // One painter through a whole unfolding, wobbling and folding: every frame equals the
    // same frame drawn afresh, so nothing of an earlier one stays behind.
    double now = 0;
    // The model takes its time from this function, so each frame is exactly a sixtieth of a second
    // and doesn't depend on how fast the test runs. The lambda holds a reference; now has to
    // outlive the model.
    LiquidModel model([&now] { return now; });
    LiquidPainter reused;
    double fraction = 0.3;
    // QCOMPARE returns from the lambda alone, not from the test. That is why the test asks
    // currentTestFailed() before it goes on to the folding.
    const auto check = [&] {
        const LiquidLook look {fraction, awake, 1};
        reused.paint(model.outline(), look, canvasSize, scale);
        LiquidPainter fresh;
        fresh.paint(model.outline(), look, canvasSize, scale);
        QCOMPARE(reused.image(), fresh.image());
        // The reported bounds have to match as well, since a reused painter could draw the right
        // pixels and still report an area left over from an earlier frame.
        QCOMPARE(reused.deviceBounds(), fresh.deviceBounds());
    };
    model.setOpen(true);
    // Forty frames are two thirds of a second. The reused painter paints just the checked ones, so
    // the shape moves by eight frames between two of its pictures.
    for (int frame = 0; frame < 40; ++frame) {
        now += 1.0 / 60;
        model.tick();
        fraction += 0.01;
        if (frame % 8 == 0)
            check();
    }
    QVERIFY(!QTest::currentTestFailed());
    model.setOpen(false);
    // Folding is drawn without any line, so light remaining from the unfolding would show up at
    // once.
    fraction = 0;
    for (int frame = 0; frame < 40; ++frame) {
        now += 1.0 / 60;
        model.tick();
        if (frame % 8 == 0)
            check();
    }
}

void LiquidCanvasTest::badOutlinesDrawSoundlyOrNothing_data()
{
    addScales();
    QTest::addColumn<LiquidOutline>("outline");
    // False demands an empty result. True merely lifts that demand and does not require anything
    // to be visible, as with the outline far beyond the window.
    QTest::addColumn<bool>("draws");

    LiquidOutline point;
    point.points.fill(orbCentre);
    LiquidOutline doubled = closedOutline();
    // Each odd point repeats the one before it, so every second segment has length zero and no
    // direction.
    for (std::size_t i = 1; i < doubled.points.size(); i += 2)
        doubled.points[i] = doubled.points[i - 1];
    LiquidOutline folded = closedOutline();
    for (std::size_t i = 0; i < folded.points.size(); i += 3)
        folded.points[i] = orbCentre;
    LiquidOutline far = closedOutline();
    // Coordinates end up around 1e14, finite but far beyond the range of int, so a conversion to
    // device pixels without limits would overflow.
    for (QPointF& p : far.points)
        p = p * 1e12;
    LiquidOutline broken = closedOutline();
    // One coordinate that isn't finite is enough to reject the whole outline. A NaN morph, set
    // further down, must not reject it.
    broken.points[200] = QPointF(notANumber, 3);
    LiquidOutline endless = closedOutline();
    endless.points[7] = QPointF(infinity, 3);
    LiquidOutline wildMorph = closedOutline();
    wildMorph.morph = notANumber;

    for (const qreal scale : scales) {
        QTest::addRow("scale %g, all points in one", scale) << scale << point << true;
        QTest::addRow("scale %g, every point twice", scale) << scale << doubled << true;
        QTest::addRow("scale %g, folding through the centre", scale) << scale << folded << true;
        QTest::addRow("scale %g, far beyond the window", scale) << scale << far << true;
        QTest::addRow("scale %g, NaN morph", scale) << scale << wildMorph << true;
        QTest::addRow("scale %g, a NaN point", scale) << scale << broken << false;
        QTest::addRow("scale %g, an infinite point", scale) << scale << endless << false;
    }
}

void LiquidCanvasTest::badOutlinesDrawSoundlyOrNothing()
{
    QFETCH(qreal, scale);
    QFETCH(LiquidOutline, outline);
    QFETCH(bool, draws);
    LiquidPainter painter;
    // A sound frame with a full line comes first, so that a rejected outline has something to
    // clear away; on an unused painter an empty result would prove little.
    painter.paint(closedOutline(), {1, awake, 1}, canvasSize, scale);
    for (double fraction : {0.0, 0.5, 1.0})
        painter.paint(outline, {fraction, awake, 1}, canvasSize, scale);
    const QImage& image = painter.image();
    // The image keeps its full size, 856 by 1412 at scale 2, even when the outline was rejected
    // and nothing is drawn.
    QCOMPARE(image.size(), (canvasSize * scale).toSize());
    if (!draws) {
        QVERIFY(painter.deviceBounds().isEmpty());
        QVERIFY(painter.outline().isEmpty());
    }
    // Whatever is drawn stays premultiplied, and nothing is drawn outside what is reported.
    const QRect bounds = painter.deviceBounds();
    // Looks at every third row and column, a ninth of the pixels, which keeps the scan short at
    // scale 2.
    for (int y = 0; y < image.height(); y += 3) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); x += 3) {
            const QRgb p = line[x];
            // In a premultiplied pixel no colour may exceed alpha; one that does would overflow
            // when blended over something else.
            QVERIFY(qRed(p) <= qAlpha(p) && qGreen(p) <= qAlpha(p) && qBlue(p) <= qAlpha(p));
            if (!bounds.contains(x, y))
                QCOMPARE(qAlpha(p), 0);
        }
    }
}

void LiquidCanvasTest::badScaleDrawsAtScaleOne()
{
    const QImage atOne = draw(closedOutline(), 0.4, 1);
    for (qreal scale : {0.0, -2.0, notANumber, infinity}) {
        const QImage image = draw(closedOutline(), 0.4, scale);
        // The image has to carry the ratio it was really drawn at, not the one asked for, because
        // readers such as pixelAt multiply by it.
        QCOMPARE(image.devicePixelRatio(), 1.0);
        QCOMPARE(image, atOne);
    }
    LiquidPainter painter;
    // Unlike a bad scale, a bad size has no substitute: the image stays null and the bounds empty.
    painter.paint(closedOutline(), {0.4, awake, 1}, QSizeF(notANumber, -1), 1);
    QVERIFY(painter.image().isNull());
    QVERIFY(painter.deviceBounds().isEmpty());
}

void LiquidCanvasTest::redrawsOnlyWhenTheDrawingChanges()
{
    double now = 0;
    LiquidModel model([&now] { return now; });
    LiquidCanvas canvas;
    canvas.setLiquid(&model);
    canvas.setFraction(0.5);
    canvas.setTint(awake);
    canvas.setIntensity(1);
    // The spies start after the first values are set, so the counts below begin at zero.
    QSignalSpy redraws(&canvas, &LiquidCanvas::contentChanged);
    QSignalSpy fractions(&canvas, &LiquidCanvas::fractionChanged);

    // Setting a value that is already there must not announce anything, or bindings that are
    // evaluated again would cause needless repaints.
    canvas.setFraction(0.5);
    canvas.setTint(awake);
    canvas.setIntensity(1);
    QCOMPARE(redraws.count(), 0);

    canvas.setFraction(0.6);
    QCOMPARE(redraws.count(), 1);
    canvas.setFraction(1.5);
    canvas.setFraction(2);
    canvas.setFraction(infinity);
    // Beyond one the line is drawn whole: the property follows, the drawing stays.
    QCOMPARE(fractions.count(), 4);
    // One redraw came from 0.6 and one from 1.5. The steps to 2 and to infinity draw the same
    // whole line and add none.
    QCOMPARE(redraws.count(), 2);
    canvas.setFraction(0);
    canvas.setFraction(0.001);
    canvas.setFraction(notANumber);
    // The second NaN must not count as a change, although NaN never equals itself; with a plain
    // comparison the setter would signal each time. The changes counted are thus 0, 0.001 and one
    // NaN, making 7.
    canvas.setFraction(notANumber);
    QCOMPARE(fractions.count(), 7);
    QCOMPARE(redraws.count(), 3);

    // The fraction is still NaN here and no line is drawn, yet new tints and intensities count as
    // changes of the drawing all the same.
    canvas.setTint(QColor::fromRgbF(1, 0.5, 0));
    QCOMPARE(redraws.count(), 4);
    canvas.setIntensity(0.3);
    QCOMPARE(redraws.count(), 5);

    now += 1.0 / 60;
    model.tick();
    QCOMPARE(redraws.count(), 6);
    // Only the frame counter tells of a change; other changes to the model wait for it.
    model.setPointer(QPointF(200, 150));
    QCOMPARE(redraws.count(), 6);
}

void LiquidCanvasTest::canvasWithoutWindowOrModelIsHarmless()
{
    // Held by pointer so that the model can be destroyed while the canvas lives on.
    auto model = std::make_unique<LiquidModel>();
    LiquidCanvas canvas;
    canvas.setLiquid(model.get());
    canvas.setFraction(notANumber);
    model->wake();
    model->tick();
    model.reset();
    // The canvas has to notice the model's end by itself; a pointer kept beyond it would be read
    // at the next frame.
    QCOMPARE(canvas.liquid(), nullptr);

    // In a scene, with its model gone: nothing shows, nothing breaks.
    SoftwareScene scene(canvasSize.toSize());
    canvas.setParentItem(scene.window().contentItem());
    const QImage& shot = scene.renderFrame();
    QCOMPARE(pixelAt(shot, orbCentre).alpha, 0.0);
    // The scene is declared after the canvas and so destroyed before it. Taken out of the window
    // here, the canvas is on its own again when that happens.
    canvas.setParentItem(nullptr);
}

void LiquidCanvasTest::hiddenWindowHoldsNoFrame()
{
    LiquidModel model;
    QQuickWindow window;
    window.resize(canvasSize.toSize());
    // The declaration order is the reverse of the destruction order: the canvas goes first, then
    // its window, then the model it reads.
    LiquidCanvas canvas(window.contentItem());
    canvas.setLiquid(&model);
    canvas.setFraction(0.5);
    canvas.setTint(awake);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Exposure doesn't mean that a frame has been rendered yet, so this keeps processing events
    // until one is there.
    QTRY_VERIFY(!canvas.frame()->image().isNull());
    const QImage shown = window.grabWindow();
    QCOMPARE(pixelAt(shown, orbCentre).alpha, 1.0);

    // Hidden, the window gives its frame back; shown again, it draws the same liquid afresh.
    window.hide();
    // Checked straight after hide(), with no event loop in between, so the frame has to be
    // released during that call.
    QVERIFY(canvas.frame()->image().isNull());
    QVERIFY(canvas.frame()->deviceBounds().isEmpty());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The model isn't ticked between the two grabs, so the pictures can be required to be
    // identical.
    QCOMPARE(window.grabWindow(), shown);
    QVERIFY(!canvas.frame()->image().isNull());
}

void LiquidCanvasTest::maskShowsPanelOnlyInsideTheLiquid_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<bool>("background");
    // The window's own pixels are masked directly; other targets through the painter.
    for (const bool background : {false, true}) {
        const char* canvas = background ? "the canvas the background" : "the canvas blended";
        QTest::addRow("on the window's pixels, %s", canvas)
            << QImage::Format_ARGB32_Premultiplied << background;
        QTest::addRow("through the painter, %s", canvas)
            << QImage::Format_RGBA8888_Premultiplied << background;
    }
}

void LiquidCanvasTest::maskShowsPanelOnlyInsideTheLiquid()
{
    QFETCH(QImage::Format, format);
    QFETCH(bool, background);
    // The orb's arrangement: the panel at (44, 36) with the mask placed back to the canvas's
    // origin as its last child, above the panel's content.
    const QByteArray scene = canvasAsBackground(R"(
        import QtQuick
        import Kavenluft
        Item {
            width: 428
            height: 706
            LiquidCanvas { objectName: "canvas"; fraction: 0.5; tint: "#7fe3c3"; windowBackground: %1 }
            Item {
                x: 44
                y: 36
                width: 340
                height: 600
                Rectangle { anchors.fill: parent; color: "red" }
                LiquidMask { x: -44; y: -36; canvas: parent.parent.children[0] }
            }
        }
    )",
        background);
    double now = 0;
    LiquidModel model([&now] { return now; });
    // Each scene gets the same model, so a scene built later shows the very moment the running one
    // shows. The QVERIFY2 leaves just this lambda, and a failure is noticed by the callers through
    // currentTestFailed().
    const auto build = [&](SoftwareScene& into) {
        QString errors;
        QQuickItem* root = into.load(scene, &errors);
        QVERIFY2(root, qPrintable(errors));
        root->findChild<LiquidCanvas*>(QStringLiteral("canvas"))->setLiquid(&model);
    };
    SoftwareScene running(canvasSize.toSize(), format);
    build(running);

    // Leaves room for a slight change of colour but none in opacity: within the liquid the red
    // panel has to cover everything beneath it.
    const auto isPanel = [](const QImage& shot, QPointF point) {
        const Pixel p = pixelAt(shot, point);
        return p.red > 0.8 && p.green < 0.25 && p.alpha == 1;
    };
    const auto check = [&] {
        const QImage& frame = running.renderFrame();
        // pixelAt reads QRgb words, so a frame in RGBA8888 order has to be converted first or red
        // and blue would be swapped. The later comparison with the newly built scene uses the
        // unconverted frame.
        const QImage shot = frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const LiquidOutline outline = model.outline();
        const QPolygonF shape(QList<QPointF>(outline.points.begin(), outline.points.end()));
        // Sample the panel's rectangle: red inside the outline, never outside it.
        for (double y = 40; y < 630; y += 12) {
            for (double x = 48; x < 380; x += 12) {
                const QPointF point(x, y);
                // Along the outline pixels are partly covered and neither clearly panel nor
                // clearly liquid, so a band of 1.5 points on both sides is skipped.
                if (distanceToPolyline(outline, point) < 1.5)
                    continue;
                const bool inside = shape.containsPoint(point, Qt::WindingFill);
                // One comparison covers both errors: a panel pixel outside the outline and a
                // missing one inside it.
                QVERIFY2(isPanel(shot, point) == inside,
                    qPrintable(
                        QStringLiteral("(%1, %2) %3").arg(x).arg(y).arg(inside ? "inside" : "outside")));
            }
        }
        // Beneath the panel the liquid's shadow is back, black and translucent.
        const Pixel shadow = pixelAt(shot, QPointF(214, shape.boundingRect().bottom() + 20));
        QVERIFY2(shadow.alpha > 0.1 && shadow.alpha < 0.42, qPrintable(QString::number(shadow.alpha)));
        QCOMPARE(shadow.red, 0.0);
        // Frame after frame only the changes are repainted, and nothing stale is left: the
        // same scene drawn afresh looks the same.
        SoftwareScene fresh(canvasSize.toSize(), format);
        build(fresh);
        QCOMPARE(frame, fresh.renderFrame());
    };
    check();
    QVERIFY(!QTest::currentTestFailed());

    // While the liquid unfolds, wobbles and folds again the mask follows it frame by frame.
    for (bool open : {true, false}) {
        model.setOpen(open);
        for (int frame = 1; frame <= 36 && !QTest::currentTestFailed(); ++frame) {
            now += 1.0 / 60;
            model.tick();
            // The frames in between are rendered without a check, because each one repaints on top
            // of the previous. Leaving them out would test only jumps of six frames.
            if (frame % 6 == 0)
                check();
            else
                running.renderFrame();
        }
    }
}

void LiquidCanvasTest::repaintsOfOtherItemsShowTheCurrentLiquid_data()
{
    QTest::addColumn<bool>("background");
    QTest::newRow("the canvas blended") << false;
    QTest::newRow("the canvas the background") << true;
}

void LiquidCanvasTest::repaintsOfOtherItemsShowTheCurrentLiquid()
{
    QFETCH(bool, background);
    // The unfolded orb: a clock that changes each second and a row lit under the pointer, both
    // across the liquid's left and right edges, repaint only their own rectangles; a faint
    // backdrop over the whole panel repaints all of it. Whatever they repaint shows the liquid
    // as it is now, while it moves and once it rests.
    const QByteArray scene = canvasAsBackground(R"(
        import QtQuick
        import Kavenluft
        Item {
            width: 428
            height: 706
            property int tick: 0
            LiquidCanvas { objectName: "canvas"; fraction: 0.8; tint: "#7fe3c3"; windowBackground: %1 }
            Item {
                x: 44
                y: 36
                width: 340
                height: 600
                Rectangle { anchors.fill: parent; color: tick % 2 ? "#10ffffff" : "#20ffffff" }
                Rectangle { x: -20; y: 30; width: 380; height: 16; color: tick % 2 ? "#404040" : "#606060" }
                Rectangle { x: -20; y: 200 + 24 * (tick % 7); width: 380; height: 24; opacity: 0.5
                    color: tick % 3 ? "white" : "grey" }
                LiquidMask { x: -44; y: -36; canvas: parent.parent.children[0] }
            }
        }
    )",
        background);
    double now = 0;
    LiquidModel model([&now] { return now; });
    // Returns the root, so that the caller can set its tick property; null means the scene didn't
    // load.
    const auto build = [&](SoftwareScene& into) -> QQuickItem* {
        QString errors;
        QQuickItem* root = into.load(scene, &errors);
        if (!root)
            qWarning("%s", qPrintable(errors));
        else
            root->findChild<LiquidCanvas*>(QStringLiteral("canvas"))->setLiquid(&model);
        return root;
    };
    SoftwareScene running(canvasSize.toSize());
    QQuickItem* root = build(running);
    QVERIFY(root);
    int tick = 0;
    const auto frame = [&](bool check) {
        // Each new tick changes colours and moves the lit row, so there is something other than
        // the liquid to repaint in every frame, also while the liquid rests.
        root->setProperty("tick", ++tick);
        const QImage& shot = running.renderFrame();
        if (!check)
            return;
        SoftwareScene fresh(canvasSize.toSize());
        QQuickItem* again = build(fresh);
        QVERIFY(again);
        // A newly built scene starts at tick 0; without this its colours and rows would differ
        // from those of the running scene.
        again->setProperty("tick", tick);
        QVERIFY2(shot == fresh.renderFrame(), qPrintable(QStringLiteral("frame %1").arg(tick)));
    };
    frame(true);
    model.setOpen(true);
    for (int step = 1; step <= 150 && !QTest::currentTestFailed(); ++step) {
        // Changes the target height in the middle of the run, and the splash below comes forty
        // steps later, so the shape is disturbed after the opening as well.
        if (step == 60)
            model.updateTargetHeight(300);
        if (step == 100)
            model.splash(-90);
        now += 1.0 / 60;
        // Now and then the liquid rests while the clock and the rows go on.
        if (step % 20 < 14)
            model.tick();
        // Checking every fifth step hits both phases: step 10 is within a moving stretch, step 15
        // within a resting one. As the clock runs on through the six resting steps, the tick after
        // them covers seven sixtieths of a second.
        frame(step % 5 == 0);
    }
}

void LiquidCanvasTest::canvasAsBackgroundLooksAsBlended_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<QColor>("color");
    // A clear window's pixels are copied; any other window's colour goes beneath through the
    // painter, as it does on any other target.
    QTest::newRow("a clear window's pixels")
        << QImage::Format_ARGB32_Premultiplied << QColor(Qt::transparent);
    QTest::newRow("a grey window") << QImage::Format_ARGB32_Premultiplied << QColor(0x40, 0x50, 0x60);
    QTest::newRow("a translucent window")
        << QImage::Format_ARGB32_Premultiplied << QColor(0x40, 0x50, 0x60, 0x80);
    QTest::newRow("through the painter") << QImage::Format_RGBA8888_Premultiplied << QColor(Qt::transparent);
}

void LiquidCanvasTest::canvasAsBackgroundLooksAsBlended()
{
    QFETCH(QImage::Format, format);
    QFETCH(QColor, color);
    // The canvas as the window's background paints what the window's colour and the canvas
    // blended over it show, frame after frame, beneath an item that repaints over its edge.
    static const char* scene = R"(
        import QtQuick
        import Kavenluft
        Item {
            width: 428
            height: 706
            property int tick: 0
            LiquidCanvas { objectName: "canvas"; fraction: 0.7; tint: "#7fe3c3"; windowBackground: %1 }
            Rectangle { x: 20; y: 140 + 8 * (tick % 5); width: 120; height: 30; opacity: 0.6; color: "white" }
        }
    )";
    double now = 0;
    LiquidModel model([&now] { return now; });
    // Keeps a scene together with its root, on the heap so that build can hand it out by pointer.
    // The root stays null if the scene didn't load.
    struct Shown {
        Shown(QSize size, QImage::Format format)
            : scene(size, format)
        {
        }
        SoftwareScene scene;
        QQuickItem* root = nullptr;
    };
    // Captures the colour by reference, so scenes built after the colour changes at the end of the
    // test get the new one.
    const auto build = [&](bool background) {
        auto shown = std::make_unique<Shown>(canvasSize.toSize(), format);
        shown->scene.window().setColor(color);
        shown->root = shown->scene.load(canvasAsBackground(scene, background));
        if (shown->root)
            shown->root->findChild<LiquidCanvas*>(QStringLiteral("canvas"))->setLiquid(&model);
        return shown;
    };
    const auto blended = build(false);
    const auto background = build(true);
    QVERIFY(blended->root && background->root);
    int tick = 0;
    // Gives both scenes the same tick before comparing them. Neither scene is the measure alone:
    // they must agree with each other and, now and then, with one drawn from nothing.
    const auto compare = [&](bool afresh) {
        ++tick;
        for (Shown* shown : {blended.get(), background.get()}) {
            shown->root->setProperty("tick", tick);
            shown->scene.renderFrame();
        }
        // Identical to the last bit, so both ways of painting must round alike along the
        // translucent edges and in the shadow.
        QVERIFY2(background->scene.image() == blended->scene.image(), qPrintable(QString::number(tick)));
        if (afresh) {
            const auto fresh = build(true);
            fresh->root->setProperty("tick", tick);
            QVERIFY2(
                fresh->scene.renderFrame() == background->scene.image(), qPrintable(QString::number(tick)));
        }
    };
    compare(true);
    for (bool open : {true, false}) {
        model.setOpen(open);
        for (int frame = 1; frame <= 40 && !QTest::currentTestFailed(); ++frame) {
            now += 1.0 / 60;
            model.tick();
            compare(frame % 8 == 0);
        }
    }
    // At rest, another colour of the window shows beneath the liquid at once.
    color = QColor(0x80, 0x20, 0x20, color.alpha());
    // The new colour keeps the old alpha, so a clear window stays clear and a translucent one
    // translucent. The model isn't ticked here, which leaves the colour as the only reason to
    // repaint the liquid's surroundings.
    for (Shown* shown : {blended.get(), background.get()})
        shown->scene.window().setColor(color);
    compare(true);
}

void LiquidCanvasTest::whatLiesBeneathTheCanvas_data()
{
    QTest::addColumn<bool>("background");
    QTest::newRow("the canvas blended") << false;
    QTest::newRow("the canvas the background") << true;
}

void LiquidCanvasTest::whatLiesBeneathTheCanvas()
{
    QFETCH(bool, background);
    // A blue floor beneath the canvas: it shows through the liquid's shadow, unless the canvas
    // is the window's background, and beyond the liquid either way, frame after frame.
    static const char* scene = R"(
        import QtQuick
        import Kavenluft
        Item {
            width: 428
            height: 706
            Rectangle { anchors.fill: parent; color: "blue" }
            LiquidCanvas { objectName: "canvas"; fraction: 0.4; tint: "#7fe3c3"; windowBackground: %1 }
        }
    )";
    double now = 0;
    LiquidModel model([&now] { return now; });
    const auto build = [&](SoftwareScene& into) {
        QQuickItem* root = into.load(canvasAsBackground(scene, background));
        if (root)
            root->findChild<LiquidCanvas*>(QStringLiteral("canvas"))->setLiquid(&model);
        return root != nullptr;
    };
    SoftwareScene running(canvasSize.toSize());
    QVERIFY(build(running));
    const auto check = [&] {
        const QImage& shot = running.renderFrame();
        const LiquidOutline outline = model.outline();
        const QRectF liquid
            = QPolygonF(QList<QPointF>(outline.points.begin(), outline.points.end())).boundingRect();
        // Twenty points beneath the liquid lies its shadow, the translucent place where blending
        // and replacing give different colours.
        const Pixel shadow = pixelAt(shot, QPointF(liquid.center().x(), liquid.bottom() + 20));
        QVERIFY2(shadow.alpha > 0.1, qPrintable(QString::number(shadow.alpha)));
        // As the background the canvas replaces the blue floor, so no blue is left. Blended, a
        // black shadow of alpha a over blue leaves 1 - a: the alpha stays below 0.42 in the shadow
        // tests above, hence more than 0.5.
        if (background)
            QCOMPARE(shadow.blue, 0.0);
        else
            QVERIFY2(shadow.blue > 0.5 && shadow.alpha == 1, qPrintable(QString::number(shadow.blue)));
        // Far from the liquid the floor must remain in both cases; even as the background the
        // canvas may not clear the whole window.
        const Pixel corner = pixelAt(shot, QPointF(2, 703));
        QVERIFY(corner.blue == 1 && corner.alpha == 1);
        SoftwareScene fresh(canvasSize.toSize());
        QVERIFY(build(fresh));
        QCOMPARE(shot, fresh.renderFrame());
    };
    check();
    model.setOpen(true);
    for (int frame = 1; frame <= 40 && !QTest::currentTestFailed(); ++frame) {
        now += 1.0 / 60;
        model.tick();
        if (frame % 10 == 0)
            check();
        else
            running.renderFrame();
    }
}

void LiquidCanvasTest::framesOfTheLiquidRepaintOnlyItsRectangle_data()
{
    // Uses the same two rows, blended and background, by calling the other test's data function.
    repaintsOfOtherItemsShowTheCurrentLiquid_data();
}

void LiquidCanvasTest::framesOfTheLiquidRepaintOnlyItsRectangle()
{
    QFETCH(bool, background);
    // The unfolded orb with the mask over the whole window: a frame of the moving liquid leaves
    // every pixel beyond the liquid's rectangles as it was, and repaints those within them.
    const QByteArray scene = canvasAsBackground(R"(
        import QtQuick
        import Kavenluft
        Item {
            width: 428
            height: 706
            LiquidCanvas { objectName: "canvas"; fraction: 0.6; tint: "#7fe3c3"; windowBackground: %1 }
            Item {
                x: 44
                y: 36
                width: 340
                height: 600
                Text { y: 40; text: "Einstellungen"; color: "white" }
                LiquidMask { x: -44; y: -36; canvas: parent.parent.children[0] }
            }
        }
    )",
        background);
    double now = 0;
    LiquidModel model([&now] { return now; });
    SoftwareScene running(canvasSize.toSize());
    QString errors;
    QQuickItem* root = running.load(scene, &errors);
    QVERIFY2(root, qPrintable(errors));
    auto* canvas = root->findChild<LiquidCanvas*>(QStringLiteral("canvas"));
    canvas->setLiquid(&model);
    // This first frame paints the whole window and gives the canvas its bounds, which the loop
    // reads before it renders.
    running.renderFrame();

    // Written straight into the window's pixels behind the scene's back, so it survives exactly
    // where nothing is repainted. Being opaque, it reads back unchanged from a premultiplied
    // image.
    constexpr QRgb mark = 0xff102030;
    // Returns the device pixel it marked, so that the later reading looks at the same one whatever
    // the scale.
    const auto markAt = [&](QPointF point) {
        const QPoint device = (point * running.scale()).toPoint();
        running.pixels().setPixel(device, mark);
        return device;
    };
    model.setOpen(true);
    for (int frame = 1; frame <= 60 && !QTest::currentTestFailed(); ++frame) {
        // Copied before the tick, because a moving liquid has to repaint both the rectangle it
        // leaves and the one it enters.
        const QRectF before = canvas->frame()->bounds();
        const QPoint beyond = markAt(QPointF(2, 703));
        const QPoint within = markAt(before.center());
        now += 1.0 / 60;
        model.tick();
        const QImage& shot = running.renderFrame();
        // Makes sure that the corner really lies beyond the old and the new rectangle; otherwise
        // the surviving mark would be no fair demand.
        QVERIFY(!before.united(canvas->frame()->bounds()).contains(QPointF(2, 703)));
        QCOMPARE(shot.pixel(beyond), mark);
        // Requires a repaint in each of the sixty frames, so a tick that left the drawing
        // untouched would fail here.
        QVERIFY(shot.pixel(within) != mark);
    }
}

// Supplies main() with an application object. As the class with Q_OBJECT is defined in this source
// file, its moc code has to be included at the end as well.
QTEST_MAIN(LiquidCanvasTest)
#include "tst_liquidcanvas.moc"
