// A fresh empty folder of the test's own, so tests running side by side never
// write the same file.
#pragma once
#include <string>

class temp_folder {
  public:
    // Made under $TMPDIR (or /tmp) as PREFIX_XXXXXX; a test that cannot have
    // one stops there rather than share a folder.
    explicit temp_folder(const char* prefix = "game_test");
    // Removes the folder and what is in it, unless keep() was called.
    ~temp_folder();
    temp_folder(const temp_folder&) = delete;
    temp_folder& operator=(const temp_folder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Leaves the folder behind for a person to look at (a failed comparison).
    void keep() { keep_ = true; }

  private:
    std::string path_;
    bool keep_ = false;
};

// No copy of a new player's folder ("<folder>.seed~<id>") is left beside it.
bool no_seed_copy_beside(const std::string& folder);
