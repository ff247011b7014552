/*
 * Loads sound banks into one fixed pool and names their sounds by slot. sfx_load_bank walks a bank
 * chunk by chunk, using each chunk's length to find the next one, and seeks back to each chunk's
 * start so its reader sees the whole header. Mixer samples (raw or 4-bit step-coded) and speaker
 * beep lists load only when their device is active; songs always load. Each is registered with the
 * sound kit under its name's slot. A name gets its slot the first time it is added and keeps it
 * until sfx_unload_all, which also rewinds the pool. Pool memory is never freed one allocation at
 * a time.
 */
#include "audio/sfx.h"

#include <array>
#include <cstring>

#include "audio/sound.h"
#include "platform/bytes.h"
#include "platform/files.h"
#include "platform/sndkit/sndkit.h"

namespace {

// A bump allocator over the block given to sfx_pool_attach: next only grows until a rewind.
struct pool_rec {
    uint8_t* base = nullptr;
    int64_t size = 0;
    int64_t next = 0;  // offset of the next free byte
};
pool_rec g_pool;

// One spare byte keeps every name terminated, even a full 32-character one.
using name_slot = std::array<char, sfx_name_size + 1>;
std::array<name_slot, sfx_sample_name_limit> g_sample_names{};
int32_t g_sample_name_count = 0;
std::array<name_slot, sfx_song_name_limit> g_song_names{};
int32_t g_song_name_count = 0;
// Mark sample slots whose data has already gone to the kit, so a later chunk with the same name is
// skipped and the first one loaded wins.
std::array<bool, sfx_sample_name_limit> g_has_mix{};
std::array<bool, sfx_sample_name_limit> g_has_beep{};
std::array<const uint8_t*, sfx_song_name_limit> g_songs{};
// Shared cursors of the enumeration functions, so only one enumeration of each kind can run at a
// time.
int32_t g_sample_cursor = 0;
int32_t g_song_cursor = 0;
// Set by the first beep chunk read. sfx_unload_all leaves it set, so the kit's speaker table is
// cleared only once.
bool g_beep_seen = false;

constexpr int8_t step_table[16] = {-128, -64, -32, -16, -8, -4, -2, -1, 0, 1, 2, 4, 8, 16, 32, 64};

// The name field of a header, taken as at most 32 characters.
name_slot header_name(const uint8_t* field) {
    // The field need not hold an end mark in the file; the 33rd byte supplies one.
    name_slot n{};
    std::memcpy(n.data(), field, sfx_name_size);
    n[sfx_name_size] = '\0';
    return n;
}

// Linear search over the used slots, comparing at most 32 characters, so names that agree in their
// first 32 characters match. A null name finds nothing.
int32_t find_in(const char* name, const name_slot* table, int32_t count) {
    if (name == nullptr) return -1;
    for (int32_t i = 0; i < count; ++i)
        if (std::strncmp(table[i].data(), name, sfx_name_size) == 0) return i;
    return -1;
}

// A known name returns its existing slot, so adding the same name twice takes one slot. A full
// table returns the error code full. New slots are handed out in order 0, 1, 2, and so on.
int32_t add_to(const char* name, name_slot* table, int32_t& count, int32_t limit, int32_t full) {
    int32_t slot = find_in(name, table, count);
    if (slot >= 0) return slot;
    if (count >= limit) return full;
    name_slot& n = table[count];
    n.fill('\0');
    std::memcpy(n.data(), name, strnlen(name, sfx_name_size));  // a full-length name has no end mark
    return count++;
}

// Read exactly `size` bytes.
bool read_all(std::FILE* file, void* out, size_t size) { return size == 0 || std::fread(out, 1, size, file) == size; }

struct debug_colour {
    // While snd_debug is set, colour 0 changes for the duration of a sample read. The destructor
    // sets it back to 0, 0, 0 on every return path.
    debug_colour() {
        if (snd_debug) snd_vga_set_color(0, 63, 63, 0);
    }
    ~debug_colour() {
        if (snd_debug) snd_vga_set_color(0, 0, 0, 0);
    }
};

// Device codes are bit sets: mixer samples load when any bit of snd_mixer_devices is set in
// sound_device_code.
bool mixer_active() { return (sound_device_code & snd_mixer_devices) != 0; }
bool speaker_active() { return (sound_device_code & SND_SPEAKER) != 0; }

}  // namespace

