// The Control Center's pictures: every page background with the captions of
// its controls, the shared button sets with their press frames, the page
// buttons, the store pictures of the stations, medals, help pictures, pilot
// portraits, and the theater and mission preview pictures.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/mkdata/frontend_art.h"

using namespace mkdata;

namespace mkdata {
// Declared ahead in mkdata, outside the anonymous namespace, because main_page calls it before its
// definition near the end of the file; that definition must stay in mkdata with this signature, or
// the call here would name a function that has no body.
void landscape_strip(canvas& c);
}

namespace {

// Every picture here goes through fe_palette; the rle flag is passed on as bmp_file's third
// argument. The page backgrounds, the theater picture and the mission previews pass true, and the
// buttons, stores, medals, portraits and help pictures keep the default false.
void put(const context& ctx, const std::string& path, const canvas& c, bool rle = false) {
    write_file(ctx, path, bmp_file(c, fe_palette(), rle));
}

// Draws at text scale 1; the ink defaults to the plain text colour, and the page headings pass
// col::gold instead.
void caption(canvas& c, const std::string& s, int x, int y, uint8_t ink = col::text) { c.text(s, x, y, 1, ink); }

// A labelled group box on the control panel.
void group(canvas& c, int x, int y, int w, int h, const std::string& title) {
    // Two nested frames, a shadow outside and a light line inside, make the box look cut into the
    // panel.
    c.frame(x, y, w, h, col::panel_shadow);
    c.frame(x + 1, y + 1, w - 2, h - 2, col::panel_light);
    // A box with an empty title keeps its frame unbroken.
    if (!title.empty()) {
        // The title's backing fill starts four rows above the box and is nine rows tall, so it
        // hides both frame lines across the title. Its width is the text width plus 6, starting at
        // x + 6, and the caption starts at x + 9, which leaves 3 pixels of panel on each side of
        // the text.
        c.fill(x + 6, y - 4, canvas::text_width(title, 1) + 6, 9, col::panel);
        caption(c, title, x + 9, y - 3, col::gold);
    }
}

// Four press frames of a page button: "<prefix>_<0,2,4,5>_<n>.bmp".
void button4(const context& ctx, const std::string& prefix, int n, int w, int h, const std::string& label) {
    // File names carry the frame numbers 0, 2, 4 and 5, while button_frame gets the frame index
    // 0..3 out of 4. For example, prefix "p1" with n 3 writes p1_0_3, p1_2_3, p1_4_3 and p1_5_3.
    static const int frames[4] = {0, 2, 4, 5};
    for (int i = 0; i < 4; ++i)
        put(ctx, "bmps/" + prefix + "_" + std::to_string(frames[i]) + "_" + std::to_string(n) + ".bmp",
            button_frame(w, h, label, i, 4, false));
}

// The order of the names sets each frame's index and the list's length sets the frame count. Three
// names give indices 0, 1 and 2 of 3; four names give 0..3 of 4.
void frames(const context& ctx, const std::vector<std::string>& names, int w, int h, const std::string& label,
            bool lamp = false, bool warning = false) {
    for (size_t i = 0; i < names.size(); ++i)
        put(ctx, "bmps/" + names[i] + ".bmp",
            button_frame(w, h, label, static_cast<int>(i), static_cast<int>(names.size()), lamp, warning));
}

// A store as seen on a station: `n` bodies of the given look.
canvas store_picture(int kind_look, int n) {
    // A 120 by 32 picture on colour 0.
    canvas c(120, 32, 0);
    for (int k = 0; k < n; ++k) {
        // Bodies sit 9 rows apart and the group is shifted up by 4 rows for each extra body,
        // keeping it centred. One body lies at row 12, two at 8 and 17, three at 4, 13 and 22. The
        // tallest parts (fins 9 rows from y - 3, a tank 11 rows) stay inside the 32 rows.
        const int y = 4 + k * 9 - (n - 1) * 4 + 8;
        const uint8_t ink = col::panel_light, dark = col::panel_shadow;
        // Looks 0, 1 and 2 are drawn explicitly; any other value falls to the tank.
        switch (kind_look) {
            case 0:  // missile
                c.fill(20, y, 80, 3, ink);
                // Missile nose: a triangle pointing left from x 20 to x 12 on the body's middle
                // row.
                c.polygon({{12, y + 1.5}, {20, y - 0.5}, {20, y + 3.5}}, ink);
                // Tail fins at 88..95, then a smaller mid-body fin pair.
                c.fill(88, y - 3, 8, 9, dark);
                c.fill(40, y - 2, 5, 7, dark);
                break;
            case 1:  // bomb
                // Bomb: a round nose disc, a 40-pixel body, then a tail fin that widens toward x
                // 98.
                c.disc(45, y + 2, 4.5, ink);
                c.fill(45, y - 2, 40, 9, ink);
                c.polygon({{85, y - 2.0}, {98, y - 4.0}, {98, y + 8.0}, {85, y + 7.0}}, dark);
                break;
            case 2:  // pod
                c.fill(30, y - 1, 60, 7, ink);
                c.disc(30, y + 2.5, 3.5, ink);
                c.disc(90, y + 2.5, 3.5, ink);
                // A red band across the middle of the pod.
                c.fill(50, y, 20, 2, col::red);
                break;
            default:  // tank
                // Tank: a long body whose ends are rounded by the two discs of radius 5.5.
                c.fill(22, y - 3, 76, 11, ink);
                c.disc(22, y + 2.5, 5.5, ink);
                c.disc(98, y + 2.5, 5.5, ink);
                break;
        }
    }
    return c;
}

canvas medal(int n) {
    // 80 by 92 on colour 0. n indexes the five-row ribbon table, so it must be 0..4; the generator
    // passes exactly those.
    canvas c(80, 92, 0);
    static const uint8_t ribbons[5][2] = {{col::red, col::white},
                                          {col::blue_text, col::gold},
                                          {col::lamp_green, col::white},
                                          {col::gold, col::red},
                                          {col::blue_text, col::white}};
    // The ribbon spans columns 28..51 in stripes four columns wide: (x - 28) / 4 runs 0..5, so the
    // even stripes take the second colour of the row and the odd stripes the first, three of each.
    for (int x = 28; x < 52; ++x) c.fill(x, 4, 1, 34, ((x - 28) / 4) % 2 ? ribbons[n][0] : ribbons[n][1]);
    // The amber disc of radius 17 inside the gold one of radius 22 leaves a 5-pixel gold rim.
    c.disc(40, 60, 22, col::gold);
    c.disc(40, 60, 17, col::amber);
    // Even n (files medal1, medal3, medal5) get a five-pointed star, odd n (medal2, medal4) a
    // plain gold boss.
    if (n % 2 == 0)
        c.polygon({{40, 44}, {44, 56}, {56, 56}, {46, 63}, {50, 75}, {40, 68}, {30, 75}, {34, 63}, {24, 56}, {36, 56}},
                  col::gold);
    else c.disc(40, 60, 8, col::gold);
    return c;
}

canvas portrait(int n) {
    // 100 by 120; the rows are all repainted by the sky gradient below.
    canvas c(100, 120, col::panel_shadow);
    // Four skin tones taken as offsets into the ground ramp, chosen by n % 4.
    static const uint8_t skins[4] = {static_cast<uint8_t>(col::ground + 50), static_cast<uint8_t>(col::ground + 38),
                                     static_cast<uint8_t>(col::ground + 58), static_cast<uint8_t>(col::ground + 30)};
    // The background runs from col::sky + 10 at the top to + 29 at row 119 (119 / 6 = 19).
    for (int y = 0; y < 120; ++y) c.fill(0, y, 100, 1, static_cast<uint8_t>(col::sky + 10 + y / 6));
    // Shoulders: odd n in the lamp-off colour, even n in the panel colour.
    c.polygon({{10, 120}, {20, 92}, {80, 92}, {90, 120}}, n % 2 ? col::lamp_off : col::panel);
    c.disc(50, 55, 24, skins[n % 4]);
    // Hair or helmet over the head: the first two portraits dark, the others gold.
    c.polygon({{26, 50}, {30, 30}, {50, 22}, {70, 30}, {74, 50}, {70, 42}, {30, 42}},
              n < 2 ? col::panel_shadow : col::gold);
    c.fill(38, 52, 6, 3, col::black);
    c.fill(56, 52, 6, 3, col::black);
    c.fill(44, 68, 12, 2, col::dark_red);
    // The gold border is drawn last so nothing covers it.
    c.frame(0, 0, 100, 120, col::gold);
    return c;
}

// The theater seen from above: sea to the south, the river valley, mountains to the north.
canvas theatre_picture() {
    // 640 by 337, every pixel set by the loop below.
    canvas c(640, 337, 0);
    for (int y = 0; y < 337; ++y)
        for (int x = 0; x < 640; ++x) {
            // v is a wave field of at most ±30 that roughens the mountain edge and shades both
            // land and mountains.
            const double v = std::sin(x * 0.02) * 18 + std::cos(y * 0.05 + x * 0.01) * 12;
            // Distance in rows from a river curve that swings ±40 rows about row 170.
            const double river = std::abs(y - (170 + 40 * std::sin(x * 0.012)));
            uint8_t colour;
            // The order of the tests ranks the regions: sea (below a shore near row 280) hides
            // river and land, then the river band (under 6 rows from the curve), then mountains
            // above row 80 + v, then land. For example x 0, y 50: v = 12·cos 2.5 ≈ −9.6, the edge
            // is about row 70, so the pixel is mountain with colour grey + 30 − 4 + 6 = grey + 32
            // (the cast truncates −9.6 to −9, and −9 / 2 to −4).
            if (y > 280 + 10 * std::sin(x * 0.03)) colour = static_cast<uint8_t>(col::sky + 20 + (y - 280) / 8);
            else if (river < 6) colour = static_cast<uint8_t>(col::sky + 40);
            else if (y < 80 + v) colour = static_cast<uint8_t>(col::grey + 30 + static_cast<int>(v) / 2 + y / 8);
            else
                colour =
                    static_cast<uint8_t>(col::ground + 20 + static_cast<int>(v) / 2 + static_cast<int>(river) / 20);
            c.put(x, y, colour);
        }
    // Scale-3 title in gold with a black shadow.
    c.text_shadowed("QOR VALLEY", 320, 12, 3, col::gold, col::black);
    return c;
}

// The mission pictures of the mission page: a scene of what the mission is
// about under a day or night sky, with a caption.
enum class scene { fighters, sites, ships, column, works, runway };

canvas preview(scene what, const char* caption, bool night = false) {
    // 320 by 337; row 180 is the horizon for every scene.
    canvas c(320, 337, 0);
    for (int y = 0; y < 337; ++y) {
        // By day the sky brightens from sky + 20 by one step every 6 rows; by night it climbs from
        // grey + 2 by one step every 30.
        const int sky = night ? col::grey + 2 + y / 30 : col::sky + 20 + y / 6;
        // Ground gets one step darker every 8 rows by day and every 40 by night. At the bottom row
        // 336 by day that is ground + 30 − 19 = ground + 11. The value is also computed for sky
        // rows but only used from row 180 down.
        const int ground = night ? col::grey + 8 - (y - 180) / 40 : col::ground + 30 - (y - 180) / 8;
        // Only the ships scene replaces the ground with sea.
        const bool sea = what == scene::ships && y >= 180;
        c.fill(0, y, 320, 1, static_cast<uint8_t>(y < 180 ? sky : sea ? col::sky + 8 + (y - 180) / 12 : ground));
    }
    // Everything drawn in ink is a dark shape by day and a pale grey one at night.
    const uint8_t ink = night ? col::grey + 24 : col::panel_shadow;
    // A fighter seen from behind: a wing band 80·k wide with a fin 30·k tall above its centre. The
    // runway scene draws it at k 0.6.
    auto fighter = [&](double cx, double cy, double k) {
        c.polygon({{cx - 40 * k, cy}, {cx + 40 * k, cy}, {cx + 10 * k, cy - 8 * k}, {cx - 10 * k, cy - 8 * k}}, ink);
        c.polygon({{cx - 6 * k, cy - 4 * k}, {cx + 6 * k, cy - 4 * k}, {cx, cy - 30 * k}}, ink);
    };
    switch (what) {
        case scene::fighters:
            fighter(110, 110, 1.0);
            fighter(200, 140, 1.0);
            break;
        case scene::sites:
            c.fill(60, 200, 200, 30, ink);
            c.fill(80, 170, 40, 30, col::panel);
            c.disc(200, 180, 20, col::red);
            break;
        case scene::ships:
            // Two ships, the second 130 pixels right and 30 rows lower. Each has a 110 by 16 hull
            // narrowing toward the waterline and two superstructure blocks.
            for (int k = 0; k < 2; ++k) {
                const double x = 50 + k * 130, y = 200 + k * 30;
                c.polygon({{x, y}, {x + 110, y}, {x + 95, y + 16}, {x + 12, y + 16}}, ink);
                c.fill(static_cast<int>(x) + 70, static_cast<int>(y) - 18, 22, 18, col::panel);
                c.fill(static_cast<int>(x) + 20, static_cast<int>(y) - 8, 40, 8, col::panel);
            }
            break;
        case scene::column:
            // The road band covers rows 240..253; the vehicles (rows 226..241) overlap its top
            // edge.
            c.fill(0, 240, 320, 14, night ? col::grey + 14 : col::grey + 40);
            // Five vehicles 60 pixels apart from x 20, the last ending at 300. Each has a cab at
            // its right end; at night its headlight sits just past the right end.
            for (int k = 0; k < 5; ++k) {
                const int x = 20 + k * 60;
                c.fill(x, 226, 40, 16, ink);
                c.fill(x + 28, 218, 12, 10, ink);
                if (night) c.fill(x + 40, 232, 3, 3, col::amber);  // headlights
            }
            // Only the night column scene has a moon.
            if (night) c.disc(260, 50, 14, col::grey + 50);  // the moon
            break;
        case scene::works:
            c.fill(40, 180, 140, 50, ink);
            // Four sawtooth roof teeth 35 pixels wide cover the 140-pixel building from x 40 to
            // 180.
            for (int k = 0; k < 4; ++k)
                c.polygon({{40.0 + k * 35, 180}, {75.0 + k * 35, 180}, {75.0 + k * 35, 160}}, ink);
            c.fill(200, 120, 14, 110, ink);  // the chimney
            c.fill(230, 205, 60, 25, col::panel);
            break;
        case scene::runway:
            // Runway in perspective: 40 pixels wide at row 182, widening to 280 at row 337, one
            // past the last row.
            c.polygon({{140, 182}, {180, 182}, {300, 337}, {20, 337}}, col::grey + 14);
            // Centre-line dashes every 30 rows from row 190, each longer the nearer it is: 12 rows
            // at 190, 12 + 15 = 27 at row 310.
            for (int y = 190; y < 337; y += 30) c.fill(158, y, 4, 12 + (y - 190) / 8, col::white);
            fighter(160, 90, 0.6);
            break;
    }
    // Caption and frame go on last, over the scene.
    c.text_shadowed(caption, 160, 300, 2, col::gold, col::black);
    c.frame(0, 0, 320, 337, col::gold);
    return c;
}

canvas help_picture(int w, int h, const std::vector<std::string>& lines) {
    // Lines start at row 5, 10 rows apart. A 23-row picture holds one line; the 78-row ones hold
    // up to seven, and four are used here.
    canvas c(w, h, col::panel_shadow);
    c.frame(0, 0, w, h, col::gold);
    for (size_t i = 0; i < lines.size(); ++i) caption(c, lines[i], 6, 5 + static_cast<int>(i) * 10, col::text);
    return c;
}

// ---- The pages.

canvas main_page() {
    // landscape_strip then repaints rows 25..336 across the full width, over whatever the page
    // background drew there.
    canvas c = page_background("CONTROL CENTER");
    landscape_strip(c);
    // Wells of the status texts, each as tall as its lines (the font is 9
    // rows): the THEATER caption between the pilot's three lines and the
    // theater's one touches neither well nor text.
    well(c, 100, 361, 150, 31, fe::well_main);
    well(c, 100, 404, 150, 11, fe::well_main);
    well(c, 100, 441, 150, 23, fe::well_main);
    well(c, 355, 363, 62, 12, fe::well_main);
    well(c, 355, 401, 180, 22, fe::well_main);
    well(c, 355, 441, 180, 32, fe::well_main);
    caption(c, "PILOT", 104, 341, col::gold);
    // The pilot well ends at row 391 (361 + 31 − 1). This caption takes rows 395..403 and the
    // theater well starts at 404.
    caption(c, "THEATER", 104, 395, col::gold);
    caption(c, "MISSION", 104, 433, col::gold);
    // Row 353, ten rows below 343.
    caption(c, "LOADOUT", 359, 343 + 10, col::gold);
    caption(c, "DIFFICULTY", 359, 391, col::gold);
    caption(c, "CONTROLS  DISPLAY", 359, 431, col::gold);
    caption(c, "FLY", 575, 396, col::gold);
    return c;
}

}  // namespace

