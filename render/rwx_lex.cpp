// Model scripts as token streams, the shape path, and number and word readers.
#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"
#include "platform/kit3d/kit3d.h"
#include "render/rwx.h"
#include "shell/misc.h"

int32_t model_trace = model_trace_off;

namespace {

// Semicolon-separated list of directories that relative shape names are searched in, in order. It
// is changed only through shape_path_set.
char g_shape_path[shape_path_size];
// Holds the last joined name that shape_path_search found readable. shape_path_find_file returns a
// pointer into it, so each later search overwrites what an earlier caller was given.
char g_found[shape_found_size];

// Line feed and form feed are left out here, unlike is_space, so model_read_token stops at a line
// end instead of skipping to the next line.
bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\v' || c == '\r'; }
bool is_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Tests a name by opening the resolved path for binary reading and closing it at once. No content
// is read.
bool readable(const char* dos_name) {
    std::FILE* f = dos_fopen(resolve_path(dos_name), "rb");
    if (f == nullptr) return false;
    std::fclose(f);
    return true;
}

// Absolute means it starts with a backslash or with a drive letter and colon, as in "C:".
bool is_absolute(const char* name) {
    return name[0] == '\\' || (std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':');
}

}  // namespace

// ---------------------------------------------------------------- the stream

int model_getc(model_stream* s) {
    // One character of lookahead: -1 means none is held, and a second model_ungetc before a read
    // replaces the first.
    if (s->pushed >= 0) {
        int c = s->pushed;
        s->pushed = -1;
        return c;
    }
    if (s->ended || s->file == nullptr) return EOF;
    for (;;) {
        int c = std::fgetc(s->file);
        // Carriage returns are dropped, so CR LF line ends read as a single line feed.
        if (c == '\r') continue;  // text mode
        // Byte 0x1A ends the stream just as end of file does. Because ended is latched, later
        // calls return EOF without touching the file again.
        if (c == EOF || c == 0x1A) {
            s->ended = true;
            return EOF;
        }
        return c;
    }
}

void model_ungetc(model_stream* s, int c) {
    // Pushing back EOF is ignored, so the next model_getc reaches the latched end instead of a
    // stored EOF.
    if (c != EOF) s->pushed = c;
}

// ---------------------------------------------------------------- tokens

void model_lowercase(char* text) {
    // ASCII only: bytes outside A to Z are left as they are.
    for (; *text; ++text)
        if (*text >= 'A' && *text <= 'Z') *text = static_cast<char>(*text - 'A' + 'a');
}

// Returns 1 for a token, 0 for an empty token at a line or form feed (left unread), and -1 at end
// of stream. Characters beyond size-1 are read but dropped, so a long token is cut short rather
// than split.
int model_read_token(model_stream* s, char* buffer, int size) {
    int len = 0;
    bool eof = false;
    auto keep = [&](int c) {
        if (len < size - 1) buffer[len++] = static_cast<char>(c);
    };
    int c = model_getc(s);
    while (is_blank(c)) c = model_getc(s);
    if (c == EOF) {
        if (size > 0) buffer[0] = '\0';
        return -1;
    }
    // Quoted token: a backslash makes the next character literal, and a line end closes an
    // unterminated quote and is left for the caller.
    if (c == '"') {
        for (;;) {
            c = model_getc(s);
            if (c == EOF) {
                eof = true;
                break;
            }
            if (c == '"') break;
            if (c == '\\') {
                c = model_getc(s);
                if (c == EOF) {
                    eof = true;
                    break;
                }
            }
            // This check also catches an escaped line end, so a backslash cannot carry a string
            // onto the next line.
            if (c == '\n' || c == '\r') {
                model_ungetc(s, c);
                break;
            }
            keep(c);
        }
    } else if (is_space(c)) {
        // A line feed or form feed where a token should start: an empty token.
        model_ungetc(s, c);
    } else {
        keep(c);
        for (;;) {
            c = model_getc(s);
            if (c == EOF) {
                eof = true;
                break;
            }
            if (is_space(c)) {
                model_ungetc(s, c);
                break;
            }
            keep(c);
        }
    }
    if (size > 0) buffer[len] = '\0';
    if (len > 0) return 1;
    // An empty result is -1 only when the end was hit inside the token. For example, a closed ""
    // gives 0, but a lone quote before the end gives -1.
    return eof ? -1 : 0;
}