bool sfx_pool_attach(void* block, int32_t size) {
    g_pool.base = static_cast<uint8_t*>(block);
    // A null block, or a size of 0 or less, leaves an empty pool in which any request of a
    // positive size fails. Otherwise the kit locks the whole block, and that result is returned.
    g_pool.size = block != nullptr && size > 0 ? size : 0;
    g_pool.next = 0;
    if (block == nullptr || size <= 0) return false;
    return snd_lock_region(block, static_cast<size_t>(size));
}

void* sfx_pool_alloc(int32_t size) {
    if (size < 0 || g_pool.base == nullptr) return nullptr;
    // Computed in 64 bits and rounded up to a multiple of 4: 5 becomes 8 and 8 stays 8. Example: a
    // 100-byte pool with next at 96 and a 5-byte request moves next to 104 and returns null.
    int64_t rounded = (static_cast<int64_t>(size) + 3) & ~int64_t{3};
    int64_t at = g_pool.next;
    // A failed request still advances, so that later ones fail too until a rewind.
    g_pool.next += rounded;
    if (g_pool.next > g_pool.size) return nullptr;
    return g_pool.base + at;
}

void sfx_pool_rewind() { g_pool.next = 0; }
int64_t sfx_pool_used() { return g_pool.next; }

void sfx_decode_steps(const uint8_t* codes, int8_t* out, int32_t count) {
    uint8_t value = 0;
    // Each byte gives its low nibble first, then its high one. Each sample is the previous value
    // plus the step_table entry for its nibble, starting from 0 and wrapping modulo 256. For count
    // 5, bytes 0 and 1 give two samples each, and byte 2 gives only its low nibble.
    for (int32_t i = 0; i < count; ++i) {
        uint8_t code = codes[i / 2];
        uint8_t nibble = (i & 1) ? static_cast<uint8_t>(code >> 4) : static_cast<uint8_t>(code & 0x0F);
        value = static_cast<uint8_t>(value + static_cast<uint8_t>(step_table[nibble]));
        out[i] = static_cast<int8_t>(value);
    }
}

