// The mission map: the left half of the mission page, a picture of terrain
// tiles around the mission with the forces, the ownship's route and the
// targets on it, dragged with the mouse; and the route handed to the flight's
// world loading, whose cells along it are marked.
#include "frontend/map.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "frontend/fe.h"
#include "frontend/missions.h"
#include "frontend/pages.h"
#include "render/group.h"
#include "render/route_marks.h"
#include "shell/draw.h"
#include "shell/error.h"
#include "shell/gamestate.h"
#include "shell/image.h"
#include "shell/input.h"
#include "shell/memstack.h"
#include "shell/screen.h"
#include "sim/sim_math.h"

// The one map of the mission page: its points, forces and routes, the picture built from tiles,
// and the scroll position.
map_state map;

namespace {

// Feet in one cell, 25 times 6076.1; cell_of divides by the same two numbers.
constexpr double cell_feet = 25.0 * 6076.1;
// Cells along each side of the theater; tile numbers run this many to a row.
constexpr int32_t theatre_cells = 30;
// Pixels on a side of one tile, which is also one cell at map.scale.
constexpr int32_t tile = 120;
// Size in pixels of the visible map window.
constexpr int32_t window_w = 320, window_h = 337;

// Cells far beyond the theater read as its edge, as the terrain does; a
// position that is not a number reads as the first cell.
int32_t cell_of(double feet) {
    // For example feet worth -20 cells give -10, NaN gives 0, and 3.7 cells give 3, because the
    // cast truncates.
    if (!(feet >= -10.0 * cell_feet)) return feet > 0.0 ? theatre_cells + 5 : (feet < 0.0 ? -10 : 0);
    if (feet > (theatre_cells + 5) * cell_feet) return theatre_cells + 5;
    return static_cast<int32_t>(feet / 6076.1 / 25.0);
}

void widen_extents(double east, double north) {
    if (east < map.min_east) map.min_east = east;
    if (east > map.max_east) map.max_east = east;
    if (north < map.min_north) map.min_north = north;
    if (north > map.max_north) map.max_north = north;
}

// A position from a file, held to the theater's reach (a NaN to its corner), so
// that every pixel and cell made from it is a number the map can hold.
double held(double feet) {
    const double reach = (theatre_cells + 5) * cell_feet;
    return std::isnan(feet) ? 0.0 : std::clamp(feet, -reach, reach);
}

void add_point(double east, double north) {
    // Points past map_max_points are dropped.
    if (map.point_count >= map_max_points) return;
    east = held(east);
    north = held(north);
    map_point& p = map.points[map.point_count++];
    p.east = east;
    p.north = north;
    // Column and row are the cells handed to the route marks in map_reset_forces.
    p.column = cell_of(east);
    p.row = cell_of(north);
    widen_extents(east, north);
}

bool symbol_in_strip(int32_t symbol) {
    // Symbols lie side by side in one strip, map_symbol_cell pixels each; symbol n is drawn only
    // when its whole cell fits in the strip's width.
    return symbol >= 0 && map.symbol_pixels && (symbol + 1) * map_symbol_cell <= map.symbol_width;
}

void blit_symbol(int32_t symbol) {
    // A symbol beyond the strip's cells has nothing to draw.
    if (!symbol_in_strip(symbol) || !map.pixels) return;
    for (int32_t y = 0; y < map_symbol_cell; ++y) {
        const int32_t my = map.symbol_y + y;
        if (my < 0 || my >= map.height) continue;
        for (int32_t x = 0; x < map_symbol_cell; ++x) {
            const int32_t mx = map.symbol_x + x;
            if (mx < 0 || mx >= map.width) continue;
            const uint8_t c = map.symbol_pixels[y * map.symbol_width + symbol * map_symbol_cell + x];
            // symbol_key, the strip's first pixel, is transparent, and pixels falling outside the
            // picture are skipped.
            if (c != map.symbol_key) map.pixels[my * map.width + mx] = c;
        }
    }
}

bool inside(int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < map.width && y < map.height; }

void route_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // A segment with either end outside the picture is left out whole, not clipped.
    if (!inside(x0, y0) || !inside(x1, y1)) return;
    const int32_t dx = x1 - x0, dy = y1 - y0;
    const int32_t steps = std::abs(dx) > std::abs(dy) ? std::abs(dx) : std::abs(dy);
    for (int32_t i = 0; i <= steps; ++i) {
        // Steps along the longer axis one pixel at a time with integer division; (0,0) to (4,2)
        // marks (0,0), (1,0), (2,1), (3,1) and (4,2).
        const int32_t x = steps ? x0 + dx * i / steps : x0, y = steps ? y0 + dy * i / steps : y0;
        map.pixels[y * map.width + x] = map_route_colour;
    }
}

