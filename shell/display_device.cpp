// The 3D kit's display device, started from the settings of "dosrw.ini".
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "platform/files.h"
#include "platform/kit3d/kit3d.h"
#include "shell/misc.h"
#include "shell/screen.h"

namespace {
// Longer lines arrive from fgets in pieces, and each piece is parsed as its own line.
constexpr int settings_line_size = 256;

// Case-insensitive prefix match, so any key that merely begins the line, such as "widthx=",
// counts.
bool starts_with_key(const char* line, const char* key) { return strncasecmp(line, key, std::strlen(key)) == 0; }

// Yes/no value: 1 on, 0 off, -1 neither.
int yes_no(const char* value) {
    // Unlike the keys, case-sensitive and with no leading spaces: "Yes" or " yes" gives -1.
    if (std::strncmp(value, "yes", 3) == 0) return 1;
    if (std::strncmp(value, "no", 2) == 0) return 0;
    return -1;
}

// Applies one line; false when it sets nothing.
bool apply_setting(const char* line, device_settings& s) {
    // The value follows the last '=' on the line.
    const char* equals = std::strrchr(line, '=');
    if (equals == nullptr) return false;
    const char* value = equals + 1;
    struct number_key {
        const char* key;
        int32_t device_settings::*field;
    };
    static const number_key numbers[] = {
        {"zbufferdepth", &device_settings::zbufferdepth},
        {"texturesize", &device_settings::texturesize},
        {"width", &device_settings::width},
        {"height", &device_settings::height},
        {"depth", &device_settings::depth},
        {"dacsize", &device_settings::dacsize},
    };
    for (const auto& n : numbers) {
        if (starts_with_key(line, n.key)) {
            // strtol gives 0 when the value has no digits.
            s.*(n.field) = static_cast<int32_t>(std::strtol(value, nullptr, 10));
            return true;
        }
    }
    static const number_key switches[] = {
        {"doublebuffer", &device_settings::doublebuffer},
        {"gamma", &device_settings::gamma},
    };
    for (const auto& n : switches) {
        if (starts_with_key(line, n.key)) {
            int v = yes_no(value);
            // A switch whose value is neither yes nor no sets nothing and is reported as a parsing
            // error.
            if (v < 0) return false;
            s.*(n.field) = v;
            return true;
        }
    }
    return false;
}
}  // namespace

void read_device_settings(const char* settings_name, device_settings& s) {
    // Defaults, kept for every setting the file lacks and in full when it cannot be opened.
    s = {320, 200, 8, 0, 0, 6, 0, 0};
    std::string name;
    if (settings_name != nullptr && *settings_name != '\0') {
        name = settings_name;
    } else {
        const char* home = std::getenv("RWHOME");
        // Without a name, the file is looked for in RWHOME or, if that is unset, the current
        // directory.
        name = std::string(home ? home : ".") + "\\dosrw.ini";
    }
    std::FILE* f = dos_fopen(resolve_path(name.c_str()), "r");
    if (f == nullptr) return;
    char line[settings_line_size];
    while (std::fgets(line, sizeof line, f) != nullptr) {
        // Comment lines, section headers and blank lines are skipped without a report.
        if (line[0] == ';' || line[0] == '[' || line[0] == '\n' || line[0] == '\0') continue;
        if (apply_setting(line, s)) continue;
        char shown[settings_line_size];
        size_t n = 0;
        // Only the leading printable part is shown, which also drops the trailing newline.
        while (line[n] != '\0' && static_cast<unsigned char>(line[n]) >= 32 &&
               static_cast<unsigned char>(line[n]) < 127)
            ++n;
        // Code 127 is a control character too; 128 and above end the line as well.
        std::memcpy(shown, line, n);
        shown[n] = '\0';
        std::printf("Parsing error \"%s\" ignored.\n", shown);
    }
    std::fclose(f);
}

// Takes the first mode whose width, height and depth all match, requiring flag bit 0 when double
// buffering is asked. It returns 0 and leaves index untouched when the count query fails or
// nothing matches.
int choose_display_mode(int32_t width, int32_t height, int32_t depth, int32_t double_buffer, int32_t& index) {
    int32_t count = 0;
    if (rw_device_info(rw_info_mode_count, &count, sizeof count) == 0) return 0;
    for (int32_t i = 0; i < count; ++i) {
        rw_display_mode mode{};
        if (rw_device_control(rw_ctl_mode_info, i, &mode, sizeof mode) == 0) continue;
        if (mode.width != width || mode.height != height || mode.depth != depth) continue;
        if (double_buffer && !(mode.flags & 1)) continue;
        index = i;
        return 1;
    }
    return 0;
}

// Returns 0 on success, or 5, 4, 3, 1 or 2 for a failed library start, device choice, device open,
// mode search or device start. Each failure closes what was already opened.
int start_device(const char* preferred_name, int32_t parameter, const char* settings_name) {
    device_settings s;
    read_device_settings(settings_name, s);

    if (!rw_library_open()) {
        std::printf("Cant start the library\n");
        return 5;
    }
    const rw_device_desc* devices = nullptr;
    rw_device_list(&devices);
    rw_device_requirement requirement{};
    requirement.depth = s.depth;
    requirement.double_buffer = s.doublebuffer;
    // A zero setting leaves that requirement at its zero-initialised value.
    if (s.zbufferdepth != 0) requirement.zbuffer_depth = s.zbufferdepth;
    if (s.texturesize != 0) requirement.texture_size = s.texturesize;
    const rw_device_desc* chosen = rw_device_choose(&requirement, preferred_name);
    if (chosen == nullptr) {
        std::printf("Cant find a suitable device\n");
        rw_library_close();
        return 4;
    }
    if (!rw_device_open(chosen->name)) {
        std::printf("Cant open the device\n");
        rw_library_close();  // nothing else would close it
        return 3;
    }
    int32_t mode = 0;
    if (!choose_display_mode(s.width, s.height, s.depth, s.doublebuffer, mode)) {
        rw_device_close();
        rw_library_close();
        return 1;
    }
    // The mode is set before double buffering, gamma and DAC width; the results of these calls are
    // not checked.
    rw_device_control(rw_ctl_mode, mode, nullptr, 0);
    rw_device_control(rw_ctl_double_buffer, s.doublebuffer ? 1 : 0, nullptr, 0);
    rw_device_control(rw_ctl_gamma, s.gamma ? 1 : 0, nullptr, 0);
    rw_device_control(rw_ctl_dac_width, s.dacsize, nullptr, 0);
    if (!rw_device_start(parameter)) {
        std::printf("Cant start the device \n");
        rw_device_close();
        rw_library_close();
        return 2;
    }
    return 0;
}
