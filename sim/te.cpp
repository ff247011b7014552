#include "sim/te.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "shell/error.h"
#include "shell/gamestate.h"
#include "shell/misc.h"
#include "sim/bkp.h"
#include "sim/forces_data.h"
#include "sim/modules.h"
#include "sim/msg.h"
#include "sim/sim_math.h"
#include "sim/skp.h"
#include "sim/skp_messages.h"
#include "sim/te_messages.h"
#include "sim/terrain.h"

te_block_rec te_block{};
int32_t te_reserved_word = 0;
int32_t te_save_error = 0;

namespace {

constexpr const char* te_section = "TE_EXEC_SAVE";

char g_error_text[256];
char g_error_name[resolve_path_size];

// A game-state name field as a terminated string (the field may fill its 80 bytes).
template <size_t N>
void field_name(const char (&field)[N], char (&out)[N + 1]) {
    size_t n = strnlen(field, N);
    std::memcpy(out, field, n);
    out[n] = '\0';
}

void save_file_name(char (&out)[sizeof game_state.save_file + 1]) { field_name(game_state.save_file, out); }

// Slot of an aircraft in the aircraft module's list, or -1.
int32_t ac_index_of(int32_t slot) {
    int32_t n = ac_count < 0 ? 0 : (ac_count > ac_max ? ac_max : ac_count);
    for (int32_t i = 0; i < n; ++i)
        if (ac_slots[i] == slot) return i;
    return -1;
}

}  // namespace

void te_site_mask(double north, double east, float altitude, float* mask) {
    static constexpr float band_range[mask_bands] = {11000.0f, 50000.0f, 400000.0f};
    constexpr float angle_step = 0.08726f;
    constexpr float distance_step = 6076.0f;
    for (int s = 0; s < mask_sectors; ++s) {
        const float start = static_cast<float>(s) * pi_f / 4.0f;
        const float end = static_cast<float>(s + 1) * pi_f / 4.0f;
        for (int b = 0; b < mask_bands; ++b) {
            float best = 0.01f;
            for (int i = 0;; ++i) {
                float a = start + static_cast<float>(i) * angle_step;
                if (!(a < end)) break;
                for (int k = 1;; ++k) {
                    float d = static_cast<float>(k) * distance_step;
                    if (!(d < band_range[b])) break;
                    float h = terrain_height(north + std::cos(a) * d, east + std::sin(a) * d);
                    float v = (h - altitude) / d;
                    if (v > best) best = v;
                }
            }
            mask[s * mask_bands + b] = best;
        }
    }
}

namespace {
void precompute_mask(int32_t slot) {
    float* mask = module_query.se_site_mask ? module_query.se_site_mask(slot) : nullptr;
    if (mask == nullptr) return;
    const entity_position_rec p = entity_table.entity_position[slot];
    te_site_mask(p.north, p.east, -p.down, mask);
}
}  // namespace

// Numbered, so that the player is told what failed ("File Not Found" and the
// name) instead of the farewell line that an unnumbered fatal error prints.
namespace {
void format_file_error(const char* tag, const char* what, const char* name) {
    std::snprintf(g_error_name, sizeof g_error_name, "%s", name ? name : "");
    std::snprintf(g_error_text, sizeof g_error_text, "FILE IO ERROR [%s]. %s, %s", tag, what,
                  resolve_path(g_error_name));
}
}  // namespace

void sim_file_error(const char* tag, const char* what, const char* name, int32_t number) {
    format_file_error(tag, what, name);
    fatal_error_file(g_error_text, g_error_name, number);
}

void sim_file_count_error(const char* tag, const char* what, const char* counted, int32_t n, int32_t limit,
                          const char* name) {
    char text[160];
    std::snprintf(text, sizeof text, "%s (%d %s, at most %d)", what, static_cast<int>(n), counted,
                  static_cast<int>(limit));
    sim_file_error(tag, text, name, sim_error_corrupt);
}

