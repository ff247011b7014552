// Group files and placed instances (see group.h).
#include "render/group.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/kit3d/kit3d.h"
#include "render/effects.h"
#include "render/light.h"
#include "shell/entry.h"
#include "shell/error.h"
#include "shell/font.h"
#include "shell/gamestate.h"
#include "shell/memstack.h"
#include "shell/misc.h"
#include "sim/bkp.h"
#include "sim/terrain.h"
#include "vo/vo.h"

// For each group number: its flag bits, the clump index of its level 0 (or -1), and how many
// levels are loaded. Level L of group g is clump group_first[g] + L while L < group_levels[g].
uint8_t group_flags[group_count];
int16_t group_first[group_count];
int16_t group_levels[group_count];
// The next clump index to hand out. It grows with each clump loaded or named, and only group_init
// sets it back to 0, so a second read_group_file keeps counting from where the first stopped.
int16_t group_next_free = 0;
// Set by add_instance to the whole-foot distance of the last instance that passed its range check.
int32_t last_placement_distance = 0;
view_record view_records[3];
world_pose current_eye{};
// Rebuilt for every camera pass: group_camera_begin sets instance_count back to 0. Entries link to
// one another by the table indices in next and previous.
placed_instance instance_table[instance_max];
int32_t instance_count = 0;
// Chain 0 holds objects and chain 1 terrain tiles. Chain 2 is only a scratch list for
// add_group_children. Each chain runs from farthest through next towards nearest, with keys
// descending.
instance_chain instance_chains[3];
// Cloud instances (kind 10), linked through next with the newest first and not sorted. -1 means
// empty; draw_instances empties it after each draw.
int16_t cloud_list = -1;
placed_instance sky_instance, flash_instance, sun_instance;
// Instances whose near distance lies beyond this value get mode_lit in instance_set_detail.
float group_cue_start = 455707.5f;
void (*draw_instances_trace)(const placed_instance& inst) = nullptr;

