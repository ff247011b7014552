/*
 * Queues messages between modules using fixed pools and no allocation. Each queued record sits on
 * one of four lists: the time-sorted delayed list, the ready list, the next-frame list or the free
 * list, each entry held by a node from a pool of the same size. post_message takes a free record,
 * copies the payload in and files the record by its time. dispatch_messages moves due delayed
 * records to ready, delivers each ready record to its module's handler and returns it to the free
 * list, then moves next-frame records to ready for the following call. msg_init must run first;
 * until then posting and dispatching do nothing.
 */
#include "sim/msg.h"

#include <cstring>

#include "sim/modules.h"

namespace {

// A link in one list; used marks the pool slot as taken, and record points into g_records.
struct msg_node {
    msg_node* next;
    msg_node* prev;
    message_rec* record;
    bool used;
};

using msg_order = bool (*)(const message_rec*, const message_rec*);

struct msg_list {
    msg_node* head;
    msg_node* tail;
    // When set, a new record goes in front of the first node p for which order(p, new) holds; a
    // null order appends at the tail.
    msg_order order;
    int32_t capacity;
    int32_t count;
    bool used;
};

// List operation results; nobody acts on them, but a bad call changes nothing.
enum { list_ok = 0, list_bad_node = 1, list_bad_list = 2, list_full = 3, list_too_long = 4 };

// Records and nodes pools are the same size, so with every record queued no node is spare; each
// move below removes a record's node before adding it elsewhere.
message_rec g_records[message_pool_size];
msg_node g_nodes[message_pool_size];
msg_list g_lists[message_list_count];
msg_list* g_delayed = nullptr;
msg_list* g_ready = nullptr;
msg_list* g_next_frame = nullptr;
msg_list* g_free = nullptr;

message_handler g_handlers[module_count] = {};

// A node or list counts only if it lies inside its pool and is taken, so freed ones are refused.
bool node_in_pool(const msg_node* n) { return n >= g_nodes && n < g_nodes + message_pool_size && n->used; }
bool list_in_pool(const msg_list* l) { return l >= g_lists && l < g_lists + message_list_count && l->used; }

// Takes the first free slot in pool order, reset to an unlinked node; returns null when all are
// taken.
msg_node* node_take() {
    for (auto& n : g_nodes)
        if (!n.used) {
            n = msg_node{nullptr, nullptr, nullptr, true};
            return &n;
        }
    return nullptr;
}

msg_list* list_create(msg_order order) {
    for (auto& l : g_lists)
        if (!l.used) {
            l = msg_list{nullptr, nullptr, order, message_pool_size, 0, true};
            return &l;
        }
    return nullptr;
}

// Links a node in front of `before` (at the tail when before is null).
int list_link(msg_list* l, msg_node* n, msg_node* before) {
    // before must already be a node of l; a full list is left unchanged.
    if (!list_in_pool(l)) return list_bad_list;
    if (!node_in_pool(n)) return list_bad_node;
    if (l->count >= l->capacity) return list_full;
    if (before == nullptr) {
        n->prev = l->tail;
        n->next = nullptr;
        if (l->tail) l->tail->next = n;
        else l->head = n;
        l->tail = n;
    } else {
        n->next = before;
        n->prev = before->prev;
        if (before->prev) before->prev->next = n;
        else l->head = n;
        before->prev = n;
    }
    ++l->count;
    return list_ok;
}

int list_add(msg_list* l, message_rec* r, bool at_head) {
    if (!list_in_pool(l)) return list_bad_list;
    if (l->count >= l->capacity) return list_full;
    msg_node* n = node_take();
    if (n == nullptr) return list_bad_node;
    n->record = r;
    msg_node* before = nullptr;
    if (at_head) {
        before = l->head;
    } else if (l->order != nullptr) {
        int32_t seen = 0;
        for (msg_node* p = l->head; p != nullptr; p = p->next) {
            // The walk stops after count nodes, so links that loop return list_too_long instead of
            // spinning, and the taken node is released.
            if (++seen > l->count) {
                n->used = false;
                return list_too_long;
            }
            // With msg_compare_time this keeps times ascending and equal times in posting order:
            // in 2, 5, 5 a new 3 goes before the first 5 and a new 5 after the last.
            if (l->order(p->record, r)) {
                before = p;
                break;
            }
        }
    }
    int rc = list_link(l, n, before);
    // On failure the node is handed back to the pool.
    if (rc != list_ok) n->used = false;
    return rc;
}

int list_remove(msg_list* l, msg_node* n) {
    if (!list_in_pool(l)) return list_bad_list;
    if (!node_in_pool(n)) return list_bad_node;
    if (n->prev) n->prev->next = n->next;
    else l->head = n->next;
    if (n->next) n->next->prev = n->prev;
    else l->tail = n->prev;
    --l->count;
    n->used = false;
    return list_ok;
}

// Returns null on an empty or unknown list.
message_rec* list_pop_head(msg_list* l) {
    if (!list_in_pool(l) || l->head == nullptr) return nullptr;
    message_rec* r = l->head->record;
    list_remove(l, l->head);
    return r;
}

void deliver(const message_rec& m) {
    if (m.destination >= module_count) return;  // no such module: consumed without effect
    // A handler set through msg_set_handler takes precedence; with none, the module table's
    // handler receives the message.
    message_handler h =
        g_handlers[m.destination] ? g_handlers[m.destination] : module_table[m.destination].handle_message;
    if (h) h(m.code, m.payload);
}

}  // namespace

