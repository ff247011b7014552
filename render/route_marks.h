// The mission route's terrain cells handed from the mission map to the
// flight's world loading, and their marking in the group flags.
#pragma once
#include <cstdint>

constexpr int32_t route_max_cells = 70;
constexpr int32_t route_span_rows = 32;

struct route_cell {
    int32_t column, row;
};

// Empties the per-row column spans (every byte 0x9d).
void route_marks_clear_spans();
void route_marks_hand_over(const route_cell* cells, int32_t count);
int32_t route_marks_pending();
// The lowest and highest column kept for a row; null beyond the table.
const int32_t* route_span(int32_t row);
// Marks the cells along the handed-over route (after the terrain grid is
// loaded) and consumes it.
void mark_route_cells();
void mark_cells_along_line(int32_t column_a, int32_t row_a, int32_t column_b, int32_t row_b);
