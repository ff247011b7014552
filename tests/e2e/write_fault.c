/* A preload library that breaks the disc under one folder on purpose, so that
 * the end-to-end runs can try the game's writes of the player's files:
 *   WRITE_FAULT_DIR=<folder>   the folder (absolute, no trailing slash)
 *   WRITE_FAULT=readonly       opening for writing, renaming and removing fail (EROFS)
 *   WRITE_FAULT=full           every file opened for writing is the full device (ENOSPC)
 *   WRITE_FAULT=nosync         putting a file or folder on the disc (fsync,
 *                              fdatasync) fails (EIO); everything else works
 *   WRITE_FAULT=nosync:ERR     the same, answering ERR: EIO, ENOSPC, EDQUOT (a
 *                              failing disc), EINVAL or ENOTSUP (a file system
 *                              that cannot sync)
 *   WRITE_FAULT=nolock         holding a folder (flock) fails (ENOLCK), as on a
 *                              file system that locks only what is opened for
 *                              writing; everything else works
 *   WRITE_FAULT=kill:N         the process is killed at the Nth write event
 *   WRITE_FAULT=count          counts the write events; the count goes to
 *                              WRITE_FAULT_COUNT (a file) at exit, and with
 *                              WRITE_FAULT_LOG (a file) each event is listed
 *                              there: "N open|write|close|sync|rename|remove PATH"
 *                              (the path of a rename is where it renames from;
 *                              writes and closes have none)
 * A write event is an open for writing, a write (fwrite, fputc, fputs,
 * fprintf), a close of such a file, a sync, a rename or a remove under the folder.
 * Only the C library's stream calls the game makes are watched, and the
 * descriptors it opens with open() and turns into streams with fdopen(). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int g_mode = -1; /* 0 none, 1 readonly, 2 full, 3 kill, 4 count, 5 nosync, 6 nolock */
static int g_sync_errno = EIO;
static long g_kill_at = 0;
static long g_events = 0;
static char g_dir[PATH_MAX];
static FILE* g_watched[64];
static int g_watched_fds[64]; /* descriptors opened for writing under the folder, plus one */
static char g_full_fds[1024]; /* descriptors of the full device standing for a file */

static void setup(void) {
    if (g_mode >= 0) return;
    g_mode = 0;
    const char* mode = getenv("WRITE_FAULT");
    const char* dir = getenv("WRITE_FAULT_DIR");
    if (!mode || !dir || !*dir) return;
    snprintf(g_dir, sizeof g_dir, "%s", dir);
    if (strcmp(mode, "readonly") == 0) g_mode = 1;
    else if (strcmp(mode, "full") == 0) g_mode = 2;
    else if (strncmp(mode, "kill:", 5) == 0) g_mode = 3, g_kill_at = atol(mode + 5);
    else if (strcmp(mode, "count") == 0) g_mode = 4;
    else if (strcmp(mode, "nosync") == 0) g_mode = 5;
    else if (strncmp(mode, "nosync:", 7) == 0) {
        g_mode = 5;
        const char* err = mode + 7;
        g_sync_errno = strcmp(err, "EINVAL") == 0    ? EINVAL
                       : strcmp(err, "ENOTSUP") == 0 ? ENOTSUP
                       : strcmp(err, "ENOSPC") == 0  ? ENOSPC
                       : strcmp(err, "EDQUOT") == 0  ? EDQUOT
                                                     : EIO;
    } else if (strcmp(mode, "nolock") == 0) g_mode = 6;
}

static int under(const char* path) {
    if (!path || !g_dir[0]) return 0;
    char full[2 * PATH_MAX + 2];
    if (path[0] != '/') {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd)) return 0;
        snprintf(full, sizeof full, "%s/%s", cwd, path);
        path = full;
    }
    size_t n = strlen(g_dir);
    return strncmp(path, g_dir, n) == 0 && (path[n] == '/' || path[n] == '\0');
}

static int writing(const char* mode) { return mode && strpbrk(mode, "wa+") != NULL; }

static int watched(FILE* f) {
    for (int i = 0; i < 64; ++i)
        if (f && g_watched[i] == f) return 1;
    return 0;
}

