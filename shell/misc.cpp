/*
 * Turns names under the logical roots "hd:" and "cd:" into drive names in one static buffer, which
 * every file call here goes through, so a caller copies the result before calling again, as
 * copy_file, safe_file_open and remove_leftover_temps do. Whole files are loaded into mmalloc
 * blocks. Writes go to a "~" temporary beside the target: safe_file_written flushes and closes it
 * with checks, then safe_file_placed renames it onto the target, and save_file, copy_file and the
 * ".bak" backups all take that path. Each failed write records its errno in file_error for
 * file_error_words to put into words. The scanners walk NUL-terminated text with CR or CRLF line
 * ends.
 */
#include "shell/misc.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "platform/files.h"
#include "shell/error.h"
#include "shell/memstack.h"

// Drive prefixes that resolve_path puts in place of "hd:" and "cd:"; each holds two characters and
// the terminator.
char hd_drive[3] = "c:";
char cd_drive[3] = "c:";
// Bytes read by the last load that got a block, which can be fewer than the file's length on a
// short read.
int32_t loaded_size = 0;
int32_t file_error = 0;

namespace {
// The only storage resolve_path returns; each call overwrites it.
char g_resolved[resolve_path_size];
// next_token's result, overwritten by each call.
char g_token[token_size];

// Matches a two-letter root and a colon, case-blind in the name only, so root must be given in
// lower case: "HD:pilots" matches "hd". A shorter name fails at its terminator before anything
// past it is read.
bool has_root(const char* name, const char* root) {
    return std::tolower(static_cast<unsigned char>(name[0])) == root[0] &&
           std::tolower(static_cast<unsigned char>(name[1])) == root[1] && name[2] == ':';
}

// Finds the length by seeking to the end, then rewinds for the reader; -1 when the seek fails.
long file_length(std::FILE* f) {
    if (std::fseek(f, 0, SEEK_END) != 0) return -1;
    long n = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    return n;
}

// Returns a pointer just past the first c, or at the terminator when there is none.
const char* skip_past(const char* text, char c) {
    // Stops at the terminator when the character is missing.
    while (*text && *text != c) ++text;
    return *text ? text + 1 : text;
}
}  // namespace

// With hd_drive "c:", "hd:pilots" becomes "c:pilots"; a name without a known root is copied as it
// is.
const char* resolve_path(const char* name) {
    // A null name resolves as the empty one, to "".
    if (name == nullptr) name = "";
    // A name already resolved here (a caller's detail passed back in) resolves
    // to itself; copying the buffer onto itself would lose it.
    if (name == g_resolved) return g_resolved;
    const char* drive = nullptr;
    const char* rest = name;
    if (has_root(name, "hd")) {
        drive = hd_drive;
        rest = name + 3;
    } else if (has_root(name, "cd")) {
        drive = cd_drive;
        rest = name + 3;
    }
    // The three characters of the root are replaced by the drive's two.
    int n = std::snprintf(g_resolved, sizeof g_resolved, "%s%s", drive ? drive : "", rest);
    // A name that does not fit is emptied, not cut, so no shortened name can reach a different
    // file.
    if (n < 0 || n >= static_cast<int>(sizeof g_resolved)) g_resolved[0] = '\0';
    return g_resolved;
}

bool file_exists(const char* name) {
    // Opening, not a lookup, so a name that is there but cannot be read counts as absent.
    std::FILE* f = dos_fopen(resolve_path(name), "rb");
    if (f) std::fclose(f);
    return f != nullptr;
}

bool name_on_disc(const char* name) { return dos_name_exists(resolve_path(name)); }

// Something is at the name, yet it cannot be opened for reading.
bool file_unreadable(const char* name) { return !file_exists(name) && name_on_disc(name); }

bool same_file(const char* a, const char* b) {
    std::string pa, pb;
    // False when either name has no host path.
    if (!dos_host_path(resolve_path(a), pa)) return false;
    if (!dos_host_path(resolve_path(b), pb)) return false;
    struct stat sa {
    }, sb{};
    const bool ha = ::stat(pa.c_str(), &sa) == 0, hb = ::stat(pb.c_str(), &sb) == 0;
    // Both present: one file when device and inode agree, so links and other spellings of one file
    // match.
    if (ha && hb) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    // Only one present: they cannot be the same.
    if (ha != hb) return false;
    // Neither present: compared as normalized absolute host paths.
    return std::filesystem::absolute(pa).lexically_normal() == std::filesystem::absolute(pb).lexically_normal();
}

