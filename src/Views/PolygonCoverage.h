#pragma once

#include <QPointF>
#include <QRect>
#include <QSize>

#include <climits>
#include <span>
#include <vector>

// How much of each cell of a grid a closed polygon covers, exactly by area, under the non-zero
// winding rule. Only the cells along the outline cost work of their own: the runs between them
// have one value each and are written as such, so a large shape costs little more than its
// outline.
class PolygonCoverage {
public:
    // The cells of one row that the shape may cover, first to last; empty where it covers none.
    struct Span {
        int left = INT_MAX;
        int right = INT_MIN;
        bool isEmpty() const { return left > right; }
    };

    // Takes in `polygon` (grid coordinates: cell (i, j) spans i…i + 1, j…j + 1) on a grid of
    // `size` cells; it closes on itself. Points that are not finite make it cover nothing.
    void rasterise(std::span<const QPointF> polygon, QSize size);

    // Per row of the grid, the cells that `write` writes.
    const std::vector<Span>& rows() const { return m_rows; }
    // The cells of every row's span.
    QRect bounds() const { return m_bounds; }
    // Per row, after `write`, the longest run of cells it covers wholly, found between the
    // cells along the outline.
    const std::vector<Span>& wholeRows() const { return m_whole; }

    // Writes each row's span of the coverage into `plane` (rows `stride` cells apart), `full` for
    // a whole cell; cells outside the spans are left as they are.
    template <typename Cell>
    void write(Cell* plane, int stride, float full);

private:
    // A stretch of an edge within one row: it adds `height` (negative where the edge runs up)
    // to the coverage of every cell right of it, and a share of it to the cells it crosses.
    struct Piece {
        int row;
        float left;
        float right;
        float height;
    };

    // Cells of a row where the coverage changes.
    struct Run {
        int first;
        int last;
    };

    void addEdge(QPointF from, QPointF to);
    // The coverage of the row's cells from `span.left` on, from the pieces of that row.
    template <typename Cell>
    Span writeRow(std::span<const Piece> pieces, Span span, Cell* cells, float full);

    QSize m_size;
    std::vector<Piece> m_pieces;
    std::vector<Piece> m_byRow;
    std::vector<int> m_rowStart;
    std::vector<int> m_rowNext;
    std::vector<Run> m_runs;
    std::vector<Span> m_rows;
    std::vector<Span> m_whole;
    QRect m_bounds;
    // Differences of coverage from one cell to the next along a row; zero between rows.
    std::vector<float> m_steps;
};
