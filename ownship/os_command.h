// The ownship's message handler: pilot commands and the events of other
// modules. Commands that a system refuses show a three-line system message on
// the data-entry display and sound the refusal tone.
#pragma once
#include <cstdint>

// Headers of the system messages (19 characters).
inline constexpr const char* os_msg_lgr = "    LGR SYS MSG:   ";
inline constexpr const char* os_msg_spb = "    SPB SYS MSG:   ";
inline constexpr const char* os_msg_eng = "    ENG SYS MSG:   ";
inline constexpr const char* os_msg_wpn = "    WPN SYS MSG:   ";
inline constexpr const char* os_msg_gun = "    GUN SYS MSG:   ";
inline constexpr const char* os_msg_exp = "    EXP SYS MSG:   ";
inline constexpr const char* os_msg_rdr = "    RDR SYS MSG:   ";
inline constexpr const char* os_msg_rwr = "    RWR SYS MSG:   ";
inline constexpr const char* os_msg_ecm = "    ECM SYS MSG:   ";
inline constexpr const char* os_msg_ils = "    ILS SYS MSG:   ";
inline constexpr const char* os_msg_ap = "    AP SYS MSG:    ";

// Reasons.
inline constexpr const char* os_why_wheels = " WT ON WHEELS LOCK ";
inline constexpr const char* os_why_damage = "  DAMAGE LOCK-OUT  ";
inline constexpr const char* os_why_restart = "  RESTART LOCK-OUT ";
inline constexpr const char* os_why_launch = "  INVALID LAUNCH   ";
inline constexpr const char* os_why_no_rounds = "   NO GUN ROUNDS   ";
inline constexpr const char* os_why_no_flares = "     NO FLARES     ";
inline constexpr const char* os_why_no_chaff = "     NO CHAFF      ";
inline constexpr const char* os_why_no_jett = " NO JETT STORE SEL ";
inline constexpr const char* os_why_standby = "     STBY MODE     ";
inline constexpr const char* os_why_eo_geom = "  INVALID EO GEOM  ";
inline constexpr const char* os_why_eo_ops = "  INVALID EO OPS   ";
inline constexpr const char* os_why_rwr_ops = "  INVALID RWR OPS  ";
inline constexpr const char* os_why_init_test = " INIT TEST FAILURE ";
inline constexpr const char* os_why_no_toi = "    NO TOI SEL     ";
inline constexpr const char* os_why_bad_soi = "    BAD SOI SEL ";
inline constexpr const char* os_why_no_ecm = "    NO ECM POD     ";
inline constexpr const char* os_why_deep_stall = "  DEEP STALL LOCK  ";
inline constexpr const char* os_why_fcs = " FCS DMG LOCK-OUT  ";

// Footers.
inline constexpr const char* os_end_denied = "  > REQ DENIED <   ";
inline constexpr const char* os_end_restart = "   > REQ DENIED <  ";  // the engine restart
inline constexpr const char* os_end_rdr_inop = "   > RDR INOP <    ";
inline constexpr const char* os_end_rwr_inop = "   > RWR INOP <    ";

// Shows a system message with the refusal tone. The sensor refusals (standby,
// electro-optical and warning-receiver operations, no target of interest) stay
// silent while the radar difficulty option is above 0. False when nothing was
// shown.
bool os_refuse(const char* header, const char* reason, const char* footer = os_end_denied);

// The commands and events of the other command groups, each filled in by the
// task that builds its system. Called from the handler's dispatch.
void os_weapon_command(uint32_t code);                     // 5-12, 31-33, 85-87
void os_sensor_command(uint32_t code);                     // 1-4, 40-46, 74, 80-84, 88, 89, 220
void os_damage_event(uint32_t code, const void* payload);  // 100-102
void os_nav_command(uint32_t code);                        // 50, 52-58, 60-65, 201-203

// Whether an ejection is survived: eject_safe or eject_killed.
uint8_t os_eject_outcome();