bool file_in_folder(const char* name, const char* folder) {
    namespace fs = std::filesystem;
    std::string pn, pf;
    if (!dos_host_path(resolve_path(name), pn)) return false;
    if (!dos_host_path(resolve_path(folder), pf)) return false;
    struct stat st {};
    // A name that is itself a folder is never counted as an entry of one.
    if (::stat(pn.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return false;
    // The name's host parent is compared with the folder by the same three cases as same_file.
    const fs::path parent = fs::path(pn).parent_path();
    struct stat sp {
    }, sf{};
    const bool hp = ::stat(parent.c_str(), &sp) == 0, hf = ::stat(pf.c_str(), &sf) == 0;
    if (hp && hf) return sp.st_dev == sf.st_dev && sp.st_ino == sf.st_ino;
    if (hp != hf) return false;
    return fs::absolute(parent).lexically_normal() == fs::absolute(pf).lexically_normal();
}

int32_t file_unreadable_error(const char* name) {
    // errno is cleared so that only this open's cause is read.
    errno = 0;
    std::FILE* f = dos_fopen(resolve_path(name), "rb");
    const int err = errno;
    if (f) std::fclose(f);
    // EFBIG only when the open failed for that reason; any other outcome, a successful open
    // included, gives file_error_unreadable.
    return f == nullptr && err == EFBIG ? EFBIG : file_error_unreadable;
}

namespace {
// The whole of an open file, read as load_file does; closes it.
char* load_open_file(std::FILE* f) {
    // A failed open passes through as null.
    if (f == nullptr) return nullptr;
    // The file layer opens none of dos_read_size_limit bytes or more; one
    // grown to it since is refused as it would have been.
    long length = file_length(f);
    if (length < 0 || length >= dos_read_size_limit) {
        std::fclose(f);
        errno = length < 0 ? EIO : EFBIG;
        return nullptr;
    }
    // Four bytes over the length; the NUL at block[got] always fits because got never exceeds
    // length.
    auto* block = static_cast<char*>(mmalloc(static_cast<size_t>(length) + 4));
    size_t got = std::fread(block, 1, static_cast<size_t>(length), f);
    std::fclose(f);
    block[got] = '\0';
    loaded_size = static_cast<int32_t>(got);
    return block;
}
}  // namespace

char* load_file(const char* name) { return load_open_file(dos_fopen(resolve_path(name), "rb")); }

char* load_data_file(const char* name) { return load_open_file(dos_fopen_data(resolve_path(name))); }

bool safe_file_temp_name(const char* name, char (&out)[resolve_path_size]) {
    size_t n = std::strlen(name);
    // Room is needed for '~' and the terminator: a 126-character name fits the 128 bytes, a
    // 127-character one does not. An empty name is refused, and that is also what resolve_path
    // gives for a name too long.
    if (n == 0 || n + 2 > sizeof out) return false;
    std::memcpy(out, name, n);
    out[n] = '~';
    out[n + 1] = '\0';
    return true;
}

namespace {
// A zero errno is recorded as EIO, so a failure never reads as no error.
void note_error(int err) { file_error = err != 0 ? err : EIO; }
}  // namespace

bool safe_file_open(const char* name, safe_file& out) {
    out.file = nullptr;
    // Copied out at once, since the resolve_path buffer is overwritten by later calls.
    std::snprintf(out.name, sizeof out.name, "%s", resolve_path(name));
    // A name that resolve_path emptied fails here and is reported as too long.
    if (!safe_file_temp_name(out.name, out.temp)) {
        note_error(ENAMETOOLONG);
        return false;
    }
    errno = 0;
    out.file = dos_fopen(out.temp, "wb");
    // file stays null on failure, and safe_file_written then refuses it.
    if (out.file == nullptr) note_error(errno);
    return out.file != nullptr;
}

bool safe_file_written(safe_file& sf) {
    if (sf.file == nullptr) return false;
    errno = 0;
    // ferror also catches an earlier failed fwrite, which save_file and copy_file do not check
    // themselves.
    bool ok = std::fflush(sf.file) == 0 && std::ferror(sf.file) == 0;
    int err = ok ? 0 : errno;
    // A close error counts only when the flush was fine, so the first cause is the one recorded.
    if (std::fclose(sf.file) != 0 && ok) {
        ok = false;
        err = errno;
    }
    // Cleared so that the handle is never closed twice.
    sf.file = nullptr;
    if (ok) return true;
    note_error(err);
    dos_remove(sf.temp);
    return false;
}

bool safe_file_placed(safe_file& sf) {
    errno = 0;
    // Expects safe_file_written to have succeeded first; on failure the temporary file is removed
    // and the target is left alone.
    if (dos_rename(sf.temp, sf.name) == 0) return true;
    note_error(errno);
    dos_remove(sf.temp);
    return false;
}

// The rename is tried only after a clean close.
bool safe_file_commit(safe_file& sf) { return safe_file_written(sf) && safe_file_placed(sf); }

int save_file(const char* name, const void* data, int32_t length) {
    safe_file sf;
    if (!safe_file_open(name, sf)) return 0;
    // A length of zero or less makes an empty file.
    if (length > 0) std::fwrite(data, 1, static_cast<size_t>(length), sf.file);
    return safe_file_commit(sf) ? 1 : 0;
}

const char* file_error_words(int32_t err) {
    // Codes not listed here fall to the general words.
    switch (err) {
        case ENOSPC:
#ifdef EDQUOT
        case EDQUOT:
#endif
            return "the disk is full";
        case EFBIG: return "the file is too big";
        case EROFS: return "the folder is read-only";
        case EACCES:
        case EPERM: return "no permission to write there";
        case ENOENT:
        case ENOTDIR: return "the file or its folder is missing";
        case ENAMETOOLONG: return "the file name is too long";
        case EISDIR: return "a folder has the file's name";
        case EINVAL:  // the file layer's word for what is no regular file (a FIFO, a device ...)
        case file_error_unreadable: return "the file there cannot be read";
        case dos_error_not_on_disc: return "could not be written to the disc";
        default: return "the disk could not write it";
    }
}

int copy_file(const char* source, const char* destination) {
    char from[resolve_path_size];
    // Copied because safe_file_open calls resolve_path again.
    std::snprintf(from, sizeof from, "%s", resolve_path(source));
    errno = 0;
    std::FILE* in = dos_fopen(from, "rb");
    if (in == nullptr) {
        // Its own cause: not there, too big, or there and not readable.
        const int err = errno;
        // Any open failure other than absence or size is reported as unreadable.
        note_error(err == ENOENT || err == ENOTDIR || err == EFBIG ? err : file_error_unreadable);
        return -1;
    }
    // The copy goes to a temporary file beside the destination and replaces
    // it only when whole: a full disc never leaves a short or empty copy.
    safe_file out;
    if (!safe_file_open(destination, out)) {
        std::fclose(in);
        // safe_file_open has already set file_error.
        return -2;
    }
    long length = file_length(in);
    // An unknown length copies nothing and gives an empty file.
    if (length < 0) length = 0;
    // An empty source makes an empty copy (no buffer is needed for nothing).
    if (length > 0) {
        // At most 4096 bytes per read: a 10000-byte file goes as 4096, 4096 and 1808.
        long chunk = length < 4096 ? length : 4096;
        auto* buffer = static_cast<char*>(mmalloc(static_cast<size_t>(chunk)));
        long copied = 0;
        while (copied < length) {
            size_t got = std::fread(buffer, 1, static_cast<size_t>(chunk), in);
            if (std::ferror(in)) {
                mfree(buffer);
                std::fclose(in);
                std::fclose(out.file);
                // The temporary file is removed before the fatal error, so no partial copy stays
                // behind.
                dos_remove(out.temp);
                fatal_error_vex("misc.c -Failed to read file properly(copy file)", source, 4);
            }
            if (got == 0) break;                                     // the file shrank under us: copy what there was
            if (std::fwrite(buffer, 1, got, out.file) < got) break;  // the commit reports it
            copied += static_cast<long>(got);
        }
        mfree(buffer);
    }
    std::fclose(in);
    // -2 also when the close or rename fails; the destination then stays as it was.
    return safe_file_commit(out) ? 0 : -2;
}

bool backup_name(const char* name, char* out) {
    // Names of 80 characters or more are refused before buf could cut them.
    if (std::strlen(name) >= static_cast<size_t>(backup_name_size)) return false;
    char buf[backup_name_size];
    std::snprintf(buf, sizeof buf, "%s", name);
    // Everything from the first dot on is dropped, wherever it is: "hd:pilots\\ace.plt" gives
    // "hd:pilots\\ace.bak".
    if (char* dot = std::strchr(buf, '.')) *dot = '\0';
    int n = std::snprintf(out, backup_name_size, "%s.bak", buf);
    // False when the ".bak" ending and its terminator do not fit the 80 bytes.
    return n > 0 && n < backup_name_size;
}

int backup_file(const char* name) {
    char bak[backup_name_size];
    // A name with no backup name counts as a failed write, -2.
    return backup_name(name, bak) ? copy_file(name, bak) : -2;
}

int restore_backup(const char* name) {
    char bak[backup_name_size];
    // Here the same case counts as a missing source, -1.
    return backup_name(name, bak) ? copy_file(bak, name) : -1;
}

int is_token_char(int c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == ':' ||
           c == '\\' || c == '_';
}

char* next_token(const char* text) {
    while (*text && *text != '\r' && !is_token_char(static_cast<unsigned char>(*text))) ++text;
    // Null when the rest of the line holds no token.
    if (*text == '\0' || *text == '\r') return nullptr;
    int n = 0;
    // Tokens longer than 80 characters are cut, and the rest stays in the text.
    while (n < token_size - 1 && is_token_char(static_cast<unsigned char>(text[n]))) {
        g_token[n] = text[n];
        ++n;
    }
    g_token[n] = '\0';
    return g_token;
}

const char* scan_to_either(const char* text, char a, char b) {
    while (*text && *text != a && *text != b) ++text;
    return text;
}

const char* next_line(const char* text) {
    while (*text && *text != '\r') ++text;
    if (*text == '\r') {
        ++text;
        // The LF of a CRLF pair is skipped as well.
        if (*text == '\n') ++text;
    }
    return text;
}

const char* skip_past_comma(const char* text) { return skip_past(text, ','); }
const char* skip_past_colon(const char* text) { return skip_past(text, ':'); }
const char* skip_past_equals(const char* text) { return skip_past(text, '='); }

const char* skip_spaces(const char* text) {
    while (*text == ' ') ++text;
    return text;
}

// Returns the start of the first line, this one included, that holds more than spaces and is not a
// '#' comment, or null when none is left. The pointer is at the line's start, before its spaces.
const char* next_data_line(const char* text) {
    while (*text) {
        const char* p = skip_spaces(text);
        if (*p != '#' && *p != '\r' && *p != '\n' && *p != '\0') return text;
        const char* n = next_line(text);
        // Stops if next_line ever makes no progress.
        if (n == text) break;
        text = n;
    }
    return nullptr;
}

namespace {
// Callback for dos_list_dir: joins folder and entry name with a backslash, or with none after a
// folder ending in ':'. "c:" and "a~" give "c:a~", "c:pilots" gives "c:pilots\\a~". A path that
// does not fit is not removed.
void remove_in(const char* name, void* folder) {
    char path[resolve_path_size];
    int n = std::snprintf(
        path, sizeof path, "%s%s%s", static_cast<const char*>(folder),
        static_cast<const char*>(folder)[std::strlen(static_cast<const char*>(folder)) - 1] == ':' ? "" : "\\", name);
    if (n > 0 && n < static_cast<int>(sizeof path)) dos_remove(path);
}
}  // namespace

void remove_leftover_temps() {
    // The temporary files of a write that was cut short (the process killed):
    // the player's files beside them are whole, the old or the new.
    static const char* const folders[] = {"hd:", "hd:pilots", "hd:shots", "hd:theater\\qor\\saved"};
    for (const char* folder : folders) {
        char resolved[resolve_path_size];
        // Copied because resolve_path's buffer is reused, and remove_in receives this copy
        // throughout the listing.
        std::snprintf(resolved, sizeof resolved, "%s", resolve_path(folder));
        // A folder that did not resolve is skipped; remove_in also needs a nonempty folder.
        if (!resolved[0]) continue;
        dos_list_dir(resolved, "*~", remove_in, resolved);
        dos_list_dir(resolved, "*.tmp", remove_in, resolved);
    }
}