int32_t sfx_read_mix_sample(std::FILE* file, bool compressed) {
    // The file must be positioned at the chunk's tag. In the pool, the record comes first, then
    // length sample bytes, then snd_sample_tail tail bytes.
    debug_colour colour;
    uint8_t h[sfx_sample_header_size];
    if (!read_all(file, h, sizeof h)) return sfx_damaged;
    if (std::memcmp(h, compressed ? "SPL2" : "SMPL", 4) != 0) return sfx_damaged;
    uint32_t chunk_length = le32(h + 4);
    uint32_t loop_start = le32(h + 40);
    uint32_t length = le32(h + 44);
    // Step codes pack two samples per byte, so 5 samples take 3 bytes.
    uint64_t data_bytes = compressed ? (static_cast<uint64_t>(length) + 1) / 2 : length;
    // The data must lie inside its chunk; a loop past the end is no loop.
    if (chunk_length < sfx_sample_header_size || data_bytes > chunk_length - sfx_sample_header_size) return sfx_damaged;
    // Keeps the pool request (record plus samples plus tail) within int32_t.
    if (length > INT32_MAX - sizeof(sfx_mix_record) - snd_sample_tail) return sfx_damaged;
    if (loop_start > length) loop_start = length;

    name_slot name = header_name(h + 8);
    // The slot is taken before any sample data is read, so a failure further on still leaves the
    // name registered.
    int32_t slot = sfx_sample_slot(name.data());
    if (slot < 0) return slot;
    // Returning sfx_ok leaves the rest of the chunk unread; sfx_load_bank seeks to the next chunk
    // by its length.
    if (g_has_mix[static_cast<size_t>(slot)]) return sfx_ok;

    auto* block =
        static_cast<uint8_t*>(sfx_pool_alloc(static_cast<int32_t>(sizeof(sfx_mix_record) + length + snd_sample_tail)));
    if (block == nullptr) return sfx_pool_full;
    auto* samples = reinterpret_cast<int8_t*>(block + sizeof(sfx_mix_record));
    if (compressed) {
        // Codes go into the upper half and are decoded forwards in place: a
        // sample is never written over a code not yet read.
        auto* codes = reinterpret_cast<uint8_t*>(samples) + (length - data_bytes);
        if (!read_all(file, codes, static_cast<size_t>(data_bytes))) return sfx_damaged;
        sfx_decode_steps(codes, samples, static_cast<int32_t>(length));
    } else if (!read_all(file, samples, length)) {
        return sfx_damaged;
    }

    int8_t* tail = samples + length;
    // Without a loop, the tail repeats the first sample (0 for an empty sample). With a loop, it
    // repeats the loop: length 10 and loop_start 6 give tail bytes from samples 6, 7, 8, 9, 6, and
    // so on.
    if (loop_start == length) {
        std::memset(tail, length > 0 ? samples[0] : 0, snd_sample_tail);
    } else {
        uint32_t loop_length = length - loop_start;
        for (int i = 0; i < snd_sample_tail; ++i)
            tail[i] = samples[loop_start + static_cast<uint32_t>(i) % loop_length];
    }

    sfx_mix_record rec{};
    rec.start = samples;
    rec.end = samples + length;
    // No loop is marked by loop_start at end and loop_end one past it; a loop runs from loop_start
    // to end. The record goes to the head of the block, and the kit gets the same pointers.
    rec.loop_start = loop_start == length ? rec.end : samples + loop_start;
    rec.loop_end = loop_start == length ? rec.end + 1 : rec.end;
    std::memcpy(block, &rec, sizeof rec);
    snd_mix_sample kit{rec.start, rec.loop_start, rec.end, rec.loop_end};
    snd_set_mix_sample(slot, &kit);
    g_has_mix[static_cast<size_t>(slot)] = true;
    return sfx_ok;
}

int32_t sfx_read_beep(std::FILE* file) {
    if (!g_beep_seen) {
        g_beep_seen = true;
        snd_clear_speaker_table();
        g_has_beep.fill(false);
    }
    uint8_t h[sfx_beep_header_size];
    if (!read_all(file, h, sizeof h)) return sfx_damaged;
    if (std::memcmp(h, "BEEP", 4) != 0) return sfx_damaged;
    uint32_t chunk_length = le32(h + 4);
    int32_t value = static_cast<int32_t>(le32(h + 40));
    uint32_t count = le32(h + 44);
    uint32_t loop = le32(h + 48);
    // Entries are 4-byte words after the 52-byte header, and count may not ask for more than the
    // chunk holds.
    if (chunk_length < sfx_beep_header_size || count > (chunk_length - sfx_beep_header_size) / 4) return sfx_damaged;
    if (loop > count) loop = count;  // a loop entry past the list: no loop

    name_slot name = header_name(h + 8);
    int32_t slot = sfx_sample_slot(name.data());
    if (slot < 0) return slot;
    if (g_has_beep[static_cast<size_t>(slot)]) return sfx_ok;
    auto* entries = static_cast<uint32_t*>(sfx_pool_alloc(static_cast<int32_t>(count * 4)));
    // A full pool drops speaker sounds but lets loading go on, unlike mixer samples and songs,
    // which end the bank with sfx_pool_full.
    if (entries == nullptr) return sfx_ok;  // a full pool skips speaker sounds
    // The record points into the pool, so the entries that the read below fills in are what the
    // kit sees.
    snd_speaker_sound rec{entries, entries + loop, entries + count, value};
    if (!read_all(file, entries, static_cast<size_t>(count) * 4)) return sfx_damaged;
    snd_set_speaker_sound(slot, &rec);
    g_has_beep[static_cast<size_t>(slot)] = true;
    return sfx_ok;
}

