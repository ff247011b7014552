// Shared set-up of the fuzz targets: a copy of the demo data as drive C, the
// program's exit turned into an exception (an orderly fatal error is not a
// finding), and the memory manager's blocks released after every input.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Once per process: copies the demo data into a fresh folder and makes it the
// data root (drive C), with the headless backend.
void fuzz_init();
// Writes an input over a file of the data root ("theater/qor/qor.grd").
void fuzz_write(const std::string& relative, const uint8_t* data, size_t size);
// Puts a file of the demo data back as it was.
void fuzz_restore(const std::string& relative);
// Runs f; a fatal error or an exit of the program ends it quietly. Then the
// reader's own release (cleanup) runs the same way, the error state is
// cleared, and the blocks the memory manager gained are freed.
void fuzz_run(void (*f)(), void (*cleanup)() = nullptr);

// The shared world records as a fresh process has them (all zero), so that a
// restore in a process that has loaded before starts where the game's own
// restore starts: the modules' loads claim their entity slots anew.
void fuzz_fresh_world();
