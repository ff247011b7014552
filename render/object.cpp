// Animated objects and the object list that defines them.
#include "render/object.h"

#include <cstdlib>
#include <cstring>

#include "audio/sound.h"
#include "shell/error.h"
#include "shell/memstack.h"
#include "shell/misc.h"
#include "shell/mission_names.h"  // the theater's object list name
#include "vo/vo.h"

// anim_defs is indexed by the number at the head of each list line. anim_frames is one pool in
// which each definition owns a contiguous run starting at first_frame.
anim_def anim_defs[object_list_max];
anim_frame anim_frames[anim_frame_max];
int32_t anim_frame_count = 0;
object_instance object_slots[object_slot_max];

namespace {

// The name of the list being read, passed to every fatal error so the message names the file.
const char* g_list_name = "";

[[noreturn]] void list_fatal(const char* message, int32_t number) { fatal_error_deslo(message, g_list_name, number); }

// A reader over one line of the list: [p, end).
struct line_reader {
    const char* p;
    const char* end;
    void skip_spaces() {
        while (p < end && (*p == ' ' || *p == '\t')) ++p;
    }
    // Accepts an optional sign, then digits. Digits go on being consumed past 1000000000, but the
    // value stops growing there. If no digit follows, it returns false with p moved past the
    // spaces only.
    bool integer(int32_t& out) {
        skip_spaces();
        const char* q = p;
        if (q < end && (*q == '-' || *q == '+')) ++q;
        if (q >= end || *q < '0' || *q > '9') return false;
        long v = 0;
        const bool negative = *p == '-';
        for (; q < end && *q >= '0' && *q <= '9'; ++q)
            if (v < 1000000000L) v = v * 10 + (*q - '0');
        p = q;
        out = static_cast<int32_t>(negative ? -v : v);
        return true;
    }
    // Copies at most 31 characters drawn from digits, signs, '.', 'e' and 'E', and lets strtof
    // parse the longest valid prefix. p advances only by what strtof used, so "1.5,2" stops at the
    // comma and "1.5e," leaves the 'e' unread.
    bool number(float& out) {
        skip_spaces();
        char buffer[32];
        int n = 0;
        while (p + n < end && n < 31 && (std::strchr("+-.0123456789eE", p[n]) != nullptr)) {
            buffer[n] = p[n];
            ++n;
        }
        buffer[n] = 0;
        if (n == 0) return false;
        char* stop = nullptr;
        out = std::strtof(buffer, &stop);
        if (stop == buffer) return false;
        p += stop - buffer;
        return true;
    }
    // Spaces are skipped even when the character does not match.
    bool expect(char c) {
        skip_spaces();
        if (p < end && *p == c) {
            ++p;
            return true;
        }
        return false;
    }
};

// Frames of one definition stay contiguous because each is appended right after the one before,
// starting where read_definition set first_frame.
void append_frame(anim_def& d, int32_t group, int32_t level, float scale) {
    if (anim_frame_count >= anim_frame_max) list_fatal("to many frames in object.c", 107);
    anim_frames[anim_frame_count++] = {group, level, scale};
    ++d.frame_count;
}

// The line reads: number, kind, rate, then after '=' the frames. For kind level these are
// group:level pairs; for the texture and scale kinds they are one group, ':', then texture frames
// or scales. A line without a leading integer is ignored. A missing kind leaves 0, the level kind.
// A missing rate leaves 0 and ends the program.
void read_definition(line_reader r) {
    int32_t n = 0, kind = 0, rate = 0;
    if (!r.integer(n)) return;
    // A number outside the table would index past it.
    if (n < 0 || n >= object_list_max) list_fatal("object.c - Increase object_list_max", 106);
    anim_def& d = anim_defs[n];
    // frame_count doubles as the "defined" mark, which is why read_object_list clears every
    // definition first.
    if (d.frame_count != 0) {
        error_value = n;
        list_fatal("Anim already defined", 106);
    }
    r.expect(',');
    r.integer(kind);
    r.expect(',');
    r.integer(rate);
    // 100 / rate ticks per frame: a rate of 0 or above 100 gives no whole tick.
    if (rate <= 0 || rate > 100) {
        error_value = n;
        list_fatal("object.c - bad animation rate", 106);
    }
    d.kind = kind;
    // A rate of 30 gives 100 / 30 = 3 ticks per frame; a rate of 100 gives 1.
    d.ticks_per_frame = 100 / rate;
    d.first_frame = anim_frame_count;
    d.frame_count = 0;
    while (r.p < r.end && *r.p != '=') ++r.p;
    // Anything before '=' is skipped. A line with no '=' defines an animation with no frames,
    // which object_advance ends at once.
    if (r.p >= r.end) return;
    ++r.p;
    if (kind == anim_kind_level) {
        int32_t group = 0, level = 0;
        while (r.integer(group)) {
            // A group without a following ":level" ends the list without adding a frame.
            if (!r.expect(':') || !r.integer(level)) break;
            append_frame(d, group, level, 1.0f);
            if (!r.expect(',')) break;
        }
    } else if (kind == anim_kind_texture || kind == anim_kind_scale) {
        int32_t group = 0;
        if (!r.integer(group) || !r.expect(':')) return;
        if (kind == anim_kind_texture) {
            int32_t frame = 0;
            while (r.integer(frame)) {
                append_frame(d, group, frame, 1.0f);
                if (!r.expect(',')) break;
            }
        } else {
            float scale = 0;
            while (r.number(scale)) {
                // All scale frames use the one group and level 0. A scale of 0 makes a frame that
                // object_draw leaves undrawn.
                append_frame(d, group, 0, scale);
                if (!r.expect(',')) break;
            }
        }
    }
}

// Ends a slot: its callback decides, else the slot is freed.
void object_end(int32_t slot) {
    // With a callback, the key is left untouched, so the slot stays busy unless the callback
    // clears it.
    object_instance& s = object_slots[slot];
    if (s.callback) s.callback(slot, &s);
    else s.key = 0;
}

// The frame index is the elapsed game-clock ticks divided by ticks_per_frame. With 3 ticks per
// frame and 10 ticks elapsed, f is 3: loop over 3 frames shows frame 0, hold shows frame 2, and
// once ends the slot. With a duration, loop and hold end after that many ticks and do not move the
// frame.
void object_advance(int32_t slot) {
    object_instance& s = object_slots[slot];
    if (s.animation < 0 || s.animation >= object_list_max) {
        object_end(slot);
        return;
    }
    const anim_def& d = anim_defs[s.animation];
    const int32_t e = game_clock.load(std::memory_order_relaxed) - s.start_tick;
    // An animation without frames (or a broken definition) ends at once.
    if (d.frame_count <= 0 || d.ticks_per_frame <= 0) {
        object_end(slot);
        return;
    }
    int32_t f = e / d.ticks_per_frame;
    if (f < 0) f = 0;
    switch (s.mode) {
        case anim_mode_once:
            if (f >= d.frame_count) object_end(slot);
            else s.current_frame = d.first_frame + f;
            break;
        case anim_mode_loop:
            if (s.duration != 0) {
                if (e > s.duration) object_end(slot);
            } else {
                s.current_frame = d.first_frame + f % d.frame_count;
            }
            break;
        case anim_mode_hold:
            if (s.duration != 0) {
                if (e > s.duration) object_end(slot);
            } else {
                s.current_frame = d.first_frame + (f < d.frame_count - 1 ? f : d.frame_count - 1);
            }
            break;
        // Any other mode neither moves the frame nor ends the slot.
        default: break;
    }
}

// Kind level places the frame's group at its level. Kind texture places the group at level 0 and
// passes the frame's level as the texture frame. Kind scale adds a scaled instance.
void object_draw(int32_t slot, int32_t view) {
    const object_instance& s = object_slots[slot];
    if (s.animation < 0 || s.animation >= object_list_max) return;
    if (s.current_frame < 0 || s.current_frame >= anim_frame_max) return;
    const anim_frame& r = anim_frames[s.current_frame];
    switch (anim_defs[s.animation].kind) {
        case anim_kind_level:
            place_object(r.group, r.level, s.pose, s.kind, view, frame_animated, 0, nullptr, 0);
            break;
        case anim_kind_texture: place_object(r.group, 0, s.pose, s.kind, view, r.level, 0, nullptr, 0); break;
        case anim_kind_scale:
            if (r.scale != 0.0f) add_instance(r.group, 0, s.pose, s.kind, view, frame_animated, 0, r.scale, nullptr, 0);
            break;
        default: break;
    }
}

bool valid_slot(int32_t slot) { return slot >= 0 && slot < object_slot_max; }

}  // namespace