int read_save_line(std::FILE* file, char* buffer, int32_t limit, bool text_mode) {
    if (file == nullptr || buffer == nullptr || limit < 1) return -1;
    int32_t count = 0;
    int32_t stored = 0;
    for (;;) {
        int c = std::fgetc(file);
        if (c == EOF) {
            if (count == 0) return -1;
            break;
        }
        ++count;
        if (text_mode && c == '\r') {
            int d = std::fgetc(file);
            if (d == '\n') break;
            if (d != EOF) std::ungetc(d, file);
        }
        if (c == '\n') break;
        if (count >= limit - 1) break;  // the byte at the limit is lost
        buffer[stored++] = static_cast<char>(c);
    }
    buffer[stored] = '\0';
    return 1;
}

int read_text_line(std::FILE* file, char* buffer, int32_t limit) { return read_save_line(file, buffer, limit, false); }

std::FILE* open_main_mission(const char* tag) {
    char name[sizeof game_state.mission_file + 1];
    field_name(game_state.mission_file, name);
    std::FILE* f = dos_fopen(resolve_path(name), "r");
    if (f == nullptr) sim_file_error(tag, "Could not open main mission file", name, sim_error_not_found);
    return f;
}

bool mission_list_line(std::FILE* main, int index, char* out, int32_t size) {
    char line[save_line_limit] = "";
    bool found = false;
    while (read_save_line(main, line, save_line_limit, true) == 1)
        if (std::strcmp(line, "#") == 0) {
            found = true;
            break;
        }
    int read = 0;
    while (found && read < index && read_save_line(main, line, save_line_limit, true) == 1) ++read;
    found = found && read == index;
    // Without its line no file is named: an empty name fails to open in the
    // reader rather than some other line of the file being loaded as the world.
    if (!found) line[0] = '\0';
    if (size > 0) std::snprintf(out, static_cast<size_t>(size), "%s", line);
    return found;
}

void mission_world_file(const char* tag, int index, char* out, int32_t size) {
    std::FILE* f = open_main_mission(tag);
    mission_list_line(f, index, out, size);
    std::fclose(f);
}

namespace {
// Set by any failed open or write of the save in progress; the executive then
// keeps the old save file.
bool g_save_failed = false;

void save_failed(int err) {
    if (!g_save_failed) te_save_error = err != 0 ? err : EIO;
    g_save_failed = true;
}
}  // namespace

// The cause of a failure is taken where it happens: the C library keeps a
// stream's error flag, not its cause, and a write that fails loses the buffer
// with it, so a later flush succeeds and says nothing. Every write is checked
// when it is made (errno is cleared first, so that a cause left over from
// earlier is never taken for this one).
std::FILE* save_section_append() {
    if (g_save_failed) return nullptr;
    char name[sizeof game_state.save_file + 1];
    save_file_name(name);
    const char* path = resolve_path(name);
    errno = 0;
    std::FILE* f = dos_fopen(path, "ab");
    if (f == nullptr) save_failed(errno);
    return f;
}

std::FILE* save_section_begin(const char*, const char* section) {
    std::FILE* f = save_section_append();
    if (f == nullptr) return f;
    const std::string line = std::string("\n") + section + "\n";
    save_section_block(f, line.data(), static_cast<int32_t>(line.size()));
    return f;
}

void save_section_block(std::FILE* file, const void* block, int32_t size) {
    if (file == nullptr || size <= 0) return;
    errno = 0;
    if (std::fwrite(block, 1, static_cast<size_t>(size), file) != static_cast<size_t>(size)) save_failed(errno);
}

void save_section_check(std::FILE* file) {
    if (file != nullptr && std::ferror(file) != 0) save_failed(errno);
}

void save_section_end(std::FILE* file) {
    if (file == nullptr) return;
    errno = 0;
    if (std::fflush(file) != 0 || std::ferror(file) != 0) save_failed(errno);
    errno = 0;
    if (std::fclose(file) != 0) save_failed(errno);
}