int32_t direction(float heading) {
    // A file's heading may be anything: not a number reads as north.
    if (!std::isfinite(heading)) heading = 0.0f;
    // Reduced to 0..359 and rounded to the nearest quarter: 350 gives 395 / 90 = 4, and 4 & 3 = 0,
    // the north variant; 100 gives 1.
    int32_t h = static_cast<int32_t>(std::fmod(heading, 360.0f));
    while (h < 0) h += 360;
    return static_cast<int32_t>((h + 45) / 90.0) & 3;
}

[[noreturn]] void invalid_side(const char* format, int32_t side) {
    static char message[64];
    std::snprintf(message, sizeof message, format, side);
    fatal_error_vex(message, "", 204);
}

// The tile window along one axis: first and last cell, at least three.
void tile_range(double smallest, double largest, int32_t& first, int32_t& last) {
    smallest = held(smallest);
    largest = held(largest);
    first = cell_of(smallest);
    if (first < 0) first = 0;
    if (first > 27) first = 27;
    // Widened down by a cell when the smallest point's pixel lies within map_half_cell of the
    // first cell's lower edge, so that a symbol centred there still fits in the picture.
    if (static_cast<int32_t>(smallest * map.scale) - first * tile < map_half_cell && first > 0) --first;
    // last rounds to the nearest cell, while first truncates.
    last = static_cast<int32_t>(largest / 6076.1 / 25.0 + 0.5);
    if (last < 2) last = 2;
    if (last > 29) last = 29;
    // The same widening at the upper edge, up to cell 29.
    if ((last + 1) * tile - static_cast<int32_t>(largest * map.scale + 0.5) < map_half_cell && last < 29) ++last;
    // A window under three cells grows by one on each side when there is room, otherwise away from
    // the theater's edge; first 27 and last 27 give 25 to 27.
    if (last - first + 1 < 3) {
        if (first <= 0 || last > 26) {
            if (first <= 0) last = first + 2;
            else first = last - 2;
        } else {
            --first;
            ++last;
        }
    }
}

}  // namespace

void map_reset() {
    std::memset(map.points, 0x9d, sizeof map.points);
    route_marks_clear_spans();
    map.group_count = 0;
    map.force_count = 0;
    map.point_count = 0;
    map.symbol_x = map.symbol_y = -20;
    // min starts high and max at zero so that added points widen them; draw_map replaces them when
    // there are no points.
    map.min_east = map.min_north = 9e7;
    map.max_east = map.max_north = 0.0;
    // The symbol strip is loaded once and kept until map_release_symbols.
    if (map.symbol_slot < 0) {
        map.symbol_slot = load_image_pixels("cd:bmps\\missicon.bmp");
        map.symbol_width = image_width(map.symbol_slot);
        map.symbol_pixels = image_pixels(map.symbol_slot);
        map.symbol_key = map.symbol_pixels ? map.symbol_pixels[0] : 0;
    }
    // 120 pixels to a cell, matching a tile.
    map.scale = 120.0 / cell_feet;
    group_flags_clear_marks();
}

void map_release_symbols() {
    map.group_count = 0;
    map.force_count = 0;
    if (map.symbol_slot >= 0) image_unload_image(map.symbol_slot, 255);
    map.symbol_slot = -1;
    map.symbol_pixels = nullptr;
    map.symbol_width = 0;
}

void map_reset_forces() {
    if (map.pixels) mfree(map.pixels);
    map.pixels = nullptr;
    map.group_count = 0;
    map.force_count = 0;
    // The route goes to the flight's world loading, which marks its cells.
    route_cell cells[map_max_points];
    for (int32_t i = 0; i < map.point_count; ++i) cells[i] = route_cell{map.points[i].column, map.points[i].row};
    route_marks_hand_over(cells, map.point_count);
    map.point_count = 0;
}

