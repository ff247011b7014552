/*
 * Reads the keyword-and-values text sources and finds the ones to convert. read_text_source splits
 * each line into a key and its values, keeping a quoted stretch as one value and dropping whatever
 * follows an unquoted "#". The text_line accessors then check a value by position, and any bad
 * line ends the run through fail, which names the file, line and key. text_sources lists the
 * matching files under the theater folder in a fixed order.
 */
#include "tools/mkdata/mission_text.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace mkdata {

// Exits with status 1, so the accessors need no error value: a call that fails never returns to
// its caller.
void text_line::fail(const std::string& message) const {
    std::fprintf(stderr, "mkdata: %s:%d: %s: %s\n", file.c_str(), number, key.c_str(), message.c_str());
    std::exit(1);
}

void text_line::need(size_t count) const {
    if (values.size() != count)
        fail("needs " + std::to_string(count) + " values, has " + std::to_string(values.size()));
}

// The whole value must parse: "12x" fails because end stops short of the NUL, and "" fails because
// end equals s. An out-of-range value sets errno, and "inf" or "nan" fail isfinite.
double text_line::num(size_t k) const {
    if (k >= values.size()) fail("value " + std::to_string(k + 1) + " missing");
    const char* s = values[k].c_str();
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(s, &end);
    if (end == s || *end != 0 || errno != 0 || !std::isfinite(v)) fail("\"" + values[k] + "\" is not a number");
    return v;
}

int32_t text_line::i(size_t k) const {
    const double v = num(k);
    // Going through num lets "1e3" pass as 1000 while "2.5" fails; the range check comes before
    // the cast, so the conversion stays defined.
    if (v != std::trunc(v) || v < -2147483648.0 || v > 2147483647.0)
        fail("\"" + values[k] + "\" is not a whole number");
    return static_cast<int32_t>(v);
}

const std::string& text_line::str(size_t k) const {
    if (k >= values.size()) fail("value " + std::to_string(k + 1) + " missing");
    return values[k];
}

std::vector<text_line> read_text_source(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "mkdata: cannot read %s\n", path.c_str());
        std::exit(1);
    }
    std::vector<text_line> lines;
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        text_line l;
        l.file = path;
        l.number = number;
        std::vector<std::string> words;
        size_t p = 0;
        while (p < raw.size()) {
            const unsigned char c = static_cast<unsigned char>(raw[p]);
            // An unquoted "#" ends the line even in the middle of a word, since the word scan
            // below also stops at it; inside quotes it is kept.
            if (c == '#') break;
            if (std::isspace(c)) {
                ++p;
                continue;
            }
            if (c == '"') {
                const size_t close = raw.find('"', p + 1);
                if (close == std::string::npos) {
                    // The key is set first so that the message names the keyword; it is empty when
                    // the open quote is the line's first word.
                    l.key = words.empty() ? "" : words[0];
                    l.fail("unclosed quote");
                }
                words.push_back(raw.substr(p + 1, close - p - 1));
                p = close + 1;
                continue;
            }
            size_t e = p;
            while (e < raw.size() && !std::isspace(static_cast<unsigned char>(raw[e])) && raw[e] != '#') ++e;
            words.push_back(raw.substr(p, e - p));
            p = e;
        }
        // Blank and comment-only lines are skipped only after number was counted, so messages keep
        // the file's own line numbers.
        if (words.empty()) continue;
        l.key = words[0];
        l.values.assign(words.begin() + 1, words.end());
        lines.push_back(std::move(l));
    }
    return lines;
}

std::vector<text_source> text_sources(const context& ctx, const std::string& ext) {
    std::vector<text_source> out;
    const fs::path root = fs::path(ctx.source) / "theater";
    if (!fs::exists(root)) return out;
    const std::string suffix = ext + ".txt";
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        const std::string name = e.path().filename().string();
        if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        std::string rel = fs::relative(e.path(), ctx.source).generic_string();
        // Drops ".txt", so "theater/QOR/Demo1.own.txt" becomes "theater/qor/demo1.own";
        // generic_string gives "/" separators.
        rel.resize(rel.size() - 4);
        std::transform(rel.begin(), rel.end(), rel.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        out.push_back({e.path().string(), rel});
    }
    // Sorting by output name makes the order, and so the bytes written, independent of the
    // directory walk.
    std::sort(out.begin(), out.end(), [](const text_source& a, const text_source& b) { return a.output < b.output; });
    return out;
}

}  // namespace mkdata
