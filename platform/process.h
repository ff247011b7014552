// Ending the process. Every way out of the program ends here, so that tests can
// install a hook that throws instead of ending the test program.
#pragma once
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

// The game's own lines to standard output and standard error never hold it: a
// pipe or FIFO there (a launcher's log, a terminal's pager) is written through
// a descriptor of its own that does not wait, so a line that a full pipe
// whose reader has stopped cannot take is dropped, and the game goes on or
// ends as it would. A socket there (a service's log) cannot be opened anew:
// its description is made not to wait, the same for all who share it. Other
// streams (a terminal, a file) are left as they are.
void platform_output_never_waits();