// base picks a kind's first strip cell and variant adds side and heading: sides 0 and 1 use 0..3,
// side 2 uses 4..7 and side 3 uses 8..11, and any side above 3 is fatal. A side-2 fighter with
// heading 90 is 4 + 4 + 1 = 9.
map_symbol map_force_symbol(const force_entry& f) {
    const int32_t t = f.type, s = f.side;
    const int32_t d = direction(f.heading);
    auto variant = [&](const char* name) {
        if (s > 3) invalid_side(name, s);
        return s <= 1 ? d : s == 2 ? 4 + d : 8 + d;
    };
    if ((t >= 1 && t <= 4) || (t >= 100 && t <= 107) || t == 109)
        return {s == 0 ? 0 : 4, variant("ForceId,fighter invalid:%d")};
    if ((t >= 5 && t <= 11) || t == 108) return {s == 0 ? 0 : 16, variant("ForceId,fighter invalid:%d")};
    if (t >= 12 && t <= 15) return {s == 0 ? 0 : 28, variant("ForceId,fighter invalid:%d")};
    // Airfields and radars need side 1 to 3 and use side - 1; ships use the side itself.
    if (t == 416) {
        if (s == 0 || s > 3) invalid_side("ForceId,airfield invalid:%d", s);
        return {40, s - 1};
    }
    if (t == 448 || t == 449) {
        if (s > 3) invalid_side("ForceId,ship invalid:%d", s);
        return {43, s};
    }
    if (t == 405) {
        if (s == 0 || s > 3) invalid_side("ForceId,radar invalid:%d", s);
        return {47, s - 1};
    }
    // These kinds have one symbol whatever their side.
    if (t == 406) return {50, 0};
    if (t == 454) return {51, 0};
    if (t == 455) return {52, 0};
    if (t == 407 || t == 446 || t == 447) return {53, 0};
    // The ownship's symbol turns with its heading alone.
    if (t == map_ownship_type) return {56, d};
    // -1 marks a kind with no symbol.
    return {-1, -1};
}

int32_t force_key_known(int32_t key) {
    const ownship_copy& o = world_copy.ownship;
    for (int32_t i = 0; i < o.target_count; ++i)
        if (o.targets[i] == key) return 1;
    return 0;
}

void map_add_force(const force_entry& f) {
    const map_symbol sym = map_force_symbol(f);
    // A kind with no symbol is kept only as a target; map_max_forces caps the list.
    if (sym.base < 0 && !f.target) return;
    if (map.force_count >= map_max_forces) return;
    // Only the ownship and the targets join the points that set the map's extent.
    if (f.type == map_ownship_type || f.target) add_point(f.east, f.north);
    map.forces[map.force_count++] = f;
}

void map_add_route(const ownship_copy* group) {
    // A route counts only with waypoints, and at most max_waypoints of them are used.
    if (map.group_count >= map_max_groups || !group || group->waypoint_count <= 0) return;
    map.groups[map.group_count++] = group;
    for (int32_t i = 0; i < group->waypoint_count && i < max_waypoints; ++i)
        add_point(group->waypoints[i].east, group->waypoints[i].north);
}

void map_world_to_screen(double east, double north) {
    // x runs from the left of the picture and y down from its top, both rounded to the pixel;
    // symbol_x and symbol_y become the corner of a symbol centred there, which blit_symbol reads,
    // so this comes before each blit.
    const int32_t x = static_cast<int32_t>(held(east) * map.scale + 0.5) - map.left;
    const int32_t y = map.top - static_cast<int32_t>(held(north) * map.scale + 0.5);
    map.symbol_x = static_cast<int32_t>(x - map_half_cell);
    map.symbol_y = static_cast<int32_t>(y - map_half_cell);
}

void map_collect_forces() {
    map_reset_forces();
    auto add_surface = [](const surface_rec& r) {
        force_entry f{
            r.north, r.east, r.heading * rad_to_deg_f, r.model, static_cast<uint8_t>(r.side), force_key_known(r.slot)};
        map_add_force(f);
    };
    // The option hides every force but the ownship and its route.
    if (!option_setting(option_map_hides_forces)) {
        for (int32_t i = 0; i < world_copy.static_count; ++i) add_surface(world_copy.statics[i]);
        for (int32_t i = 0; i < world_copy.site_count; ++i) add_surface(world_copy.sites[i]);
        for (int32_t i = 0; i < world_copy.unit_count; ++i) add_surface(world_copy.units[i]);
        for (int32_t i = 0; i < world_copy.aircraft_count; ++i) {
            const aircraft_copy& a = world_copy.aircraft[i];
            force_entry f{a.north, a.east, a.heading, a.model, static_cast<uint8_t>(a.side), force_key_known(a.slot)};
            map_add_force(f);
        }
    }
    const ownship_copy& o = world_copy.ownship;
    map_add_force(force_entry{o.north, o.east, o.heading, map_ownship_type, o.side, 0});
    map_add_route(&o);
    // map_dirty makes the next mission-page redraw rebuild the picture.
    map_dirty = 1;
}

