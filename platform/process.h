// Ending the process. Every way out of the program ends here, so that tests can
// install a hook that throws instead of ending the test program.
#pragma once
#include <cstddef>
#include <cstdlib>

// Runs the C library's exit (with its registered handlers) unless a hook is set.
[[noreturn]] void platform_exit(int status);

using process_exit_hook = void (*)(int status);  // must not return
// Installs a hook called instead of ending the process; returns the previous one.
process_exit_hook set_process_exit_hook(process_exit_hook hook);

// The C library's atexit, routed here so that tests can see and run the handlers.
int platform_atexit(void (*handler)());
// Runs and forgets the registered handlers, newest first (tests use it after a trapped exit).
void platform_run_exit_handlers();

// The game's own lines to standard output and standard error never hold it,
// and what the game was handed is handed back as it was: a pipe or FIFO there
// (a launcher's log, a terminal's pager) is written through a description of
// its own that does not wait; a socket there (a service's log) through a
// stream that sends each write without waiting, the socket's own flags
// untouched. A line that a full pipe or socket whose reader has stopped
// cannot take is dropped, and the game goes on or ends as it would. Other
// streams (a terminal, a file) are left as they are.
void platform_output_never_waits();
// A line written straight to standard output or standard error where stdio
// cannot be used (the game ending at once): never waiting, as above.
void platform_write_output(int fd, const char* bytes, size_t size);
