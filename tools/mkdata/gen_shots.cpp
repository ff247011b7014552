// The screen-shot template (a blank 640 x 480 8-bit BMP whose palette and
// pixels the game fills in) and the shot counter.
#include "tools/mkdata/mkdata.h"
#include "tools/mkdata/picture_writer.h"

MKDATA_GENERATOR(gen_shots) {
    mkdata::canvas blank(640, 480);
    mkdata::write_file(ctx, "shots/demo.dat", mkdata::bmp_file(blank, mkdata::demo_palette(), false));
    mkdata::write_text(ctx, "shots/demo.inf", "0");
}