namespace {

// Pin the byte offsets of the two game_state_block fields that cloud_layer_weather reads, so a
// change to the block's layout fails the build.
static_assert(offsetof(game_state_block, weather_flag) == 500);
static_assert(offsetof(game_state_block, impact_effect_variant) == 493);

// The start of the next line; files may end their lines in CR LF or LF alone.
const char* line_after(const char* p) {
    while (*p && *p != '\n') ++p;
    // On a last line with no newline it returns the terminator itself, so the callers' while (*p)
    // loops end there.
    return *p ? p + 1 : p;
}

bool valid_group(int32_t n) { return n >= 0 && n < group_count; }
bool valid_view(int32_t v) { return v >= 0 && v < 3; }

// Leaves instance_count alone; callers that restart the table reset it themselves.
void empty_chains() {
    for (auto& c : instance_chains) c = instance_chain{0, -1, -1};
    cloud_list = -1;
}

// Builds one of the fixed instances that are drawn outside the table: key 5, factor 1, the whole
// model, the animated frame, and no links. It has no clump yet (-1) until read_group_file fills
// one in.
placed_instance special(int32_t kind, uint8_t flags, int16_t modes) {
    placed_instance s{};
    s.key = 5.0f;
    s.factor = 1.0f;
    s.kind = static_cast<uint8_t>(kind);
    s.clump_index = -1;
    s.child = child_whole;
    s.frame = frame_animated;
    s.modes = modes;
    s.flags = flags;
    s.next = s.previous = -1;
    return s;
}

// Sky is kind 11, flash kind 14 and sun kind 12. The sun's starting tilt is set here;
// group_set_sun_angle later replaces rot_z.
void init_specials() {
    sky_instance = special(11, 0x09, 6);
    flash_instance = special(14, 0x08, 0);
    sun_instance = special(12, 0x09, 6);
    sun_instance.pose.rot_z = -80.0f;
    sun_instance.pose.rot_x = -59.0f;
}
// Runs init_specials during this file's static initialisation, after the three specials above are
// defined, so they hold their values even before group_init runs it again.
[[maybe_unused]] const bool g_specials_ready = (init_specials(), true);

// The cloud layer needs all three: the weather flag, a nonzero cloud altitude and a nonzero
// impact_effect_variant.
bool cloud_layer_weather() {
    return game_state.weather_flag != 0 && vo_cloud_altitude != 0 && game_state.impact_effect_variant != 0;
}

// Loading colour matching for a group's level.
bool loads_special(int32_t number, int32_t level) {
    // Below 300 only levels 2 and 3 use the special palette, so group 120 at level 2 gives true.
    // From 300 on, the level is ignored and only the listed numbers match, so 501 at any level
    // gives true.
    if (number < 300) return level == 2 || level == 3;
    return (number >= 500 && number <= 505) || number == 507 || number == 508 || (number >= 600 && number <= 603) ||
           (number >= 700 && number <= 702) || number == 1002;
}

[[noreturn]] void group_file_fatal(const char* message, const char* file, int32_t value) {
    // Stores the offending value in error_value, then raises fatal_error_deslo with code 100 for
    // the file.
    error_value = value;
    fatal_error_deslo(message, file, 100);
}

// ---- instance chains

void instance_link(int16_t n) {
    placed_instance& in = instance_table[n];
    // Clouds skip the sorted chains; draw_instances draws them separately, between its altitude
    // passes.
    if (in.kind == 10) {
        in.next = cloud_list;
        in.previous = -1;
        cloud_list = n;
        return;
    }
    // inst_chain_2 wins over inst_chain_1; with neither bit set the instance goes to chain 0.
    int chain = (in.flags & inst_chain_2) ? 2 : (in.flags & inst_chain_1) ? 1 : 0;
    instance_chain& c = instance_chains[chain];
    in.next = in.previous = -1;
    if (c.count == 0) {
        c.nearest = c.farthest = n;
    } else if (in.key >= instance_table[c.farthest].key) {
        in.next = c.farthest;
        instance_table[c.farthest].previous = n;
        c.farthest = n;
    } else if (in.key <= instance_table[c.nearest].key) {
        in.previous = c.nearest;
        instance_table[c.nearest].next = n;
        c.nearest = n;
    } else {
        // Chain keys 90, 50, 20 with 40 inserted: the walk passes 90 and 50 and stops at 20, so 40
        // goes between 50 and 20. In this branch the key is above the nearest's key, so the walk
        // never runs off the end.
        int16_t at = c.farthest;
        while (at != -1 && instance_table[at].key >= in.key) at = instance_table[at].next;
        // at is the first (from the farthest) whose key is below n's; n goes in front of it.
        int16_t before = instance_table[at].previous;
        in.next = at;
        in.previous = before;
        instance_table[at].previous = n;
        if (before != -1) instance_table[before].next = n;
    }
    ++c.count;
}

// Commits the candidate already written at instance_table[instance_count]. Below 212663.5 it is
// textured, below 60761 it is also foreshortened, and below 8000 it is also filtered. Kind 16
// loses five more from its key, so it sorts nearer than an equal-distance entry and is drawn after
// it.
void instance_set_detail(float near, float far) {
    placed_instance& in = instance_table[instance_count];
    if (near < 212663.5f) {
        in.flags |= inst_textured;
        if (near < 60761.0f) {
            in.modes |= mode_foreshorten;
            if (near < 8000.0f) in.modes |= mode_filter;
        }
    }
    if (near > group_cue_start) in.modes |= mode_lit;
    in.key = far < 10.0f ? 10.0f : far;
    if (in.kind == 16) in.key -= 5.0f;
    instance_link(static_cast<int16_t>(instance_count));
    ++instance_count;
}

// Commits the candidate at instance_table[instance_count] unless render_project_instance returns
// 0. In that case the slot stays uncommitted and the next candidate overwrites it.
bool instance_commit() {
    placed_instance& in = instance_table[instance_count];
    int32_t area = render_project_instance(in);
    if (area == 0) return false;
    if (area > 8) in.flags |= inst_textured;
    if (area > 63 && in.kind != 15) in.modes |= 6;
    float near = 0, far = 0;
    render_instance_size(in, near, far);
    // The key starts as the far size and is then shifted per kind. For example, kind 17 with far
    // 30 gets key 20, and with far 6 gets the floor of 2. Kind 13 gains 20, so it sorts farther
    // and is drawn earlier.
    in.key = far;
    switch (in.kind) {
        case 0:
        case 1:
        case 2:
        case 3:
            if (area > 127) in.modes |= mode_lit;
            break;
        case 5: in.key = in.key > 4 ? in.key - 4 : 1; break;
        case 13:
            if (area > 127) in.modes |= mode_lit;
            in.key += 20;
            break;
        case 16: in.modes &= ~mode_lit; break;  // never lit
        case 17: in.key = in.key > 10 ? in.key - 10 : 2; break;
        case 18: in.key = in.key > 7 ? in.key - 7 : 1; break;
        default: break;
    }
    instance_link(static_cast<int16_t>(instance_count));
    ++instance_count;
    return true;
}

// Tiles: each child measured in the horizontal plane; children keep together
// below the group's farthest distance.
void add_group_children(const placed_instance& tmpl) {
    if (instance_count >= instance_max) return;
    int32_t children = render_child_count(tmpl.clump_index);
    if (children <= 0) {
        instance_table[instance_count] = tmpl;
        placed_instance& in = instance_table[instance_count];
        if (render_project_instance(in) == 0) return;
        float near = 0, far = 0;
        render_instance_size2(in, near, far);
        instance_set_detail(near, far);
        return;
    }
    render_reset_transform(tmpl.clump_index);
    float largest = 0;
    // At most 255 children are placed, so each index fits the 8-bit child field. A child whose
    // projection returns 0 is skipped, and its slot is reused.
    for (int32_t i = 0; i < children && i < 255 && instance_count < instance_max; ++i) {
        instance_table[instance_count] = tmpl;
        placed_instance& in = instance_table[instance_count];
        in.child = static_cast<uint8_t>(i);
        in.flags = static_cast<uint8_t>(in.flags | inst_chain_2);
        if (render_project_instance(in) == 0) continue;
        float near = 0, far = 0;
        render_instance_size2(in, near, far);
        if (far > largest) largest = far;
        instance_set_detail(near, far);
    }
    instance_chain& c2 = instance_chains[2];
    int i = 0;
    // Re-keys the children as largest minus their rank from the far end. Far sizes 100, 95 and 80
    // become 100, 99 and 98, so the tile's children sit together in the target chain. next is
    // saved first because instance_link overwrites it.
    for (int16_t n = c2.farthest; n != -1; ++i) {
        int16_t next = instance_table[n].next;
        placed_instance& in = instance_table[n];
        in.key = largest - static_cast<float>(i);
        // With inst_chain_2 cleared, instance_link files the child by tmpl's other chain bits:
        // chain 1 for terrain tiles.
        in.flags = static_cast<uint8_t>(in.flags & ~inst_chain_2);
        instance_link(n);
        n = next;
    }
    // Every entry of chain 2 has now moved to another chain, so only the scratch header needs
    // clearing.
    c2 = instance_chain{0, -1, -1};
}

void draw_one(placed_instance& in) {
    // The trace hook sees every draw, including the sky, sun and flash specials.
    if (draw_instances_trace) draw_instances_trace(in);
    render_draw_instance(in);
}

void draw_chain(int chain, int pass, float altitude) {
    for (int16_t n = instance_chains[chain].farthest; n != -1; n = instance_table[n].next) {
        placed_instance& in = instance_table[n];
        // Pass 1 keeps only instances strictly above the altitude, and pass 2 the rest; an
        // instance exactly at the altitude counts as below. Pass 0 draws everything.
        if (pass == 1 && !(in.pose.y > altitude)) continue;
        if (pass == 2 && in.pose.y > altitude) continue;
        draw_one(in);
    }
}

void draw_objects(int pass, float altitude) {
    // Terrain tiles are drawn before objects within each pass, so objects paint over the ground
    // whatever their distance.
    draw_chain(1, pass, altitude);
    draw_chain(0, pass, altitude);
}

}  // namespace

