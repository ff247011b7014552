/*
 * Checks that the ownship layout in the end-to-end Python scripts matches the game's own_file_head
 * record. The test reads e2e_files.py as text and cuts out the OWN_FILE_HEAD list. Each entry
 * becomes a name, an offset and a byte size taken from its struct format. These are compared in
 * order against offsetof and sizeof of the C++ fields, and the field sizes must add up to the
 * whole record.
 */
#include "sim/world_files.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct field {
    std::string name;
    size_t offset;
    size_t size;
    bool operator==(const field&) const = default;
};

// The bytes a Python struct format ("<3f") covers.
size_t format_size(const std::string& format) {
    // Only counts with i, f or d letters are summed, so "<3f" gives 3*4 = 12 and "d" gives 8; the
    // byte-order sign is skipped.
    const std::regex item("(\\d*)([ifd])");
    size_t size = 0;
    for (auto it = std::sregex_iterator(format.begin(), format.end(), item); it != std::sregex_iterator(); ++it) {
        const std::string count = (*it)[1];
        size += (count.empty() ? 1 : std::stoul(count)) * ((*it)[2] == "d" ? 8 : 4);
    }
    return size;
}

// The end-to-end scripts change the ownship file through the layout in
// e2e_files.py: it must name the fields of the record the game reads.
TEST(world_files, the_e2e_scripts_ownship_layout_is_the_games) {
    std::ifstream in(std::string(GAME_TEST_FIXTURES) + "/../e2e/e2e_files.py");
    ASSERT_TRUE(in) << "tests/e2e/e2e_files.py";
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    const size_t start = all.find("OWN_FILE_HEAD = [");
    ASSERT_NE(start, std::string::npos);
    // The list ends at the first closing bracket after its opening.
    const std::string list = all.substr(start, all.find(']', start) - start);
    std::vector<field> python;
    const std::regex entry("\\(\"(\\w+)\", (\\d+), \"([^\"]+)\"\\)");
    for (auto it = std::sregex_iterator(list.begin(), list.end(), entry); it != std::sregex_iterator(); ++it)
        python.push_back({(*it)[1], std::stoul((*it)[2]), format_size((*it)[3])});

#define FIELD(f) \
    field { #f, offsetof(own_file_head, f), sizeof(own_file_head::f) }
    const std::vector<field> game = {FIELD(type),       FIELD(side),          FIELD(airborne), FIELD(speed),
                                     FIELD(height),     FIELD(north),         FIELD(east),     FIELD(angles),
                                     FIELD(gun_rounds), FIELD(chaff),         FIELD(flares),   FIELD(stations),
                                     FIELD(fuel),       FIELD(waypoint_count)};
#undef FIELD
    // Order matters: names, offsets and sizes must match entry by entry.
    EXPECT_EQ(python, game);
    size_t covered = 0;
    for (const field& f : game) covered += f.size;
    // If the sizes add up to the record's size, there is no padding or field the list leaves out.
    EXPECT_EQ(covered, sizeof(own_file_head));
}

}  // namespace
