// The headless backend: no window, input from a script, virtual time.
//
// Virtual time runs in 1/7200 s and advances only while the program waits:
// each poll of its input or of the retrace status costs one unit, a wait for a
// key or for time runs to the next 100 Hz tick. The run repeats to the byte.
//
// The script may be a stream (a FIFO) that a driver writes as it watches the
// run: its lines are read as they come, and virtual time never passes the
// latest tick read, so the driver answers what a "look" line showed it before
// the game moves on. Waiting on the stream costs no virtual time: the run is
// the one the same lines from a file would give.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/host_internal.h"
#include "platform/host/keymap.h"
#include "platform/mono.h"
#include "platform/process.h"

namespace {
// A menu look answered at once (the flight loop answers its own).
void answer_menu_look(const char* file);
}  // namespace

namespace {
constexpr uint64_t units_per_tick = host_units_per_second / 100;    // 72
constexpr uint64_t units_per_retrace = host_units_per_second / 72;  // 100
constexpr uint64_t retrace_units = 4;  // the beam is in retrace for the first 4 units of each frame
constexpr uint64_t default_max_ticks = 360000;

enum class event_kind { key, pointer, joy_axis, joy_button, shot, monoshot, quit, look };
struct script_event {
    uint64_t tick;
    event_kind kind;
    // key: usage, down, ticks until its release (0: none); pointer: x, y,
    // buttons; joy: axis or button, down
    int a = 0, b = 0, c = 0;
    float value = 0;
    std::string file;
};

std::deque<script_event> g_events;  // in script order
// When each shot and monoshot line not yet taken will be: a line waits for
// the lines before it in the script, so at the latest tick up to it.
std::deque<uint64_t> g_shot_ticks;
bool g_draw_all = true;  // every frame drawn (GAME_HEADLESS_DRAW is not "shots")
// A frame is drawn this many ticks before a shot, so the shot finds it whole.
constexpr uint64_t shot_lead_ticks = 30;
std::vector<script_event> g_releases;  // key ups of presses, by tick
uint64_t g_time = 0;
// A shown frame's cost in virtual ms, drawn from LOW to HIGH (0: none).
uint64_t g_frame_ms_low = 0, g_frame_ms_high = 0, g_frame_draw = 1;
uint64_t g_max_ticks = default_max_ticks;
void (*g_tick)() = nullptr;
// A script read as a stream: open until its writer closes it.
std::FILE* g_stream = nullptr;
std::string g_stream_name;
int g_stream_line = 0;
uint64_t g_horizon = 0;  // the latest tick of the lines read
// Looks asked for and not yet written; while one waits, time runs on past the
// horizon to the pass of the flight loop that writes it.
std::deque<std::string> g_looks;
bool g_looks_served = false;  // the flight loop writes them
int g_hz = 0;
uint64_t g_timer_ticks = 0;  // callbacks made since the timer started
uint64_t g_timer_base = 0;

void fail(const std::string& source, int line, const std::string& text, const char* why) {
    std::fprintf(stderr, "headless: %s line %d cannot be read (%s): %s\n", source.c_str(), line, why, text.c_str());
}

bool parse_uint(const std::string& s, uint64_t& out) {
    if (s.empty() || s.size() > 18) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    out = std::strtoull(s.c_str(), nullptr, 10);
    return true;
}

bool parse_int(const std::string& s, int low, int high, int& out) {
    uint64_t v;
    if (!parse_uint(s, v) || v < static_cast<uint64_t>(low) || v > static_cast<uint64_t>(high)) return false;
    out = static_cast<int>(v);
    return true;
}

bool parse_float(const std::string& s, float low, float high, float& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    float v = std::strtof(s.c_str(), &end);
    if (errno != 0 || end == nullptr || *end != '\0' || !(v >= low && v <= high)) return false;
    out = v;
    return true;
}

std::vector<std::string> split_words(const std::string& s) {
    std::vector<std::string> words;
    std::istringstream in(s);
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

// Words up to a trailing comment (a word beginning with "#" after the first
// `keep` words, which may themselves be "#", the key of that name).
std::vector<std::string> without_comment(std::vector<std::string> words, size_t keep) {
    for (size_t i = keep; i < words.size(); ++i)
        if (words[i][0] == '#') {
            words.resize(i);
            break;
        }
    return words;
}

bool parse_line(const std::string& raw, std::vector<script_event>& out, const char*& why) {
    std::string line = raw;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    std::vector<std::string> words = split_words(line);
    if (words.empty() || words[0][0] == '#') return true;
    why = "expected: TICK COMMAND ...";
    if (words.size() < 2) return false;
    uint64_t tick;
    if (!parse_uint(words[0], tick)) {
        why = "the tick is not a whole number";
        return false;
    }
    const std::string verb = words[1];
    script_event e{};
    e.tick = tick;
    if (verb == "key") {
        // The name may hold blanks ("Keypad 5", "Left Shift"); the action ends it.
        size_t action = 0;
        for (size_t i = 3; i < words.size(); ++i)
            if (words[i] == "down" || words[i] == "up" || words[i] == "press") {
                action = i;
                break;
            }
        why = "expected: TICK key NAME down|up|press";
        if (action == 0 || without_comment(words, action + 1).size() != action + 1) return false;
        std::string name = words[2];
        for (size_t i = 3; i < action; ++i) name += " " + words[i];
        const key_entry* key = key_by_name(name.c_str());
        why = "unknown key name";
        if (key == nullptr) return false;
        e.kind = event_kind::key;
        e.a = key->usage;
        e.b = words[action] != "up";
        if (words[action] == "press") e.c = 2;  // released two ticks later
        out.push_back(e);
        return true;
    }
    if (verb == "text") {
        // The rest of the line, as it stands, one character every two ticks.
        size_t at = line.find("text");
        std::string text = at + 5 <= line.size() ? line.substr(at + 5) : std::string();
        why = "expected: TICK text STRING";
        if (text.empty()) return false;
        uint64_t t = tick;
        for (char ch : text) {
            bool shift = false;
            const key_entry* key = key_for_char(ch, shift);
            why = "a character no key types";
            if (key == nullptr) return false;
            if (shift) out.push_back({t, event_kind::key, 225, 1, 1, 0, {}});
            out.push_back({t, event_kind::key, key->usage, 1, 1, 0, {}});
            t += 2;
        }
        return true;
    }
    words = without_comment(words, 2);
    if (verb == "mouse") {
        why = "expected: TICK mouse X Y [BUTTONS] inside 640 x 480, buttons 0..7";
        if (words.size() != 4 && words.size() != 5) return false;
        e.kind = event_kind::pointer;
        if (!parse_int(words[2], 0, 639, e.a) || !parse_int(words[3], 0, 479, e.b)) return false;
        if (words.size() == 5 && !parse_int(words[4], 0, 7, e.c)) return false;
        out.push_back(e);
        return true;
    }
    if (verb == "joy") {
        why = "expected: TICK joy x|y|throttle|rudder VALUE (-1.0 .. 1.0)";
        if (words.size() != 4) return false;
        static const char* axes[] = {"x", "y", "throttle", "rudder"};
        e.kind = event_kind::joy_axis;
        e.a = -1;
        for (int i = 0; i < 4; ++i)
            if (words[2] == axes[i]) e.a = i;
        if (e.a < 0 || !parse_float(words[3], -1.0f, 1.0f, e.value)) return false;
        out.push_back(e);
        return true;
    }
    if (verb == "joybutton") {
        why = "expected: TICK joybutton N down|up";
        if (words.size() != 4 || !parse_int(words[2], 0, 31, e.a)) return false;
        if (words[3] != "down" && words[3] != "up") return false;
        e.kind = event_kind::joy_button;
        e.b = words[3] == "down";
        out.push_back(e);
        return true;
    }
    if (verb == "shot" || verb == "monoshot") {
        why = verb == "shot" ? "expected: TICK shot FILE" : "expected: TICK monoshot FILE";
        if (words.size() != 3) return false;
        e.kind = verb == "shot" ? event_kind::shot : event_kind::monoshot;
        e.file = words[2];
        out.push_back(e);
        return true;
    }
    if (verb == "look") {
        why = "expected: TICK look FILE";
        if (words.size() != 3) return false;
        e.kind = event_kind::look;
        e.file = words[2];
        out.push_back(e);
        return true;
    }
    if (verb == "quit") {
        why = "expected: TICK quit";
        if (words.size() != 2) return false;
        e.kind = event_kind::quit;
        out.push_back(e);
        return true;
    }
    why = "unknown command";
    return false;
}

void deliver(const script_event& e) {
    switch (e.kind) {
        case event_kind::key: host_detail::key_event(static_cast<uint16_t>(e.a), e.b != 0); break;
        case event_kind::pointer:
            host_detail::pointer_event(e.a, e.b);
            host_detail::buttons_event(static_cast<uint32_t>(e.c));
            break;
        case event_kind::joy_axis: host_detail::joy_axis_event(e.a, e.value); break;
        case event_kind::joy_button: host_detail::joy_button_event(e.a, e.b != 0); break;
        case event_kind::shot:
            if (!host_detail::write_frame_bmp(e.file.c_str()))
                std::fprintf(stderr, "headless: cannot write %s\n", e.file.c_str());
            break;
        case event_kind::monoshot:
            // The page the second display's monitor shows, 720 x 348.
            if (mono_shown_memory() == nullptr)
                std::fprintf(stderr, "headless: no second display is fitted (GAME_MONO=1); %s not written\n",
                             e.file.c_str());
            else if (!mono_dump_bmp(e.file.c_str()))
                std::fprintf(stderr, "headless: cannot write %s\n", e.file.c_str());
            break;
        case event_kind::quit: host_detail::quit_event(); break;
        case event_kind::look:
            if (g_looks_served) g_looks.push_back(e.file);
            else answer_menu_look(e.file.c_str());
            break;
    }
}

uint64_t tick_now() { return g_time / units_per_tick; }

// Hands over every event whose tick has come: releases first, then the
// script's lines in order.
void deliver_due() {
    uint64_t now = tick_now();
    for (;;) {
        auto it = std::min_element(g_releases.begin(), g_releases.end(),
                                   [](const script_event& a, const script_event& b) { return a.tick < b.tick; });
        if (it == g_releases.end() || it->tick > now) break;
        script_event e = *it;
        g_releases.erase(it);
        deliver(e);
    }
    while (!g_events.empty() && g_events.front().tick <= now) {
        script_event e = g_events.front();
        g_events.pop_front();
        if (e.kind == event_kind::shot || e.kind == event_kind::monoshot) g_shot_ticks.pop_front();
        deliver(e);
        if (e.kind == event_kind::key && e.c > 0) {
            // The release keeps its own time, outside the script's order.
            script_event up = e;
            up.tick = now + static_cast<uint64_t>(e.c);
            up.b = 0;
            up.c = 0;
            g_releases.push_back(up);
        }
    }
    host_detail::repeat_keys(static_cast<double>(g_time) * 1000.0 / host_units_per_second);
}

// A shot is listed at the latest tick read by its line: the horizon.
void take_lines(const std::vector<script_event>& parsed) {
    for (const script_event& e : parsed) {
        g_horizon = std::max(g_horizon, e.tick);
        if (e.kind == event_kind::shot || e.kind == event_kind::monoshot) g_shot_ticks.push_back(g_horizon);
        g_events.push_back(e);
    }
}

// Reads the stream's next line; false once its writer has closed it.
bool read_stream_line() {
    std::string line;
    int c;
    while ((c = std::fgetc(g_stream)) != EOF && c != '\n') line += static_cast<char>(c);
    if (c == EOF && line.empty()) {
        std::fclose(g_stream);
        g_stream = nullptr;
        return false;
    }
    ++g_stream_line;
    std::vector<script_event> parsed;
    const char* why = "";
    if (!parse_line(line, parsed, why)) {
        fail(g_stream_name, g_stream_line, line, why);
        platform_exit(125);
    }
    take_lines(parsed);
    return true;
}

// Before the clock reaches `tick`, a stream must have given a line at or past
// it (or ended), unless a look is on its way. A line for the tick now (or an
// earlier one) is handed over as it comes: the look it may be waits on it.
void read_stream_through(uint64_t tick) {
    while (g_stream != nullptr && g_horizon < tick && g_looks.empty() && read_stream_line()) deliver_due();
}

// Moves virtual time on to `target`, calling the timer and handing over input
// on the way; the tick limit ends the run.
void advance_to(uint64_t target) {
    while (g_time < target) {
        read_stream_through(tick_now() + 1);
        uint64_t next_tick = (tick_now() + 1) * units_per_tick;
        uint64_t next_timer = UINT64_MAX;
        if (g_tick && g_hz > 0)
            next_timer = g_timer_base + (g_timer_ticks + 1) * host_units_per_second / static_cast<uint64_t>(g_hz);
        uint64_t step = std::min({target, next_tick, next_timer});
        g_time = step;
        if (g_time == next_timer) {
            ++g_timer_ticks;
            g_tick();
        }
        if (g_time == next_tick) {
            if (tick_now() >= g_max_ticks) {
                std::fprintf(stderr, "headless: tick limit reached\n");
                platform_exit(124);
            }
            deliver_due();
        }
    }
}
}  // namespace

bool host_headless_load_script(const char* text, const char* source_name) {
    std::vector<script_event> parsed;
    std::istringstream in(text ? text : "");
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const char* why = "";
        if (!parse_line(line, parsed, why)) {
            fail(source_name, number, line, why);
            return false;
        }
    }
    if (g_stream != nullptr) std::fclose(g_stream);
    g_stream = nullptr;
    g_events.clear();
    g_shot_ticks.clear();
    g_horizon = 0;
    g_looks.clear();
    take_lines(parsed);
    g_releases.clear();
    g_time = 0;
    g_timer_ticks = 0;
    g_timer_base = 0;
    return true;
}