// Every definition and the frame pool are cleared first, so a second call replaces the list rather
// than adding to it. The text is split at runs of CR and LF; empty lines and lines starting with
// '#' are skipped. A file that fails to load ends the program.
void read_object_list(const char* name) {
    g_list_name = name;
    for (anim_def& d : anim_defs) d = {};
    anim_frame_count = 0;
    char* text = load_file(name);
    if (!text) list_fatal("object.c - open object list failed", 3);
    const char* p = text;
    while (*p) {
        const char* end = p;
        while (*end && *end != '\r' && *end != '\n') ++end;
        if (end != p && *p != '#') read_definition({p, end});
        p = end;
        while (*p == '\r' || *p == '\n') ++p;
    }
    // The line readers pointed into this text, so nothing from them may be kept past here.
    mfree(text);
}

void object_reset() {
    // Every slot is freed before the list is reread, so no slot keeps an animation index into the
    // old definitions.
    for (object_instance& s : object_slots) s = {};
    read_object_list(object_list_name);
}

int32_t object_start(const object_start_request& request) {
    // Key 0 marks a free slot, so an unkeyed request is stored as 999 to mark its slot busy. Only
    // nonzero keys are checked for a duplicate, which returns -1; any number of unkeyed objects
    // may share 999.
    const int32_t key = request.key == 0 ? 999 : request.key;
    if (request.key != 0 && object_running(key)) return -1;
    int32_t slot = -1;
    for (int32_t i = 0; i < object_slot_max && slot < 0; ++i)
        if (object_slots[i].key == 0) slot = i;
    // Ties keep the lowest slot, since only a strictly later start_tick replaces it.
    if (slot < 0) {
        // All busy: the most recently started slot is taken over.
        slot = 0;
        for (int32_t i = 1; i < object_slot_max; ++i)
            if (object_slots[i].start_tick > object_slots[slot].start_tick) slot = i;
    }
    object_instance& s = object_slots[slot];
    // The animation runs from this tick. object_start does not set current_frame; the next
    // object_advance does.
    s.start_tick = game_clock.load(std::memory_order_relaxed);
    s.key = key;
    s.kind = request.kind;
    s.animation = request.animation;
    s.mode = request.mode;
    s.duration = request.duration;
    s.callback = request.callback;
    s.argument = request.argument;
    s.pose = request.pose;
    return slot;
}