// ---------------------------------------------------------------- flags

void group_flags_init() {
    // Flags are only ORed in, never cleared, so group_init afterwards leaves them intact.
    if (developer_mode)
        for (int i = 0; i < 1000; ++i) group_flags[i] |= group_developer;
    for (int i = 2000; i < group_count; ++i) group_flags[i] |= group_on_demand_names;
    for (int m = 0; m < model_number_count; ++m)
        if (model_used_table[m]) group_flags[m] |= group_used_model;
    auto used = [](int lo, int hi) {
        for (int m = lo; m <= hi; ++m)
            if (model_used_table[m]) return true;
        return false;
    };
    // Weapon models share their groups. Any model in a range marks the shared group as used, and a
    // B61 marks both 509 and 506.
    if (used(model_aim9, model_aa10) || used(model_site_missile_first, model_site_missile_last))
        group_flags[500] |= group_used_model;
    if (used(model_agm65, model_mk84)) group_flags[502] |= group_used_model;
    if (used(model_mk20, model_mk20)) group_flags[501] |= group_used_model;
    if (used(model_cbu72, model_cbu72)) group_flags[503] |= group_used_model;
    if (used(model_b61, model_b61)) group_flags[509] |= group_used_model, group_flags[506] |= group_used_model;
    for (int g : {504, 505, 507, 508, 600, 601, 602, 603, 650, 700, 701, 702, 800, 801, 1000, 1001, 1002})
        group_flags[g] |= group_fixed;
}

