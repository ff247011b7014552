// The executive (module 0, tag TE): the fixed orders in which the modules are
// loaded, restored, stepped and saved, its small state block, the world
// preparation once the world is loaded, and the line readers and section
// helpers that every module's mission, save and theater readers use.
#pragma once
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "shell/bounded_reader.h"

constexpr int goal_text_size = 200;
constexpr int save_line_limit = 120;

struct te_block_rec {
    uint8_t pause;
    uint8_t pad_1[3];
    int32_t last_key;
    uint8_t ownship_out;
    uint8_t goals_met;
    char goal_text[goal_text_size];
    uint8_t end_of_flight;
    uint8_t pad_211;
};
static_assert(sizeof(te_block_rec) == 212);

extern te_block_rec te_block;
extern int32_t te_reserved_word;

// Entry points for the flight start, frame, save and end.
void te_load_mission();
void te_restore_mission();
// The restore's own reading of the save file applied at once, with no check
// before it: the tests hold te_save_check to it. A refused save ends the
// program, as te_restore_mission's does.
void te_restore_mission_unchecked();
// Writes the mission save file whole or not at all: false when it could not be
// written (the old file, if any, stays and no temporary file is left);
// te_save_error is then the errno that stopped it.
bool te_save_mission();
extern int32_t te_save_error;
// The same in two steps, so that another file can be made whole between
// them: the save whole in its temporary file beside the save (false, nothing
// left, when it cannot be), then that file put in the save's place (false,
// the temporary file removed, when it cannot be), or dropped.
bool te_save_mission_written();
// Writes what a save would hold to the DOS name given, and nothing else: no
// list, no counter, and the save's own state as it was (a headless driver's
// look at the flight). False when it could not be written whole.
bool te_save_mission_as(const char* name);
bool te_save_mission_placed();
void te_save_mission_dropped();
// Why a mission save cannot be resumed; save_restorable when it can.
enum save_refusal : int32_t {
    save_restorable = 0,
    save_missing,      // no file at its name
    save_unreadable,   // something at its name that cannot be read (a folder, a FIFO ...)
    save_damaged,      // cut, emptied, overwritten, or a section's contents unsound
    save_other_pilot,  // made for another pilot's career
    save_other_build,  // every section there, but of other lengths than this build reads
    save_too_big,      // a file bigger than te_save_size_max at its name, more than any save holds
};
// The most bytes a save holds as the restore reads it, far beyond any save this build writes.
constexpr long long te_save_size_max = 16LL << 20;
// Reads the mission save file `save` (a DOS name) once and runs every
// module's restore reading over it without applying anything, in the order
// the save writes them: the executive's block, then each module's section
// through the module table, each of exactly the length its module reads, the
// last ending the file. `career` (null: any career) is the career it is to be
// restored into. The bytes read are held: the restore of the same save reads
// them, not the file again, so that a file changed after the check cannot
// reach the flight. The front end refuses a save before the flight with this
// answer (a restore that refuses ends the program).
save_refusal te_save_check(const char* save, const char* career);
// The bytes of a module's section (after its line) in the held save that
// te_save_check passed; false when no save is held or it did not pass.
bool te_held_section(uint8_t module, const uint8_t*& data, size_t& size);
// Counts the saves held so far: a module that acted on a held save (the
// scorekeeper's career put in place before the flight) knows it again.
uint32_t te_held_save_number();
void te_frame();
void te_end_flight();
void te_precompute_sites();
// A site's terrain-masking table (8 sectors clockwise from north x 3 range
// bands): the tangent of the highest terrain elevation seen, at least 0.01.
void te_site_mask(double north, double east, float altitude, float* mask);

// Watches the module operations the executive runs, in order (tests): operation
// 'L' load, 'R' restore, 'U' update, 'S' save. Null: no watching.
extern void (*te_trace)(uint8_t module, char operation);

// One line of a file: stops at a newline (consumed, not stored) or when the
// count of bytes read reaches limit - 1 (that byte consumed and lost). Returns 1
// with a NUL-terminated line, -1 at the end of the file before any byte (the
// buffer unchanged). In text mode a carriage return before the newline is
// dropped as the C library's text mode does.
int read_save_line(std::FILE* file, char* buffer, int32_t limit, bool text_mode = false);
int read_text_line(std::FILE* file, char* buffer, int32_t limit);

// ---- Helpers of the module readers ----
// Opens the main mission file (the game-state block's name) as text; a failure
// is fatal: "FILE IO ERROR [<tag>]. Could not open main mission file, <name>".
std::FILE* open_main_mission(const char* tag);
// The lines after the "#" line of the main mission file, each naming one file.
enum mission_file_line : int {
    mission_line_ownship = 1,
    mission_line_aircraft = 2,
    mission_line_surface = 3,
    mission_line_airbase = 4,
    mission_line_vm_database = 5,
    // Lines 6 to 15 name the two mission pictures and the eight group files
    // that the Control Center reads (BMP1, BMP2, GRP8, RWB0 ... GRP3, RWB3).
    mission_line_keys = 6,
    mission_line_last_key = 15,
};
// The name on line `index` (mission_file_line) after the "#" line of the main
// mission file.
// A file without the "#" line, or ending before that line, names no file (an
// empty name); opening it then fails in the reader.
void mission_world_file(const char* tag, int index, char* out, int32_t size);
// The same line of an open main mission file; false, with an empty name, when
// the file names none.
bool mission_list_line(std::FILE* main, int index, char* out, int32_t size);

