#include "sim/msg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/sim/sim_fixture.h"

namespace {

struct delivery {
    uint8_t module;
    uint32_t code;
    bool operator==(const delivery&) const = default;
};
std::vector<delivery> g_log;
std::vector<std::string> g_payloads;

template <uint8_t M>
void record(uint32_t code, const void* payload) {
    g_log.push_back({M, code});
    g_payloads.emplace_back(static_cast<const char*>(payload), message_payload_size);
}

struct msg_fixture : sim_fixture {
    void SetUp() override {
        sim_fixture::SetUp();
        g_log.clear();
        g_payloads.clear();
        msg_set_handler(1, record<1>);
        msg_set_handler(2, record<2>);
        msg_set_handler(3, record<3>);
    }
    std::vector<uint32_t> codes() const {
        std::vector<uint32_t> c;
        for (auto& d : g_log) c.push_back(d.code);
        return c;
    }
};

// When a message posted during a frame's updates with a given time is delivered:
// 0 at this frame's dispatch, 1 at the next one, -1 not within two frames.
TEST_F(msg_fixture, delivery_by_time) {
    struct row {
        float time;
        int frame;
    } rows[] = {
        {-1.0f, 0},  {0.0f, 0},  {-1.5f, 0},   {-0.2f, 0},  // this frame
        {-1.6f, 1},  {-2.0f, 1}, {-100.0f, 1},              // next frame
        {10.0f, -1},                                        // not at now = 10.0 exactly
        {10.05f, 1},                                        // due once now has passed it
        {5.0f, 0},                                          // a time already past
    };
    for (const row& r : rows) {
        msg_init();
        g_log.clear();
        post_message(1, 7, r.time, nullptr, 0);
        int delivered_at = -1;
        const float now[] = {10.0f, 10.1f};
        for (int frame = 0; frame < 2 && delivered_at < 0; ++frame) {
            dispatch_messages(now[frame]);
            if (!g_log.empty()) delivered_at = frame;
        }
        if (r.time == 10.0f) {
            EXPECT_EQ(delivered_at, 1) << "time 10.0 is delivered after now 10.0, not at it";
            continue;
        }
        EXPECT_EQ(delivered_at, r.frame) << "time " << r.time;
        EXPECT_EQ(msg_list_length(msg_list_free), message_pool_size);
    }
}

TEST_F(msg_fixture, order_within_one_dispatch) {
    // Left over from the previous frame: a next-frame message.
    post_message(1, 1, msg_next_frame, nullptr, 0);
    dispatch_messages(1.0f);
    ASSERT_TRUE(g_log.empty());
    // This frame's updates post delayed messages (out of order, two with equal
    // times) and this-frame messages.
    post_message(2, 30, 1.5f, nullptr, 0);
    post_message(2, 20, 1.2f, nullptr, 0);
    post_message(2, 21, 1.2f, nullptr, 0);
    post_message(1, 10, msg_this_frame, nullptr, 0);
    post_message(1, 11, msg_this_frame, nullptr, 0);
    post_message(2, 40, 3.0f, nullptr, 0);  // not yet due
    dispatch_messages(2.0f);
    EXPECT_EQ(codes(), (std::vector<uint32_t>{1, 10, 11, 20, 21, 30}));
    EXPECT_EQ(msg_list_length(msg_list_delayed), 1);
    g_log.clear();
    dispatch_messages(3.5f);
    EXPECT_EQ(codes(), (std::vector<uint32_t>{40}));
}

uint32_t g_reposts = 0;
void repost_this_frame(uint32_t code, const void*) {
    g_log.push_back({3, code});
    if (g_reposts > 0) {
        --g_reposts;
        post_message(3, code + 1, msg_this_frame, nullptr, 0);
    }
}
void repost_next_frame(uint32_t code, const void*) {
    g_log.push_back({3, code});
    if (code == 1) post_message(3, 2, msg_next_frame, nullptr, 0);
    if (code == 2) post_message(3, 3, 5.0f, nullptr, 0);
}

TEST_F(msg_fixture, handlers_posting_during_the_walk) {
    // A handler that posts to itself for this frame is called again in the same walk.
    msg_set_handler(3, repost_this_frame);
    g_reposts = 3;
    post_message(3, 100, msg_this_frame, nullptr, 0);
    post_message(1, 50, msg_this_frame, nullptr, 0);
    dispatch_messages(1.0f);
    EXPECT_EQ(codes(), (std::vector<uint32_t>{100, 50, 101, 102, 103}));

    // Next frame goes to the next dispatch; an absolute time is looked at from the next dispatch on.
    g_log.clear();
    msg_set_handler(3, repost_next_frame);
    post_message(3, 1, msg_this_frame, nullptr, 0);
    dispatch_messages(10.0f);
    EXPECT_EQ(codes(), (std::vector<uint32_t>{1}));
    dispatch_messages(10.1f);
    EXPECT_EQ(codes(), (std::vector<uint32_t>{1, 2}));
    dispatch_messages(10.2f);
    EXPECT_EQ(codes(), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(msg_list_length(msg_list_free), message_pool_size);
}

TEST_F(msg_fixture, full_pool_drops_and_refills) {
    for (int i = 0; i < message_pool_size + 1; ++i)
        post_message(1, static_cast<uint32_t>(i), msg_this_frame, nullptr, 0);
    EXPECT_EQ(msg_list_length(msg_list_free), 0);
    EXPECT_EQ(msg_list_length(msg_list_ready), message_pool_size);
    dispatch_messages(1.0f);
    ASSERT_EQ(g_log.size(), static_cast<size_t>(message_pool_size));
    EXPECT_EQ(g_log.back().code, static_cast<uint32_t>(message_pool_size - 1));  // the 201st was dropped
    EXPECT_EQ(msg_list_length(msg_list_free), message_pool_size);
    // Pool full of delayed records: the sum over the lists stays 200.
    for (int i = 0; i < message_pool_size; ++i) post_message(1, 1, 50.0f + static_cast<float>(i % 7), nullptr, 0);
    post_message(1, 2, msg_this_frame, nullptr, 0);
    EXPECT_EQ(msg_list_length(msg_list_delayed), message_pool_size);
    EXPECT_EQ(msg_list_length(msg_list_ready), 0);
}

TEST_F(msg_fixture, payloads_and_destinations) {
    uint8_t data[120];
    for (int i = 0; i < 120; ++i) data[i] = static_cast<uint8_t>(i + 1);
    post_message(1, 1, msg_this_frame, data, 36);
    post_message(1, 2, msg_this_frame, data, 100);
    post_message(1, 3, msg_this_frame, data, 101);  // over the record: refused
    post_message(1, 4, msg_this_frame, data, -1);
    post_message(1, 5, msg_this_frame, nullptr, 4);
    post_message(12, 6, msg_this_frame, data, 4);  // no such module
    EXPECT_EQ(msg_list_length(msg_list_ready), 3);
    std::memset(data, 0, sizeof data);  // copied at posting
    dispatch_messages(1.0f);
    ASSERT_EQ(codes(), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(static_cast<uint8_t>(g_payloads[0][35]), 36);
    EXPECT_EQ(g_payloads[0][36], 0);  // the rest of the record is clear
    EXPECT_EQ(static_cast<uint8_t>(g_payloads[1][99]), 100);
    EXPECT_EQ(msg_list_length(msg_list_free), message_pool_size);
}

TEST_F(msg_fixture, init_empties_the_queue) {
    post_message(1, 1, 5.0f, nullptr, 0);
    post_message(1, 2, msg_next_frame, nullptr, 0);
    post_message(1, 3, msg_this_frame, nullptr, 0);
    msg_init();
    EXPECT_EQ(msg_list_length(msg_list_free), message_pool_size);
    dispatch_messages(100.0f);
    dispatch_messages(200.0f);
    EXPECT_TRUE(g_log.empty());
}

}  // namespace