// Clears the lookup tables, views, specials and chains but not group_flags, which group_flags_init
// fills.
void group_init() {
    for (int i = 0; i < group_count; ++i) {
        group_first[i] = -1;
        group_levels[i] = 0;
    }
    for (auto& v : view_records) v = view_record{};
    init_specials();
    instance_count = 0;
    group_next_free = 0;
    empty_chains();
}

void group_flags_set(int32_t number, uint8_t bits) {
    if (valid_group(number)) group_flags[number] |= bits;
}

void group_flags_clear(uint8_t bits) {
    // Only groups 0–299 are cleared, so a route mark on a higher group number survives
    // group_flags_clear_marks.
    for (int i = 0; i < 300; ++i) group_flags[i] &= static_cast<uint8_t>(~bits);
}

void group_flag_mark_at(int32_t column, int32_t row) { group_flags_set(terrain_grid_object(column, row), group_route); }

int group_flag_test_at(int32_t column, int32_t row) {
    int32_t n = terrain_grid_object(column, row);
    // 1 only when the cell's object number is a valid group carrying the route bit.
    return valid_group(n) && (group_flags[n] & group_route) ? 1 : 0;
}

void group_flags_clear_marks() { group_flags_clear(group_route); }

// ---------------------------------------------------------------- the group file

