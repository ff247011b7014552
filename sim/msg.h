// The message queue between the simulation modules: a fixed pool of 200
// records on four lists (delayed by mission time, ready for this dispatch,
// next frame, free). Nothing is allocated while flying; a full pool drops the
// message; messages are never saved.
#pragma once
#include <cstdint>

constexpr int message_pool_size = 200;
constexpr int message_payload_size = 100;
constexpr int message_list_count = 4;

struct message_rec {
    uint8_t destination;
    uint32_t code;
    float time;
    uint8_t payload[message_payload_size];
};

// Delivery times: above 0 at that mission time; from -1.5 up to 0 this frame;
// below -1.5 next frame.
constexpr float msg_this_frame = -1.0f;
constexpr float msg_next_frame = -2.0f;

void msg_init();
// A payload over 100 bytes (or a negative size, or null with a size) is refused.
void post_message(uint8_t destination, uint32_t code, float time, const void* payload, int32_t size);
// Delivers every due message to its module's handler (once per frame, with the
// mission time after this frame's advance).
void dispatch_messages(float now);
bool msg_compare_time(const message_rec* a, const message_rec* b);

// Records on each list, for checks: 0 delayed, 1 ready, 2 next frame, 3 free.
enum { msg_list_delayed = 0, msg_list_ready = 1, msg_list_next_frame = 2, msg_list_free = 3 };
int32_t msg_list_length(int list);

// Handlers by module id; tests may replace one to watch deliveries (null restores).
void msg_set_handler(uint8_t destination, void (*handler)(uint32_t, const void*));
