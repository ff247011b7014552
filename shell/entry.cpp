/*
 * Turns command-line words and the words of "@" files into the shell's settings, and checks disc
 * and memory before start-up. apply_command_line passes each argument to handle_switch, which sets
 * a global or, for "@name", reads that file. The file's words come back through handle_switch,
 * while g_config_depth counts open files. check_disc_and_memory ends the program through a fatal
 * error when free disc space or memory falls short, and otherwise sets memory_tier.
 * entry_reset_settings restores the globals' starting values and sets both drives to "c:".
 */
#include "shell/entry.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "platform/cmos.h"
#include "platform/dos.h"
#include "platform/files.h"
#include "platform/process.h"
#include "shell/error.h"
#include "shell/misc.h"

uint8_t intro_wanted = 1;
uint8_t show_brief_flag = 0;
uint8_t developer_mode = 0;
uint8_t mfd_debug = 0;
uint8_t error_report = 0;
int32_t typematic_rate = 8;
int32_t typematic_delay = 1;
int32_t country = 0;
int32_t memory_tier = 0;

namespace {
// read_config_file raises this before reading a file's words and lowers it after, so it equals the
// number of "@" files currently open.
int g_config_depth = 0;

bool word_is(const char* token, const char* word) { return strcasecmp(token, word) == 0; }
// Compares only the prefix's length and ignores case, so "HD=d" matches "hd=".
bool prefix_is(const char* token, const char* prefix) { return strncasecmp(token, prefix, std::strlen(prefix)) == 0; }
}  // namespace

void entry_reset_settings() {
    intro_wanted = 1;
    show_brief_flag = 0;
    developer_mode = 0;
    mfd_debug = 0;
    error_report = 0;
    typematic_rate = 8;
    typematic_delay = 1;
    country = 0;
    memory_tier = 0;
    std::strcpy(hd_drive, "c:");
    std::strcpy(cd_drive, "c:");
    g_config_depth = 0;
}

const char* skip_blanks(const char* text) {
    while (*text && std::isspace(static_cast<unsigned char>(*text))) ++text;
    return text;
}

namespace {
// A switch's number as atoi reads it, held to what an int32 can carry (atoi
// itself is undefined past that).
int32_t switch_number(const char* text) {
    // strtoll stops at the first non-digit: "12x" gives 12, an empty text gives 0, and
    // "99999999999" is held to INT32_MAX.
    long long v = std::strtoll(text, nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}
}  // namespace

void handle_switch(const char* token) {
    // The rest of the token is the file name. Its switches apply at this point, so later words can
    // override them.
    if (token[0] == '@') {
        read_config_file(token + 1);
        return;
    }
    // Words matching no switch are ignored.
    if (word_is(token, "quib")) developer_mode = 1;
    else if (word_is(token, "mfd")) mfd_debug = 1;
    else if (word_is(token, "error")) error_report = 1;
    else if (prefix_is(token, "hd=")) hd_drive[0] = token[3];
    else if (prefix_is(token, "cd=")) cd_drive[0] = token[3];
    else if (word_is(token, "skip_intro")) intro_wanted = 0;
    else if (word_is(token, "show_brief")) show_brief_flag = 1;
    else if (prefix_is(token, "rate=")) typematic_rate = switch_number(token + 5);
    else if (prefix_is(token, "delay=")) typematic_delay = switch_number(token + 6);
    else if (prefix_is(token, "country=")) country = switch_number(token + 8);
}

void read_config_file(const char* name) {
    if (g_config_depth >= max_config_depth) {
        // This call never returns, so no file past the limit is opened.
        fatal_error_deslo("Configuration files name one another too deeply", name, 100);
    }
    std::FILE* f = dos_fopen(resolve_path(name), "r");
    if (f == nullptr) {
        std::fputs("Specified configuration file not found!\n\a", stderr);
        platform_exit(999);
    }
    ++g_config_depth;
    char token[80];
    // %79s reads whitespace-separated words, so "#" skips only its own word. In "# rate=4", the
    // "#" is dropped and rate=4 still applies.
    while (std::fscanf(f, "%79s", token) == 1) {
        if (token[0] == '\0' || token[0] == '\n') continue;
        const char* t = skip_blanks(token);
        if (*t == '#') continue;
        handle_switch(t);
    }
    --g_config_depth;
    std::fclose(f);
}

void apply_command_line(int argc, char** argv) {
    // argv[0] is skipped, and only argv[1] through argv[max_arguments] are read.
    for (int i = 1; i < argc && i <= max_arguments; ++i) handle_switch(argv[i]);
}

void check_disc_and_memory() {
    dos_disk_free df{};
    if (!dos_get_disk_free(0, df)) fatal_error_deslo("error getting disk details", "", 10);
    // The product of the three 16-bit figures overflows 32 bits on a large disc.
    int64_t product = static_cast<int64_t>(df.clusters_available) * df.sectors_per_cluster * df.bytes_per_sector;
    int32_t free_space = product > INT32_MAX ? INT32_MAX : static_cast<int32_t>(product);

    // The space check applies only while the file hd:new4g.vmc exists.
    if (swap_size_setting != 0) {
        if (std::FILE* f = dos_fopen(resolve_path("hd:new4g.vmc"), "rb")) {
            std::fclose(f);
            if (free_space < swap_size_setting) fatal_error_deslo("Insufficient Hard Disc Space!", "", 9);
        }
    }

    if (cmos_read(0x0E) & 0x10) fatal_error_deslo("There appears to be an Error in your BIOS, Please Correct", "", 21);
    // The two sums are treated as kilobytes, with 384 added. For example, 15360 gives 15744, which
    // is tier 0, while 16000 reaches 16384, which is tier 1.
    int32_t kb = (cmos_read(0x15) + 256 * cmos_read(0x16)) + (cmos_read(0x17) + 256 * cmos_read(0x18));
    int32_t total = kb + 384;
    // Totals below 8192 end the program. Each further 8192 step raises the tier by one, up to 3
    // from 32768.
    if (total < 8192) fatal_error_deslo("You have less than 8 meg!\nYou have no chance of running this!!", "", 6);
    if (total < 16384) memory_tier = 0;
    else if (total < 24576) memory_tier = 1;
    else if (total < 32768) memory_tier = 2;
    else memory_tier = 3;
}