void read_group_file(const char* name) {
    // The two textures are fetched under the special palette before the world palette is restored
    // for the models.
    palette_kit_special();
    render_texture_get("lights.bmp");
    render_texture_get("afterbn.bmp");
    palette_kit_world();
    bool special_on = false;

    // group_next_free is not reset here, so clump indices continue after those already loaded.
    for (int i = 0; i < group_count; ++i) {
        group_levels[i] = 0;
        group_first[i] = -1;
    }
    char* text = load_file(name);
    if (text == nullptr) fatal_error_deslo("group.c - Open group file failed to load", name, 3);

    bool started = false;
    const char* p = text;
    while (*p) {
        // Skip blank and comment lines; a blank line may hold spaces and tabs.
        const char* blank = p;
        while (*blank == ' ' || *blank == '\t') ++blank;
        if (*blank == '\0' || *blank == '\r' || *blank == '\n') {
            p = *blank ? blank + 1 : blank;
            continue;
        }
        // Only a '#' in the first column makes a comment line; a '#' after spaces is parsed as a
        // group line.
        if (*p == '#') {
            p = line_after(p);
            continue;
        }
        // A '*' line titles a section. Each '=' or ',' up to the next '*' stands for one name,
        // which matches the one loading_screen_step made per name below.
        if (*p == '*') {
            loading_screen_free();
            const char* title = p + 1;
            int32_t length = 0;
            while (title[length] && title[length] != '\r' && title[length] != '\n') ++length;
            char title_text[128];
            int32_t n = length < 127 ? length : 127;
            std::memcpy(title_text, title, static_cast<size_t>(n));
            title_text[n] = 0;
            const char* q = line_after(p);
            int32_t count = 0;
            while (*q && *q != '*') {
                if (*q == '#') {
                    q = line_after(q);
                    continue;
                }
                if (*q == '=' || *q == ',') ++count;
                ++q;
            }
            // A title with no names ends the whole file, not just the section.
            if (count == 0) break;
            loading_screen_init(title_text, count);
            started = true;
            p = line_after(p);
            continue;
        }
        // A group line before any title also ends the reading.
        if (!started) break;

        // A group line: number '=' names.
        const char* line_end = p;
        while (*line_end && *line_end != '\r' && *line_end != '\n') ++line_end;
        char* number_end = nullptr;
        // strtol skips leading spaces. When it reads no digits, error_value gets -1.
        long number = std::strtol(p, &number_end, 10);
        if (number_end == p || number < 0 || number >= group_count)
            group_file_fatal("group.c - group number out of range in .grp file", name,
                             static_cast<int32_t>(number_end == p ? -1 : number));
        const int32_t g = static_cast<int32_t>(number);
        // group_levels is still 0 for a group that has not been seen yet, so a second line with a
        // number that loaded a level is fatal.
        if (group_levels[g] != 0)
            group_file_fatal("group.c - there is two items in a.grp file of the same name!", name, g);
        group_first[g] = group_next_free;
        const char* q = number_end;
        while (q < line_end && *q != '=') ++q;
        if (q < line_end) ++q;
        // Names are separated by any run of non-token characters, spaces and commas alike. The
        // n-th name is level n.
        for (int32_t level = 0; q < line_end; ++level) {
            while (q < line_end && !is_token_char(static_cast<unsigned char>(*q))) ++q;
            if (q >= line_end) break;
            const char* word = q;
            while (q < line_end && is_token_char(static_cast<unsigned char>(*q))) ++q;
            const int32_t length = static_cast<int32_t>(q - word);
            if (length > group_name_max) group_file_fatal("group.c - model name too long in .grp file", name, g);
            if (level >= group_level_max) group_file_fatal("group.c - too many levels in .grp file", name, g);
            char model[group_name_max + 1];
            std::memcpy(model, word, static_cast<size_t>(length));
            model[length] = 0;
            const char* after = q;
            while (after < line_end && (*after == ' ' || *after == '\t')) ++after;
            // Only for groups 2000 and up, and only when the next non-blank character after a name
            // is a comma.
            if (g >= 2000 && after < line_end && *after == ',') group_flags[g] |= group_multi_name;
            loading_screen_step();
            // A group with no flag bits still steps the loading screen and uses up a level number,
            // but loads nothing.
            if (group_flags[g] == 0) continue;
            const bool want_special = loads_special(g, level);
            // The palette is switched only when the need changes, so runs of names that share a
            // palette switch once.
            if (want_special != special_on) {
                if (want_special) palette_kit_special();
                else palette_kit_world();
                special_on = want_special;
            }
            // The tag packs group and level. Group 700 at its fourth level gives 700 × 128 + 3 =
            // 89603; group_level_max keeps the level below 128, so tags never overlap.
            clump_load_request r{model, g, g * 128 + group_levels[g], group_next_free, group_flags[g], group_next_free};
            switch (render_clump_load(r)) {
                case clump_loaded:
                case clump_shared:
                case clump_null:
                    ++group_next_free;
                    ++group_levels[g];
                    break;
                // A name-only result takes a clump index but adds no level.
                case clump_name_only: ++group_next_free; break;
                default: break;
            }
        }
        // A line that used no clump index leaves the group unloaded (-1).
        if (group_first[g] == group_next_free) group_first[g] = -1;
        p = *line_end ? line_after(line_end) : line_end;
    }
    if (special_on) palette_kit_world();
    mfree(text);
    if (group_levels[700] < 10) group_file_fatal("add smoke to .grp file (700)", name, 10);
    if (group_levels[701] < 10) group_file_fatal("add smoke to .grp file (701)", name, 10);
    // The specials take level 0 of groups 1001, 603 and 1002. They are projected once here,
    // because draw_instances draws them without projecting.
    sky_instance.clump_index = static_cast<int16_t>(find_group(1001, 0));
    flash_instance.clump_index = static_cast<int16_t>(find_group(603, 0));
    sun_instance.clump_index = static_cast<int16_t>(find_group(1002, 0));
    render_project_instance(flash_instance);
    render_project_instance(sky_instance);
    render_project_instance(sun_instance);
}