int32_t sfx_read_song(std::FILE* file) {
    // The whole chunk is stored, header included. The start position lets the reader seek back
    // after checking the header, and the count word at offset 1096 may not exceed 32.
    long start = std::ftell(file);
    if (start < 0) return sfx_damaged;
    uint8_t h[sfx_song_header_size];
    if (!read_all(file, h, sizeof h)) return sfx_damaged;
    if (std::memcmp(h, "SONG", 4) != 0) return sfx_damaged;
    uint32_t chunk_length = le32(h + 4);
    if (chunk_length < sfx_song_header_size || chunk_length > INT32_MAX) return sfx_damaged;
    if (le32(h + sfx_song_count_offset) > sfx_song_count_limit) return sfx_damaged;
    name_slot name = header_name(h + 8);
    int32_t slot = sfx_song_slot(name.data());
    if (slot < 0) return slot;
    // A song name that is already stored keeps its first chunk.
    if (g_songs[static_cast<size_t>(slot)] != nullptr) return sfx_ok;
    auto* chunk = static_cast<uint8_t*>(sfx_pool_alloc(static_cast<int32_t>(chunk_length)));
    if (chunk == nullptr) return sfx_pool_full;
    // Every failure after the allocation reports sfx_pool_full.
    if (std::fseek(file, start, SEEK_SET) != 0) return sfx_pool_full;
    if (!read_all(file, chunk, chunk_length)) return sfx_pool_full;
    g_songs[static_cast<size_t>(slot)] = chunk;
    return sfx_ok;
}

int32_t sfx_load_bank(const char* path) {
    // Any playing song is stopped before the bank is read.
    snd_stop_song();
    std::FILE* file = path ? dos_fopen(path, "rb") : nullptr;
    if (file == nullptr) return sfx_cannot_open;
    int32_t result = sfx_ok;
    int64_t file_size = -1;
    // The size is read once; if it cannot be, the first pass of the loop reports the bank damaged.
    if (std::fseek(file, 0, SEEK_END) == 0) file_size = std::ftell(file);
    int64_t at = 0;
    for (;;) {
        if (file_size < 0 || std::fseek(file, static_cast<long>(at), SEEK_SET) != 0) {
            result = sfx_damaged;
            break;
        }
        uint8_t h[8];
        size_t got = std::fread(h, 1, sizeof h, file);
        // Reading zero bytes means the last chunk ended exactly at the end of the file; a partial
        // header is damage.
        if (got == 0) break;  // ends at a chunk boundary
        if (got < sizeof h) {
            result = sfx_damaged;
            break;
        }
        uint32_t length = le32(h + 4);
        int32_t needed = 8;
        bool smpl = std::memcmp(h, "SMPL", 4) == 0, spl2 = std::memcmp(h, "SPL2", 4) == 0;
        bool beep = std::memcmp(h, "BEEP", 4) == 0, song = std::memcmp(h, "SONG", 4) == 0;
        // A chunk with an unknown tag needs only its 8-byte tag and length.
        if (smpl || spl2) needed = sfx_sample_header_size;
        else if (beep) needed = sfx_beep_header_size;
        else if (song) needed = sfx_song_header_size;
        // A chunk shorter than its header would never move the reader on; one
        // that runs past the end of the file is cut short.
        if (length < static_cast<uint32_t>(needed) || at + length > file_size) {
            result = sfx_damaged;
            break;
        }
        // Back to the chunk start, so each reader checks the tag and reads its full header itself.
        std::fseek(file, static_cast<long>(at), SEEK_SET);
        int32_t r = sfx_ok;
        // Sample and beep chunks for an inactive device are passed over with r left as sfx_ok.
        if (smpl || spl2) {
            if (mixer_active()) r = sfx_read_mix_sample(file, spl2);
        } else if (beep) {
            if (speaker_active()) r = sfx_read_beep(file);
        } else if (song) {
            r = sfx_read_song(file);
        } else {
            char tag[5] = {static_cast<char>(h[0]), static_cast<char>(h[1]), static_cast<char>(h[2]),
                           static_cast<char>(h[3]), '\0'};
            std::printf("skip '%s'\n", tag);
        }
        // Any negative reader result, including a full name table, ends the bank, and chunks
        // already loaded stay loaded.
        if (r < 0) {
            result = r;
            break;
        }
        // Example: chunks of 120 and 80 bytes in a 200-byte file are read at offsets 0 and 120. At
        // 200 the read returns 0, and the bank loads with sfx_ok.
        at += length;
    }
    std::fclose(file);
    return result;
}

