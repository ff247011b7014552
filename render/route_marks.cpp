// The terrain cells along the mission's route, marked in the group flags so
// that the flight's world loading keeps the objects there. The front end's
// map hands the route over; the flight's view set-up marks it once the
// terrain grid is loaded.
#include "render/route_marks.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "render/group.h"

namespace {
constexpr int32_t empty_span = static_cast<int32_t>(0x9d9d9d9d);
route_cell g_cells[route_max_cells];
int32_t g_count = 0;
int32_t g_span[route_span_rows][2];

void span_add(int32_t row, int32_t column) {
    if (row < 0 || row >= route_span_rows) return;  // rows beyond the table are not kept
    int32_t* s = g_span[row];
    if (s[0] == empty_span || column < s[0]) s[0] = column;
    if (s[1] == empty_span || column > s[1]) s[1] = column;
}

// Cells beyond the terrain grid are marked as the grid reads them (at its edge).
void mark_block(int32_t c0, int32_t c1, int32_t r0, int32_t r1) {
    for (int32_t r = r0; r <= r1; ++r)
        for (int32_t c = c0; c <= c1; ++c) group_flag_mark_at(c, r);
}
}  // namespace

void route_marks_clear_spans() { std::memset(g_span, 0x9d, sizeof g_span); }

void route_marks_hand_over(const route_cell* cells, int32_t count) {
    if (count < 0) count = 0;
    if (count > route_max_cells) count = route_max_cells;
    std::memcpy(g_cells, cells, sizeof(route_cell) * static_cast<size_t>(count));
    g_count = count;
}

int32_t route_marks_pending() { return g_count; }

const int32_t* route_span(int32_t row) { return row >= 0 && row < route_span_rows ? g_span[row] : nullptr; }

void mark_cells_along_line(int32_t ca, int32_t ra, int32_t cb, int32_t rb) {
    if (ca > cb) {
        std::swap(ca, cb);
        std::swap(ra, rb);
    }
    if (ra == rb) {
        span_add(ra, ca);
        span_add(ra, cb);
        mark_block(ca - 5, cb + 5, ra - 5, ra + 5);
        return;
    }
    if (ca == cb) {
        const int32_t lo = ra < rb ? ra : rb, hi = ra < rb ? rb : ra;
        for (int32_t r = lo; r <= hi; ++r) span_add(r, ca);
        mark_block(ca - 5, ca + 5, lo - 5, hi + 5);
        return;
    }
    const double slope = static_cast<double>(rb - ra) / (cb - ca);
    int32_t prev = ra;
    for (int32_t c = ca; c <= cb; ++c) {
        const int32_t r = static_cast<int32_t>(std::lround(ra + slope * (c - ca)));
        // A step of more than one row fills the rows between with the row left behind's column.
        const int32_t step = r > prev ? 1 : -1;
        for (int32_t k = prev; k != r; k += step) span_add(k, c - (c > ca ? 1 : 0));
        span_add(r, c);
        prev = r;
    }
    for (int32_t c = ca - 5; c <= cb + 5; ++c) {
        const int32_t r = static_cast<int32_t>(std::lround(ra + slope * (c - ca)));
        mark_block(c, c, r - 5, r + 5);
    }
}

void mark_route_cells() {
    const int32_t n = g_count;
    if (n <= 0) return;
    int32_t lowest = 1 << 30, highest = -(1 << 30);
    for (int32_t i = 0; i + 1 < n; ++i) {
        const route_cell& a = g_cells[i];
        const route_cell& b = g_cells[i + 1];
        if (a.column == b.column && a.row == b.row) mark_block(a.column - 5, a.column + 4, a.row - 5, a.row + 4);
        else mark_cells_along_line(a.column, a.row, b.column, b.row);
        for (int32_t r : {a.row, b.row}) {
            if (r < lowest) lowest = r;
            if (r > highest) highest = r;
        }
    }
    // Rows outside the span table have no span to fill.
    if (lowest < 0) lowest = 0;
    if (highest > route_span_rows) highest = route_span_rows;
    for (int32_t r = lowest; r < highest; ++r) {
        int32_t lo = g_span[r][0], hi = g_span[r][1];
        if (lo == empty_span && hi == empty_span) continue;
        if (lo == empty_span) lo = hi;
        if (hi == empty_span) hi = lo;
        mark_block(lo - 5, hi + 5, r, r);
    }
    g_count = 0;
}
