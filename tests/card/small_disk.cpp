/*
 * Gives a test process a tmpfs of a chosen size and fills it until an exact number of bytes is
 * free. The constructor first enters its own namespaces, then mounts; a refused step puts the
 * reason in `why` and returns, so `mounted` is set only at the end and tells the destructor
 * whether to unmount. leave() grows or cuts one filler file by what free() measures.
 */
#include "small_disk.h"

#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <fstream>

namespace {

bool writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    out.close();
    return !out.fail();
}

}  // namespace

SmallDisk::SmallDisk(const std::string& where, long long bytes, std::string& why) : folder(where) {
    uid_t uid = geteuid();
    gid_t gid = getegid();
    if (unshare(CLONE_NEWNS | (uid == 0 ? 0 : CLONE_NEWUSER)) != 0) {
        why = std::string("this system gives the test no mount namespace of its own (unshare: ") + strerror(errno) + ")";
        return;
    }
    // The order counts: the kernel takes a gid_map from an unprivileged process only once
    // setgroups is denied.
    if (uid != 0 && !(writeText("/proc/self/setgroups", "deny") &&
                      writeText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
                      writeText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))) {
        why = "cannot map the test's user into a user namespace";
        return;
    }
    // Nothing mounted here is seen outside.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        why = std::string("cannot keep mounts to the test (") + strerror(errno) + ")";
        return;
    }
    mkdir(folder.c_str(), 0755);
    if (mount("pointchip-test", folder.c_str(), "tmpfs", 0, ("size=" + std::to_string(bytes)).c_str()) != 0) {
        why = std::string("cannot mount a tmpfs (") + strerror(errno) + ")";
        return;
    }
    mounted = true;
}

SmallDisk::~SmallDisk() {
    if (mounted) umount2(folder.c_str(), MNT_DETACH);
}

long long SmallDisk::free() const {
    struct statvfs s;
    return statvfs(folder.c_str(), &s) == 0 ? (long long)s.f_bavail * (long long)s.f_frsize : -1;
}

bool SmallDisk::leave(long long bytes) {
    std::string filler = folder + "/filler";
    int fd = open(filler.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    struct stat st;
    // With 12288 bytes free, leave(4096) makes `more` 8192, to be added to the filler;
    // leave(16384) makes it -4096, to be cut off.
    long long now = fstat(fd, &st) == 0 ? (long long)st.st_size : 0, more = free() - bytes;
    // Grown, or cut, by what it takes to leave that much.
    bool done = more >= 0 ? fallocate(fd, 0, now, more) == 0 || more == 0 : ftruncate(fd, now + more) == 0;
    close(fd);
    return done && free() == bytes;
}