void restore_section_corrupt(std::FILE* file, const char* tag) {
    char name[sizeof game_state.save_file + 1];
    save_file_name(name);
    if (file) std::fclose(file);
    sim_file_error(tag, "Mission restore file corrupted", name, sim_error_corrupt);
}

void restore_section_count_error(const char* tag, const char* counted, int32_t n, int32_t limit) {
    char name[sizeof game_state.save_file + 1];
    save_file_name(name);
    sim_file_count_error(tag, "Mission restore file corrupted", counted, n, limit, name);
}

void save_section(const char* tag, const char* section, std::initializer_list<section_block> blocks) {
    std::FILE* f = save_section_begin(tag, section);
    for (const section_block& b : blocks) save_section_block(f, b.data, b.size);
    save_section_end(f);
}

namespace {

constexpr size_t save_size_limit = static_cast<size_t>(te_save_size_max);

// The save read once, checked and restored from memory.
struct held_save {
    std::string bytes;
    char name[sizeof game_state.save_file + 1] = "";
    std::string file;  // the host's file the name led to
    bool held = false;
    bool passed = false;  // te_save_check passed it
    uint32_t number = 0;
    size_t section_at[module_count] = {};
    size_t section_end[module_count] = {};
};
held_save g_held;

// The check or the restore running over the held save, section after section.
struct save_walk {
    bool active = false;
    bool checking = false;
    const char* career = nullptr;
    size_t at = 0;  // where the next section's line must begin
    save_refusal refusal = save_restorable;
    char message[256] = "";  // the first refusal, as the restore would end with it
    char name[resolve_path_size] = "";
    // The section just read: where its bytes begin and end, how many were read.
    const char* tag = nullptr;
    bool entered = false;
    size_t body = 0;
    size_t end = 0;
    size_t read = 0;
};
save_walk g_walk;

// A refused section: the check notes the first cause and goes on answering
// false; the restore ends with the error.
bool refuse(save_refusal cause, const char* tag, const char* what) {
    if (g_walk.active && g_walk.checking) {
        if (g_walk.refusal == save_restorable) {
            g_walk.refusal = cause;
            format_file_error(tag, what, g_held.name);
            std::snprintf(g_walk.message, sizeof g_walk.message, "%s", g_error_text);
            std::snprintf(g_walk.name, sizeof g_walk.name, "%s", g_error_name);
        }
        return false;
    }
    char name[sizeof game_state.save_file + 1];
    if (g_walk.active) std::snprintf(name, sizeof name, "%s", g_held.name);
    else save_file_name(name);
    sim_file_error(tag, what, name, sim_error_corrupt);
}

// Where the next section's line ("\n" NAME "_SAVE\n", NAME in capitals)
// begins at or after `from`; the end of the bytes when none does.
size_t next_section_line(const std::string& b, size_t from) {
    for (size_t i = b.find('\n', from); i != std::string::npos; i = b.find('\n', i + 1)) {
        size_t k = i + 1;
        while (k < b.size() && k - i <= 40 &&
               ((b[k] >= 'A' && b[k] <= 'Z') || (b[k] >= '0' && b[k] <= '9') || b[k] == '_'))
            ++k;
        if (k < b.size() && b[k] == '\n' && k - i > 5 && b.compare(k - 5, 5, "_SAVE") == 0) return i;
    }
    return b.size();
}

// The whole file into `out`; its refusal when it cannot be read.
save_refusal read_save_file(const char* save, std::string& out) {
    out.clear();
    errno = 0;
    std::FILE* f = dos_fopen(resolve_path(save), "rb");
    if (f == nullptr)
        return errno == EFBIG ? save_too_big : dos_name_exists(resolve_path(save)) ? save_unreadable : save_missing;
    // A save named outside the saves' folder has no cap of the file layer:
    // one too big is told so, wherever it is, and not read.
    const long size = std::fseek(f, 0, SEEK_END) == 0 ? std::ftell(f) : -1;
    if (size > te_save_size_max || std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        return size > te_save_size_max ? save_too_big : save_unreadable;
    }
    char chunk[16384];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0 && out.size() <= save_size_limit) out.append(chunk, n);
    const bool read = std::ferror(f) == 0;
    std::fclose(f);
    if (!read) return save_unreadable;
    return out.size() > save_size_limit ? save_damaged : save_restorable;
}