static void watch(FILE* f, int on) {
    for (int i = 0; i < 64; ++i)
        if (on ? g_watched[i] == NULL : g_watched[i] == f) {
            g_watched[i] = on ? f : NULL;
            return;
        }
}

static void event_of(const char* kind, const char* path) {
    ++g_events;
    const char* log = getenv("WRITE_FAULT_LOG");
    if (g_mode == 4 && log) {
        FILE* (*real)(const char*, const char*) = dlsym(RTLD_NEXT, "fopen");
        FILE* f = real(log, "a");
        if (f) {
            fprintf(f, "%ld %s %s\n", g_events, kind, path ? path : "-");
            fclose(f);
        }
    }
    if (g_mode == 3 && g_events == g_kill_at) raise(SIGKILL);
}

__attribute__((destructor)) static void report(void) {
    const char* out = getenv("WRITE_FAULT_COUNT");
    if (g_mode != 4 || !out) return;
    FILE* (*real)(const char*, const char*) = dlsym(RTLD_NEXT, "fopen");
    FILE* f = real(out, "w");
    if (f) {
        fprintf(f, "%ld\n", g_events);
        fclose(f);
    }
}

static FILE* open_with(const char* sym, const char* path, const char* mode) {
    setup();
    FILE* (*real)(const char*, const char*) = dlsym(RTLD_NEXT, sym);
    if (g_mode > 0 && g_mode != 5 && g_mode != 6 && writing(mode) && under(path)) {
        if (g_mode == 1) {
            errno = EROFS;
            return NULL;
        }
        if (g_mode == 2) return real("/dev/full", "wb");
        event_of("open", path);
        FILE* f = real(path, mode);
        if (f) watch(f, 1);
        return f;
    }
    return real(path, mode);
}

FILE* fopen(const char* path, const char* mode) { return open_with("fopen", path, mode); }

static void watch_fd(int fd, int on) {
    for (int i = 0; i < 64; ++i)
        if (on ? g_watched_fds[i] == 0 : g_watched_fds[i] == fd + 1) {
            g_watched_fds[i] = on ? fd + 1 : 0;
            return;
        }
}

static int open_fd_with(const char* sym, const char* path, int flags, mode_t perm) {
    setup();
    int (*real)(const char*, int, ...) = dlsym(RTLD_NEXT, sym);
    if (g_mode > 0 && g_mode != 5 && g_mode != 6 && (flags & O_ACCMODE) != O_RDONLY && under(path)) {
        if (g_mode == 1) {
            errno = EROFS;
            return -1;
        }
        if (g_mode == 2) {
            int fd = real("/dev/full", flags & O_ACCMODE);
            if (fd >= 0 && fd < 1024) g_full_fds[fd] = 1;
            return fd;
        }
        event_of("open", path);
        int fd = real(path, flags, perm);
        if (fd >= 0) watch_fd(fd, 1);
        return fd;
    }
    return real(path, flags, perm);
}

int open(const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    mode_t perm = (flags & O_CREAT) ? va_arg(ap, mode_t) : 0;
    va_end(ap);
    return open_fd_with("open", path, flags, perm);
}

int open64(const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    mode_t perm = (flags & O_CREAT) ? va_arg(ap, mode_t) : 0;
    va_end(ap);
    return open_fd_with("open64", path, flags, perm);
}

/* The full device stands for a regular file: the game refuses to write to
 * anything else. */
static int full_stat(int fd, struct stat* st) {
    if (fd < 0 || fd >= 1024 || !g_full_fds[fd]) return 0;
    memset(st, 0, sizeof *st);
    st->st_mode = S_IFREG | 0644;
    return 1;
}

int fstat(int fd, struct stat* st) {
    int (*real)(int, struct stat*) = dlsym(RTLD_NEXT, "fstat");
    return full_stat(fd, st) ? 0 : real(fd, st);
}

int fstat64(int fd, struct stat64* st) {
    int (*real)(int, struct stat64*) = dlsym(RTLD_NEXT, "fstat64");
    if (fd >= 0 && fd < 1024 && g_full_fds[fd]) {
        memset(st, 0, sizeof *st);
        st->st_mode = S_IFREG | 0644;
        return 0;
    }
    return real(fd, st);
}