int32_t find_group(int32_t number, int32_t level) {
    // -1 is accepted quietly as "no group".
    if (number == -1) return -1;
    if (!valid_group(number)) return -1;
    // A negative level only checks that the group is loaded: it is fatal if not, and otherwise
    // returns -1.
    if (level < 0) {
        if (group_levels[number] == 0) {
            char message[64];
            std::snprintf(message, sizeof message, "group.c - Group number <%d> not loaded", number);
            fatal_error_deslo(message, "", 100);
        }
        return -1;  // a negative level never reaches into another group's entries
    }
    if (level < group_levels[number]) return group_first[number] + level;
    // On-demand loading for groups of 2000 and up. It loads the clump whose name is stored at
    // group_first but still returns -1 this call. A later call finds the level loaded and returns
    // group_first + 0.
    if (number >= 2000 && level == 0 && group_first[number] >= 0) {
        group_flags[number] |= group_loaded_on_demand;
        const int32_t index = group_first[number];
        char model[clump_name_size];
        std::strncpy(model, render_clump_name(index), sizeof model - 1);
        model[sizeof model - 1] = 0;
        clump_load_request r{model,          number, number * 128 + group_levels[number], index, group_flags[number],
                             group_next_free};
        switch (render_clump_load(r)) {
            case clump_loaded:
            case clump_shared:
                ++group_next_free;
                ++group_levels[number];
                break;
            case clump_name_only: ++group_next_free; break;
            default: break;
        }
    }
    return -1;
}

// ---------------------------------------------------------------- views and cameras

int32_t group_camera_open(int32_t width, int32_t height, uint32_t background_kind) {
    return render_camera_open(width, height, background_kind);
}

void group_set_viewport(const view_geometry& g) { render_set_view_geometry(g); }

// Starts a camera pass: it empties the instance table and chains and binds the slot to the view.
// Then place the camera, add instances, draw_instances and group_camera_end, in that order.
uint8_t* group_camera_begin(int32_t slot, int32_t view) {
    instance_count = 0;
    if (valid_view(view)) view_records[view].camera_slot = static_cast<int16_t>(slot);
    render_camera_begin(slot);
    empty_chains();
    return render_camera_pixels(slot);
}

void group_camera_clear(int32_t view) {
    if (!valid_view(view) || view_records[view].camera_slot == 0) fatal_error("group.c - 785 no camera in use!");
    render_camera_clear(view_records[view].camera_slot);
}

// current_eye is the point add_instance measures distances from, so the camera must be placed
// before any instances are added.
void group_camera_place(const world_pose& pose, int32_t view) {
    if (!valid_view(view) || view_records[view].camera_slot == 0)
        fatal_error_deslo("group.c - 528 no camera in use!", "", 100);
    render_camera_place(view_records[view].camera_slot, pose);
    view_records[view].eye = pose;
    current_eye = pose;
}

void group_camera_end(int32_t view) {
    if (!valid_view(view) || view_records[view].camera_slot == 0) fatal_error("group.c - 511 no camera in use!");
    render_camera_end(view_records[view].camera_slot);
    // Slot 0 marks the view as having no camera, so clear, place or end before the next begin are
    // fatal.
    view_records[view].camera_slot = 0;
}

// ---------------------------------------------------------------- placement

