// mkdata SOURCE ROOT: copies the text sources of SOURCE into ROOT (names in lower
// case) and runs every registered generator. Deterministic: the same sources
// give the same bytes.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "tools/mkdata/mkdata.h"

namespace fs = std::filesystem;

namespace mkdata {

static std::map<std::string, generator_fn>& registry() {
    static std::map<std::string, generator_fn> r;
    return r;
}

int register_generator(const char* name, generator_fn fn) {
    registry()[name] = fn;
    return 0;
}

void write_file(const context& ctx, const std::string& relative, const std::vector<uint8_t>& bytes) {
    fs::path p = fs::path(ctx.root) / relative;
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "mkdata: cannot write %s\n", p.c_str());
        std::exit(1);
    }
}

void write_text(const context& ctx, const std::string& relative, const std::string& text) {
    write_file(ctx, relative, std::vector<uint8_t>(text.begin(), text.end()));
}

void bytes::f32(float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    u32(u);
}
void bytes::f64(double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    u32(static_cast<uint32_t>(u));
    u32(static_cast<uint32_t>(u >> 32));
}
void bytes::raw(const void* p, size_t n) {
    auto* b = static_cast<const uint8_t*>(p);
    data.insert(data.end(), b, b + n);
}
void bytes::str(const std::string& s, size_t field) {
    for (size_t i = 0; i < field; ++i) u8(i < s.size() && i + 1 < field ? static_cast<uint8_t>(s[i]) : 0);
}

}  // namespace mkdata

static std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkdata SOURCE ROOT\n");
        return 2;
    }
    mkdata::context ctx{argv[1], argv[2]};
    fs::create_directories(ctx.root);
    // The program's own folders, present even before anything is written into them.
    for (const char* d : {"pilots", "theater/qor/saved", "shots", "cockpit", "sfx"})
        fs::create_directories(fs::path(ctx.root) / d);

    if (fs::exists(ctx.source)) {
        for (const auto& e : fs::recursive_directory_iterator(ctx.source)) {
            if (!e.is_regular_file()) continue;
            fs::path rel = fs::relative(e.path(), ctx.source);
            if (rel.filename() == "README.md") continue;
            // The readable sources of binary files (".own.txt") are not copied: their generators read them.
            if (rel.extension() == ".txt") continue;
            fs::path dest = fs::path(ctx.root) / lower(rel.string());
            fs::create_directories(dest.parent_path());
            // The program reads DOS text: every line ends in a carriage return and a line feed.
            std::ifstream in(e.path(), std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::string dos;
            for (size_t i = 0; i < text.size(); ++i) {
                if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) dos.push_back('\r');
                dos.push_back(text[i]);
            }
            mkdata::write_text(ctx, lower(rel.string()), dos);
        }
    }
    for (const auto& [name, fn] : mkdata::registry()) fn(ctx);
    return 0;
}
