/*
 * Fills the executive's two tables. Each module slot gets six entry points, in the order load,
 * update, message handler, save, restore and check. module_query gets the few single calls that
 * one module makes on another. Both are plain assignments, so a later call overwrites an earlier
 * one.
 */
#include "program/modules.h"

#include "forces/forces.h"
#include "ownship/ownship.h"
#include "sim/modules.h"
#include "sim/te.h"
#include "vo/vo.h"

void program_install_modules() {
    // The te slot gets only its message handler; its other five entries stay null.
    module_table[module_te] = {nullptr, nullptr, te_handle_message, nullptr, nullptr, nullptr};
    module_table[module_ao] = {ao_load, ao_update, ao_handle_message, ao_save, ao_restore, ao_check};
    module_table[module_bmb] = {bmb_load, bmb_update, bmb_handle_message, bmb_save, bmb_restore, bmb_check};
    module_table[module_bkp] = {bkp_load, bkp_update, bkp_handle_message, bkp_save, bkp_restore, bkp_check};
    module_table[module_ac] = {ac_load, ac_update, ac_handle_message, ac_save, ac_restore, ac_check};
    module_table[module_gun] = {gun_load, gun_update, gun_handle_message, gun_save, gun_restore, gun_check};
    module_table[module_msl] = {msl_load, msl_update, msl_handle_message, msl_save, msl_restore, msl_check};
    module_table[module_os] = {os_load, os_update, os_handle_message, os_save, os_restore, os_check};
    module_table[module_pio] = {pio_load, pio_update, pio_handle_message, pio_save, pio_restore, pio_check};
    module_table[module_skp] = {skp_load, skp_update, skp_handle_message, skp_save, skp_restore, skp_check};
    module_table[module_se] = {se_load, se_update, se_handle_message, se_save, se_restore, se_check};
    module_table[module_vo] = {vo_load, vo_update, vo_handle_message, vo_save, vo_restore, vo_check};

    // These queries sit outside the per-module rows: each is one function, filled in by name.
    module_query.os_starts_airborne = os_starts_airborne;
    module_query.os_set_ground_altitude = os_set_ground_altitude;
    module_query.ac_get_ground_state = ac_get_ground_state;
    module_query.ac_set_ground_state = ac_set_ground_state;
    module_query.se_site_mask = se_site_mask;
    module_query.msl_launch_geometry = msl_launch_geometry;
}
