// The model-script reader: ".rwx" text files turned into clump hierarchies of
// the 3D kit. The reader opens and closes with the kit library; the game calls
// only model_read_file. Failures set the kit's error code and return none.
#pragma once
#include <cstdint>
#include <cstdio>

struct rw_clump;

// Sizes of the reader's fixed buffers.
constexpr int shape_path_size = 1024;  // the shape path, 1023 characters at most
constexpr int shape_found_size = 512;  // found-file buffer: joined names of 511 at most
constexpr int model_number_token_size = 256;
constexpr int model_keyword_size = 25;  // keywords compare by their first 24 characters
constexpr int model_option_size = 24;   // option words and flag names: 23 characters
constexpr int model_name_size = 32;     // prototype names: 31 characters
constexpr int model_file_name_size = 512;
constexpr int model_texture_name_size = 1023;
constexpr int model_surface_word_size = 256;  // first "surface" value: 255 characters

// Trace setting of the "trace" statement.
constexpr int32_t model_trace_off = 1;
constexpr int32_t model_trace_on = 2;
extern int32_t model_trace;

// A script file in text mode: carriage returns are dropped and a Ctrl-Z byte
// ends the file. One character can be pushed back.
struct model_stream {
    std::FILE* file = nullptr;
    int pushed = -1;  // pushed-back character, -1 none
    bool ended = false;
};
int model_getc(model_stream* s);
void model_ungetc(model_stream* s, int c);

// The reader's entry: the root clump of the named script, or none.
rw_clump* model_read_file(const char* name);
rw_clump* model_parse_stream(model_stream* s);

// Start-up and shutdown with the kit library; 1 on success.
int model_reader_open();
int model_reader_close();

// Shape path (";"-separated folders, "\" between folder and name).
int shape_path_set(const char* text, int mode);
const char* shape_path_get();
const char* shape_path_find_file(const char* name);
int shape_path_search(const char* list, const char* name, char* result /* shape_found_size */);

// Tokens.
int model_read_token(model_stream* s, char* buffer, int size);
int model_scan_tokens(model_stream* s, const char* format, ...);
// A number from the start of a text, as the number tokens read it; 1 when one converts.
int model_parse_int(const char* text, int32_t* out);
int model_parse_float(const char* text, float* out);
int model_read_int_token(model_stream* s, int32_t* out);
int model_read_float_token(model_stream* s, float* out);
int model_read_word(model_stream* s, int width, char* buffer /* width + 1 */);
int model_read_word_across_lines(model_stream* s, char* buffer /* model_surface_word_size */);
void model_lowercase(char* text);

// Reports a reader failure through the kit's error state; the line and word
// are for the reader's own trace and are not stored.
void model_error(int code, int line = -1, const char* word = nullptr);
