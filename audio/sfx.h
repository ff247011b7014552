// Sound banks (".sfx"): chunk files of named samples, loaded into one sample
// pool and registered with the sound kit by name. The kit plays a sample by
// number: its name slot + 1.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr int sfx_name_size = 32;
constexpr int sfx_sample_name_limit = 384;
constexpr int sfx_song_name_limit = 48;
constexpr int32_t sfx_sample_header_size = 48;
constexpr int32_t sfx_beep_header_size = 52;
constexpr int32_t sfx_song_header_size = 1108;
constexpr int32_t sfx_song_count_offset = 1096;
constexpr int32_t sfx_song_count_limit = 32;

// Results.
constexpr int32_t sfx_ok = 0;
constexpr int32_t sfx_cannot_open = -2;
constexpr int32_t sfx_damaged = -3;
constexpr int32_t sfx_pool_full = -4;
constexpr int32_t sfx_too_many_samples = -6;
constexpr int32_t sfx_too_many_songs = -7;
constexpr int32_t sfx_no_sample = -8;
constexpr int32_t sfx_no_song = -9;

// The mixer sample record in the pool, ahead of its bytes and tail.
struct sfx_mix_record {
    const int8_t* start;
    const int8_t* loop_start;
    const int8_t* end;
    const int8_t* loop_end;
};

bool sfx_pool_attach(void* block, int32_t size);
void* sfx_pool_alloc(int32_t size);
void sfx_pool_rewind();
// Bytes handed out so far (may pass the size once a request failed).
int64_t sfx_pool_used();

// `path` is a DOS name already resolved.
int32_t sfx_load_bank(const char* path);
int32_t sfx_read_mix_sample(std::FILE* file, bool compressed);
int32_t sfx_read_beep(std::FILE* file);
int32_t sfx_read_song(std::FILE* file);

int32_t sfx_sample_slot(const char* name);
int32_t sfx_find_sample(const char* name);
int32_t sfx_sample_number(const char* name);
int32_t sfx_song_slot(const char* name);
int32_t sfx_find_song(const char* name);
// Enumeration with a cursor: the slot and its name, or -8 / -9 at the end.
int32_t sfx_first_sample_name(const char** name);
int32_t sfx_next_sample_name(const char** name);
int32_t sfx_first_song_name(const char** name);  // nothing calls it
int32_t sfx_next_song_name(const char** name);
// The stored chunk of a song slot (null when none).
const uint8_t* sfx_song_chunk(int32_t slot);

void sfx_unload_all();

// Decodes `count` 4-bit step codes held at `codes` into `out` (tests use it on
// separate buffers; the reader decodes in place).
void sfx_decode_steps(const uint8_t* codes, int8_t* out, int32_t count);
