// DOS services the program calls: free disc space, date and time.
#pragma once
#include <cstdint>

struct dos_disk_free {
    uint16_t clusters_available;
    uint16_t sectors_per_cluster;
    uint16_t bytes_per_sector;
};
// Free space of a drive (0 = current). False when the drive cannot be asked.
// The folder behind the drive is measured; the figures are scaled so that each
// fits its 16-bit field.
bool dos_get_disk_free(int drive, dos_disk_free& out);

struct dos_date {
    int day, month, year;
};
struct dos_time {
    int hour, minute, second, hundredths;
};
dos_date dos_get_date();
dos_time dos_get_time();