namespace mkdata {
// Sky rows 25..336 run from sky + 10 (25·30 / 337 = 2) to sky + 37 (336·30 / 337 = 29). The hills
// then overwrite the lower part of the strip.
void landscape_strip(canvas& c) {
    // A jet over the hills under the title.
    for (int y = 25; y < 337; ++y) c.fill(0, y, 640, 1, static_cast<uint8_t>(col::sky + 8 + y * 30 / 337));
    for (int x = 0; x < 640; ++x) {
        // Hill tops lie within 45 rows of row 250; the ground colour steps once for every 4 rows
        // below the top.
        const int h = 250 + static_cast<int>(30 * std::sin(x * 0.013) + 15 * std::sin(x * 0.041));
        for (int y = h; y < 337; ++y) c.put(x, y, static_cast<uint8_t>(col::ground + 10 + (y - h) / 4));
    }
    // The jet's outline is mirror-symmetric about x 320, nose at row 90 and tail at row 190.
    const std::vector<std::pair<double, double>> jet = {
        {320, 90},  {330, 120}, {400, 150}, {400, 158}, {332, 150}, {335, 175}, {352, 186}, {352, 190},
        {320, 184}, {288, 190}, {288, 186}, {305, 175}, {308, 150}, {240, 158}, {240, 150}, {310, 120}};
    c.polygon(jet, col::panel_light);
    // The canopy is a small triangle in a light sky colour on the fuselage.
    c.polygon({{320, 100}, {325, 118}, {315, 118}}, col::sky + 50);
    c.text_shadowed("READY FOR TASKING", 320, 300, 2, col::gold, col::black);
}
}  // namespace mkdata

