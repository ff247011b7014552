/* A preload library that changes a file behind the game's back at a chosen
 * moment, so that the end-to-end runs can try what the game does with a file
 * changed between its check and its use:
 *   FILE_CHANGE_WHEN=<text>   the moment: the game's first open of a path that
 *                             holds this text (the picture shown after FLY)
 *   FILE_CHANGE_PATH=<file>   the file changed then
 *   FILE_CHANGE=remove|half|fifo|size:N
 *                             removed, cut to half its length, put back as a
 *                             FIFO (a file that cannot be read), or made N
 *                             bytes long (sparse)
 * The game opens its files with open() and fopen(); both are watched. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int g_done = 0;

static void maybe_change(const char* path) {
    const char* when = getenv("FILE_CHANGE_WHEN");
    const char* file = getenv("FILE_CHANGE_PATH");
    const char* how = getenv("FILE_CHANGE");
    if (g_done || !path || !when || !*when || !file || !how || !strstr(path, when)) return;
    g_done = 1;
    if (strcmp(how, "remove") == 0) {
        unlink(file);
    } else if (strcmp(how, "half") == 0) {
        struct stat st;
        if (stat(file, &st) == 0) (void)!truncate(file, st.st_size / 2);
    } else if (strcmp(how, "fifo") == 0) {
        unlink(file);
        (void)!mkfifo(file, 0600);
    } else if (strncmp(how, "size:", 5) == 0) {
        (void)!truncate(file, strtoll(how + 5, NULL, 10));
    }
}

FILE* fopen(const char* path, const char* mode) {
    maybe_change(path);
    FILE* (*real)(const char*, const char*) = dlsym(RTLD_NEXT, "fopen");
    return real(path, mode);
}

static int open_with(const char* sym, const char* path, int flags, va_list ap) {
    maybe_change(path);
    int (*real)(const char*, int, ...) = dlsym(RTLD_NEXT, sym);
    if (flags & (O_CREAT | O_TMPFILE)) return real(path, flags, va_arg(ap, int));
    return real(path, flags);
}

int open(const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const int fd = open_with("open", path, flags, ap);
    va_end(ap);
    return fd;
}

int open64(const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const int fd = open_with("open64", path, flags, ap);
    va_end(ap);
    return fd;
}