// A new name is added here, so going through this function uses up a slot; sfx_find_sample only
// searches.
int32_t sfx_sample_slot(const char* name) {
    return add_to(name, g_sample_names.data(), g_sample_name_count, sfx_sample_name_limit, sfx_too_many_samples);
}

int32_t sfx_find_sample(const char* name) {
    int32_t slot = find_in(name, g_sample_names.data(), g_sample_name_count);
    return slot >= 0 ? slot : sfx_no_sample;
}

// Sample numbers are slot + 1, so 0 can mean no sample. Errors stay negative, which is why callers
// test for 0 or less.
int32_t sfx_sample_number(const char* name) {
    int32_t slot = sfx_find_sample(name);
    return slot >= 0 ? slot + 1 : slot;
}

int32_t sfx_song_slot(const char* name) {
    return add_to(name, g_song_names.data(), g_song_name_count, sfx_song_name_limit, sfx_too_many_songs);
}

int32_t sfx_find_song(const char* name) {
    int32_t slot = find_in(name, g_song_names.data(), g_song_name_count);
    return slot >= 0 ? slot : sfx_no_song;
}

int32_t sfx_first_sample_name(const char** name) {
    g_sample_cursor = 0;
    return sfx_next_sample_name(name);
}

// Returns the cursor's slot and then advances the cursor; name may be null.
int32_t sfx_next_sample_name(const char** name) {
    if (g_sample_cursor >= g_sample_name_count) return sfx_no_sample;
    if (name) *name = g_sample_names[static_cast<size_t>(g_sample_cursor)].data();
    return g_sample_cursor++;
}

int32_t sfx_first_song_name(const char** name) {
    g_song_cursor = 0;
    return sfx_next_song_name(name);
}

int32_t sfx_next_song_name(const char** name) {
    if (g_song_cursor >= g_song_name_count) return sfx_no_song;
    if (name) *name = g_song_names[static_cast<size_t>(g_song_cursor)].data();
    return g_song_cursor++;
}

const uint8_t* sfx_song_chunk(int32_t slot) {
    if (slot < 0 || slot >= sfx_song_name_limit) return nullptr;
    return g_songs[static_cast<size_t>(slot)];
}

void sfx_unload_all() {
    // The kit's sample records point into pool memory that the next bank will overwrite, so the
    // kit forgets its sounds before the pool is rewound.
    snd_forget_sounds();
    sfx_pool_rewind();
    g_sample_name_count = 0;
    g_song_name_count = 0;
    g_has_mix.fill(false);
    g_has_beep.fill(false);
    g_songs.fill(nullptr);
    g_sample_cursor = 0;
    g_song_cursor = 0;
}