MKDATA_GENERATOR(gen_control_center) {
    // Shared sets.
    frames(ctx, {"uu_0_0", "uu_0_2", "uu_0_4", "uu_0_5"}, 76, 30, "CANCEL");
    // Three lamp frames with the warning look and no label.
    frames(ctx, {"rg0000", "rg0003", "rg0005"}, 20, 18, "", true, true);
    frames(ctx, {"p8_0_0", "p8_2_0", "p8_4_0", "p8_5_0"}, 22, 22, "-");
    frames(ctx, {"p8_0_1", "p8_2_1", "p8_4_1", "p8_5_1"}, 22, 22, "+");
    frames(ctx, {"p5_0_0", "p5_2_0", "p5_4_0"}, 20, 18, "", true);
    frames(ctx, {"p1_0_10", "p1_2_10", "p1_4_10"}, 76, 66, "GO");
    frames(ctx, {"help0", "help2", "help4", "help5"}, 78, 23, "HELP");
    frames(ctx, {"aa_0_0", "aa_2_0", "aa_4_0", "aa_5_0"}, 78, 23, "REMOVE");
    // Main page buttons.
    const char* const main_labels[10] = {"PILOTS",  "THEATERS", "MISSIONS", "ORDNANCE", "DIFFICULTY",
                                         "OPTIONS", "RECORD",   "",         "",         "QUIT"};
    // Indices 7 and 8 are left out, so those page buttons get no files. p1 n 10 (the GO set above)
    // has only three frames.
    for (int n : {0, 1, 2, 3, 4, 5, 6, 9}) button4(ctx, "p1", n, 92, 42, main_labels[n]);
    button4(ctx, "pp", 0, 92, 42, "CALIBRATE");
    button4(ctx, "ss", 0, 92, 42, "SOUND");
    frames(ctx, {"add1", "add2", "add3"}, 52, 12, "ADD");
    frames(ctx, {"delete1", "delete2", "delete3"}, 52, 12, "DELETE");
    frames(ctx, {"mil1", "mil2", "mil3"}, 54, 12, "MIL");
    frames(ctx, {"idle1", "idle2", "idle3"}, 54, 12, "IDLE");
    frames(ctx, {"reset1", "reset2", "reset3"}, 54, 12, "RESET");
    frames(ctx, {"center1", "center2", "center3"}, 54, 12, "CENTER");

    // Stores: the looks of the kinds and the counts of the choices.
    struct store {
        const char* name;
        int look, count;
    };
    // look picks the drawing in store_picture (0 missile, 1 bomb, 2 pod, 3 tank) and count the
    // number of bodies. For example agm65 draws three missiles at rows 4, 13 and 22.
    const store stores[] = {{"aim9", 0, 1},  {"aim120", 0, 1}, {"agm65x1", 0, 1}, {"agm65x2", 0, 2}, {"agm65", 0, 3},
                            {"agm88", 0, 1}, {"gbu10", 1, 1},  {"mk82x1", 1, 1},  {"mk82x2", 1, 2},  {"mk82", 1, 3},
                            {"mk84", 1, 1},  {"mk20x1", 1, 1}, {"mk20", 1, 2},    {"cbu72x1", 1, 1}, {"cbu72", 1, 2},
                            {"b61", 1, 1},   {"ecmpod", 2, 1}, {"fuel", 3, 1},    {"mk77", 1, 1}};
    for (const store& s : stores) put(ctx, std::string("bmps/") + s.name + ".bmp", store_picture(s.look, s.count));

    // File numbers start at 1, so index i is written as medal<i + 1>.
    for (int i = 0; i < 5; ++i) put(ctx, "bmps/medal" + std::to_string(i + 1) + ".bmp", medal(i));
    for (int i = 0; i < 4; ++i) put(ctx, "pilots/pilot" + std::to_string(i + 1) + ".bmp", portrait(i));
    put(ctx, "bmps/plthelp.bmp", help_picture(78, 23, {"PICK OR ADD"}));
    put(ctx, "bmps/pedals.bmp", help_picture(258, 78, {"RUDDER PEDALS:", "PUSH BOTH PEDALS FULLY", "LEFT AND RIGHT."}));
    put(ctx, "bmps/calibrat.bmp",
        help_picture(258, 78,
                     {"CALIBRATION:", "CENTRE THE STICK, PRESS CENTER.", "THEN RESET AND MOVE THE STICK",
                      "ROUND ITS FULL TRAVEL."}));
    put(ctx, "bmps/stick.bmp",
        help_picture(258, 78, {"STICK:", "THE BOX SHOWS THE TRAVEL SEEN,", "THE CROSSES THE STICK."}));
    put(ctx, "bmps/throttle.bmp",
        help_picture(258, 78, {"THROTTLE:", "PULL TO IDLE, PRESS IDLE.", "PUSH TO MIL, PRESS MIL."}));
    put(ctx, "theater/qor/qor.bmp", theatre_picture(), true);
    // The two pictures of each mission of the demo theater.
    struct mission_pictures {
        const char* name;
        scene a;
        const char* caption_a;
        scene b;
        const char* caption_b;
        bool night;
    };
    // Each entry gives two previews, <name>a and <name>b. Its night flag applies to both.
    static const mission_pictures missions[] = {
        {"demo1", scene::fighters, "ENEMY FIGHTERS", scene::sites, "SAM SITES", false},
        {"guard", scene::fighters, "BOMBERS INBOUND", scene::runway, "RUNWAY 36 ILS", false},
        {"hammer", scene::works, "DERA WORKS", scene::sites, "SAM SITES", false},
        {"weasel", scene::sites, "MISSILE BELT", scene::fighters, "SU-27 COVER", false},
        {"tide", scene::ships, "COAST CONVOY", scene::fighters, "MIG-21 COVER", false},
        {"night", scene::column, "ROAD COLUMN", scene::runway, "ILS HOME", true},
        {"final", scene::fighters, "LAST PATROL", scene::runway, "HOME", false},
        {"furball", scene::fighters, "FURBALL", scene::fighters, "ENEMIES ALL ROUND", false},
        {"ridge", scene::fighters, "LOW AND FAST", scene::sites, "RIDGE RADAR", false},
    };
    for (const mission_pictures& m : missions) {
        put(ctx, std::string("theater/qor/") + m.name + "a.bmp", preview(m.a, m.caption_a, m.night), true);
        put(ctx, std::string("theater/qor/") + m.name + "b.bmp", preview(m.b, m.caption_b, m.night), true);
    }

    // Page backgrounds.
    put(ctx, "bmps/main.bmp", main_page(), true);

    canvas pilot = page_background("PILOT ROSTER");
    landscape_strip(pilot);
    caption(pilot, "PILOT", 122, 352, col::gold);
    caption(pilot, "CALL SIGN", 122, 382, col::gold);
    caption(pilot, "NEW PILOT", 122, 413, col::gold);
    well(pilot, 122, 362, 110, 12);
    well(pilot, 122, 392, 110, 12);
    caption(pilot, "PILOTS", 244, 345, col::gold);
    caption(pilot, "CALL SIGNS", 394, 345, col::gold);
    put(ctx, "bmps/pilot.bmp", pilot, true);

    // An empty title, as on the mission and ordnance pages.
    canvas theatre = page_background("");
    caption(theatre, "THEATERS", 57, 352, col::gold);
    caption(theatre, "DESCRIPTION", 208, 352, col::gold);
    put(ctx, "bmps/theatre.bmp", theatre, true);

    canvas mission = page_background("");
    // The left half above the controls is darkened as the map's area, with a MAP placeholder in
    // the middle.
    for (int y = 0; y < 337; ++y) mission.fill(0, y, 320, 1, col::panel_shadow);
    mission.text_centred("MAP", 160, 160, 2, col::panel);
    caption(mission, "TRAINING", 20, 375);
    caption(mission, "ACTIVE DUTY", 20, 395);
    caption(mission, "INSTANT", 20, 415);
    caption(mission, "SAVED", 20, 435);
    caption(mission, "MISSIONS", 156, 345, col::gold);
    caption(mission, "BRIEFING", 315, 345, col::gold);
    put(ctx, "bmps/mission.bmp", mission, true);

    canvas ordnance = page_background("");
    // The sky here runs from sky + 6 to sky + 22 (336 / 20 = 16).
    for (int y = 0; y < 337; ++y) ordnance.fill(0, y, 640, 1, static_cast<uint8_t>(col::sky + 6 + y / 20));
    // The aircraft from above, nose to the left; the stations fan out along the
    // wings, station 1 (the left wing tip) at the bottom.
    ordnance.polygon({{60, 168},
                      {250, 150},
                      {300, 20},
                      {330, 20},
                      {300, 150},
                      {520, 160},
                      {590, 120},
                      {600, 120},
                      {580, 168},
                      {600, 216},
                      {590, 216},
                      {520, 176},
                      {300, 186},
                      {330, 316},
                      {300, 316},
                      {250, 186}},
                     col::panel);
    caption(ordnance, "MISSILES", 167, 345, col::gold);
    caption(ordnance, "BOMBS", 13, 345, col::gold);
    caption(ordnance, "PODS", 322, 345, col::gold);
    // Row 320, ten rows above 330.
    caption(ordnance, "STATIONS", 560, 330 - 10, col::gold);
    // The loadout's help, in the sky behind the nose: stations are chosen on
    // the aircraft; the lamps only show where the store may go.
    const char* const help[3] = {"PICK A STORE BELOW, THEN CLICK", "A STATION ON THE AIRCRAFT.",
                                 "THE LAMPS SHOW WHERE IT MAY GO."};
    // Help rows 290, 302 and 314, under the aircraft's lowest point at row 316 only where the wing
    // is absent (x 12 onward left of the tail).
    for (int i = 0; i < 3; ++i) caption(ordnance, help[i], 12, 290 + 12 * i, col::text);
    // Each lamp is numbered with the station drawn in its row, 9 at the top.
    for (int i = 0; i < 9; ++i)
        caption(ordnance, std::to_string(9 - i), 604, std::vector<int>{9, 28, 61, 95, 157, 218, 253, 286, 305}[i] + 5);
    put(ctx, "bmps/ordnance.bmp", ordnance, true);

    canvas diff = page_background("DIFFICULTY");
    const char* const onoff[8] = {"WEAPONS", "DECOYS", "FUEL", "MAP", "CRASHES", "DAMAGE", "FAILURES", "G EFFECTS"};
    // The left column's captions start at x 93 and the right's at 171; both use rows 377, 397, 417
    // and 437 (i % 4).
    for (int i = 0; i < 8; ++i) caption(diff, onoff[i], (i < 4 ? 69 : 147) - 0 + 24, 377 + 20 * (i % 4));
    const char* const threeway[9] = {"FLIGHT",   "RADAR", "OWN ARMS",   "OWN ECM",  "GROUND",
                                     "ENEMY AI", "SITES", "ENEMY ARMS", "ENEMY ECM"};
    // The first five captions start at x 300 (298 − 70 + 72) on rows 377..457; the other four
    // start at 426 on rows 377..437.
    for (int g = 0; g < 9; ++g) caption(diff, threeway[g], g < 5 ? 298 - 70 + 72 : 426, 377 + 20 * (g < 5 ? g : g - 5));
    caption(diff, "PRESET", 488, 360, col::gold);
    caption(diff, "REALISM", 60, 14, col::gold);
    const char* const legend[] = {"PRESETS, TOP TO BOTTOM: TRAINING, ROOKIE, INTERMEDIATE,",
                                  "EXPERIENCED AND ACE. THE FINAL MISSION IS FLOWN ONLY AT ACE.",
                                  "",
                                  "ON/OFF:  WEAPONS AND DECOYS ARE USED UP, FUEL IS BURNED,",
                                  "THE MAP HIDES THE ENEMY, THE AIRCRAFT CAN CRASH, TAKE",
                                  "DAMAGE AND FAIL, G EFFECTS ARE FELT.",
                                  "",
                                  "EASY TO HARD:  FLIGHT MODEL, RADAR RANGE, OWN WEAPONS,",
                                  "OWN JAMMING, GROUND LIMITS, ENEMY PILOTS, SITES, ENEMY",
                                  "WEAPONS AND ENEMY JAMMING."};
    // Ten legend lines, 14 rows apart, from row 80 to 206; the empty strings leave blank rows
    // between paragraphs.
    for (size_t i = 0; i < sizeof legend / sizeof legend[0]; ++i)
        caption(diff, legend[i], 150, 80 + 14 * static_cast<int>(i), col::text);
    caption(diff, "EASY MED HARD", 222, 360, col::gold);
    caption(diff, "EASY MED HARD", 350, 360, col::gold);
    put(ctx, "bmps/diff1.bmp", diff, true);

    canvas prefs = page_background("OPTIONS");
    const char* const devices[5] = {"MOUSE", "JOYSTICK", "FLCS", "KEYBOARD", "PEDALS"};
    // Right-aligned: each device name ends at x 80.
    for (int i = 0; i < 5; ++i) caption(prefs, devices[i], 80 - canvas::text_width(devices[i], 1), 377 + 20 * i);
    caption(prefs, "THROTTLE", 255, 377);
    caption(prefs, "NO INTRO", 401, 377);
    caption(prefs, "WEATHER", 401, 397);
    caption(prefs, "FULL", 330, 438);
    caption(prefs, "BOTH", 401, 438);
    caption(prefs, "HALF W", 330, 458);
    caption(prefs, "HALF H", 401, 458);
    caption(prefs, "ENEMIES", 474, 370, col::gold);
    caption(prefs, "DETAIL", 474, 402, col::gold);
    // Row 432, one above 433.
    caption(prefs, "EFFECTS", 474, 433 - 1, col::gold);
    caption(prefs, "VIEW SIZE", 306, 423, col::gold);
    well(prefs, 495, 382, 20, 12);
    well(prefs, 495, 413, 20, 12);
    well(prefs, 495, 444, 20, 12);
    put(ctx, "bmps/prefs1.bmp", prefs, true);

    canvas prefs2 = page_background("SOUND");
    caption(prefs2, "ENGINE", 151, 388);
    caption(prefs2, "VOICE", 151, 408);
    caption(prefs2, "MASTER", 260, 393);
    caption(prefs2, "TONES", 260, 411);
    caption(prefs2, "CUES", 260, 433);
    well(prefs2, 48, 430, 150, 12, fe::well_main);
    put(ctx, "bmps/prefs2.bmp", prefs2, true);

    canvas calib = page_background("CALIBRATION");
    caption(calib, "X", 293, 362, col::gold);
    caption(calib, "Y", 380, 362, col::gold);
    caption(calib, "RUDDER", 455, 362, col::gold);
    caption(calib, "READING", 190, 377);
    caption(calib, "DEAD ZONE", 190, 400);
    caption(calib, "CURVE", 190, 423);
    caption(calib, "SENSITIVITY", 190, 447);
    put(ctx, "bmps/calib1.bmp", calib, true);

    canvas pilot2 = page_background("PILOT PICTURE");
    landscape_strip(pilot2);
    caption(pilot2, "CHOOSE A PICTURE", 375, 342, col::gold);
    put(ctx, "bmps/pilot2.bmp", pilot2, true);

    canvas summary = page_background("");
    // The whole canvas is filled, covering everything the background drew.
    summary.fill(0, 0, 640, 480, col::panel_shadow);
    group(summary, 20, 60, 580, 200, "PILOT RECORD");
    const char* const left[3] = {"NAME", "RANK", "STATUS"};
    for (int i = 0; i < 3; ++i) caption(summary, left[i], 40, 76 + 18 * i, col::gold);
    const char* const mid[4] = {"MISSIONS MET", "AIR KILLS", "GROUND KILLS", "FRIENDLY"};
    for (int i = 0; i < 4; ++i) caption(summary, mid[i], 40, 184 + 18 * i, col::gold);
    const char* const right[4] = {"REALISM", "JOINED", "FLIGHT TIME", "CALL SIGN"};
    for (int i = 0; i < 4; ++i) caption(summary, right[i], 300, 76 + 18 * i, col::gold);
    const char* const right2[4] = {"LOST", "MISSILES", "GUN", "BOMBS"};
    for (int i = 0; i < 4; ++i) caption(summary, right2[i], 300, 184 + 18 * i, col::gold);
    group(summary, 50, 300, 480, 140, "MEDALS");
    const char* const tabs[4] = {"RECORD", "ACTIVE", "TRAINING", "INSTANT"};
    for (int i = 0; i < 4; ++i) {
        // The first tab's bevel starts 12 rows lower, at 33, while its letter is still placed at
        // 21 + 36 = 57. The other tabs start at 113, 195 and 276.
        const int y = i == 0 ? 21 : std::vector<int>{113, 195, 276}[i - 1];
        summary.bevel(607, y + (i == 0 ? 12 : 0), 32, 80, col::panel);
        // Each tab shows only the first letter of its name, at scale 2.
        summary.text(std::string(tabs[i]).substr(0, 1), 620, y + 36, 2, col::gold);
    }
    summary.bevel(607, 357, 32, 80, col::panel);
    summary.text("OK", 612, 392, 1, col::gold);
    put(ctx, "bmps/summary.bmp", summary, true);

    // The mission record starts as a copy of the pilot record. Clearing only columns 0..599 keeps
    // the side tabs and the OK button, drawn from x 607, in this picture too.
    canvas misssum = summary;
    misssum.fill(0, 0, 600, 480, col::panel_shadow);
    group(misssum, 20, 24, 580, 190, "MISSION RECORD");
    const char* const left_fields[7] = {"THEATER", "MISSION", "DATE", "AIRCRAFT", "GOALS", "AIR KILLS", "GROUND KILLS"};
    const int left_y[7] = {40, 58, 76, 94, 148, 166, 184};
    for (int i = 0; i < 7; ++i) caption(misssum, left_fields[i], 40, left_y[i], col::gold);
    const char* const right_fields[7] = {"FRIENDLY", "FLIGHT TIME", "MEDALS", "REALISM", "MISSILES", "GUN", "BOMBS"};
    const int right_y[7] = {40, 58, 76, 94, 148, 166, 184};
    // The first right-hand caption starts 4 pixels left of the others.
    for (int i = 0; i < 7; ++i) caption(misssum, right_fields[i], i == 0 ? 286 : 290, right_y[i], col::gold);
    // Result and log boxes under the mission record; the log box ends at row 475, inside the 480
    // rows.
    group(misssum, 60, 226, 530, 72, "RESULT");
    group(misssum, 60, 318, 530, 158, "LOG");
    put(ctx, "bmps/miss_sum.bmp", misssum, true);
}
