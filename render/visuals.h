// Entity visuals: aircraft and aircraft-like entities with damage levels,
// stores and smoke trails; ground sites; weapons in flight with their trails
// and impacts; airfield objects. They start the burning and impact animations,
// the explosions, particles and flash events that follow from entity states.
#pragma once
#include <cstdint>

#include "render/group.h"
#include "render/object.h"
#include "render/render.h"
#include "vo/vo.h"

extern int32_t tail_slots[entity_slot_count];
extern rw_texture* tail_texture;
extern uint8_t entity_drawing_flag;
extern object_end_callback standard_end_callback;
extern int32_t crater_key_counter;

void visuals_open();
void visuals_prepare();
void visuals_draw(int32_t view, int32_t camera_view);
int32_t visuals_start_effect(object_start_request& request);
void visuals_start_anim(object_start_request& request);

void visuals_draw_vehicle(const view_entity_rec& r, int32_t view);
void visuals_draw_aircraft(int32_t n, int32_t view);
void visuals_draw_air_unit(int32_t n, int32_t view);
void visuals_draw_ground_unit(int32_t n, int32_t view);
void visuals_draw_weapon(int32_t n, int32_t view);
void visuals_draw_airfield(int32_t n, int32_t view);
void visuals_impact(int32_t n, const world_pose& pose);

void visuals_wreck_cb(int32_t slot, object_instance* record);
void visuals_crater_cb(int32_t slot, object_instance* record);
void visuals_impact_end_cb(int32_t slot, object_instance* record);

// An entity's pose from its position and attitude (radians).
world_pose entity_pose(const entity_position_rec& position, const float* attitude);