// Leading spaces and a sign are accepted, and trailing text is ignored, so "12abc" gives 12. At
// least one digit must follow the sign.
int model_parse_int(const char* text, int32_t* out) {
    const char* p = text;
    while (is_space(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (!std::isdigit(static_cast<unsigned char>(*p))) return 0;
    // Saturate: a count or index far out of range stays far out of range.
    int64_t v = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p)
        if (v <= INT32_MAX) v = v * 10 + (*p - '0');
    if (negative) v = -v;
    if (v > INT32_MAX) v = INT32_MAX;
    if (v < INT32_MIN) v = INT32_MIN;
    *out = static_cast<int32_t>(v);
    return 1;
}

// Only decimal notation is scanned before strtof sees it, so hex, inf and nan are refused.
// Trailing text is ignored.
int model_parse_float(const char* text, float* out) {
    const char* p = text;
    while (is_space(*p)) ++p;
    // Decimal notation only: sign, digits, point, digits, exponent.
    const char* start = p;
    if (*p == '+' || *p == '-') ++p;
    int digits = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) ++p, ++digits;
    if (*p == '.') {
        ++p;
        while (std::isdigit(static_cast<unsigned char>(*p))) ++p, ++digits;
    }
    // Digits are counted on both sides of the point, so ".5" is accepted but "-" or "." alone is
    // not.
    if (digits == 0) return 0;
    // An exponent is taken only when digits follow it, so "1e" parses as 1.
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        if (*q == '+' || *q == '-') ++q;
        if (std::isdigit(static_cast<unsigned char>(*q))) {
            while (std::isdigit(static_cast<unsigned char>(*q))) ++q;
            p = q;
        }
    }
    char number[model_number_token_size];
    size_t n = static_cast<size_t>(p - start);
    // A number too long for the local buffer is refused rather than cut short.
    if (n >= sizeof number) return 0;
    std::memcpy(number, start, n);
    number[n] = '\0';
    *out = std::strtof(number, nullptr);
    return 1;
}

int model_read_int_token(model_stream* s, int32_t* out) {
    char buf[model_number_token_size];
    // A token starting with '#' begins a comment and is never read as a number.
    if (model_read_token(s, buf, sizeof buf) != 1 || buf[0] == '#') return 0;
    return model_parse_int(buf, out);
}

int model_read_float_token(model_stream* s, float* out) {
    char buf[model_number_token_size];
    if (model_read_token(s, buf, sizeof buf) != 1 || buf[0] == '#') return 0;
    return model_parse_float(buf, out);
}

// Each conversion is exactly two characters, %d, %f or %s, with no widths or literal text. The
// return value is how many were read before the first failure. %s may write up to 100 bytes, so
// string targets need that room.
int model_scan_tokens(model_stream* s, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int count = 0;
    for (const char* f = format; *f; f += 2) {
        if (f[0] != '%' || f[1] == '\0') {
            model_error(104);
            break;
        }
        int ok = 0;
        switch (f[1]) {
            case 'd':
            case 'D': ok = model_read_int_token(s, va_arg(args, int32_t*)); break;
            case 'f':
            case 'F': ok = model_read_float_token(s, va_arg(args, float*)); break;
            case 's':
            case 'S': ok = model_read_token(s, va_arg(args, char*), 100) == 1; break;
            default:
                model_error(104);
                va_end(args);
                return count;
        }
        if (!ok) break;
        ++count;
    }
    va_end(args);
    return count;
}

// Unlike model_read_token, this skips all white space, including line ends. It keeps at most width
// characters, so buffer needs width+1 bytes. An over-long word is still consumed in full.
int model_read_word(model_stream* s, int width, char* buffer) {
    int c = model_getc(s);
    while (is_space(c)) c = model_getc(s);
    if (c == EOF) {
        buffer[0] = '\0';
        return 0;
    }
    int len = 0;
    bool too_long = false;
    while (c != EOF && !is_space(c)) {
        if (len < width) buffer[len++] = static_cast<char>(c);
        else too_long = true;
        c = model_getc(s);
    }
    model_ungetc(s, c);
    buffer[len] = '\0';
    // A comment word may be any length; any other word must fit.
    return too_long && buffer[0] != '#' ? -1 : 1;
}