uint64_t host_virtual_time() { return g_time; }

void host_looks_served(bool on) {
    g_looks_served = on;
    if (on) return;
    // No flight loop to answer what is still asked: the menus' answer.
    for (; !g_looks.empty(); g_looks.pop_front()) answer_menu_look(g_looks.front().c_str());
}

const char* host_look_due() { return g_looks.empty() ? nullptr : g_looks.front().c_str(); }

int host_look_write(const char* file, const char* state, const char* body) {
    // Written whole beside its place, then renamed: a reader never sees a part.
    const std::string part = std::string(file) + ".part";
    errno = 0;
    std::FILE* out = std::fopen(part.c_str(), "wb");
    if (out == nullptr) return errno != 0 ? errno : EIO;
    int err = 0;
    if (std::fprintf(out, "look %llu %s\n", static_cast<unsigned long long>(tick_now()), state) < 0)
        err = errno != 0 ? errno : EIO;
    if (err == 0 && body != nullptr) {
        std::FILE* in = std::fopen(body, "rb");
        if (in == nullptr) err = errno != 0 ? errno : EIO;
        char buffer[65536];
        size_t n;
        while (err == 0 && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
            if (std::fwrite(buffer, 1, n, out) != n) err = errno != 0 ? errno : EIO;
        if (in != nullptr) std::fclose(in);
    }
    if (std::fclose(out) != 0 && err == 0) err = errno != 0 ? errno : EIO;
    if (err == 0 && std::rename(part.c_str(), file) != 0) err = errno != 0 ? errno : EIO;
    if (err != 0) std::remove(part.c_str());
    return err;
}

void host_look_failed(const char* file, int err) {
    std::fprintf(stderr, "headless: cannot write the look %s (%s); the run ends\n", file, std::strerror(err));
    platform_exit(125);
}

namespace {
void answer_menu_look(const char* file) {
    if (const int err = host_look_write(file, "menu", nullptr)) host_look_failed(file, err);
}
}  // namespace

void host_look_done() {
    if (!g_looks.empty()) g_looks.pop_front();
}

void host_set_max_ticks(uint64_t ticks) { g_max_ticks = ticks; }

void host_headless_draw_for_shots(bool only) { g_draw_all = !only; }

bool host_headless_frame_cost(unsigned low_ms, unsigned high_ms) {
    if (low_ms > high_ms || high_ms > 1000) return false;
    g_frame_ms_low = low_ms;
    g_frame_ms_high = high_ms;
    g_frame_draw = 1;
    return true;
}

namespace host_detail {

void headless_start() {
    if (const char* v = std::getenv("GAME_MAX_TICKS")) {
        uint64_t t;
        if (parse_uint(v, t)) g_max_ticks = t;
        else
            std::fprintf(stderr, "headless: GAME_MAX_TICKS=%s is not a whole number; using %llu\n", v,
                         static_cast<unsigned long long>(g_max_ticks));
    }
    if (const char* v = std::getenv("GAME_HEADLESS_DRAW")) host_headless_draw_for_shots(std::strcmp(v, "shots") == 0);
    if (const char* v = std::getenv("GAME_HEADLESS_FRAME_MS"); v != nullptr && *v != '\0') {
        // "LOW-HIGH", or one figure for both.
        const std::string text(v);
        const size_t dash = text.find('-');
        const std::string low_text = text.substr(0, dash);
        const std::string high_text = dash == std::string::npos ? low_text : text.substr(dash + 1);
        uint64_t low = 0, high = 0;
        const bool read = parse_uint(low_text, low) && parse_uint(high_text, high) && high <= 1000;
        if (!read || !host_headless_frame_cost(static_cast<unsigned>(low), static_cast<unsigned>(high)))
            std::fprintf(stderr,
                         "headless: GAME_HEADLESS_FRAME_MS=%s is not LOW-HIGH in ms (0 to 1000); frames "
                         "cost nothing\n",
                         v);
    }
    const char* name = std::getenv("GAME_INPUT_SCRIPT");
    if (name == nullptr || *name == '\0') return;
    struct stat st {};
    if (::stat(name, &st) == 0 && S_ISFIFO(st.st_mode)) {
        host_headless_load_script("", name);
        g_stream = std::fopen(name, "rb");  // waits for the driver to open its end
        if (g_stream == nullptr) {
            std::fprintf(stderr, "headless: cannot open the input script %s\n", name);
            platform_exit(125);
        }
        g_stream_name = name;
        g_stream_line = 0;
        return;
    }
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "headless: cannot open the input script %s\n", name);
        platform_exit(125);
    }
    std::stringstream all;
    all << in.rdbuf();
    if (!host_headless_load_script(all.str().c_str(), name)) platform_exit(125);
}

