// Mutated model scripts, run under the sanitizers: every read ends in a model
// or an error code, never a crash, and leaves the kit as it found it. The seed
// is fixed, so a failure repeats; inputs that once broke the reader are kept in
// tests/fixtures/rwx/ and read first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/kit3d/kit3d.h"
#include "render/rwx.h"
#include "render/rwx_internal.h"
#include "tests/support/trap.h"

namespace {

// Deterministic generator, so one seed always replays the same run of mutations. Each step
// multiplies the 64-bit state and adds a constant, wrapping modulo 2^64. next returns the top 31
// bits of the new state (s >> 33).
struct rng {
    uint64_t s;
    uint32_t next() {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(s >> 33);
    }
    // Maps a draw onto 0..n-1 by remainder. An n of 0 gives 0 rather than dividing by zero.
    uint32_t below(uint32_t n) { return n ? next() % n : 0; }
};

// Words that steer mutations toward the reader's edges.
// clang-format off
const char* const dictionary[] = {
    "modelbegin", "modelend", "clumpbegin", "clumpend", "protobegin p", "protoend", "protoinstance p",
    "protoinstancegeometry p", "include inc.rwx", "includegeometry inc.rwx", "include self.rwx", "vertex 1 2 3",
    "uv 0.5 0.5", "normal 0 0 1", "polygon 3 1 2 3", "polygon 256", "triangle 1 2 3", "quad 1 2 3 4", "tag",
    "block 1 2 3", "cylinder 1 2 3 8", "cone 1 2 5", "disc 1 2 6", "sphere 1 2", "hemisphere 1 3",
    "transformbegin", "transformend", "jointtransformbegin", "jointtransformend", "materialbegin", "materialend",
    "translate 1 2 3", "rotate 0 1 0 45", "rotatejoint 1 0 0 30", "scale 2 2 2", "identity", "identityjoint",
    "transform 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1", "color 1 0 0", "surface", "Intrinsic", "opacity 0.5",
    "texture null", "texture nosuch", "mask", "texturemodes lit", "materialmodes double", "hints hs", "null",
    "axisalignment xyz", "geometrysampling solid", "lightsampling vertex", "texturedithering on",
    "texturegammacorrection off", "trace on", "0", "-1", "2147483647", "-2147483648", "99999999999", "1e39",
    "-0", "nan", "\"", "\\", "#", "\n", "\r\n", "\f", "\x1A", "\t", " ", "\"\"",
};
// clang-format on

std::string mutate(std::string s, rng& r) {
    // Each case applies from 1 to 6 mutations, one after another, to the same text.
    int steps = 1 + static_cast<int>(r.below(6));
    for (int i = 0; i < steps; ++i) {
        // The position may equal the text's size, so inserts can land at the very end. For a
        // 10-byte text, below(11) gives 0..10.
        size_t at = s.empty() ? 0 : r.below(static_cast<uint32_t>(s.size() + 1));
        // Seven kinds of change, 0 to 6; the default branch takes 6.
        switch (r.below(7)) {
            case 0:  // flip a byte
                // at can be one past the last byte, so it is clamped onto the last byte.
                if (!s.empty()) s[std::min(at, s.size() - 1)] = static_cast<char>(r.below(256));
                break;
            case 1:  // insert a dictionary word
                // The spaces around the word keep it from joining the bytes on either side into
                // one longer token.
                s.insert(at, std::string(" ") + dictionary[r.below(sizeof dictionary / sizeof *dictionary)] + " ");
                break;
            case 2: {  // delete a run
                size_t n = r.below(40);
                // erase clips n at the end of the text. At the end itself there is nothing to
                // delete, and the step does nothing.
                if (at < s.size()) s.erase(at, n);
                break;
            }
            case 3: {  // repeat a run
                size_t n = r.below(200);
                // substr also clips, so a run near the end comes out shorter. The copy goes in
                // front of the run it was taken from, doubling it in place.
                if (at < s.size()) s.insert(at, s.substr(at, n));
                break;
            }
            case 4:  // cut the end off
                // at is never beyond the size, so this only shortens the text or leaves it as it
                // is.
                s.resize(at);
                break;
            case 5:  // a digit changed into another
                // Changes only the first digit at or after at. If no digit follows, the step does
                // nothing.
                for (size_t k = at; k < s.size(); ++k)
                    if (s[k] >= '0' && s[k] <= '9') {
                        s[k] = static_cast<char>('0' + r.below(10));
                        break;
                    }
                break;
            default:  // a line from elsewhere in the script
                if (!s.empty()) {
                    // Copies from a random byte up to and including the next line feed (end - from
                    // + 1 bytes), or to the end of the text when no line feed follows. The copy is
                    // often the tail of a line rather than a whole one.
                    size_t from = r.below(static_cast<uint32_t>(s.size()));
                    size_t end = s.find('\n', from);
                    s.insert(at, s.substr(from, end == std::string::npos ? std::string::npos : end - from + 1));
                }
                break;
        }
        // Repeated runs and line copies could otherwise grow the text from step to step; the cap
        // keeps every case at 20000 bytes or less.
        if (s.size() > 20000) s.resize(20000);
    }
    return s;
}

// Reads the bytes unchanged in binary mode, so carriage returns and Ctrl-Z bytes in a kept input
// reach the reader as they were saved.
std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Snapshot of the kit state a read must restore. The defaulted == compares every field, so any
// change fails the check.
struct kit_state {
    int matrix, joint, material, dithering, gamma, trace, contexts;
    bool operator==(const kit_state&) const = default;
};
// Taken just before and just after each read. The joint stack is reached through model_joint_stack
// while the fixture holds the library open.
kit_state kit_now() {
    return {rw_current_matrix_depth(),     rw_matrix_stack_depth(model_joint_stack()),
            rw_material_stack_depth(),     rw_texture_dithering(),
            rw_texture_gamma_correction(), model_trace,
            model_parse_context_count()};
}

// Opens the library for each test and sets the shape path to ".", so scripts written with
// drive.write are found by bare name.
struct fuzz_fixture : ::testing::Test {
    trap_exit trap;
    temp_drive drive;
    void SetUp() override {
        ASSERT_EQ(rw_library_open(), 1);
        shape_path_set(".", 1);
        // Gives the dictionary words "include inc.rwx" and "includegeometry inc.rwx" a real
        // triangle clump to load.
        drive.write("inc.rwx", "clumpbegin\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\ntriangle 1 2 3\nclumpend\n");
        // Drops any code left from opening, so the first check starts with nothing pending.
        rw_error_take();
    }
    void TearDown() override {
        rw_library_close();
        rw_error_take();
    }
    // One read of a script: a model or an error, and the kit as before.
    void check(const std::string& text, const std::string& what) {
        // Every case is saved as self.rwx, so a mutation that inserts "include self.rwx" makes the
        // script include itself.
        drive.write("self.rwx", text);
        kit_state before = kit_now();
        rw_clump* c = model_read_file("self.rwx");
        int error = rw_error_take();
        // A fatal assert ends this check at once. The loop then sees HasFatalFailure and saves the
        // input.
        ASSERT_EQ(kit_now(), before) << what;
        if (c != nullptr) {
            // A model may come back with a code pending only for 0, 41 or 42. These are the
            // polygon vertex-count codes that the reader skips while it goes on.
            EXPECT_TRUE(error == 0 || error == 41 || error == 42) << what << " error " << error;
            rw_clump_destroy(c);
        }
        // Takes any pending code even when no model came back, so the next case starts clear.
        rw_error_take();
    }
};

// Replays every saved input in the fixtures directory. Each must pass the same check as a fresh
// mutation.
TEST_F(fuzz_fixture, kept_inputs_read_safely) {
    std::filesystem::path dir = std::filesystem::path(GAME_TEST_FIXTURES) / "rwx";
    int count = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        check(read_file(e.path()), e.path().filename().string());
        ++count;
    }
    // An empty or missing set of kept inputs fails here instead of passing silently.
    EXPECT_GT(count, 0);
}

