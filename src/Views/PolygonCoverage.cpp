#include "Views/PolygonCoverage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

namespace {

// ∫ clamp(w, 0, 1) dw from 0: how much of a cell lies left of a point w cells beyond its left
// edge, summed over the points of a stretch.
float ramp(float w)
{
    if (w <= 0)
        return 0;
    return w < 1 ? 0.5f * w * w : w - 0.5f;
}

// The share of cell `i` (counted from the piece's first cell) right of a piece that runs from
// `left` to `right` across the row, averaged over the piece's height.
float shareRightOf(int i, float left, float right)
{
    const float edge = float(i) + 1;
    if (right - left < 1e-4f)
        return std::clamp(edge - 0.5f * (left + right), 0.f, 1.f);
    return (ramp(edge - left) - ramp(edge - right)) / (right - left);
}

template <typename Cell>
Cell cellValue(float winding, float full)
{
    const float coverage = std::min(std::abs(winding), 1.f) * full;
    if constexpr (std::is_integral_v<Cell>)
        return Cell(coverage + 0.5f);
    else
        return coverage;
}

} // namespace

void PolygonCoverage::rasterise(std::span<const QPointF> polygon, QSize size)
{
    m_size = size.isValid() ? size : QSize();
    m_pieces.clear();
    m_rows.assign(std::size_t(std::max(m_size.height(), 0)), Span {});
    m_bounds = {};
    const bool finite = std::all_of(polygon.begin(), polygon.end(),
        [](QPointF p) { return std::isfinite(p.x()) && std::isfinite(p.y()); });
    if (m_size.isEmpty() || polygon.size() < 3 || !finite)
        return;
    for (std::size_t i = 0; i < polygon.size(); ++i)
        addEdge(polygon[i], polygon[(i + 1) % polygon.size()]);

    // The pieces sorted by row, so that each row is written from its own.
    const int height = m_size.height();
    m_rowStart.assign(std::size_t(height) + 1, 0);
    for (const Piece& piece : m_pieces)
        ++m_rowStart[std::size_t(piece.row) + 1];
    for (int row = 0; row < height; ++row)
        m_rowStart[std::size_t(row) + 1] += m_rowStart[std::size_t(row)];
    m_byRow.resize(m_pieces.size());
    m_rowNext.assign(m_rowStart.begin(), m_rowStart.end() - 1);
    for (const Piece& piece : m_pieces) {
        m_byRow[std::size_t(m_rowNext[std::size_t(piece.row)]++)] = piece;
        Span& span = m_rows[std::size_t(piece.row)];
        span.left = std::min(span.left, int(piece.left));
        span.right = std::max(span.right, std::min(int(piece.right) + 1, m_size.width() - 1));
    }
    for (int row = 0; row < height; ++row) {
        const Span& span = m_rows[std::size_t(row)];
        if (!span.isEmpty())
            m_bounds |= QRect(QPoint(span.left, row), QPoint(span.right, row));
    }
}

void PolygonCoverage::addEdge(QPointF from, QPointF to)
{
    if (from.y() == to.y())
        return;
    const float direction = to.y() > from.y() ? 1.f : -1.f;
    if (to.y() < from.y())
        std::swap(from, to);
    const double slope = (to.x() - from.x()) / (to.y() - from.y());
    const double width = m_size.width();
    const double rows = m_size.height();
    const int first = int(std::floor(std::clamp(from.y(), 0.0, rows)));
    const int last = int(std::ceil(std::clamp(to.y(), 0.0, rows))) - 1;
    for (int row = first; row <= last; ++row) {
        const double top = std::max(from.y(), double(row));
        const double bottom = std::min(to.y(), double(row + 1));
        if (bottom <= top)
            continue;
        // Left or right of the grid, a piece counts at the grid's edge: the cells inside lie
        // wholly right or wholly left of it either way.
        const double a = std::clamp(from.x() + (top - from.y()) * slope, 0.0, width);
        const double b = std::clamp(from.x() + (bottom - from.y()) * slope, 0.0, width);
        m_pieces.push_back(
            {row, float(std::min(a, b)), float(std::max(a, b)), float(bottom - top) * direction});
    }
}

template <typename Cell>
void PolygonCoverage::write(Cell* plane, int stride, float full)
{
    m_steps.assign(std::size_t(m_size.width()) + 2, 0.f);
    m_whole.assign(m_rows.size(), Span {});
    for (int row = 0; row < m_size.height(); ++row) {
        const Span span = m_rows[std::size_t(row)];
        if (span.isEmpty())
            continue;
        const std::span<const Piece> pieces(
            m_byRow.data() + m_rowStart[std::size_t(row)], m_byRow.data() + m_rowStart[std::size_t(row) + 1]);
        m_whole[std::size_t(row)] = writeRow(pieces, span, plane + std::size_t(row) * stride, full);
    }
}

template <typename Cell>
PolygonCoverage::Span PolygonCoverage::writeRow(
    std::span<const Piece> pieces, Span span, Cell* cells, float full)
{
    // Each piece changes the coverage from its first cell to the one after its last; in runs
    // between such cells it stays as it is.
    std::vector<Run>& runs = m_runs;
    runs.clear();
    for (const Piece& piece : pieces) {
        const int first = int(piece.left);
        const int last = int(piece.right) + 1;
        float before = 0;
        for (int i = first; i <= last; ++i) {
            const float share
                = shareRightOf(i - first, piece.left - float(first), piece.right - float(first));
            m_steps[std::size_t(i)] += piece.height * (share - before);
            before = share;
        }
        runs.push_back({first, last});
    }
    std::sort(runs.begin(), runs.end(), [](Run a, Run b) { return a.first < b.first; });

    float winding = 0;
    int x = span.left;
    const int end = span.right;
    const Cell whole = cellValue<Cell>(1, full);
    Span wholly;
    const auto fillTo = [&](int to) {
        if (to < x)
            return;
        const Cell value = cellValue<Cell>(winding, full);
        std::fill(cells + x, cells + to + 1, value);
        if (value == whole && (wholly.isEmpty() || to - x > wholly.right - wholly.left))
            wholly = {x, to};
    };
    for (std::size_t r = 0; r < runs.size();) {
        const int first = runs[r].first;
        int last = runs[r].last;
        for (++r; r < runs.size() && runs[r].first <= last + 1; ++r)
            last = std::max(last, runs[r].last);
        fillTo(std::min(first, end + 1) - 1);
        for (int i = first; i <= last; ++i) {
            winding += m_steps[std::size_t(i)];
            m_steps[std::size_t(i)] = 0;
            if (i <= end)
                cells[i] = cellValue<Cell>(winding, full);
        }
        x = last + 1;
    }
    if (x <= end)
        fillTo(end);
    return wholly;
}

template void PolygonCoverage::write<std::uint8_t>(std::uint8_t*, int, float);
template void PolygonCoverage::write<float>(float*, int, float);