int close(int fd) {
    int (*real)(int) = dlsym(RTLD_NEXT, "close");
    if (fd >= 0 && fd < 1024) g_full_fds[fd] = 0;
    return real(fd);
}

FILE* fdopen(int fd, const char* mode) {
    setup();
    FILE* (*real)(int, const char*) = dlsym(RTLD_NEXT, "fdopen");
    FILE* f = real(fd, mode);
    for (int i = 0; f && i < 64; ++i)
        if (g_watched_fds[i] == fd + 1) {
            watch_fd(fd, 0);
            watch(f, 1);
            break;
        }
    return f;
}
FILE* fopen64(const char* path, const char* mode) { return open_with("fopen64", path, mode); }

size_t fwrite(const void* data, size_t size, size_t n, FILE* f) {
    setup();
    size_t (*real)(const void*, size_t, size_t, FILE*) = dlsym(RTLD_NEXT, "fwrite");
    if (watched(f)) event_of("write", NULL);
    return real(data, size, n, f);
}

int fputc(int c, FILE* f) {
    setup();
    int (*real)(int, FILE*) = dlsym(RTLD_NEXT, "fputc");
    if (watched(f)) event_of("write", NULL);
    return real(c, f);
}

int fputs(const char* s, FILE* f) {
    setup();
    int (*real)(const char*, FILE*) = dlsym(RTLD_NEXT, "fputs");
    if (watched(f)) event_of("write", NULL);
    return real(s, f);
}

int fprintf(FILE* f, const char* format, ...) {
    setup();
    int (*real)(FILE*, const char*, va_list) = dlsym(RTLD_NEXT, "vfprintf");
    if (watched(f)) event_of("write", NULL);
    va_list ap;
    va_start(ap, format);
    int r = real(f, format, ap);
    va_end(ap);
    return r;
}

int fclose(FILE* f) {
    setup();
    int (*real)(FILE*) = dlsym(RTLD_NEXT, "fclose");
    int fd = f ? fileno(f) : -1;
    if (fd >= 0 && fd < 1024) g_full_fds[fd] = 0;
    if (watched(f)) {
        event_of("close", NULL);
        watch(f, 0);
    }
    return real(f);
}

int rename(const char* from, const char* to) {
    setup();
    int (*real)(const char*, const char*) = dlsym(RTLD_NEXT, "rename");
    if (g_mode > 0 && g_mode != 5 && g_mode != 6 && (under(from) || under(to))) {
        if (g_mode == 1) {
            errno = EROFS;
            return -1;
        }
        event_of("rename", from);
    }
    return real(from, to);
}

int remove(const char* path) {
    setup();
    int (*real)(const char*) = dlsym(RTLD_NEXT, "remove");
    if (g_mode > 0 && g_mode != 5 && g_mode != 6 && under(path)) {
        if (g_mode == 1) {
            errno = EROFS;
            return -1;
        }
        event_of("remove", path);
    }
    return real(path);
}

/* A sync is known by the path its descriptor has. */
static int sync_with(const char* sym, int fd) {
    setup();
    int (*real)(int) = dlsym(RTLD_NEXT, sym);
    if (g_mode > 0) {
        char link[64], path[PATH_MAX];
        snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        ssize_t n = readlink(link, path, sizeof path - 1);
        if (n > 0) {
            path[n] = '\0';
            if (under(path)) {
                if (g_mode == 5) {
                    errno = g_sync_errno;
                    return -1;
                }
                if (g_mode != 1 && g_mode != 2) event_of("sync", path);
            }
        }
    }
    return real(fd);
}

int fsync(int fd) { return sync_with("fsync", fd); }

/* A hold is known by the path its descriptor has, as a sync is. */
int flock(int fd, int op) {
    setup();
    int (*real)(int, int) = dlsym(RTLD_NEXT, "flock");
    if (g_mode == 6) {
        char link[64], path[PATH_MAX];
        snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        ssize_t n = readlink(link, path, sizeof path - 1);
        if (n > 0) {
            path[n] = '\0';
            if (under(path)) {
                errno = ENOLCK;
                return -1;
            }
        }
    }
    return real(fd, op);
}
int fdatasync(int fd) { return sync_with("fdatasync", fd); }