TEST_F(fuzz_fixture, mutated_scripts_end_in_a_model_or_an_error) {
    std::vector<std::string> seeds;
    // Only scripts under 6000 bytes become seeds, which keeps each mutated case small.
    for (const auto& e : std::filesystem::directory_iterator(std::string(GAME_DATA_SOURCE) + "/scripts"))
        if (e.path().extension() == ".rwx" && std::filesystem::file_size(e.path()) < 6000)
            seeds.push_back(read_file(e.path()));
    // Sorting fixes the seed order, which the directory listing does not. With the fixed rng seed,
    // case i is then the same text on every machine.
    std::sort(seeds.begin(), seeds.end());
    // A hand-written seed that reaches prototypes, vertex uv options, a nested clump, a sphere and
    // an include, even if no game script has them all.
    seeds.push_back(
        "modelbegin\nprotobegin p\nblock 1 1 1\nprotoend\nclumpbegin\nprotoinstance p\nvertex 1 1 1 uv 0 1\n"
        "clumpbegin\nsphere 1 1\nclumpend\ninclude inc.rwx\nclumpend\nmodelend\n");
    ASSERT_FALSE(seeds.empty());
    // FUZZ_SEED replaces the fixed seed, giving a different but still repeatable run.
    rng r{static_cast<uint64_t>(std::getenv("FUZZ_SEED") ? std::atoll(std::getenv("FUZZ_SEED")) : 20261212)};
    // FUZZ_CASES sets the number of cases, 3000 by default.
    const int cases = std::getenv("FUZZ_CASES") ? std::atoi(std::getenv("FUZZ_CASES")) : 3000;
    for (int i = 0; i < cases; ++i) {
        // The seed is picked with the same rng before mutate draws from it. Replaying a failure
        // therefore needs every earlier case to run too.
        const std::string& seed = seeds[r.below(static_cast<uint32_t>(seeds.size()))];
        std::string text = mutate(seed, r);
        check(text, "case " + std::to_string(i));
        // On the first fatal failure the text is written to rwx_fuzz_case_<i>.rwx in the working
        // directory, and the test stops.
        if (HasFatalFailure()) {
            // Keep the input for a regression fixture.
            std::ofstream(std::string("rwx_fuzz_case_") + std::to_string(i) + ".rwx", std::ios::binary) << text;
            return;
        }
    }
}

}  // namespace
