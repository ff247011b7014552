// The demo pilot's career file, in the scorekeeper's own layout: a Lieutenant
// in training with no missions flown yet. The roster and call signs that name
// it are text sources in data/pilots/.
#include <cstring>

#include "sim/skp.h"
#include "tools/mkdata/mkdata.h"

MKDATA_GENERATOR(gen_pilots) {
    pilot_rec pilot{};
    pilot.rank = LIEUTENANT;
    pilot.status = status_training;
    pilot.day = 4;
    pilot.month = 3;
    pilot.year = 1996;  // as DOS gives it, and as the scorekeeper writes it
    char name[skp_name_width + 1], callsign[skp_name_width + 1];
    skp_print_field(name, "Kai Harper", skp_name_width);
    skp_print_field(callsign, "Jester", skp_name_width);
    mkdata::bytes b;
    b.raw(name, skp_name_width);
    b.raw(callsign, skp_name_width);
    b.raw(&pilot, sizeof pilot);
    b.i32(0);  // no missions flown
    mkdata::write_file(ctx, "pilots/qorp0001.plt", b.data);
}
