// The store kinds: what a stores station holds, in the game-state block's
// station table, the ownship mission file and the ownship's stores records.
// The ownship and the Control Center's ordnance page number them alike.
#pragma once
#include <cstdint>

enum store_kind : uint8_t {
    NONE = 0,
    AIM_9 = 1,
    AIM_120 = 2,
    AGM_65 = 3,
    AGM_88 = 4,
    GBU_10 = 5,
    MK_82 = 6,
    MK_84 = 7,
    MK_20 = 8,
    CBU_72 = 9,
    B_61 = 10,
    M61A1 = 11,  // the gun; never on a station
    ECM_POD = 12,
    FUEL = 13,
    WPN_LAST = 14,
};
constexpr int store_kind_count = 14;
