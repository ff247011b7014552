/*
 * Holds a fatal error's state and writes the report that ends the process. Each fatal_error entry
 * stores the message, and most also store the detail text and number, then call exit_report. The
 * four named entries first record the number in their own slot. exit_report restores screen and
 * timer and leaves at once for number 1, the exit_program path. Otherwise it writes a line to
 * standard error, the developer report when error_report is set, and the user message for the
 * number, all through say, before exiting with 0.
 */
#include "shell/error.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/bios.h"
#include "platform/kit3d/kit3d.h"
#include "platform/pit.h"
#include "platform/process.h"
#include "shell/entry.h"
#include "shell/memstack.h"
#include "shell/misc.h"

char error_message[256];
const char* error_file = nullptr;
int32_t error_number = 0;
int32_t exit_code = 0;
int32_t error_value = 0;
int32_t sound_device_code = 0;
int32_t error_slot_deslo = 0, error_slot_kelmar = 0, error_slot_garu = 0, error_slot_vex = 0;

namespace {
void store_message(const char* message) {
    // Longer messages are cut to the 255 characters the buffer holds.
    std::snprintf(error_message, sizeof error_message, "%s", message ? message : "");
}

// Codes are single bits. Any other code, such as 3, gives an empty name.
const char* sound_device_name(int code) {
    switch (code) {
        case 0: return "None";
        case 1: return "PC Speaker";
        case 2: return "GUS";
        case 4: return "GUS MIX";
        case 8: return "SB FM";
        case 16: return "SB MIX";
        default: return "";
    }
}

// A null pointer and an empty string both count as no detail.
bool has_detail() { return error_file != nullptr && error_file[0] != '\0'; }

// The report's text goes to the stream, as it always did, and onto the text
// screen, where a DOS user read it (a window shows that screen).
[[gnu::format(printf, 2, 3)]] void say(std::FILE* stream, const char* format, ...) {
    // Output longer than 511 characters is cut here.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::fputs(text, stream);
    bios_write_text(text);
}

// The launcher expects status 0 after a fatal error, and a DOS user saw the
// message on the text screen; here the message also goes to standard error, so
// that whoever started the program learns what went wrong.
void tell_stderr() {
    if (error_number == 1) return;
    // Nothing is written when both the message and the detail are empty.
    if (error_message[0] == '\0' && !has_detail()) return;
    say(stderr, "fatal error %d: %s", error_number, error_message);
    if (has_detail()) say(stderr, " (%s)", resolve_path(error_file));
    say(stderr, "\n");
}
}  // namespace

void error_state_reset() {
    error_message[0] = '\0';
    error_file = nullptr;
    error_number = 0;
    exit_code = 0;
    error_value = 0;
    error_slot_deslo = error_slot_kelmar = error_slot_garu = error_slot_vex = 0;
}

void fatal_error(const char* message) {
    store_message(message);
    exit_report();
}

void fatal_error_flagged(const char* message) { fatal_error(message); }

void fatal_error_file(const char* message, const char* detail, int32_t number) {
    store_message(message);
    // Only the pointer is kept; exit_report reads it within this same call.
    error_file = detail;
    error_number = number;
    exit_report();
}

void fatal_error_deslo(const char* message, const char* detail, int32_t number) {
    // The slot is set before the shared path so that the developer report can list it.
    error_slot_deslo = number;
    fatal_error_file(message, detail, number);
}

void fatal_error_kelmar(const char* message, const char* detail, int32_t number) {
    error_slot_kelmar = number;
    fatal_error_file(message, detail, number);
}

void fatal_error_garu(const char* message, const char* detail, int32_t number) {
    error_slot_garu = number;
    fatal_error_file(message, detail, number);
}

void fatal_error_vex(const char* message, const char* detail, int32_t number) {
    error_slot_vex = number;
    fatal_error_file(message, detail, number);
}

void exit_program(int32_t code) {
    exit_code = code;
    // Number 1 with empty texts sends exit_report straight to platform_exit with code, printing
    // its farewell only for code 0.
    fatal_error_file("", "", 1);
}

void exit_report() {
    // Text mode comes first so that every line after it shows on the text screen.
    bios_set_video_mode(3);
    pit_write(0x43, 0x34);
    pit_write(0x40, 0xFF);
    pit_write(0x40, 0xFF);

    if (error_number == 1) {
        if (exit_code == 0) std::printf("Have A Nice Day\n");
        platform_exit(exit_code);
    }

    tell_stderr();
    // Fetched once, this value serves both the developer report and the user message for number
    // 11.
    int kit_error = rw_error_take();

    // error_report is set by the "error" switch.
    if (error_report) {
        say(stdout, "%s\n", error_message);
        if (has_detail()) say(stdout, "File Name - %s\n", resolve_path(error_file));
        if (kit_error != 0) {
            say(stdout, "RenderWare Error - %d.\n", kit_error);
            if (kit_error == 43) say(stdout, "Invalid Texture Name in above clump\n");
        }
        if (error_slot_deslo) say(stdout, "Deslo Error - %d.\n", error_slot_deslo);
        if (error_slot_kelmar) say(stdout, "Kelmar Error - %d.\n", error_slot_kelmar);
        if (error_slot_garu) say(stdout, "Garu Error - %d.\n", error_slot_garu);
        if (error_slot_vex) say(stdout, "Vex Error - %d.\n", error_slot_vex);
        if (mem_peak_bytes) say(stdout, "Max mem called by zq code     - %d.\n", mem_peak_bytes);
        if (mem_current_bytes) say(stdout, "Current mem called by zq code - %d.\n", mem_current_bytes);
        say(stdout, "Music Driver :- %s", sound_device_name(sound_device_code));
        // The value is printed in decimal and hex, so 255 shows as "255 - 0xff".
        say(stdout, "\nValue - %d - 0x%x\n\n", error_value, static_cast<unsigned>(error_value));
        say(stdout, "Skarnvale v1.00\n");
        say(stdout, "The Message Below this line is what will appear in the final version\n");
        say(stdout, "%s\n", std::string(76, '-').c_str());
    }

    // The user message, chosen by error_number. Any number without a case is shown as an abnormal
    // exit.
    switch (error_number) {
        case 0: say(stdout, "Have A Nice Day\n"); break;
        case 3:
            say(stdout, "File Not Found\n");
            if (has_detail()) say(stdout, "File Name - %s\n", resolve_path(error_file));
            break;
        case 7: say(stdout, "Insufficient Low Memory\n%d More Bytes Required!\n", error_value); break;
        case 11: say(stdout, "Renderware Error, %d.\n", kit_error); break;
        case 12: say(stdout, "Renderware Failed to open, %d.\n", error_value); break;
        case 15: say(stdout, "Error in BMP file (%s)\n", resolve_path(has_detail() ? error_file : "")); break;
        case 16: say(stdout, "Error in Picture\n"); break;
        case 101: say(stdout, "Failed to load clump, %s\n", resolve_path(has_detail() ? error_file : "")); break;
        default: say(stdout, "Abnormal exit!\nerror number %d\n", error_number); break;
    }
    // The window keeps the report on screen until the player has read it.
    bios_hold_text_screen();
    platform_exit(0);
}