save_refusal hold_save(const char* save) {
    g_held.passed = false;
    g_held.held = false;
    ++g_held.number;
    std::snprintf(g_held.name, sizeof g_held.name, "%s", save);
    if (!dos_host_path(resolve_path(save), g_held.file)) g_held.file.clear();
    const save_refusal r = read_save_file(save, g_held.bytes);
    g_held.held = r == save_restorable;
    return r;
}

void drop_held_save() {
    g_held.held = g_held.passed = false;
    g_held.bytes.clear();
    g_held.bytes.shrink_to_fit();
}

}  // namespace

save_reader::save_reader(const char* tag, const char* section) : tag_(tag) {
    const std::string line = std::string("\n") + section + "\n";
    size_t from;
    if (g_walk.active) {
        save_ = &g_held.bytes;
        g_walk.tag = tag;
        g_walk.entered = true;
        g_walk.body = g_walk.end = g_walk.at;
        g_walk.read = 0;
        if (save_->compare(g_walk.at, line.size(), line) != 0) {
            // Its line elsewhere: the sections before it are of other lengths.
            fail(save_->find(line) != std::string::npos ? save_other_build : save_damaged,
                 "Mission restore file corrupted");
            return;
        }
        from = g_walk.at + line.size();
    } else {
        char name[sizeof game_state.save_file + 1];
        save_file_name(name);
        if (read_save_file(name, owned_) != save_restorable)
            sim_file_error(tag, "Could not open mission restore file", name, sim_error_not_found);
        save_ = &owned_;
        // Found by its line, as the module's own file; missing, the module
        // keeps its loaded state.
        const size_t at = save_->compare(0, line.size() - 1, line, 1) == 0 ? 0 : save_->find(line);
        if (at == std::string::npos) return;
        from = at == 0 && (*save_)[0] != '\n' ? line.size() - 1 : at + line.size();
    }
    const size_t end = next_section_line(*save_, from);
    bounded_ = end < save_->size();
    data_ = reinterpret_cast<const uint8_t*>(save_->data()) + from;
    size_ = end - from;
    if (g_walk.active) {
        g_walk.body = from;
        g_walk.end = end;
    }
    // The library's memory stream takes no empty buffer: an empty section is
    // a stream already at its end.
    static char none[1] = {0};
    empty_ = size_ == 0;
    file_ = empty_ ? fmemopen(none, 1, "r") : fmemopen(const_cast<uint8_t*>(data_), size_, "r");
    if (file_ != nullptr && empty_) std::fgetc(file_);
    if (file_ == nullptr) fail(save_damaged, "Mission restore file corrupted");
}

save_reader::~save_reader() {
    if (g_walk.active) g_walk.read = offset();
    if (file_ != nullptr) std::fclose(file_);
}

bool save_reader::checking() const { return g_walk.active && g_walk.checking; }

size_t save_reader::offset() const {
    if (file_ == nullptr || empty_) return 0;
    const long at = std::ftell(file_);
    return at < 0 ? 0 : static_cast<size_t>(at);
}