// A word starting with '#' discards the rest of its line and reading goes on. It returns 0 at the
// end of the stream or on an over-long word.
int model_read_word_across_lines(model_stream* s, char* buffer) {
    for (;;) {
        int r = model_read_word(s, model_surface_word_size - 1, buffer);
        if (r != 1) return 0;
        if (buffer[0] != '#') return 1;
        int c;
        do c = model_getc(s);
        while (c != '\n' && c != EOF);
    }
}

// ---------------------------------------------------------------- shape path

const char* shape_path_get() { return g_shape_path; }

// Mode 1 replaces, mode 2 prepends and mode 3 appends, with ';' between elements. While the path
// is empty, any mode, even an unknown one, replaces it. For example, path "a" with mode 2 and "b"
// gives "b;a".
int shape_path_set(const char* text, int mode) {
    if (text == nullptr) {
        model_error(1);
        return 0;
    }
    size_t old_len = std::strlen(g_shape_path);
    size_t len = std::strlen(text);
    if (old_len == 0) mode = 1;
    switch (mode) {
        case 1:
            if (len >= shape_path_size - 1) {
                model_error(9);
                return 0;
            }
            std::memcpy(g_shape_path, text, len + 1);
            return 1;
        case 2: {
            // The old path, one separator, the new text and the terminator must all fit.
            if (old_len + 1 + len >= shape_path_size) {
                model_error(9);
                return 0;
            }
            // The old path is copied aside because the new text is written over the start of the
            // buffer.
            char* old = static_cast<char*>(std::malloc(old_len + 1));
            if (old == nullptr) {
                model_error(3);
                return 0;
            }
            std::memcpy(old, g_shape_path, old_len + 1);
            std::memcpy(g_shape_path, text, len);
            g_shape_path[len] = ';';
            std::memcpy(g_shape_path + len + 1, old, old_len + 1);
            std::free(old);
            return 1;
        }
        case 3:
            if (old_len + 1 + len >= shape_path_size) {
                model_error(9);
                return 0;
            }
            g_shape_path[old_len] = ';';
            std::memcpy(g_shape_path + old_len + 1, text, len + 1);
            return 1;
        default: model_error(2); return 0;
    }
}

// Each element is joined to the name with a backslash, and the first readable result is copied to
// result, which needs shape_found_size bytes. An empty element ends the search, so in "a;;b" the
// element b is never tried.
int shape_path_search(const char* list, const char* name, char* result) {
    if (list == nullptr || name == nullptr) return 0;
    const char* p = list;
    size_t name_len = std::strlen(name);
    for (;;) {
        const char* end = std::strchr(p, ';');
        size_t len = end ? static_cast<size_t>(end - p) : std::strlen(p);
        if (len == 0) return 0;  // an empty element ends the search
        // Elements and joined names that do not fit the buffer are passed over.
        if (len + 1 + name_len < static_cast<size_t>(shape_found_size)) {
            char joined[shape_found_size];
            std::memcpy(joined, p, len);
            joined[len] = '\\';
            std::memcpy(joined + len + 1, name, name_len + 1);
            if (readable(joined)) {
                std::memcpy(result, joined, len + 1 + name_len + 1);
                return 1;
            }
        }
        if (end == nullptr) return 0;
        p = end + 1;
    }
}

// An absolute name is only checked and returned as given. A relative name is searched along the
// shape path, and the returned pointer stays valid until the next search.
const char* shape_path_find_file(const char* name) {
    if (name == nullptr || name[0] == '\0') return nullptr;
    if (is_absolute(name)) return readable(name) ? name : nullptr;
    return shape_path_search(g_shape_path, name, g_found) ? g_found : nullptr;
}

// ---------------------------------------------------------------- errors

void model_error(int code, int /*line*/, const char* /*word*/) { rw_error_set(code); }