placement_range placement_range_of(int32_t view, int32_t kind) {
    // Views other than 1 and 2 get the default with effect scaling on. View 1 doubles both ranges,
    // and view 2 keeps the default ranges without scaling. Kind 15 widens only the range, so view
    // 1 kind 15 gives 607610 and 48608.
    placement_range r{60761.0f, 24304.0f, true};
    if (view == 1) r = {121522.0f, 48608.0f, false};
    else if (view == 2) r = {60761.0f, 24304.0f, false};
    if (kind == 15) r.range = 607610.0f;
    else if (kind == 16 || kind == 19) r.range = 151902.0f;
    return r;
}

float effect_scale_factor(int32_t mode, float d, float factor) {
    static constexpr float k[3] = {0.0001220703125f, 0.000244140625f, 0.00048828125f};
    if (mode == 1) return 1.0f;
    // The constants are 1/8192, 1/4096 and 1/2048. With mode 3 at d = 4496, (4496 − 400)/4096 = 1,
    // giving 0.5. Beyond 400 the result replaces factor instead of multiplying it.
    if (mode >= 2 && mode <= 4) return d > 400.0f ? 1.0f / (1.0f + (d - 400.0f) * k[mode - 2]) : factor;
    return factor;
}

int add_instance(int32_t number, int32_t level, const world_pose& pose, int32_t kind, int32_t view, int32_t frame,
                 int32_t effect_scaling, float scale, rw_texture* animated, int32_t animated_frame) {
    // Returns 1 when at least one instance is committed. Group 456 also returns 1 within 151902.5
    // feet even if nothing gets placed.
    if (instance_count >= instance_max) return 0;
    const placement_range limits = placement_range_of(view, kind);
    const double dx = pose.x - current_eye.x, dy = double(pose.y) - current_eye.y, dz = pose.z - current_eye.z;
    const double d2 = dx * dx + dy * dy + dz * dz;
    // A squared distance below 0.1 counts as 0, which keeps sqrt away from tiny values.
    const float d = d2 < 0.1 ? 0.0f : static_cast<float>(std::sqrt(d2));

    placed_instance t{};
    t.key = d;
    t.kind = static_cast<uint8_t>(kind);
    t.level = level;
    // For groups of 2000 and up this call may start an on-demand load and return -1, so the object
    // appears only on a later call.
    t.clump_index = static_cast<int16_t>(find_group(number, level));
    t.flags = inst_chain_0;
    t.child = child_whole;
    t.frame = static_cast<uint8_t>(frame);
    t.factor = scale != 0.0f ? 1.0f / scale : 1.0f;
    t.animated_texture = animated;
    t.animated_frame = animated_frame;
    t.pose = pose;
    t.next = t.previous = -1;

    int result = (number == 456 && d < 151902.5f) ? 1 : 0;
    // The key set above is only a template value: instance_commit replaces it with the measured
    // far size.
    if (d > limits.range || t.clump_index < 0) return result;
    // Scaling needs both the caller's request and a view whose range allows it.
    if (effect_scaling && limits.effect_scaling) t.factor = effect_scale_factor(game_state.effect_scale, d, t.factor);
    if (kind == 15 || kind == 17 || kind == 18 || kind == 19) t.flags |= inst_textured;
    if (kind == 5 || kind == 6) {
        t.flags |= inst_textured;
        t.modes = 6;
    }
    if (d < limits.near_texture) t.flags |= inst_textured;
    last_placement_distance = static_cast<int32_t>(d);

    const int32_t children = render_child_count(t.clump_index);
    if (children > 0) {
        render_reset_transform(t.clump_index);
        for (int32_t i = 0; i < children && i < 255 && instance_count < instance_max; ++i) {
            instance_table[instance_count] = t;
            instance_table[instance_count].child = static_cast<uint8_t>(i);
            if (instance_commit()) result = 1;
        }
    } else {
        instance_table[instance_count] = t;
        if (instance_commit()) result = 1;
    }
    return result;
}

int place_object(int32_t number, int32_t level, const world_pose& pose, int32_t kind, int32_t view, int32_t frame,
                 int32_t effect_scaling, rw_texture* animated, int32_t animated_frame) {
    return add_instance(number, level, pose, kind, view, frame, effect_scaling, 1.0f, animated, animated_frame);
}

