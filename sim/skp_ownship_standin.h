// Stand-in until the ownship's record lands (see skp_ownship_standin.cpp).
#pragma once
#include "sim/skp_ownship.h"

extern skp_ownship_view skp_ownship_standin;
