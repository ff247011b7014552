// Test helpers: the process exit trapped as an exception, and a temporary drive.
#pragma once
#include <string>

#include "tests/support/temp_folder.h"

// Thrown instead of ending the process while a trap_exit is alive.
struct process_exit {
    int status;
};

// Installs the throwing exit hook for its lifetime and resets the error state.
class trap_exit {
  public:
    trap_exit();
    ~trap_exit();
    trap_exit(const trap_exit&) = delete;
    trap_exit& operator=(const trap_exit&) = delete;
};

// Runs f and returns the status it ended the process with; -1 if it returned.
template <typename F>
int exit_status_of(F&& f) {
    try {
        f();
    } catch (const process_exit& e) {
        return e.status;
    }
    return -1;
}

// A fresh empty folder behind drive C (and every drive without its own variable)
// for the test's lifetime.
class temp_drive {
  public:
    temp_drive();
    ~temp_drive();
    const std::string& path() const { return folder_.path(); }
    // Writes a file by its host-relative path ("pilots/x.lst").
    void write(const std::string& relative, const std::string& bytes) const;
    std::string read(const std::string& relative) const;
    bool exists(const std::string& relative) const;

  private:
    temp_folder folder_;
};