// The near distance is not used. Tiles go to chain 1, and at night level 1 of the same group is
// added as a kind 16 overlay.
void add_terrain_tile(int32_t number, const world_pose& pose, float, float far) {
    placed_instance t{};
    t.key = far;
    t.kind = 7;
    t.flags = inst_chain_1;
    t.child = child_whole;
    t.frame = frame_animated;
    t.factor = 1.0f;
    t.pose = pose;
    t.next = t.previous = -1;
    t.clump_index = static_cast<int16_t>(find_group(number, 0));
    if (t.clump_index < 0) return;
    add_group_children(t);
    if (night_flag) {
        int32_t night = find_group(number, 1);
        if (night >= 0) {
            t.clump_index = static_cast<int16_t>(night);
            t.kind = 16;
            t.key = far - 5.0f;
            t.level = 1;
            add_group_children(t);
        }
    }
}

// Adds the cloud even when projection returns nothing; kind 10 sends it to cloud_list, not to a
// chain. It returns 0 only when the table is full or group 1000 is not loaded.
int add_cloud_instance(const world_pose& pose) {
    if (instance_count >= instance_max) return 0;
    placed_instance& in = instance_table[instance_count];
    in = placed_instance{};
    in.clump_index = static_cast<int16_t>(find_group(1000, 0));
    if (in.clump_index < 0) return 0;
    in.flags = 0x21;
    in.kind = 10;
    in.child = child_whole;
    in.frame = frame_animated;
    in.factor = 1.0f;
    in.pose = pose;
    in.next = in.previous = -1;
    render_project_instance(in);
    float near = 0, far = 0;
    render_instance_size2(in, near, far);
    // Clouds use their own nearer limits: foreshortened below 48608.8 and also filtered below
    // 2000.
    if (near < 48608.8f) {
        in.modes |= mode_foreshorten;
        if (near < 2000.0f) in.modes |= mode_filter;
    }
    in.key = far;
    instance_link(static_cast<int16_t>(instance_count));
    ++instance_count;
    return 1;
}

void draw_instances(int32_t view) {
    const float altitude = static_cast<float>(vo_cloud_altitude);
    bool clouds = cloud_layer_weather();
    if (flash_flag) {
        // The flash is a white sphere round the eye that fills the view.
        flash_instance.pose.x = current_eye.x;
        flash_instance.pose.y = current_eye.y;
        flash_instance.pose.z = current_eye.z;
        draw_one(flash_instance);
        flash_flag = 0;
        // Chains and table are left as they are; the next group_camera_begin empties them.
        cloud_list = -1;
        return;
    }
    if (view == 2) {
        // View 2 draws no sky, sun or clouds and keeps its depth buffer.
        clouds = false;
    } else {
        draw_one(sky_instance);
        // The light goes before the sun is down: at night it is not drawn.
        if (!night_flag) draw_one(sun_instance);
        // The sky and the sun are the background: the world hides them by
        // being drawn after, not by its distance (the dome is near the eye).
        rw_camera_clear_depth(rw_camera_current());
    }
    // Cloud instances are drawn only here; without cloud weather they are never drawn this frame.
    if (clouds) {
        const bool below = current_eye.y < altitude;
        // From below the layer, objects above it are drawn first, then the clouds over them, then
        // the objects below. From above, the order flips.
        draw_objects(below ? 1 : 2, altitude);
        for (int16_t n = cloud_list; n != -1; n = instance_table[n].next) {
            // Each cloud is forced to the layer altitude before drawing, whatever height it was
            // added at.
            instance_table[n].pose.y = altitude;
            draw_one(instance_table[n]);
        }
        draw_objects(below ? 2 : 1, altitude);
    } else {
        draw_objects(0, altitude);
    }
    cloud_list = -1;
}

// group_init or init_specials puts back the starting angle of -80.
void group_set_sun_angle(int32_t angle) { sun_instance.pose.rot_z = static_cast<float>(angle); }
