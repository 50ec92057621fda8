#include "file_identity.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "path_parts.h"

namespace {

// Links followed before a path is taken as it is; the kernel's own limit.
const int MOST_LINKS = 40;

// The path a chain of symbolic links at `path` ends at, for a chain whose
// end does not exist: where writing through it would make the file.
std::string danglingEnd(std::string path) {
    for (int i = 0; i < MOST_LINKS; i++) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        char target[PATH_MAX];
        ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
        if (n <= 0) break;
        target[n] = 0;
        path = target[0] == '/' ? std::string(target) : folderOf(path) + "/" + target;
    }
    return path;
}

}  // namespace

FileIdentity identify(const std::string& path) {
    FileIdentity id;
    struct stat st;
    // The system follows the links (the magic ones of /proc/self/fd too).
    if (stat(path.c_str(), &st) == 0) {
        id.exists = true;
        id.regular = S_ISREG(st.st_mode);
        id.device = st.st_dev;
        id.inode = st.st_ino;
        return id;
    }
    std::string end = danglingEnd(path);
    char real[PATH_MAX];
    if (realpath(folderOf(end).c_str(), real) && stat(real, &st) == 0) {
        id.placed = true;
        id.folderDevice = st.st_dev;
        id.folderInode = st.st_ino;
        std::string folder = real;
        id.resolved = (folder == "/" ? "" : folder) + "/" + nameOf(end);
    }
    return id;
}

std::string whereWritten(const std::string& path) {
    char real[PATH_MAX];
    struct stat st;
    if (stat(path.c_str(), &st) == 0) return realpath(path.c_str(), real) ? real : "";
    return identify(path).resolved;
}

FileIdentity identifyOpen(int fd) {
    FileIdentity id;
    struct stat st;
    if (fstat(fd, &st) == 0) {
        id.exists = true;
        id.regular = S_ISREG(st.st_mode);
        id.device = st.st_dev;
        id.inode = st.st_ino;
    }
    return id;
}

bool sameFile(const FileIdentity& a, const FileIdentity& b) {
    if (a.exists || b.exists) return a.exists && b.exists && a.device == b.device && a.inode == b.inode;
    return !a.resolved.empty() && a.resolved == b.resolved;
}