// Draws the forces into the map picture; true with the ownship's symbol position.
bool draw_map_forces(int32_t& own_x, int32_t& own_y) {
    const force_entry* own = nullptr;
    // If several forces have the ownship's type, the last one wins.
    for (int32_t i = 0; i < map.force_count; ++i)
        if (map.forces[i].type == map_ownship_type) own = &map.forces[i];
    // The route from the ownship (or the first waypoint) through every waypoint.
    if (map.group_count > 0) {
        int32_t px, py;
        if (own) {
            map_world_to_screen(own->east, own->north);
        } else {
            const route_point& w = map.groups[0]->waypoints[0];
            map_world_to_screen(w.east, w.north);
        }
        // Pixel centre of the starting point.
        px = map.symbol_x + map_half_cell;
        py = map.symbol_y + map_half_cell;
        // Each later group's route continues from the last waypoint of the one before, as px and
        // py carry over.
        for (int32_t g = 0; g < map.group_count; ++g)
            for (int32_t i = 0; i < map.groups[g]->waypoint_count && i < max_waypoints; ++i) {
                map_world_to_screen(map.groups[g]->waypoints[i].east, map.groups[g]->waypoints[i].north);
                const int32_t x = map.symbol_x + map_half_cell, y = map.symbol_y + map_half_cell;
                route_line(px, py, x, y);
                px = x;
                py = y;
            }
    }
    // Draw order decides what lies on top: other forces, then waypoint numbers, then targets, then
    // the ownship last.
    for (int32_t i = 0; i < map.force_count; ++i) {
        const force_entry& f = map.forces[i];
        if (f.target || f.type == map_ownship_type) continue;
        const map_symbol s = map_force_symbol(f);
        if (s.base < 0) continue;
        map_world_to_screen(f.east, f.north);
        blit_symbol(s.base + s.variant);
    }
    int32_t n = 0;
    for (int32_t g = 0; g < map.group_count; ++g)
        for (int32_t i = 0; i < map.groups[g]->waypoint_count && i < max_waypoints; ++i, ++n) {
            map_world_to_screen(map.groups[g]->waypoints[i].east, map.groups[g]->waypoints[i].north);
            // Waypoints are numbered across all groups from strip cell 60.
            blit_symbol(60 + n);
        }
    for (int32_t i = 0; i < map.force_count; ++i) {
        const force_entry& f = map.forces[i];
        if (!f.target) continue;
        map_world_to_screen(f.east, f.north);
        const map_symbol s = map_force_symbol(f);
        if (s.base >= 0) blit_symbol(s.base + s.variant);
        // Each target gets its own symbol when it has one, with the cell-54 marker over it.
        blit_symbol(54);
    }
    if (!own) return false;
    map_world_to_screen(own->east, own->north);
    // The ownship uses one of the four cells from 56, picked by heading.
    blit_symbol(56 + direction(own->heading));
    own_x = map.symbol_x;
    own_y = map.symbol_y;
    return true;
}

void map_scroll(int32_t& dx, int32_t& dy) {
    int32_t x = map.scroll_x + dx, y = map.scroll_y + dy;
    // The scroll is held between 0 and the picture size less the window; dx and dy come back as
    // the move actually made, which cb_map_drag compares with the move it asked for.
    const int32_t max_x = map.width - window_w > 0 ? map.width - window_w : 0;
    const int32_t max_y = map.height - window_h > 0 ? map.height - window_h : 0;
    x = x < 0 ? 0 : x > max_x ? max_x : x;
    y = y < 0 ? 0 : y > max_y ? max_y : y;
    dx = x - map.scroll_x;
    dy = y - map.scroll_y;
    map.scroll_x = x;
    map.scroll_y = y;
    if (!map.pixels) return;
    // A picture smaller than the window is drawn at its own size.
    const int32_t w = map.width < window_w ? map.width : window_w, h = map.height < window_h ? map.height : window_h;
    blit_clipped(0, 0, map.pixels, map.scroll_x, map.scroll_y, w, h, map.width, -1);
}

