/*
 * Samples single pixels of the rendered tray glyph to check its shape, line width and opacity in
 * each state. Points are given in units of the glyph's canvas, ring converts an angle into such a
 * point, and alphaAt reads the matching pixel of an image drawn at ten pixels per unit. The last
 * two tests draw at other sizes and go through the icon, and so compute their pixels themselves.
 */
#include "Views/MenuBarGlyph.h"

#include <QtTest>

#include <cmath>
#include <numbers>

using MenuBarGlyph::State;
Q_DECLARE_METATYPE(State)

namespace {

// 10 pixels per unit of the 18 × 18 canvas.
constexpr int scale = 10;

// Angles run clockwise from the right because y grows downwards: 0 degrees is (15.4, 9) and 90
// degrees is the bottom, (9, 15.4). The default radius is the middle of the line.
QPointF ring(double degrees, double radius = 6.4)
{
    const double radians = degrees * std::numbers::pi / 180;
    return QPointF(9 + radius * std::cos(radians), 9 + radius * std::sin(radians));
}

int alphaAt(const QImage& image, QPointF unitPoint)
{
    return qAlpha(image.pixel(int(unitPoint.x() * scale), int(unitPoint.y() * scale)));
}

} // namespace

// The glyph's geometry, read back from the pixels: where the ring is drawn, where its two gaps
// are, how the moon is cut.
class MenuBarGlyphTest : public QObject {
    Q_OBJECT

private slots:
    void pixels_data();
    void pixels();
    void lineWidth_data();
    void lineWidth();
    void drawsAtEverySize();
    void iconsAreMasksThatDrawAnySize();
};

void MenuBarGlyphTest::pixels_data()
{
    QTest::addColumn<State>("state");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<int>("minAlpha");
    QTest::addColumn<int>("maxAlpha");

    for (const State state : {State::idle, State::awake, State::melatonin}) {
        const char* name = state == State::idle ? "idle" : state == State::awake ? "awake" : "melatonin";
        // The timer state draws the first arc at about 30 % opacity, 77 of 255, while the second
        // arc and the moon stay opaque. The rows allow 3 either way, so 74 to 80.
        const int firstArc = state == State::melatonin ? 77 : 255;
        // The return type is spelled out because plain auto would return a copy, and the values
        // have to be streamed into the row itself.
        auto row = [&](const char* what) -> QTestData& { return QTest::addRow("%s: %s", name, what); };
        row("first arc at the top") << state << ring(-80) << firstArc - 3 << firstArc + 3;
        row("first arc on the right") << state << ring(0) << firstArc - 3 << firstArc + 3;
        row("first arc near its end") << state << ring(90) << firstArc - 3 << firstArc + 3;
        row("bottom gap") << state << ring(110) << 0 << 0;
        row("second arc on the left") << state << ring(180) << 252 << 255;
        row("second arc near its start") << state << ring(130) << 252 << 255;
        row("upper gap beside the moon") << state << ring(218) << 0 << 0;
        row("centre stays clear") << state << QPointF(9, 9) << 0 << 0;
        row("moon's body") << state << QPointF(4.5, 4.5) << 252 << 255;
        row("moon's cut") << state << QPointF(6.63, 3.06) << 0 << 0;
        // 255 degrees is about (7.34, 2.82), near the top left. The moon's cut has to leave this
        // part of the ring empty, too.
        row("ring passes through the cut") << state << ring(255) << 0 << 0;
        row("outside the moon") << state << QPointF(3, 1) << 0 << 0;
    }
}

void MenuBarGlyphTest::pixels()
{
    QFETCH(State, state);
    QFETCH(QPointF, point);
    QFETCH(int, minAlpha);
    QFETCH(int, maxAlpha);
    const QImage image = MenuBarGlyph::image(state, 18 * scale);
    const int alpha = alphaAt(image, point);
    QVERIFY2(alpha >= minAlpha && alpha <= maxAlpha, qPrintable(QStringLiteral("alpha %1").arg(alpha)));
}

void MenuBarGlyphTest::lineWidth_data()
{
    QTest::addColumn<State>("state");
    QTest::addColumn<bool>("reaches");
    // 0.7 units off the ring's middle: inside a line of 1.6, outside one of 1.05.
    QTest::newRow("idle is thin") << State::idle << false;
    QTest::newRow("awake is bold") << State::awake << true;
    QTest::newRow("melatonin is bold") << State::melatonin << true;
}

void MenuBarGlyphTest::lineWidth()
{
    QFETCH(State, state);
    QFETCH(bool, reaches);
    const QImage image = MenuBarGlyph::image(state, 18 * scale);
    // Tests both edges of the line, at radius 5.7 and 7.1. Half of 1.6 is 0.8 and reaches them;
    // half of 1.05 is 0.525 and does not.
    for (const double radius : {6.4 - 0.7, 6.4 + 0.7})
        QCOMPARE(alphaAt(image, ring(180, radius)) > 128, reaches);
    // 0.4 lies within even the thin line, so a missing ring cannot pass as a thin one.
    QVERIFY(alphaAt(image, ring(180, 6.4 - 0.4)) > 200);
}

void MenuBarGlyphTest::drawsAtEverySize()
{
    for (const int pixels : {22, 37, 64, 128}) {
        const QImage image = MenuBarGlyph::image(State::awake, pixels);
        QCOMPARE(image.size(), QSize(pixels, pixels));
        const double unit = pixels / 18.0;
        // The rightmost point of the ring, and the middle of the bottom gap.
        QVERIFY(qAlpha(image.pixel(int(15.4 * unit), int(9 * unit))) > 100);
        const QPointF gap = ring(110);
        QCOMPARE(qAlpha(image.pixel(int(gap.x() * unit), int(gap.y() * unit))), 0);
    }
}

void MenuBarGlyphTest::iconsAreMasksThatDrawAnySize()
{
    const QIcon& icon = MenuBarGlyph::icon(State::idle);
    QVERIFY(icon.isMask());
    QVERIFY(!icon.availableSizes().isEmpty());
    // Compares addresses: asking again for the same state has to return the same icon object, not
    // a new one.
    QCOMPARE(&MenuBarGlyph::icon(State::idle), &icon);
    // 27 pixels is one and a half times the canvas; the ring's right edge then lies at 15.4 × 1.5
    // = 23.1, so in column 23.
    const QImage odd = icon.pixmap(QSize(27, 27)).toImage();
    QCOMPARE(odd.size(), QSize(27, 27));
    QVERIFY(qAlpha(odd.pixel(int(15.4 * 27 / 18), int(9 * 27 / 18))) > 100);
}

QTEST_MAIN(MenuBarGlyphTest)
#include "tst_menubarglyph.moc"