bool save_reader::fail(save_refusal cause, const char* what) {
    if (!checking() && file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    return refuse(cause, tag_, what);
}

bool save_reader::cut_short() {
    return fail(bounded_ ? save_other_build : save_damaged, "Mission restore file too short");
}

bool save_reader::block(void* out, int32_t size) {
    if (file_ == nullptr) return false;
    if (size <= 0) return true;
    if (std::fread(out, 1, static_cast<size_t>(size), file_) == static_cast<size_t>(size)) return true;
    return cut_short();
}

// Called once a module has read its blocks: a section longer than they are,
// before another section's line, is of another layout.
save_refusal save_reader::unsound() const { return bounded_ && offset() != size_ ? save_other_build : save_damaged; }

bool save_reader::corrupt() { return fail(unsound(), "Mission restore file corrupted"); }

bool save_reader::too_many(const char* counted, int32_t n, int32_t limit) {
    char what[160];
    std::snprintf(what, sizeof what, "Mission restore file corrupted (%d %s, at most %d)", static_cast<int>(n), counted,
                  static_cast<int>(limit));
    return fail(unsound(), what);
}

bool save_reader::other_pilot() { return fail(save_other_pilot, "Mission restore file corrupted"); }

const char* save_reader::save_pilot() const {
    static char pilot[sizeof game_state.pilot_file + 1];
    const size_t n = save_ ? save_->find('\0') : std::string::npos;
    if (n == std::string::npos || n >= sizeof pilot) return nullptr;
    std::memcpy(pilot, save_->data(), n);
    pilot[n] = '\0';
    return pilot;
}

const char* save_reader::career() const {
    if (g_walk.active) return g_walk.career;
    static char pilot[sizeof game_state.pilot_file + 1];
    field_name(game_state.pilot_file, pilot);
    return pilot;
}

bool restore_section(const char* tag, const char* section, std::initializer_list<section_block> blocks) {
    save_reader r(tag, section);
    if (!r.found()) return false;
    // Read whole before anything is copied: a short section changes nothing.
    std::string scratch;
    for (const section_block& b : blocks) {
        const size_t at = scratch.size();
        scratch.resize(at + static_cast<size_t>(b.size));
        if (!r.block(scratch.data() + at, b.size)) return false;
    }
    if (r.checking()) return true;
    size_t at = 0;
    for (const section_block& b : blocks) {
        std::memcpy(b.data, scratch.data() + at, static_cast<size_t>(b.size));
        at += static_cast<size_t>(b.size);
    }
    return true;
}

namespace {

// One operation of one module, through the module table.
void run_op(module_id id, char operation) {
    if (te_trace) te_trace(id, operation);
    const module_entry_points& e = module_table[id];
    void (*run)() = operation == 'L' ? e.load : operation == 'U' ? e.update : operation == 'S' ? e.save : e.restore;
    if (run) run();
}

template <size_t N>
void run_in_order(const module_id (&ids)[N], char operation) {
    for (module_id id : ids) run_op(id, operation);
}

constexpr module_id load_order[] = {module_bkp, module_ac,  module_se, module_os, module_pio, module_msl,
                                    module_bmb, module_gun, module_ao, module_vo, module_skp};

// Also the restore's: each module's load, then its section, in the order they are in the file.
constexpr module_id save_order[] = {module_pio, module_os,  module_ac, module_se, module_msl, module_bmb,
                                    module_gun, module_bkp, module_ao, module_vo, module_skp};

// The bookkeeper runs last: it works out this frame's step for the next frame's modules.
constexpr module_id frame_order[] = {module_ac,  module_pio, module_os, module_se,  module_msl, module_bmb,
                                     module_gun, module_ao,  module_vo, module_skp, module_bkp};

}  // namespace

void (*te_trace)(uint8_t module, char operation) = nullptr;
module_entry_points module_table[module_count] = {};
module_queries module_query = {};

void te_load_mission() {
    te_block.pause = 0;
    te_block.last_key = 0;
    te_block.ownship_out = 0;
    te_block.goals_met = 0;
    te_block.goal_text[0] = '\0';
    te_block.end_of_flight = 0;
    te_reserved_word = 0;
    msg_init();
    run_in_order(load_order, 'L');
}

namespace {

// The save's header: the career, theater and mission names, each ended by
// its NUL, then the date and the mission time.
size_t header_end(const std::string& b) {
    size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        const size_t nul = b.find('\0', at);
        if (nul == std::string::npos || nul - at > sizeof game_state.pilot_file) return std::string::npos;
        at = nul + 1;
    }
    at += 3 * sizeof(int32_t) + sizeof(float);
    return at <= b.size() ? at : std::string::npos;
}

// After a section's reading: the next begins where it ended. Bytes it left
// unread mean a layout other than this build's.
bool section_read(bool read) {
    const save_walk& w = g_walk;
    if (!w.entered) return refuse(save_damaged, "TE", "Mission restore file corrupted");
    if (!read) return false;
    if (w.body + w.read != w.end)
        return refuse(w.end < g_held.bytes.size() ? save_other_build : save_damaged, w.tag,
                      "Mission restore file corrupted");
    g_walk.at = w.end;
    return true;
}

// The executive's own section: its block and reserved word.
bool te_section_read() {
    save_reader r("TE", te_section);
    static te_block_rec block;
    int32_t reserved = 0;
    if (!r.found() || !r.block(&block, sizeof block) || !r.block(&reserved, sizeof reserved)) return false;
    if (r.checking()) return true;
    te_block = block;
    te_block.goal_text[goal_text_size - 1] = '\0';  // shown as a string
    te_reserved_word = reserved;
    return true;
}

// Every section of the held save in the order the save writes them, each
// module vouching for its own through the module table: checking (nothing
// applied; false, with the cause in g_walk, when refused) or restoring (each
// module loaded, then its section applied; a refusal is fatal).
bool walk_save(bool checking, const char* career) {
    g_walk = save_walk{};
    g_walk.active = true;
    g_walk.checking = checking;
    g_walk.career = career;
    const size_t header = header_end(g_held.bytes);
    bool ok = header != std::string::npos || refuse(save_damaged, "TE", "Mission restore file corrupted");
    g_walk.at = header;
    ok = ok && section_read(te_section_read());
    for (module_id id : save_order) {
        if (!ok) break;
        g_walk.entered = false;
        if (checking) {
            const module_entry_points& e = module_table[id];
            ok = section_read(e.check != nullptr && e.check());
        } else {
            run_op(id, 'L');
            run_op(id, 'R');
            ok = section_read(true);
        }
        g_held.section_at[id] = g_walk.body;
        g_held.section_end[id] = g_walk.end;
    }
    // The scorekeeper's section, the last, ends the file.
    ok = ok && (g_walk.at == g_held.bytes.size() || refuse(save_damaged, "SKP", "Mission restore file corrupted"));
    g_walk.active = false;
    return ok;
}

}  // namespace

