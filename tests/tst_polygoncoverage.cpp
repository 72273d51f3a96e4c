/*
 * Checks polygon coverage in three ways: cell by cell against Qt's antialiased fill, against exact
 * areas, and against the row spans that the rasteriser reports. Shapes are rasterised on one fixed
 * grid and then written into a buffer the test owns, so rasterise comes before write and before
 * any look at the spans. The buffers start from a known value, because write leaves cells outside
 * a row's span as they were.
 */
#include "Views/PolygonCoverage.h"

#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QtTest>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

namespace {

constexpr QSize grid(48, 40);

// Row-major cells without padding between rows, so the stride handed to write is the grid's width.
// They start at 0, and a cell that is never written therefore reads as uncovered.
struct Plane {
    std::vector<std::uint8_t> cells = std::vector<std::uint8_t>(std::size_t(grid.width() * grid.height()), 0);
    // Cell (2, 3) is index 3 * 48 + 2 = 146. The int result lets two cells be subtracted without
    // wrapping below zero.
    int at(int x, int y) const { return cells[std::size_t(y * grid.width() + x)]; }
};

Plane covered(const QPolygonF& polygon)
{
    PolygonCoverage coverage;
    // The span only borrows the polygon's points. The closing edge from the last point to the
    // first is implied.
    coverage.rasterise(std::span(polygon.constData(), std::size_t(polygon.size())), grid);
    Plane plane;
    coverage.write(plane.cells.data(), grid.width(), 255.f);
    return plane;
}

// Qt's own antialiased fill of the same shape, for comparison.
Plane paintedByQt(const QPolygonF& polygon)
{
    QImage image(grid, QImage::Format_Alpha8);
    // A new QImage holds uninitialised memory, so it has to be cleared before painting.
    image.fill(0);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The default pen would stroke the outline and widen the shape.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    // drawPolygon defaults to the odd-even rule, which would leave the middle of the self-crossing
    // star empty.
    painter.drawPolygon(polygon, Qt::WindingFill);
    painter.end();
    Plane plane;
    for (int y = 0; y < grid.height(); ++y)
        for (int x = 0; x < grid.width(); ++x)
            plane.cells[std::size_t(y * grid.width() + x)] = image.constScanLine(y)[x];
    return plane;
}

// The points are evenly spaced and the first is not repeated at the end. A negative `turns` runs
// through them in the opposite direction.
QPolygonF circle(QPointF centre, double radius, int points, double turns = 1)
{
    QPolygonF polygon;
    for (int i = 0; i < points; ++i) {
        // The product is already a double when it is divided, so i / points is never an integer
        // division.
        const double angle = turns * 2 * std::numbers::pi * i / points;
        polygon << centre + radius * QPointF(std::cos(angle), std::sin(angle));
    }
    return polygon;
}

// Sums the cross products of neighbouring points: (0,0), (4,0), (0,3) gives 0 + 12 + 0, so an area
// of 6. The modulo joins the last point to the first, and abs makes the direction irrelevant.
double shoelaceArea(const QPolygonF& polygon)
{
    double twice = 0;
    for (qsizetype i = 0; i < polygon.size(); ++i) {
        const QPointF a = polygon[i];
        const QPointF b = polygon[(i + 1) % polygon.size()];
        twice += a.x() * b.y() - b.x() * a.y();
    }
    return std::abs(twice) / 2;
}

} // namespace

