#include "platform/dos.h"

#include <ctime>
#include <string>
#include <sys/statvfs.h>

#include "platform/files.h"
#include "platform/host/host.h"

bool dos_get_disk_free(int drive, dos_disk_free& out) {
    char letter = drive == 0 ? dos_current_drive() : static_cast<char>('A' + drive - 1);
    std::string folder = dos_drive_write_folder(letter);  // where the writes go
    struct statvfs vfs {};
    if (::statvfs(folder.c_str(), &vfs) != 0) return false;
    // A modern disc overflows the 16-bit fields: report 512-byte sectors and as
    // many sectors per cluster as it takes for the cluster count to fit.
    uint64_t bytes = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    uint64_t sectors = bytes / 512;
    uint64_t per_cluster = 1;
    while (sectors / per_cluster > 0xFFFF && per_cluster < 0x8000) per_cluster *= 2;
    uint64_t clusters = sectors / per_cluster;
    if (clusters > 0xFFFF) clusters = 0xFFFF;
    out.clusters_available = static_cast<uint16_t>(clusters);
    out.sectors_per_cluster = static_cast<uint16_t>(per_cluster);
    out.bytes_per_sector = 512;
    return true;
}

dos_date dos_get_date() {
    std::tm tm = host_local_time();
    return {tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900};
}

dos_time dos_get_time() {
    std::tm tm = host_local_time();
    return {tm.tm_hour, tm.tm_min, tm.tm_sec, 0};
}