save_refusal te_save_check(const char* save, const char* career) {
    const save_refusal held = hold_save(save);
    if (held != save_restorable) return held;
    g_held.passed = walk_save(true, career);
    return g_walk.refusal;
}

bool te_held_section(uint8_t module, const uint8_t*& data, size_t& size) {
    if (!g_held.held || !g_held.passed || module >= module_count) return false;
    data = reinterpret_cast<const uint8_t*>(g_held.bytes.data()) + g_held.section_at[module];
    size = g_held.section_end[module] - g_held.section_at[module];
    return true;
}

uint32_t te_held_save_number() { return g_held.number; }

void te_restore_mission() {
    msg_init();
    // The bytes the front end's check passed, or the file now.
    char name[sizeof game_state.save_file + 1];
    save_file_name(name);
    std::string file;
    const bool checked = g_held.held && g_held.passed && std::strcmp(g_held.name, name) == 0 &&
                         dos_host_path(resolve_path(name), file) && file == g_held.file;
    // Taken once: a later restore reads the file again.
    g_held.held = false;
    if (!checked && hold_save(name) != save_restorable)
        sim_file_error("TE", "Could not open mission restore file", name, sim_error_not_found);
    g_held.held = false;
    char career[sizeof game_state.pilot_file + 1];
    field_name(game_state.pilot_file, career);
    // Checked whole first: a save refused ends the program before any module
    // (the scorekeeper's copy of the career among them) has changed anything.
    if (!walk_save(true, career)) fatal_error_file(g_walk.message, g_walk.name, sim_error_corrupt);
    walk_save(false, career);
    drop_held_save();
}