int32_t object_running(int32_t key) {
    // Key 0 never counts as running, since free slots carry it.
    if (key == 0) return 0;
    for (const object_instance& s : object_slots)
        if (s.key == key) return 1;
    return 0;
}

void object_restart(int32_t slot) {
    if (valid_slot(slot)) object_slots[slot].start_tick = game_clock.load(std::memory_order_relaxed);
}
void object_set_key(int32_t slot, int32_t key) {
    if (valid_slot(slot)) object_slots[slot].key = key;
}
// Also jumps to the new animation's first frame. start_tick is left alone, so frames go on
// counting from the original start.
void object_set_anim(int32_t slot, int32_t animation) {
    if (!valid_slot(slot) || animation < 0 || animation >= object_list_max) return;
    object_slots[slot].animation = animation;
    object_slots[slot].current_frame = anim_defs[animation].first_frame;
}
void object_set_mode(int32_t slot, int32_t mode) {
    if (valid_slot(slot)) object_slots[slot].mode = mode;
}
void object_set_duration(int32_t slot, int32_t duration) {
    if (valid_slot(slot)) object_slots[slot].duration = duration;
}
void object_clear_callback(int32_t slot) {
    if (valid_slot(slot)) object_slots[slot].callback = nullptr;
}
world_pose* object_pose(int32_t slot) { return valid_slot(slot) ? &object_slots[slot].pose : nullptr; }
void object_stop(int32_t slot) {
    if (valid_slot(slot)) object_slots[slot].key = 0;
}

// While paused, nothing advances or ends, but busy slots are still drawn. A slot ended during its
// advance is skipped by the second key check, unless its callback kept the key.
void object_frame(int32_t view) {
    const bool paused = timer_pause.load(std::memory_order_relaxed) != 0;
    for (int32_t i = 0; i < object_slot_max; ++i) {
        if (object_slots[i].key == 0) continue;
        if (!paused) object_advance(i);
        if (object_slots[i].key != 0) object_draw(i, view);
    }
}