// Appends a section to the mission save file: "\n" name "\n". Null when the file
// cannot be opened: the save in progress then fails (the blocks and the end
// take a null file and do nothing).
std::FILE* save_section_begin(const char* tag, const char* section);
// Opens the mission save file for appending; null (and the save failing) when
// it cannot.
std::FILE* save_section_append();
void save_section_block(std::FILE* file, const void* block, int32_t size);
// After writes a module makes to the section's file itself (errno cleared
// before them): a write that failed fails the save, with the cause it left.
void save_section_check(std::FILE* file);
// Closes a section's file; a failed write or close makes the whole save fail
// (the old save file stays).
void save_section_end(std::FILE* file);
// A section whose contents fail a check: "FILE IO ERROR [<tag>]. Mission restore
// file corrupted, <name>".
[[noreturn]] void restore_section_corrupt(std::FILE* file, const char* tag);

// One module's section of the save being checked or restored: the bytes
// between its line and the next section's line (or the end of the file).
// Within the executive's check or restore the section must begin where the
// one before it ended; a module's restore run alone (tests) reads the save
// file the game-state block names and finds the section by its line.
// A reader's failures return false while a check runs (the check keeps the
// first cause); in a restore they are fatal: "FILE IO ERROR [<tag>]. Mission
// restore file too short|corrupted, <name>".
class save_reader {
  public:
    save_reader(const char* tag, const char* section);
    ~save_reader();
    save_reader(const save_reader&) = delete;
    save_reader& operator=(const save_reader&) = delete;

    // False when the section is not there: refused in a check and in the
    // executive's restore; a module's restore run alone keeps its loaded state.
    bool found() const { return file_ != nullptr; }
    // Whether the reading only checks (nothing may be applied).
    bool checking() const;
    // The section's bytes as a stream (found() only).
    std::FILE* file() const { return file_; }
    // The section's bytes whole, and how far the reading has come.
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    size_t offset() const;
    // Reads one block; false when the section ends first.
    bool block(void* out, int32_t size);
    // The section's contents fail a check (always false).
    bool corrupt();
    // A count beyond its table: "(<n> <counted>, at most <limit>)" (always false).
    bool too_many(const char* counted, int32_t n, int32_t limit);
    // Made for another career than the one it is restored into (always false).
    bool other_pilot();
    // The career the save was made with (its first field), and the one it is
    // restored into (null: any).
    const char* save_pilot() const;
    const char* career() const;
    const char* tag() const { return tag_; }

  private:
    // Why a check refuses: a section of another length than this build
    // reads when another section's line follows it, a damaged one otherwise.
    bool fail(save_refusal cause, const char* what);
    bool cut_short();
    save_refusal unsound() const;

    const char* tag_;
    std::FILE* file_ = nullptr;
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    bool empty_ = false;    // the stream stands for no bytes
    bool bounded_ = false;  // another section's line follows the section
    const std::string* save_ = nullptr;
    std::string owned_;  // the save file, for a module's restore run alone
};

// A whole section of raw blocks, written or read in the order given: read,
// they are copied into the blocks unless the reading only checks. False when
// the section is missing (a module's restore run alone) or refused (a check).
struct section_block {
    void* data;
    int32_t size;
};
void save_section(const char* tag, const char* section, std::initializer_list<section_block> blocks);
bool restore_section(const char* tag, const char* section, std::initializer_list<section_block> blocks);

// Fatal error of a simulation file: "FILE IO ERROR [<tag>]. <what>, <resolved name>".
[[noreturn]] void sim_file_error(const char* tag, const char* what, const char* name, int32_t number);
constexpr int32_t sim_error_not_found = 3;
constexpr int32_t sim_error_corrupt = 100;
// A count of a file beyond its table: the file's corrupted error saying which
// count it is and how far it may go: "<what> (<n> <counted>, at most <limit>)".
[[noreturn]] void sim_file_count_error(const char* tag, const char* what, const char* counted, int32_t n, int32_t limit,
                                       const char* name);

// A count of a save section beyond its table: the corrupted error saying which
// count it is: "Mission restore file corrupted (<n> <counted>, at most <limit>)".
[[noreturn]] void restore_section_count_error(const char* tag, const char* counted, int32_t n, int32_t limit);

// A save section read with a bounded_reader: a broken section is the module's
// restore error, a count beyond its table the count form of it.
struct restore_faults final : file_faults {
    const char* tag;
    explicit restore_faults(const char* t) : tag(t) {}
    [[noreturn]] void broken() const override { restore_section_corrupt(nullptr, tag); }
    [[noreturn]] void too_many(const char* counted, int32_t n, int32_t limit) const override {
        restore_section_count_error(tag, counted, n, limit);
    }
};

// A simulation file read with a bounded_reader: a broken file is the module's
// "<what>" error, a count beyond its table the count form of it.
struct sim_file_faults final : file_faults {
    const char* tag;
    const char* what;  // "Aircraft mission file corrupted"
    const char* name;  // the file's name as the mission file gives it
    sim_file_faults(const char* t, const char* w, const char* n) : tag(t), what(w), name(n) {}
    [[noreturn]] void broken() const override { sim_file_error(tag, what, name, sim_error_corrupt); }
    [[noreturn]] void too_many(const char* counted, int32_t n, int32_t limit) const override {
        sim_file_count_error(tag, what, counted, n, limit, name);
    }
};