void te_restore_mission_unchecked() {
    msg_init();
    char name[sizeof game_state.save_file + 1];
    save_file_name(name);
    if (hold_save(name) != save_restorable)
        sim_file_error("TE", "Could not open mission restore file", name, sim_error_not_found);
    char career[sizeof game_state.pilot_file + 1];
    field_name(game_state.pilot_file, career);
    walk_save(false, career);
    drop_held_save();
}

// The save's sections in order, into the file the game-state block names.
static void te_save_sections();

namespace {
// The save's file and its temporary file beside it; false when the temporary
// name would not fit the block's field.
bool save_names(char (&real)[sizeof game_state.save_file + 1], char (&temp)[resolve_path_size]) {
    save_file_name(real);
    return safe_file_temp_name(real, temp) && std::strlen(temp) < sizeof game_state.save_file;
}
}  // namespace

bool te_save_mission_written() {
    // The modules append their sections to the file the block names; for the
    // length of the save it names the temporary file.
    char real[sizeof game_state.save_file + 1];
    char temp[resolve_path_size];
    te_save_error = 0;
    if (!save_names(real, temp)) {
        te_save_error = ENAMETOOLONG;
        return false;
    }
    char kept[sizeof game_state.save_file];
    std::memcpy(kept, game_state.save_file, sizeof kept);
    std::memset(game_state.save_file, 0, sizeof game_state.save_file);
    std::memcpy(game_state.save_file, temp, std::strlen(temp));
    g_save_failed = false;
    te_save_sections();
    std::memcpy(game_state.save_file, kept, sizeof kept);
    const bool ok = !g_save_failed && te_save_error == 0;
    g_save_failed = false;
    if (!ok) te_save_mission_dropped();
    return ok;
}

bool te_save_mission_as(const char* name) {
    if (std::strlen(name) >= sizeof game_state.save_file) return false;
    const int32_t kept_error = te_save_error;
    char kept[sizeof game_state.save_file];
    std::memcpy(kept, game_state.save_file, sizeof kept);
    std::memset(game_state.save_file, 0, sizeof game_state.save_file);
    std::memcpy(game_state.save_file, name, std::strlen(name));
    g_save_failed = false;
    te_save_error = 0;
    te_save_sections();
    std::memcpy(game_state.save_file, kept, sizeof kept);
    const bool ok = !g_save_failed && te_save_error == 0;
    g_save_failed = false;
    te_save_error = kept_error;
    return ok;
}

bool te_save_mission_placed() {
    char real[sizeof game_state.save_file + 1];
    char temp[resolve_path_size];
    if (!save_names(real, temp)) {
        te_save_error = ENAMETOOLONG;
        return false;
    }
    char from[resolve_path_size];
    std::snprintf(from, sizeof from, "%s", resolve_path(temp));
    errno = 0;
    if (dos_rename(from, resolve_path(real)) == 0) {
        // The save checked under this name is gone: a restore reads the new one.
        if (std::strcmp(g_held.name, real) == 0) drop_held_save();
        return true;
    }
    te_save_error = errno != 0 ? errno : EIO;
    dos_remove(from);
    return false;
}

void te_save_mission_dropped() {
    char real[sizeof game_state.save_file + 1];
    char temp[resolve_path_size];
    if (save_names(real, temp)) dos_remove(resolve_path(temp));
}

bool te_save_mission() { return te_save_mission_written() && te_save_mission_placed(); }