void draw_map() {
    if (map.point_count == 0) {
        // Without a route point there is nothing to centre on: the middle of the theater.
        map.min_east = map.min_north = (theatre_cells / 2 - 1) * cell_feet + 1.0;
        map.max_east = map.max_north = (theatre_cells / 2 + 1) * cell_feet - 1.0;
    }
    tile_range(map.min_east, map.max_east, map.c0, map.c1);
    tile_range(map.min_north, map.max_north, map.r0, map.r1);
    // top is one tile above the highest row, since rows count north while the picture's y counts
    // down.
    map.left = map.c0 * tile;
    map.bottom = map.r0 * tile;
    map.top = (map.r1 + 1) * tile;
    const int32_t columns = map.c1 - map.c0 + 1, rows = map.r1 - map.r0 + 1;
    map.width = columns * tile;
    map.height = rows * tile;
    if (map.pixels) mfree(map.pixels);
    map.pixels = static_cast<uint8_t*>(cmalloc(static_cast<size_t>(map.width) * map.height));
    // Picture row i holds cell row r1 - i, so the northmost row is on top; the tile number is
    // column + 30 * row, for example column 12 of row 14 is 432.
    for (int32_t i = 0; i < rows; ++i)
        for (int32_t j = 0; j < columns; ++j) {
            char name[64];
            map_tile_name(map.c0 + j + theatre_cells * (map.r1 - i), name);
            const int32_t slot = image_load(name);
            image_decode(slot);
            const uint8_t* px = image_pixels(slot);
            // A tile that fails to decode stops the program.
            if (!px) fatal_error_vex("failed to decode image", name, 208);
            const int32_t tw = image_width(slot), th = image_height(slot);
            // Only the first 120 rows and columns of a tile are copied.
            for (int32_t y = 0; y < th && y < tile; ++y)
                std::memcpy(map.pixels + static_cast<size_t>(i * tile + y) * map.width + j * tile,
                            px + static_cast<size_t>(y) * tw, static_cast<size_t>(tw < tile ? tw : tile));
            image_unload_image(slot, 255);
        }
    // The window starts centred, held within 0..160 across and 0..168 down.
    map.scroll_x = map.width / 2 - 161;
    map.scroll_x = map.scroll_x < 0 ? 0 : map.scroll_x > 160 ? 160 : map.scroll_x;
    map.scroll_y = map.height / 2 - 169;
    map.scroll_y = map.scroll_y < 0 ? 0 : map.scroll_y > 168 ? 168 : map.scroll_y;
    int32_t ox = 0, oy = 0, dx = 0, dy = 0;
    // When the ownship symbol lies outside the window, the scroll moves to bring it in, 20 pixels
    // in from a far edge; map_scroll then clamps the move.
    if (draw_map_forces(ox, oy)) {
        if (ox < map.scroll_x) dx = ox - map.scroll_x;
        if (ox > map.scroll_x + window_w) dx = ox - map.scroll_x - window_w + 20;
        if (oy < map.scroll_y) dy = oy - map.scroll_y;
        if (oy > map.scroll_y + window_h) dy = oy - map.scroll_y - window_h + 20;
    }
    map_scroll(dx, dy);
}

void map_tile_name(int32_t number, char* out) { std::snprintf(out, 64, "cd:theater\\qor\\maps\\qor%03d.bmp", number); }

void draw_page_extras(int32_t page_number) {
    if (page_number != page_missions) return;
    // A dirty map is rebuilt from the tiles; otherwise the existing picture is only put back in
    // the window.
    if (map_dirty) {
        draw_map();
        map_dirty = 0;
    } else if (map.pixels) {
        int32_t dx = 0, dy = 0;
        map_scroll(dx, dy);  // the page redraw covered the map: put it back
    }
}

void cb_map_drag(button_rec* b, int32_t event) {
    // Kept unpressed so on_mouse_held never sends event_left, and the drag goes on when the
    // pointer leaves the map.
    b->pressed = 0;
    if (event == event_press) {
        map.anchor_x = event_x;
        map.anchor_y = event_y;
        return;
    }
    if (event != event_held && event != event_repeat) return;
    // Moving the pointer right gives a negative dx, which scrolls toward the picture's left edge,
    // so the map follows the pointer.
    int32_t dx = map.anchor_x - event_x, dy = map.anchor_y - event_y;
    const int32_t want_x = dx, want_y = dy;
    map_scroll(dx, dy);
    // At an edge the map stops and the pointer stays on the same map point.
    bool moved = false;
    // For example anchor 100 with the pointer at 90 asks for 10; with only 4 left to the edge, the
    // anchor becomes 96 and the pointer is set there.
    if (dx != want_x) {
        map.anchor_x = map.anchor_x - dx;
        moved = true;
    } else {
        map.anchor_x = event_x;
    }
    if (dy != want_y) {
        map.anchor_y = map.anchor_y - dy;
        moved = true;
    } else {
        map.anchor_y = event_y;
    }
    if (moved) set_mouse_position(map.anchor_x, map.anchor_y);
}
