// File names with the two logical roots ("hd:" hard disc, "cd:" CD), whole-file
// input and output, file copies with ".bak" backups, and the small scanners that
// walk NUL-terminated texts read whole by load_file.
#pragma once
#include <cstdint>
#include <cstdio>

extern char hd_drive[3];
extern char cd_drive[3];
extern int32_t loaded_size;
// The errno of the last write of a player's file that failed (save_file,
// safe_file_commit, copy_file), or dos_error_not_on_disc for a failed sync;
// file_error_words says it in a player's words.
extern int32_t file_error;
const char* file_error_words(int32_t err);
// file_error for a player's list not written because the file it would
// replace cannot be read (see file_unreadable): that file is kept as it is.
constexpr int32_t file_error_unreadable = -1;

constexpr int resolve_path_size = 128;
constexpr int token_size = 81;
constexpr int backup_name_size = 80;

// Static result, overwritten by every call. A name whose resolved form does not
// fit the 127 characters resolves to "" (which no file open accepts).
const char* resolve_path(const char* name);
// A file of this name is there and can be opened for reading.
bool file_exists(const char* name);
// Anything is on disc at this name, whatever it is (a folder too): a name a
// new file must not take.
bool name_on_disc(const char* name);
// Something stands at this name that cannot be opened for reading: a link
// that loops, a FIFO, a socket, a folder, a file without read permission.
// Nothing waits on it (a FIFO is never opened).
bool file_unreadable(const char* name);
// Whether two names (DOS names with the logical roots, in any spelling:
// "hd:", "c:", "\\" or "/", any capitals) lead to one file: the same file on
// disc, or, where nothing is there yet, the same place.
bool same_file(const char* a, const char* b);
// Whether a name (a DOS name as same_file takes it) leads to an entry of
// `folder` itself, not to a folder: by the folder it resolves to on disc,
// however it is spelled ("c:" for "hd:", "/" for "\\", "." and "..", any
// capitals), or, where that is not there, by the place.
bool file_in_folder(const char* name, const char* folder);
// file_error for a file that file_unreadable says is kept: EFBIG for one too
// big to be a file of the game's, else file_error_unreadable.
int32_t file_unreadable_error(const char* name);

// Whole file plus a zero byte in a new mmalloc block; null when it cannot be opened.
char* load_file(const char* name);
// The same of the demo data's own file of that name, beneath the player's
// folder (see dos_fopen_data): what a player's file that cannot be read
// stands for. Null when there is none.
char* load_data_file(const char* name);
// Writes the whole file through a temporary file beside it: 1 when every byte
// and the close succeeded and the file is in place, 0 otherwise (the old file,
// if any, is untouched then).
int save_file(const char* name, const void* data, int32_t length);

// A file written whole or not at all: the bytes go to a temporary file beside
// it (the name with "~" added), and only when every write and the close
// succeeded does it replace the old file. Names are DOS names.
struct safe_file {
    std::FILE* file;
    char name[resolve_path_size];
    char temp[resolve_path_size];
};
// False when the temporary file cannot be created (nothing is left behind).
bool safe_file_open(const char* name, safe_file& out);
// Checks the writes, closes and renames; false leaves the old file as it was
// and removes the temporary one.
bool safe_file_commit(safe_file& sf);
// The same in two steps, so that another file can be made whole between
// them: the temporary file checked and closed (false: removed), then put in
// the file's place (false: removed, the old file as it was).
bool safe_file_written(safe_file& sf);
bool safe_file_placed(safe_file& sf);
// The temporary file's DOS name for a file; false when it would be too long.
bool safe_file_temp_name(const char* name, char (&out)[resolve_path_size]);
// 0 copied; -1 the source cannot be opened (file_error: ENOENT not there,
// EFBIG too big, file_error_unreadable there and not readable); -2 the copy
// could not be written whole (the destination is then as it was). The copy
// goes through a temporary file and a rename.
int copy_file(const char* source, const char* destination);
// The file to its ".bak" and back, as copy_file results.
int backup_file(const char* name);
int restore_backup(const char* name);
// Removes what a killed write left behind: "*~" and "*.tmp" files in the
// player's folders (the hard-disc root, pilots, shots, saved missions).
void remove_leftover_temps();
// The ".bak" name of a file into `out` (80 bytes); false when it does not fit.
bool backup_name(const char* name, char* out);

int is_token_char(int c);
char* next_token(const char* text);
const char* scan_to_either(const char* text, char a, char b);
const char* next_line(const char* text);
const char* skip_past_comma(const char* text);
const char* skip_past_colon(const char* text);
const char* skip_past_equals(const char* text);
const char* skip_spaces(const char* text);
const char* next_data_line(const char* text);