static void te_save_sections() {
    char name[sizeof game_state.save_file + 1];
    save_file_name(name);
    errno = 0;
    std::FILE* f = dos_fopen(resolve_path(name), "wb");
    if (f == nullptr) {
        save_failed(errno);
        return;  // nothing was created, so no module runs its save
    }
    auto write_name = [f](const char* field, size_t n) {
        save_section_block(f, field, static_cast<int32_t>(strnlen(field, n)));
        save_section_block(f, "", 1);
    };
    write_name(game_state.pilot_file, sizeof game_state.pilot_file);
    write_name(game_state.theater_name, sizeof game_state.theater_name);
    write_name(game_state.mission_file, sizeof game_state.mission_file);
    int32_t date[3] = {game_state.day, game_state.month, game_state.year};
    save_section_block(f, date, sizeof date);
    float t = entity_table.mission_time;
    save_section_block(f, &t, sizeof t);
    const std::string line = std::string("\n") + te_section + "\n";
    save_section_block(f, line.data(), static_cast<int32_t>(line.size()));
    save_section_block(f, &te_block, sizeof te_block);
    save_section_block(f, &te_reserved_word, sizeof te_reserved_word);
    save_section_end(f);
    if (g_save_failed) return;
    run_in_order(save_order, 'S');
}

void te_frame() {
    run_in_order(frame_order, 'U');
    if (entity_table.entity_state[0] == state_out_of_play) te_block.ownship_out = 1;
    dispatch_messages(entity_table.mission_time);
}

void te_handle_message(uint32_t code, const void* payload) {
    const auto* p = static_cast<const uint8_t*>(payload);
    switch (code) {
        case msg_te_pause: te_block.pause = te_block.pause ? 0 : 1; break;
        case msg_te_key:
            if (p) std::memcpy(&te_block.last_key, p, sizeof te_block.last_key);
            break;
        case msg_te_end_of_flight:
            if (p) te_block.end_of_flight = p[0];
            break;
        default: break;
    }
}

void te_end_flight() {
    static const uint8_t no_payload[100] = {};
    skp_handle_message(msg_skp_final_scoring, no_payload);
}

void te_precompute_sites() {
    for (int32_t slot = 0; slot < entity_slot_count; ++slot) {
        const uint8_t kind = entity_table.entity_kind[slot];
        const vm_rec& vm = vm_of_model(entity_table.entity_model[slot]);
        entity_position_rec p = entity_table.entity_position[slot];
        if (kind == kind_ownship) {
            if (module_query.os_starts_airborne()) continue;
            float h = terrain_height(p.north, p.east);
            float altitude = h + vm.ground_offset;
            module_query.os_set_ground_altitude(h, altitude);
            entity_table.entity_position[slot].down = -altitude;
        } else if (kind == kind_aircraft) {
            int32_t i = ac_index_of(slot);
            if (i < 0) continue;
            ac_ground_state a;
            module_query.ac_get_ground_state(i, a);
            a.terrain_height = terrain_height(a.north, a.east);
            if (!a.airborne) a.altitude = a.terrain_height + vm.ground_offset;
            a.height_above_terrain = a.altitude - a.terrain_height;
            module_query.ac_set_ground_state(i, a);
            entity_table.entity_position[slot].down = -a.altitude;
        } else if (kind == kind_inert_site || (kind >= kind_moving_unit && kind <= kind_sensor_site)) {
            float h = terrain_height(p.north, p.east);
            float g = vm.ground_offset > 0.0f ? vm.ground_offset : vm.base_offset;
            entity_table.entity_position[slot].down = -(h + g);
            if (kind >= kind_weapon_site) precompute_mask(slot);
        }
    }
    int32_t bases = airbase_table.airbase_count;
    bases = bases < 0 ? 0 : (bases > airbase_max ? airbase_max : bases);
    for (int32_t b = 0; b < bases; ++b) {
        air_base_rec& base = airbase_table.bases[b];
        base.down = -terrain_height(base.north, base.east);
        int32_t runways = base.runway_count < 0 ? 0 : (base.runway_count > runway_max ? runway_max : base.runway_count);
        for (int32_t r = 0; r < runways; ++r) {
            runway_rec& rw = base.runways[r];
            rw.down = -terrain_height(rw.north, rw.east);
            rw.approach_down = rw.down - 2000.0f;
            rw.final_down = rw.down - 2000.0f;
        }
    }
}