class TestPolygonCoverage : public QObject {
    Q_OBJECT

private slots:
    void matchesQtsFill_data()
    {
        QTest::addColumn<QPolygonF>("polygon");
        QTest::newRow("rectangle off the pixel grid")
            << QPolygonF(QRectF(QPointF(3.3, 4.7), QPointF(40.6, 30.2)));
        QTest::newRow("triangle") << QPolygonF({{5, 35}, {24.5, 2.2}, {44, 30}});
        QTest::newRow("circle") << circle({24, 20}, 17.3, 96);
        QTest::newRow("circle the other way round") << circle({24, 20}, 17.3, 96, -1);
        QTest::newRow("concave: the gap between the arms stays clear") << QPolygonF(
            {{4, 4}, {44, 4}, {44, 36}, {4, 36}, {4, 28.5}, {34.5, 28.5}, {34.5, 11.5}, {4, 11.5}});
        // The outline winds twice round the middle, which must still count as full coverage,
        // neither doubled nor cancelled.
        QTest::newRow("star crossing itself: its middle is covered once")
            << QPolygonF({{24, 2}, {35, 36}, {5, 14}, {43, 14}, {13, 36}});
        // The circle reaches from -16.5 to 24.5 across and from 15.5 to 56.5 down, so it is cut at
        // the left and bottom edges.
        QTest::newRow("partly outside the grid") << circle({4, 36}, 20.5, 64);
        QTest::newRow("coincident points") << QPolygonF({{6, 6}, {6, 6}, {30, 8}, {30, 8}, {20, 30}, {6, 6}});
    }

