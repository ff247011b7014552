#include "cockpit/mask.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/error.h"
#include "shell/memstack.h"
#include "tests/shell/picture_fixture.h"

namespace {

using words = std::vector<uint16_t>;

struct mask_test : picture_fixture {
    window_rect rect{};
    words encode(const std::vector<uint8_t>& px, int width, int rows, bool coloured) {
        if (coloured) rle_mode_coloured();
        else rle_mode_plain();
        uint16_t* s = rle_encode_mask(px.data(), 0, width, rows, &rect);
        words w(s, s + rle_stream_words(s));
        mfree(s);
        return w;
    }
    // The stream without its preamble, its row ends and its end pair.
    static words body(const words& w) {
        words b;
        for (size_t i = 6; i + 2 < w.size(); i += 2) {
            if (w[i] == op_row_end) continue;
            b.push_back(w[i]);
            b.push_back(w[i + 1]);
        }
        return b;
    }
    // Runs f, which must end in a fatal error; returns its message.
    template <typename F>
    std::string fatal_message(F&& f, int32_t number) {
        EXPECT_EQ(fatal_number(f), number);
        return error_message;
    }
};

TEST_F(mask_test, window_runs_are_cut_at_four_pixel_columns) {
    struct {
        int start, length;
        words ops;
    } cases[] = {
        {2, 6, {0, 6}}, {2, 9, {0, 2, 20, 1, 0, 3}}, {0, 3, {0, 3}},      {0, 8, {20, 2}},
        {1, 7, {0, 7}}, {3, 6, {0, 1, 20, 1, 0, 1}}, {0, 640, {24, 160}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> row(640, 5);
        for (int x = c.start; x < c.start + c.length; ++x) row[x] = 0;
        words expected;
        if (c.start > 0) expected.insert(expected.end(), {4, static_cast<uint16_t>(c.start)});
        expected.insert(expected.end(), c.ops.begin(), c.ops.end());
        if (c.start + c.length < 640)
            expected.insert(expected.end(), {4, static_cast<uint16_t>(640 - c.start - c.length)});
        const words w = encode(row, 640, 1, false);
        EXPECT_EQ(body(w), expected) << c.start << "+" << c.length;
        EXPECT_EQ((words{w.begin(), w.begin() + 6}), (words{8, 0, 224, 2, 228, 22528}));
        EXPECT_EQ((words{w.end() - 4, w.end()}), (words{12, 0, 16, 2747}));
        EXPECT_EQ(rect.x, c.start);
        EXPECT_EQ(rect.width, c.length);
        EXPECT_EQ(rect.y, 0);
        EXPECT_EQ(rect.height, 1);
    }
}

TEST_F(mask_test, whole_window_half_is_rows_of_640_split_where_a_pass_crosses_a_bank) {
    const words w = encode(std::vector<uint8_t>(640 * 240, 0), 640, 240, false);
    // Where each pass reaches 64 KB: the top pass at rows 102 and 204, the
    // bottom pass (starting 22528 bytes into bank 2) at rows 67 and 169.
    const struct {
        int row, column;
        uint16_t code, bank;
    } cuts[] = {{67, 128, 224, 3}, {102, 256, 8, 1}, {169, 384, 224, 4}, {204, 512, 8, 2}};
    size_t i = 6;
    int cut = 0;
    for (int row = 0; row < 240; ++row) {
        if (cut < 4 && cuts[cut].row == row) {
            const int c = cuts[cut].column;
            words expected = {20, static_cast<uint16_t>(c / 4),        cuts[cut].code, cuts[cut].bank,
                              20, static_cast<uint16_t>((640 - c) / 4)};
            ASSERT_EQ((words{w.begin() + i, w.begin() + i + 6}), expected) << row;
            i += 6;
            ++cut;
        } else {
            ASSERT_EQ((words{w.begin() + i, w.begin() + i + 2}), (words{24, 160})) << row;
            i += 2;
        }
        ASSERT_EQ((words{w.begin() + i, w.begin() + i + 2}), (words{12, static_cast<uint16_t>(row)}));
        i += 2;
    }
    EXPECT_EQ((words{w.begin() + i, w.end()}), (words{16, 2747}));
    EXPECT_EQ(rect.x, 0);
    EXPECT_EQ(rect.y, 0);
    EXPECT_EQ(rect.width, 640);
    EXPECT_EQ(rect.height, 240);
}

TEST_F(mask_test, window_rectangle_spans_every_window_run_and_is_empty_without_one) {
    std::vector<uint8_t> px(640 * 240, 66);
    encode(px, 640, 240, true);
    EXPECT_EQ(rect.x, 640);
    EXPECT_EQ(rect.y, 480);
    EXPECT_EQ(rect.width, 0);
    EXPECT_EQ(rect.height, 0);
    for (int x = 100; x < 120; ++x) px[10 * 640 + x] = 0;
    for (int x = 300; x < 302; ++x) px[50 * 640 + x] = 0;
    px[30 * 640 + 90] = 0;
    encode(px, 640, 240, true);
    EXPECT_EQ(rect.x, 90);
    EXPECT_EQ(rect.y, 10);
    EXPECT_EQ(rect.width, 302 - 90);
    EXPECT_EQ(rect.height, 41);
}

TEST_F(mask_test, coloured_runs_map_to_their_ops_and_areas_count_pixel_pairs) {
    // Plain 0..9, area 1 (colour 2) 10..13, HUD 14..19, area 46 (colour 3)
    // 20..23, area 48 (colour 6) 24..27, plain to the end.
    std::vector<uint8_t> row(640, 66);
    for (int x = 10; x < 14; ++x) row[x] = 2;
    for (int x = 14; x < 20; ++x) row[x] = 160;
    for (int x = 20; x < 24; ++x) row[x] = 3;
    for (int x = 24; x < 28; ++x) row[x] = 6;
    EXPECT_EQ(body(encode(row, 640, 1, true)), (words{4, 10, 44, 2, 40, 3, 232, 2, 240, 2, 4, 612}));
    // In plain mode every colour but the window colour is plain cockpit.
    EXPECT_EQ(body(encode(row, 640, 1, false)), (words{4, 640}));
}

TEST_F(mask_test, plain_run_ending_on_an_odd_column_lends_its_last_pixel_to_the_area) {
    // Plain 0..4 (ends before column 5), area 5 (colour 14) 5..8, plain after.
    std::vector<uint8_t> row(640, 66);
    for (int x = 5; x < 9; ++x) row[x] = 14;
    // The area starts at column 4; five pixels become three pairs, the one
    // borrowed is given back by the next plain run.
    EXPECT_EQ(body(encode(row, 640, 1, true)), (words{4, 4, 60, 3, 4, 630}));
    // Before the window or the HUD nothing is lent.
    std::vector<uint8_t> hud(640, 66);
    for (int x = 6; x < 10; ++x) hud[x] = 160;
    hud[5] = 0;
    EXPECT_EQ(body(encode(hud, 640, 1, true)), (words{4, 5, 0, 1, 40, 2, 4, 630}));
}

TEST_F(mask_test, a_plain_run_reduced_to_nothing_is_left_out) {
    // Area 2 (colour 4) of 3 pixels from column 0 borrows column 3, which is
    // the whole next plain run; then another area on 4..5.
    std::vector<uint8_t> row(640, 66);
    for (int x = 0; x < 3; ++x) row[x] = 4;
    for (int x = 4; x < 6; ++x) row[x] = 9;
    EXPECT_EQ(body(encode(row, 640, 1, true)), (words{48, 2, 52, 1, 4, 634}));
}

TEST_F(mask_test, bad_masks_end_in_their_fatal_errors) {
    auto row_with = [](std::initializer_list<std::pair<int, uint8_t>> pixels) {
        std::vector<uint8_t> r(640, 66);
        for (auto [x, c] : pixels) r[x] = c;
        return r;
    };
    // Colour 7 is not a mask colour: its value goes to the exit report.
    EXPECT_EQ(fatal_message(
                  [&] {
                      encode(row_with({{20, 7}}), 640, 1, true);
                  },
                  207),
              "Val not found in table, so invalid colour in mask!");
    EXPECT_EQ(error_value, 7);
    std::vector<uint8_t> odd_start = row_with({{3, 160}, {4, 160}});
    EXPECT_EQ(fatal_message([&] { encode(odd_start, 640, 1, true); }, 299), "Hud starts on 3");
    std::vector<uint8_t> odd_length = row_with({{4, 160}, {5, 160}, {6, 160}});
    EXPECT_EQ(fatal_message([&] { encode(odd_length, 640, 1, true); }, 299), "Hud runcount of:3");
    // An odd area after a window run at the end of the row borrows a pixel
    // that nothing gives back.
    std::vector<uint8_t> unbalanced(640, 0);
    for (int x = 637; x < 640; ++x) unbalanced[x] = 2;
    EXPECT_EQ(fatal_message([&] { encode(unbalanced, 640, 1, true); }, 299), "Vex debug error");
    EXPECT_STREQ(error_file, "Linecount=641, i=0");
}

TEST_F(mask_test, a_stream_too_long_for_the_scratch_block_is_refused) {
    // Window and plain pixels in turn: one run a pixel, far more than the
    // block's 102400 words.
    std::vector<uint8_t> px(640 * 240);
    for (size_t i = 0; i < px.size(); ++i) px[i] = (i & 1) ? 66 : 0;
    EXPECT_EQ(fatal_number([&] { encode(px, 640, 240, true); }), 299);
    EXPECT_STREQ(error_message, "Vex debug error");
}

TEST_F(mask_test, colour_lookup_covers_exactly_the_fifty_mask_colours) {
    int listed = 0;
    for (int c = 0; c < 256; ++c)
        if (mask_colour_op(c) >= 0) ++listed;
    EXPECT_EQ(listed, mask_colour_count);
    const struct {
        int colour, op;
    } cases[] = {{66, 1},   {160, 10}, {2, 11},  {29, 20}, {32, 21},  {46, 29},  {184, 30},
                 {185, 31}, {51, 32},  {62, 38}, {69, 39}, {111, 48}, {116, 49}, {152, 55},
                 {3, 58},   {5, 59},   {6, 60},  {0, -1},  {186, -1}};
    for (const auto& c : cases) EXPECT_EQ(mask_colour_op(c.colour), c.op < 0 ? -1 : c.op * 4) << c.colour;
}

}  // namespace
