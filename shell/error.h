// Fatal errors and the exit report. Every way out of the program ends in
// exit_report: text mode back, timer back to its normal rate, an optional
// developer report, the user message of the error number, and the end of the
// process (status 0 after a fatal error, the own code after exit_program).
#pragma once
#include <cstdint>

extern char error_message[256];
extern const char* error_file;
extern int32_t error_number;
extern int32_t exit_code;
extern int32_t error_value;
// The sound device the audio start-up chose (0 none); the developer report names it.
extern int32_t sound_device_code;
// Developer slots: the error number of the last fatal error raised through each entry.
extern int32_t error_slot_deslo, error_slot_kelmar, error_slot_garu, error_slot_vex;

[[noreturn]] void fatal_error(const char* message);
[[noreturn]] void fatal_error_flagged(const char* message);
[[noreturn]] void fatal_error_file(const char* message, const char* detail, int32_t number);
[[noreturn]] void fatal_error_deslo(const char* message, const char* detail, int32_t number);
[[noreturn]] void fatal_error_kelmar(const char* message, const char* detail, int32_t number);
[[noreturn]] void fatal_error_garu(const char* message, const char* detail, int32_t number);
[[noreturn]] void fatal_error_vex(const char* message, const char* detail, int32_t number);
[[noreturn]] void exit_program(int32_t code);
[[noreturn]] void exit_report();

// Clears the error state (tests run many fatal errors in one process).
void error_state_reset();
