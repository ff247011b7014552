// Navigation: the current weapon, the steering to the waypoint or the ILS
// runway, latitude and longitude, the data-link picture and the contact window.
#pragma once
#include <cstdint>

// Runs, in order, the current weapon, the steering, the data-link picture, the
// system failures and the seeker envelopes.
void os_nav_group();
void os_current_weapon();
void os_steering();
// North and east (ft) to degrees and minutes; a negative degree value is south
// or west, and the minutes are never negative.
void position_to_latlon(double north, double east, int32_t& lat_deg, int32_t& lat_min, int32_t& lon_deg,
                        int32_t& lon_min);
// True when the selected air base and runway name a runway of the air base table.
bool os_runway_selected();

void os_datalink_picture();
void os_contact_list();
// Screen place of the contact-window inset for a contact offset in body axes.
void os_contact_to_display(uint8_t view, float forward, float right, float down, float bearing, float& x, float& y,
                           uint8_t& clipped);
// Moves a point outside the square -1..1 onto its edge along its ray.
void os_clip_unit_box(float& x, float& y, uint8_t& clipped);
