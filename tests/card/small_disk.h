// A small file system of a test's own, to fill as a full disk: a tmpfs of
// a given size, mounted in a mount namespace of the test process's own
// (in a user namespace of its own too, where the test does not run as
// root), so that nothing outside sees it and it goes with the process.
// Tests of a full disk need one honest: a write into a sparse file's hole
// fails there as on any full disk.
#ifndef POINTCHIP_TESTS_SMALL_DISK_H
#define POINTCHIP_TESTS_SMALL_DISK_H

#include <string>

struct SmallDisk {
    // Mounts it on `folder` (made where it is not there); `why` says what
    // the system would not allow, where it is not mounted.
    SmallDisk(const std::string& folder, long long bytes, std::string& why);
    ~SmallDisk();
    bool mounted = false;
    std::string folder;
    // The bytes free on it.
    long long free() const;
    // Fills it to leave `bytes` free, with a file of its own.
    bool leave(long long bytes);
};

#endif