    void matchesQtsFill()
    {
        QFETCH(QPolygonF, polygon);
        const Plane ours = covered(polygon);
        const Plane qt = paintedByQt(polygon);
        // A difference of 3 in 255 passes and 4 fails. QFAIL leaves the function, so only the
        // first deviating cell is reported.
        for (int y = 0; y < grid.height(); ++y)
            for (int x = 0; x < grid.width(); ++x)
                if (std::abs(ours.at(x, y) - qt.at(x, y)) > 3)
                    QFAIL(qPrintable(QStringLiteral("cell (%1, %2): %3, Qt %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(ours.at(x, y))
                                         .arg(qt.at(x, y))));
    }

    // Exact by area: the cells along a rectangle's edges hold the share it covers, and the whole
    // adds up to the shape's area.
    void coverageIsTheAreaCovered()
    {
        const Plane rectangle = covered(QPolygonF(QRectF(QPointF(2.25, 3.5), QPointF(10.75, 8.5))));
        // Column 2 is covered from 2.25 on and row 3 from 3.5 on: 0.75 * 0.5 * 255 = 95.6, rounded
        // to 96.
        QCOMPARE(rectangle.at(2, 3), int(std::lround(0.75 * 0.5 * 255)));
        // Half of 255 is 127.5, which lround takes to 128; cutting off the fraction would give
        // 127.
        QCOMPARE(rectangle.at(5, 3), int(std::lround(0.5 * 255)));
        QCOMPARE(rectangle.at(2, 5), int(std::lround(0.75 * 255)));
        QCOMPARE(rectangle.at(5, 5), 255);
        QCOMPARE(rectangle.at(10, 8), int(std::lround(0.75 * 0.5 * 255)));
        QCOMPARE(rectangle.at(11, 5), 0);
        QCOMPARE(rectangle.at(5, 9), 0);

        const QPolygonF round = circle({24, 20}, 15.2, 200);
        PolygonCoverage coverage;
        coverage.rasterise(std::span(round.constData(), std::size_t(round.size())), grid);
        // Floats at scale 1 hold plain area shares, so no rounding to 8 bits enters the sum. The
        // circle lies wholly inside the grid and loses nothing to clipping.
        std::vector<float> cells(std::size_t(grid.width() * grid.height()), 0.f);
        coverage.write(cells.data(), grid.width(), 1.f);
        double total = 0;
        for (float cell : cells)
            total += cell;
        QVERIFY2(std::abs(total - shoelaceArea(round)) < 1e-3 * shoelaceArea(round),
            qPrintable(QString::number(total)));
    }

    // Each row is written from its first cell the shape touches to its last, and only there.
    void writesOnlyTheRowsSpans()
    {
        const QPolygonF triangle({{10.5, 5.5}, {30.2, 5.5}, {20, 25.7}});
        PolygonCoverage coverage;
        coverage.rasterise(std::span(triangle.constData(), std::size_t(triangle.size())), grid);
        QVERIFY(coverage.rows()[4].isEmpty());
        QVERIFY(coverage.rows()[26].isEmpty());
        // Both ends are inclusive. The corner at 30.2 lies in cell 30, and the span also takes in
        // the cell after it.
        QCOMPARE(coverage.rows()[5].left, 10);
        QCOMPARE(coverage.rows()[5].right, 31);
        QCOMPARE(coverage.bounds(), QRect(QPoint(10, 5), QPoint(31, 25)));

        Plane plane;
        // The 7 tells untouched cells from cells written as 0.
        std::fill(plane.cells.begin(), plane.cells.end(), 7);
        coverage.write(plane.cells.data(), grid.width(), 255.f);
        QCOMPARE(plane.at(9, 5), 7);
        QCOMPARE(plane.at(32, 5), 7);
        QCOMPARE(plane.at(20, 4), 7);
        QCOMPARE(plane.at(20, 15), 255);
    }

    // What lies between the arms of a concave shape is not whole; the longest run that is, short
    // of the cells along the outline and the one after each, is found.
    void findsEachRowsLongestWholeRun()
    {
        const QPolygonF hook(
            {{4, 4}, {44, 4}, {44, 36}, {4, 36}, {4, 28.5}, {34.5, 28.5}, {34.5, 11.5}, {4, 11.5}});
        PolygonCoverage coverage;
        coverage.rasterise(std::span(hook.constData(), std::size_t(hook.size())), grid);
        Plane plane;
        coverage.write(plane.cells.data(), grid.width(), 255.f);
        const auto whole = [&](int row) {
            const PolygonCoverage::Span span = coverage.wholeRows()[std::size_t(row)];
            return QPair<int, int>(span.left, span.right);
        };
        // The outline at x = 4 takes cell 4, and cell 5 is the one after it, so the run starts at
        // 6. It ends at 43, before the edge at 44.
        QCOMPARE(whole(6), qMakePair(6, 43));
        // The gap's upper edge at y = 11.5 runs through this row as far as cell 34, so the whole
        // run starts at 36.
        QCOMPARE(whole(11), qMakePair(36, 43));
        QCOMPARE(whole(20), qMakePair(36, 43));
        QVERIFY(coverage.wholeRows()[2].isEmpty());
        for (int row = 0; row < grid.height(); ++row) {
            const PolygonCoverage::Span span = coverage.wholeRows()[std::size_t(row)];
            for (int x = span.left; x <= span.right; ++x)
                QCOMPARE(plane.at(x, row), 255);
        }
    }

    void aShapeFarBeyondTheGridCoversItWhole()
    {
        // 1e12 does not fit a 32-bit integer, and neighbouring floats are 65536 apart there, so
        // clipping has to happen before any such narrowing.
        const Plane plane = covered(QPolygonF({{-1e12, -1e12}, {1e12, -1e12}, {0, 1e12}}));
        QVERIFY(std::all_of(
            plane.cells.begin(), plane.cells.end(), [](std::uint8_t cell) { return cell == 255; }));
    }

    void unsoundShapesCoverNothing_data()
    {
        constexpr double nan = std::numeric_limits<double>::quiet_NaN();
        constexpr double infinite = std::numeric_limits<double>::infinity();
        QTest::addColumn<QPolygonF>("polygon");
        QTest::newRow("no points") << QPolygonF();
        QTest::newRow("two points") << QPolygonF({{1, 1}, {30, 30}});
        QTest::newRow("one point three times") << QPolygonF({{12.5, 12.5}, {12.5, 12.5}, {12.5, 12.5}});
        QTest::newRow("a line there and back") << QPolygonF({{2, 3}, {40, 30}, {2, 3}});
        // Every ordered comparison with NaN is false, so a plain range check may let it through.
        QTest::newRow("not a number") << QPolygonF({{2, 3}, {nan, 30}, {20, 3}});
        QTest::newRow("infinite") << QPolygonF({{2, 3}, {infinite, 30}, {20, 3}});
        QTest::newRow("wholly outside") << QPolygonF({{-30, -30}, {-10, -30}, {-10, -5}});
    }

    void unsoundShapesCoverNothing()
    {
        QFETCH(QPolygonF, polygon);
        const Plane plane = covered(polygon);
        QVERIFY(
            std::all_of(plane.cells.begin(), plane.cells.end(), [](std::uint8_t cell) { return cell == 0; }));
    }
};

QTEST_MAIN(TestPolygonCoverage)
#include "tst_polygoncoverage.moc"
