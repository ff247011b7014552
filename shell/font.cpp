#include "shell/font.h"

#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "platform/vga.h"
#include "shell/error.h"
#include "shell/misc.h"
#include "shell/screen.h"

font_table_rec font_table;

void add_font(const char* name) {
    if (font_table.count >= font_max) fatal_error("font.c - Trying to add too many fonts \n");
    char path[128];
    std::snprintf(path, sizeof path, "cd:bmps/%s", name);
    font_rec& font = font_table.fonts[font_table.count];
    font = font_rec{};
    load_bmp(path, &font.bmp);
    read_font_metrics(path, &font);
    ++font_table.count;
}

void read_font_metrics(const char* picture_path, font_rec* font) {
    // The metrics file: the three letters after the first dot become "dat".
    char name[128];
    std::snprintf(name, sizeof name, "%s", picture_path);
    char* dot = std::strchr(name, '.');
    if (!dot) fatal_error("font.c - Could not open font data file\n");
    const char* rest = picture_path + (dot - name) + 1;
    size_t skip = strnlen(rest, 3);
    std::snprintf(dot + 1, sizeof name - (dot + 1 - name), "dat%s", rest + skip);

    std::FILE* f = dos_fopen(resolve_path(name), "r");
    if (!f) fatal_error("font.c - Could not open font data file\n");
    const int32_t strip_width = font->bmp.info.width;
    int32_t lines = 0, sum = 0;
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
        char c;
        int left, right;
        // Edges outside the strip would make every text drawn with the font read
        // outside the picture.
        if (std::sscanf(line, "%c %d %d", &c, &left, &right) != 3 || left < 0 || right < left || right >= strip_width) {
            std::fclose(f);
            fatal_error("Failure in reading font data\n");
        }
        const uint8_t code = static_cast<uint8_t>(c);  // codes above 127 index the upper half, never below 0
        font->metrics[code] = {code, left, right};
        sum += right - left;
        ++lines;
    }
    std::fclose(f);
    // An empty file has no widths to average: take the one-pixel minimum.
    font->average_width = (lines > 0 ? sum / lines : 0) + 1;
}

int font_has_char(int character, const font_rec* font, int digits_only) {
    if (character == ' ') return 1;
    if (digits_only) return character >= '0' && character <= '9';
    const uint8_t code = static_cast<uint8_t>(character);
    return font->metrics[code].character == code;
}

void free_fonts() {
    for (int32_t i = 0; i < font_table.count; ++i) free_bmp(&font_table.fonts[i].bmp);
    font_table.count = 0;
}

uint8_t font_first_pixel(const font_rec* font) { return font->bmp.pixels ? font->bmp.pixels[0] : 0; }

char* int_to_text(char* buffer, int32_t value) {
    int n = std::sprintf(buffer, "%d", value);
    return buffer + n;
}

void split_digits(int32_t value, int32_t count, int32_t* out) {
    static const int32_t first_divisor[6] = {0, 1, 10, 100, 1000, 10000};
    int32_t divisor = count >= 1 && count <= 5 ? first_divisor[count] : 1000000;
    int64_t taken = 0;
    for (int32_t i = 0; i < count; ++i) {
        // Counts above 7 run the divisor down to 0; those digits are 0.
        out[i] = divisor ? static_cast<int32_t>((value - taken) / divisor) : 0;
        taken += int64_t{out[i]} * divisor;
        divisor /= 10;
    }
}

void blank_leading_zeros(int32_t count, int32_t* digits) {
    for (int32_t i = 0; i < count && digits[i] == 0; ++i) digits[i] = digit_blank;
}

void draw_digits(int32_t count, const int32_t* digits, int32_t x, int32_t y, const uint8_t* strip, int32_t glyph_width,
                 int32_t height, int32_t strip_stride, int32_t key) {
    for (int32_t i = 0; i < count; ++i) {
        const int32_t d = digits[i];
        // Only the digits and the blank have glyphs; anything else (a value too
        // long for its field, a negative one) or a glyph beyond the strip leaves
        // its cell empty.
        if (((d >= 0 && d <= 9) || d == digit_blank) && int64_t{d} * glyph_width + glyph_width <= strip_stride)
            blit_clipped(x, y, strip, d * glyph_width, 0, glyph_width, height, strip_stride, key);
        x += glyph_width;
    }
}
