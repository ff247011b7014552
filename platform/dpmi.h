// DPMI services over the ordinary heap: conventional-memory blocks and locks.
// Linux neither pages our interrupt-time data out nor has a first megabyte, so a
// conventional block is a heap block known by a selector, and a lock only succeeds.
#pragma once
#include <cstdint>

// Function 0x0100: allocates `paragraphs` x 16 bytes. Returns false on failure.
// `segment` is a handle to hand back to dpmi_segment_address.
bool dpmi_alloc_dos_memory(uint32_t paragraphs, uint16_t& segment, uint16_t& selector);
// Function 0x0101.
bool dpmi_free_dos_memory(uint16_t selector);
// The address a segment of an allocated block stands for (segment x 16 on DOS).
void* dpmi_segment_address(uint16_t segment);
// Functions 0x0600 and 0x0601.
bool dpmi_lock_region(const void* address, uint32_t length);
bool dpmi_unlock_region(const void* address, uint32_t length);
// INT 2Fh function 1680h: the program has nothing to do until the next
// interrupt and gives up the rest of its time slice. The host's time passes
// meanwhile (a moment in the window; headless: on to the next virtual tick).
void dpmi_release_time_slice();