bool msg_compare_time(const message_rec* a, const message_rec* b) { return a->time > b->time; }

void msg_init() {
    std::memset(g_nodes, 0, sizeof g_nodes);
    std::memset(g_lists, 0, sizeof g_lists);
    std::memset(g_records, 0, sizeof g_records);
    g_delayed = list_create(msg_compare_time);
    g_ready = list_create(nullptr);
    g_next_frame = list_create(nullptr);
    g_free = list_create(nullptr);
    for (auto& r : g_records) list_add(g_free, &r, false);
}

void post_message(uint8_t destination, uint32_t code, float time, const void* payload, int32_t size) {
    // A negative or oversize size, or a null payload with bytes to copy, drops the message.
    if (size < 0 || size > message_payload_size || (size > 0 && payload == nullptr)) return;
    if (g_free == nullptr) return;  // queue not set up yet
    message_rec* r = list_pop_head(g_free);
    if (r == nullptr) return;  // pool full: dropped
    r->destination = destination;
    r->code = code;
    r->time = time;
    // Zeroing first means the bytes past size read as zero to the handler.
    std::memset(r->payload, 0, sizeof r->payload);
    if (size > 0) std::memcpy(r->payload, payload, static_cast<size_t>(size));
    // A time above 0 is a due time on the dispatch clock; 0 down to -1.5 is delivered at the next
    // dispatch; below -1.5 waits one dispatch more. For example -1.0 goes to ready, -2.0 to next
    // frame.
    msg_list* target = time > 0.0f ? g_delayed : (time >= -1.5f ? g_ready : g_next_frame);
    list_add(target, r, false);
}

void dispatch_messages(float now) {
    if (g_free == nullptr) return;
    // The next link is saved first because removing n frees its node.
    for (msg_node* n = g_delayed->head; n != nullptr;) {
        msg_node* next = n->next;
        // Strictly before now: a record due at 10.0 stays queued when now is 10.0 and moves at the
        // first later dispatch.
        if (n->record->time - now < 0.0f) {
            message_rec* r = n->record;
            list_remove(g_delayed, n);
            list_add(g_ready, r, false);
        }
        n = next;
    }
    // Records that handlers post to the ready list during this loop are delivered in the same
    // call; next-frame posts wait until after it.
    while (g_ready->head != nullptr) {
        msg_node* n = g_ready->head;
        deliver(*n->record);
        // The handler may have appended to the ready list; the head is still ours.
        message_rec* r = n->record;
        list_remove(g_ready, n);
        // Freed records go to the head, so the one just released is reused first.
        list_add(g_free, r, true);
    }
    while (message_rec* r = list_pop_head(g_next_frame)) list_add(g_ready, r, false);
}

int32_t msg_list_length(int list) {
    // Index 0 is delayed, 1 ready, 2 next frame, 3 free; returns -1 for an index out of range and
    // 0 before msg_init.
    if (list < 0 || list >= message_list_count) return -1;
    msg_list* l[] = {g_delayed, g_ready, g_next_frame, g_free};
    return l[list] ? l[list]->count : 0;
}

void msg_set_handler(uint8_t destination, void (*handler)(uint32_t, const void*)) {
    // Out-of-range destinations are ignored; setting null sends that module's messages to the
    // module table again.
    if (destination < module_count) g_handlers[destination] = handler;
}
