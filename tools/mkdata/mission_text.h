// The readable sources of the mission world files: plain text of one entry a
// line, a keyword followed by its values; "#" starts a comment. A quoted value
// may hold blanks ("QOR AB"). mkdata turns each "NAME.EXT.txt" under
// data/theater into the binary "NAME.EXT" beside it in the data root.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/mkdata/mkdata.h"

namespace mkdata {

struct text_line {
    std::string file;
    int number = 0;
    std::string key;
    std::vector<std::string> values;

    // Stops mkdata with the file, line and message.
    [[noreturn]] void fail(const std::string& message) const;
    void need(size_t count) const;  // exactly this many values
    double num(size_t i) const;
    float f(size_t i) const { return static_cast<float>(num(i)); }
    int32_t i(size_t i) const;
    const std::string& str(size_t i) const;
};

std::vector<text_line> read_text_source(const std::string& path);

// Every source under ctx.source/theater whose name ends in ext + ".txt"
// (".own.txt"), with the data-root name of its binary ("theater/qor/demo1.own").
struct text_source {
    std::string path, output;
};
std::vector<text_source> text_sources(const context& ctx, const std::string& ext);

constexpr double degrees_to_radians = 3.14159265358979323846 / 180.0;

}  // namespace mkdata
