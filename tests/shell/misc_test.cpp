#include "shell/misc.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "platform/files.h"
#include "shell/entry.h"
#include "shell/error.h"
#include "shell/memstack.h"
#include "tests/support/trap.h"

namespace {

struct misc_fixture : ::testing::Test {
    trap_exit trap;
    temp_drive drive;
    void SetUp() override {
        entry_reset_settings();
        mem_reset_for_tests();
    }
    void TearDown() override { entry_reset_settings(); }
};

TEST_F(misc_fixture, resolve_path_roots) {
    EXPECT_STREQ(resolve_path("hd:pilots\\pilots.lst"), "c:pilots\\pilots.lst");
    EXPECT_STREQ(resolve_path("CD:fmv\\intro.bmp"), "c:fmv\\intro.bmp");
    EXPECT_STREQ(resolve_path("pilots\\x"), "pilots\\x");
    hd_drive[0] = 'd';
    EXPECT_STREQ(resolve_path("hd:a"), "d:a");
    hd_drive[0] = '\0';
    EXPECT_STREQ(resolve_path("hd:a"), "a");
    const char* first = resolve_path("cd:one");
    resolve_path("cd:two");
    EXPECT_STREQ(first, "c:two");  // one static buffer
    std::string too_long = "hd:" + std::string(200, 'a');
    EXPECT_STREQ(resolve_path(too_long.c_str()), "");
    // A resolved name resolved again stays the name (error reports do this).
    hd_drive[0] = 'c';
    EXPECT_STREQ(resolve_path(resolve_path("hd:pilots\\pilots.lst")), "c:pilots\\pilots.lst");
}

TEST_F(misc_fixture, load_and_save_whole_files) {
    ASSERT_EQ(save_file("hd:f.bin", "abc", 3), 1);
    EXPECT_EQ(drive.read("f.bin"), "abc");
    char* b = load_file("HD:F.BIN");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(loaded_size, 3);
    EXPECT_STREQ(b, "abc");
    mfree(b);

    drive.write("empty.txt", "");
    b = load_file("hd:empty.txt");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(loaded_size, 0);
    EXPECT_EQ(b[0], '\0');
    mfree(b);

    EXPECT_EQ(load_file("hd:missing.txt"), nullptr);
    EXPECT_EQ(save_file("hd:..\\..\\escape.txt", "x", 1), 0);
}

// A full disc while a file is written leaves the old file as it stood, no
// temporary file behind, and the writer told.
TEST_F(misc_fixture, failed_writes_keep_the_old_file) {
    drive.write("qd_exp.dat", std::string(728, 'o'));
    dos_files_simulate_full_disc(true);
    EXPECT_EQ(save_file("hd:qd_exp.dat", std::string(728, 'n').data(), 728), 0);
    EXPECT_EQ(save_file("hd:shots\\shot3.bmp", "x", 1), 0);
    dos_files_simulate_full_disc(false);
    EXPECT_EQ(drive.read("qd_exp.dat"), std::string(728, 'o'));
    EXPECT_FALSE(drive.exists("qd_exp.dat~"));
    EXPECT_FALSE(drive.exists("shots/shot3.bmp"));

    // The same write on a disc with room replaces the file whole.
    EXPECT_EQ(save_file("hd:qd_exp.dat", std::string(728, 'n').data(), 728), 1);
    EXPECT_EQ(drive.read("qd_exp.dat"), std::string(728, 'n'));
    EXPECT_FALSE(drive.exists("qd_exp.dat~"));
}

TEST_F(misc_fixture, copy_and_backups) {
    drive.write("pilots/qorp0001.plt", std::string(10000, 'p'));
    backup_file("hd:pilots\\qorp0001.plt");
    EXPECT_EQ(drive.read("pilots/qorp0001.bak"), std::string(10000, 'p'));
    drive.write("pilots/qorp0001.plt", "changed");
    restore_backup("hd:pilots\\qorp0001.plt");
    EXPECT_EQ(drive.read("pilots/qorp0001.plt"), std::string(10000, 'p'));

    EXPECT_EQ(copy_file("hd:nothing", "hd:x"), -1);
    EXPECT_EQ(copy_file("hd:pilots\\qorp0001.plt", "hd:..\\..\\x"), -2);

    drive.write("empty", "");
    EXPECT_EQ(copy_file("hd:empty", "hd:empty2"), 0);  // an empty copy, not a 0-byte request
    EXPECT_TRUE(drive.exists("empty2"));
    EXPECT_EQ(drive.read("empty2"), "");
    EXPECT_EQ(mem_block_count, 0);

    // A backup or its restore that cannot be written whole leaves the target as
    // it was (never an empty or short ".bak", never an empty career) and says why.
    drive.write("pilots/qorp0001.plt", "career");
    drive.write("pilots/qorp0001.bak", "old backup");
    dos_files_simulate_full_disc(true);
    EXPECT_EQ(backup_file("hd:pilots\\qorp0001.plt"), -2);
    EXPECT_EQ(file_error, ENOSPC);
    EXPECT_EQ(restore_backup("hd:pilots\\qorp0001.plt"), -2);
    dos_files_simulate_full_disc(false);
    dos_files_simulate_read_only(true);
    EXPECT_EQ(backup_file("hd:pilots\\qorp0001.plt"), -2);
    EXPECT_EQ(file_error, EROFS);
    dos_files_simulate_read_only(false);
    EXPECT_EQ(drive.read("pilots/qorp0001.plt"), "career");
    EXPECT_EQ(drive.read("pilots/qorp0001.bak"), "old backup");
    EXPECT_FALSE(drive.exists("pilots/qorp0001.plt~"));
    EXPECT_FALSE(drive.exists("pilots/qorp0001.bak~"));
    EXPECT_EQ(mem_block_count, 0);
    EXPECT_STREQ(file_error_words(ENOSPC), "the disk is full");
    EXPECT_STREQ(file_error_words(EROFS), "the folder is read-only");
    EXPECT_STREQ(file_error_words(EACCES), "no permission to write there");

    char bak[backup_name_size];
    EXPECT_TRUE(backup_name("hd:pilots\\qorp0001.plt", bak));
    EXPECT_STREQ(bak, "hd:pilots\\qorp0001.bak");
    std::string too_long(90, 'a');
    EXPECT_FALSE(backup_name(too_long.c_str(), bak));
}

// A backup restored, or any copy, whose source cannot be taken says why by
// the source's own cause: not there, too big for its kind, or there and not
// readable (a FIFO, a folder). The career stays as it was.
TEST_F(misc_fixture, a_copy_refused_for_its_source_names_the_sources_cause) {
    dos_cap_file_size("pilots\\*.bak", 16);
    const struct {
        const char* what;
        void (*make)(const std::string& bak);
        const char* words;
    } cases[] = {
        {"gone", [](const std::string&) {}, "the file or its folder is missing"},
        {"over its cap",
         [](const std::string& bak) {
             std::ofstream made(bak);
             made.close();
             std::filesystem::resize_file(bak, 17);
         },
         "the file is too big"},
        {"a FIFO", [](const std::string& bak) { ASSERT_EQ(::mkfifo(bak.c_str(), 0600), 0); },
         "the file there cannot be read"},
        {"a folder", [](const std::string& bak) { std::filesystem::create_directory(bak); },
         "the file there cannot be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        drive.write("pilots/qorp0001.plt", "career");
        const std::string bak = drive.path() + "/pilots/qorp0001.bak";
        c.make(bak);
        file_error = 0;
        EXPECT_EQ(restore_backup("hd:pilots\\qorp0001.plt"), -1);
        EXPECT_STREQ(file_error_words(file_error), c.words);
        EXPECT_EQ(drive.read("pilots/qorp0001.plt"), "career");
        std::filesystem::remove_all(bak);
    }
}

// A write whose file cannot be put on the disc, or whose name holds what is no
// regular file (a FIFO), fails as a failed write does: the cause in
// file_error for the player, the old file (or the FIFO) as it was, no
// temporary file left.
TEST_F(misc_fixture, a_write_not_on_the_disc_or_over_a_fifo_fails_and_keeps_the_old_file) {
    drive.write("qd_exp.dat", "old block");
    drive.write("pilots/qorp0001.plt", "career");
    dos_files_simulate_failed_sync(true);
    EXPECT_EQ(save_file("hd:qd_exp.dat", "new block", 9), 0);
    // Told as what it is, not as a file that cannot be read.
    EXPECT_EQ(file_error, dos_error_not_on_disc);
    EXPECT_STREQ(file_error_words(file_error), "could not be written to the disc");
    file_error = 0;
    EXPECT_EQ(backup_file("hd:pilots\\qorp0001.plt"), -2);
    EXPECT_EQ(file_error, dos_error_not_on_disc);
    dos_files_simulate_failed_sync(false);
    EXPECT_STREQ(file_error_words(EIO), "the disk could not write it");
    EXPECT_EQ(drive.read("qd_exp.dat"), "old block");
    EXPECT_FALSE(drive.exists("qd_exp.dat~"));
    EXPECT_FALSE(drive.exists("pilots/qorp0001.bak"));
    EXPECT_FALSE(drive.exists("pilots/qorp0001.bak~"));

    std::filesystem::remove(drive.path() + "/qd_exp.dat");
    ASSERT_EQ(::mkfifo((drive.path() + "/qd_exp.dat").c_str(), 0600), 0);
    EXPECT_EQ(save_file("hd:qd_exp.dat", "new block", 9), 0);
    EXPECT_STREQ(file_error_words(file_error), "the file there cannot be read");
    EXPECT_TRUE(std::filesystem::is_fifo(drive.path() + "/qd_exp.dat"));
    EXPECT_FALSE(drive.exists("qd_exp.dat~"));
    EXPECT_EQ(mem_block_count, 0);
}

// A file the game does not read for its size (2 GiB or more: told FILE TOO
// BIG, kept as it is) is never written over, renamed over or backed up over:
// each write that would replace it fails with that cause, the file as it
// was, no temporary file left. Two names of one file are one file.
TEST_F(misc_fixture, a_file_too_big_to_read_is_never_replaced) {
    const long long big = dos_read_size_limit;
    drive.write("qd_exp.dat", "");
    drive.write("pilots/qorp0001.plt", "career");
    drive.write("pilots/qorp0001.bak", "");
    drive.write("pilots/qorp0002.plt", "");
    for (const char* f : {"qd_exp.dat", "pilots/qorp0001.bak", "pilots/qorp0002.plt"})
        std::filesystem::resize_file(drive.path() + "/" + f, static_cast<std::uintmax_t>(big));  // sparse
    const struct {
        const char* what;
        int (*write)();
        const char* file;
    } cases[] = {
        {"the settings", [] { return save_file("hd:qd_exp.dat", "block", 5) == 1 ? 0 : -1; }, "qd_exp.dat"},
        {"the backup", [] { return backup_file("hd:pilots\\qorp0001.plt"); }, "pilots/qorp0001.bak"},
        {"a copy", [] { return copy_file("hd:pilots\\qorp0001.plt", "hd:pilots\\qorp0002.plt"); },
         "pilots/qorp0002.plt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        file_error = 0;
        EXPECT_NE(c.write(), 0);
        EXPECT_EQ(file_error, EFBIG);
        EXPECT_EQ(std::filesystem::file_size(drive.path() + "/" + c.file), static_cast<std::uintmax_t>(big));
        EXPECT_FALSE(drive.exists(std::string(c.file) + "~"));
    }
    EXPECT_STREQ(file_error_words(EFBIG), "the file is too big");
    EXPECT_EQ(file_unreadable_error("hd:qd_exp.dat"), EFBIG);
    EXPECT_EQ(file_unreadable_error("hd:pilots\\qorp0001.plt"), file_error_unreadable);
    // One bigger than any file of the game's but under the line is replaced as any other.
    std::filesystem::resize_file(drive.path() + "/qd_exp.dat", static_cast<std::uintmax_t>(big - 1));
    EXPECT_EQ(save_file("hd:qd_exp.dat", "block", 5), 1);
    EXPECT_EQ(drive.read("qd_exp.dat"), "block");

    EXPECT_TRUE(same_file("hd:pilots\\qorp0001.plt", "c:PILOTS/qorp0001.PLT"));
    EXPECT_TRUE(same_file("hd:pilots\\new.sav", "c:pilots/NEW.sav"));
    EXPECT_FALSE(same_file("hd:pilots\\qorp0001.plt", "hd:pilots\\qorp0002.plt"));
    EXPECT_FALSE(same_file("hd:pilots\\qorp0001.plt", "hd:pilots\\none.plt"));
    EXPECT_EQ(mem_block_count, 0);
}

TEST_F(misc_fixture, token_scanner) {
    EXPECT_STREQ(next_token("  ,,abc-1:\\x_y rest"), "abc-1:\\x_y");
    EXPECT_EQ(next_token("  ,,\r\nabc"), nullptr);
    EXPECT_EQ(next_token(" ;; "), nullptr);
    std::string longer(100, 'k');
    EXPECT_EQ(std::string(next_token(longer.c_str())), std::string(80, 'k'));
    for (int c : {'A', 'z', '0', '-', ':', '\\', '_'}) EXPECT_EQ(is_token_char(c), 1) << char(c);
    for (int c : {int('.'), int(' '), int('#'), int('/'), int('\r'), 0}) EXPECT_EQ(is_token_char(c), 0) << c;
}

TEST_F(misc_fixture, line_scanners) {
    const char* text = "# comment\r\n   \r\n  # more\r\nDATA 1\r\nnext";
    const char* d = next_data_line(text);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(std::strncmp(d, "DATA 1", 6), 0);
    EXPECT_STREQ(next_line(d), "next");
    EXPECT_EQ(next_data_line("# only\r\n\r\n"), nullptr);
    const char* lf_only = "a\nb\nc";
    EXPECT_EQ(*next_line(lf_only), '\0');  // line feeds alone do not end a line
    EXPECT_EQ(next_data_line("#a\nb\n"), nullptr);

    const char* kv = "key=val, x:y";
    EXPECT_STREQ(skip_past_equals(kv), "val, x:y");
    EXPECT_STREQ(skip_past_comma(kv), " x:y");
    EXPECT_STREQ(skip_past_colon(kv), "y");
    EXPECT_STREQ(skip_past_colon("no colon"), "");  // stops at the end
    EXPECT_STREQ(skip_spaces("  \tx"), "\tx");
    EXPECT_STREQ(scan_to_either("abc,def", ';', ','), ",def");
    EXPECT_STREQ(scan_to_either("abc", ';', ','), "");
}

}  // namespace