bool headless_in_retrace() {
    advance_to(g_time + 1);
    return g_time % units_per_retrace < retrace_units;
}

void headless_poll() { advance_to(g_time + 1); }

void headless_present() {
    // The flight's frames only (while its loop serves looks): the Control
    // Center's screens are cheap to draw, and its fades and pictures keep the
    // pace a script's clicks are timed to.
    if (g_frame_ms_high == 0 || !g_looks_served) return;
    // Its own small generator: the game's draws are not touched.
    g_frame_draw = g_frame_draw * 6364136223846793005ull + 1442695040888963407ull;
    const uint64_t span = g_frame_ms_high - g_frame_ms_low + 1;
    const uint64_t ms = g_frame_ms_low + (g_frame_draw >> 33) % span;
    advance_to(g_time + ms * host_units_per_second / 1000);
}

void headless_wait_tick() { advance_to((tick_now() + 1) * units_per_tick); }

uint64_t headless_tick_count() { return tick_now(); }

bool headless_frame_seen() {
    if (g_draw_all) return true;
    return !g_shot_ticks.empty() && g_shot_ticks.front() <= tick_now() + shot_lead_ticks;
}

void headless_timer(void (*tick)(), int hz) {
    g_tick = tick;
    g_hz = hz;
    g_timer_ticks = 0;
    g_timer_base = g_time;
}

}  // namespace host_detail
