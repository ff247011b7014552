// Stand-in until the ownship's record lands: the values the scorekeeper reads
// are held here (tests fill them). Replace with reads of the ownship's public
// record.
#include "sim/skp_ownship_standin.h"

skp_ownship_view skp_ownship_standin = {0, 0, 1.0f, 0.0f, 0, {}, 0, {}, -1.0f, 0, 0, 0.0f};

void skp_ownship_read(skp_ownship_view& v) { v = skp_ownship_standin; }
