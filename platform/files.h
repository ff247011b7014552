// The drive map: DOS names ("c:pilots\pilots.lst") onto host folders.
//
// Each drive letter maps to a folder: GAME_DRIVE_C, GAME_DRIVE_D ... or, for a
// letter with no variable, the data root (GAME_DATA_ROOT, else the current folder). Backslashes become slashes and each name component is
// matched without regard to case against what exists; components that do not
// exist yet are created in lower case. A name that would leave its drive's
// folder (".." past the root, an absolute host path) cannot be opened.
//
// The player's folder, when one is set, lies over the data root: on a drive
// without a variable of its own, a name is read from the player's folder when
// anything stands there (one that cannot be read too) and from the data root
// otherwise, and every file written, renamed, removed or made goes to the
// player's folder. The data root is never written, so the data the build
// generates and the player's own files stay apart.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

// Host path for a DOS name; false when the name is not reachable.
bool dos_host_path(const char* dos_name, std::string& host_path);

// fopen through the drive map ("rb", "wb", "r", "w", "ab" ...); null when the
// name is unreachable or the file cannot be opened. Text and byte modes are the
// same. Only a regular file opens: a folder (EISDIR), a FIFO or a device
// (EINVAL) at the name is refused, for reading and for writing.
// A file of dos_read_size_limit bytes or more (2 GiB) is refused for reading
// with EFBIG: no file of the game's is nearly as big. Nor is one bigger than
// the cap of its kind (dos_cap_file_size).
constexpr long long dos_read_size_limit = 2LL << 30;
std::FILE* dos_fopen(const char* dos_name, const char* mode);
// The most bytes a kind of file holds as its reader takes it: a file bigger
// than `cap` at a name that matches `pattern` (a DOS name under its drive's
// folder, wildcards in its components: "pilots\\*.plt") is no file of that
// kind, and is treated as one of dos_read_size_limit bytes is: refused for
// reading (EFBIG), never copied (nothing reads it) and never replaced
// (dos_rename). A write's file beside its place ("qorp0001.pts~") has the cap
// of its place. A cap set again for the same pattern replaces the first.
void dos_cap_file_size(const char* pattern, long long cap);
// The most bytes a file at the name may hold to be read: its kind's cap, or
// dos_read_size_limit - 1.
long long dos_file_size_cap(const char* dos_name);
// Tests only: forgets every cap set.
void dos_files_forget_size_caps();
// The name as the data root holds it, beneath the player's folder (the demo
// data's own file), opened for reading as dos_fopen does; null when the
// player's folder does not lie over the name's drive or the file cannot be opened.
std::FILE* dos_fopen_data(const char* dos_name);
// Whether anything stands at the name where it is read (a file, a folder, a
// FIFO ..., whether it can be opened or not).
bool dos_name_exists(const char* dos_name);

// Tests only: while on, every file opened for writing behaves as on a full
// disc (its writes fail when they reach the disc), so the writers' error paths
// can be tried on any machine and as root.
void dos_files_simulate_full_disc(bool on);
// Tests only: while on, the drives behave as a read-only folder (opening for
// writing, removing and renaming fail with EROFS).
void dos_files_simulate_read_only(bool on);

// Tests only: while on, putting a file on the disc (fsync) fails (EIO), so
// every rename fails before it is made.
//
// A file system that cannot sync a file or a folder at all (fsync answering
// EINVAL or ENOTSUP) is no failure: the write goes on without the sync. A
// sync that fails for a fault of the disc fails the write, with errno set
// to this value (no errno of the system's):
constexpr int dos_error_not_on_disc = -2;
void dos_files_simulate_failed_sync(bool on);
// Tests only: forgets the folders whose sync failed (which the next write
// under each syncs again), so that one test's failing disc does not reach
// the tests after it.
void dos_files_forget_unsynced();

// Removes a file through the drive map; 0 on success as the C library does.
int dos_remove(const char* dos_name);
// Renames a file through the drive map, as the last step of a write: the file
// is put on the disc (fsync) before the rename and its folder after, so that
// a power cut leaves the old file or the new one, whole. A file that cannot
// be put on the disc is not renamed (errno dos_error_not_on_disc); a folder
// that cannot be synced once the file is in place is said on stderr. Only a
// regular file (or nothing) at the new name is replaced: a folder (EISDIR), a
// FIFO, device, socket or a link that leads nowhere (EINVAL) is the player's
// and stays, and so is a file the game does not read: one bigger than its
// kind's cap (EFBIG), or one it may not read (EINVAL: it cannot be read).
// 0 on success as the C library does.
int dos_rename(const char* from_dos_name, const char* to_dos_name);

// Makes the folder (and its parents) of a DOS name, each new one on the disc;
// true when it exists afterwards.
bool dos_make_dir(const char* dos_name);

// Lists the files of a DOS folder whose names match a DOS wildcard ("*.sav").
// Calls back with each matching name as it stands on disc; returns the count.
int dos_list_dir(const char* dos_folder, const char* pattern, void (*each)(const char* name, void* ctx), void* ctx);

// Folder behind a drive letter (upper or lower case).
std::string dos_drive_folder(char drive_letter);

// Sets the player's folder laid over the data root ("" takes it away; the data
// root itself, or a drive with its own variable, is not overlaid).
void dos_set_player_folder(const std::string& folder);
const std::string& dos_player_folder();
// GAME_PLAYER_DIR as the system takes it: made absolute from the current
// folder, each link on the way followed before a ".." after it, what is not
// there yet kept as named. False with why for a link that leads nowhere or
// loops.
bool dos_resolve_folder(const std::string& path, std::string& resolved, std::string& why);

// Taking a player's folder for this game: one game a folder, at any depth.
enum class folder_take {
    taken,        // held by this game until it ends (and seeded where it had to be)
    not_held,     // made or there, but the file system cannot hold it (`said`: why)
    game_above,   // another game holds a folder it lies in (`said`: that folder)
    game_here,    // another game holds it
    game_inside,  // another game holds a folder inside it
    not_made,     // it cannot be made or seeded (`said`: why); nothing is held
};
// Takes `folder` (absolute, as dos_resolve_folder gives it) for this process
// until it ends, however it ends (locks the system lets go with the process;
// nothing is left on disc to say it), letting go of what it took before: the
// folder held for itself and every folder above it shared, so that a game on
// a folder above, on it or inside it stands in the way of this one, and this
// one in theirs. A start refused makes nothing. A folder that is not there
// is made, with its missing parents, whole and held in a copy beside the
// first of them, holding copies of the data root's files that match the DOS
// names given (a wildcard in the last component: "pilots\*.lst"), every copy
// on the disc before it appears; of starts racing for it, the first put in
// place is the folder. A folder that is there but holds none of those files
// gets them, put in place from a copy made inside it. Such copies are named
// "<name>.seed~<process>" and marked inside as a start's own: one left by a
// start killed half-way is removed; nothing else of the name is.
folder_take dos_take_player_folder(const std::string& folder, const char* const* dos_patterns, int count,
                                   std::string& said);
// The folder that a drive's writes go to (the player's folder where it lies over the drive).
std::string dos_drive_write_folder(char drive_letter);

// Sets the data root used for letters with no variable of their own.
void dos_set_data_root(const std::string& folder);
// The drive of names without a drive letter.
void dos_set_current_drive(char drive_letter);
char dos_current_drive();
