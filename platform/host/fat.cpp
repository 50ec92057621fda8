// Storage: the card is a host folder holding CHIP8/ and SCHIP/. Once it is
// mounted, absolute paths of the default device resolve inside it and can
// never reach outside it, neither through ".." nor through symbolic links.
// The card can also be one program file: then CHIP8/ and SCHIP/ are all it
// holds, and the program, under the name the host gives it, is the only
// entry of one of them.
//
// Folders and file status are read through the 64-bit interfaces (readdir64,
// fstat64): where off_t and ino_t are 32 bits wide, the plain ones fail with
// EOVERFLOW on a file system of 64-bit entry offsets or inode numbers, and
// every folder would look empty. The build itself keeps the plain types, so
// that the system's calls of fopen and time stay those the link binds here.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include <fat.h>
#include <sys/dir.h>

#include "devices.h"
#include "encoding.h"
#include "host.h"

extern "C" FILE* __real_fopen(const char* path, const char* mode);

namespace {

int rootFd = -1;
bool programCard = false;

// The path as seen from the card's root, without leading slashes.
std::string relative(const char* path) {
    while (*path == '/') path++;
    return *path ? std::string(path) : std::string(".");
}

// The names on the way, resolved lexically: ".." stops at the card's root.
std::vector<std::string> partsOf(const std::string& rel) {
    std::vector<std::string> parts;
    size_t at = 0;
    while (at <= rel.size()) {
        size_t slash = rel.find('/', at);
        if (slash == std::string::npos) slash = rel.size();
        std::string part = rel.substr(at, slash - at);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = slash + 1;
    }
    return parts;
}

const char* programFolder() { return host::config().programSchip ? "SCHIP" : "CHIP8"; }

// The entries of a folder of the program card; false when it has no such
// folder.
bool programCardFolder(const std::vector<std::string>& parts, std::vector<std::string>& names) {
    names = {".", ".."};
    if (parts.empty()) {
        names.insert(names.end(), {"CHIP8", "SCHIP"});
        return true;
    }
    if (parts.size() != 1 || (parts[0] != "CHIP8" && parts[0] != "SCHIP")) return false;
    if (parts[0] == programFolder()) names.push_back(host::config().programName);
    return true;
}

// Opens a file of the program card: the program, for reading only.
int programCardOpen(const std::vector<std::string>& parts, int flags) {
    std::vector<std::string> names;
    if (parts.size() != 2 || parts[0] != programFolder() || parts[1] != host::config().programName) {
        errno = programCardFolder(parts, names) ? EISDIR : ENOENT;
        return -1;
    }
    if ((flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC))) {
        errno = EROFS;
        return -1;
    }
    return open(host::config().program.c_str(), flags | O_CLOEXEC | O_LARGEFILE);
}

// The game a path names, for the window's title: its last name, as a title
// shows it.
std::string gameName(const char* path) {
    std::vector<std::string> parts = partsOf(relative(path));
    return titleText(parts.empty() ? "" : parts.back());
}

// Opens a path of the card folder open as `root` with that folder as the
// root of every lookup.
int openInRoot(int root, const std::string& path, int flags, mode_t mode) {
    std::string rel = relative(path.c_str());
    // openat2 takes nothing but O_CLOEXEC, O_DIRECTORY and O_NOFOLLOW with
    // O_PATH (and O_LARGEFILE is not 0 where off_t is 32 bits wide).
    if (!(flags & O_PATH)) flags |= O_LARGEFILE;
    struct open_how how;
    memset(&how, 0, sizeof how);
    how.flags = (unsigned long long)(flags | O_CLOEXEC);
    how.mode = (flags & O_CREAT) ? mode : 0;
    how.resolve = RESOLVE_IN_ROOT | RESOLVE_NO_MAGICLINKS;
    long fd = syscall(SYS_openat2, root, rel.c_str(), &how, sizeof how);
    if (fd >= 0 || errno != ENOSYS) return (int)fd;

    // Without openat2: resolve lexically, refuse links on the way.
    std::vector<std::string> parts = partsOf(rel);
    int dir = dup(root);
    for (size_t i = 0; dir >= 0 && i + 1 < parts.size(); i++) {
        int next = openat(dir, parts[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        close(dir);
        dir = next;
    }
    if (dir < 0) return -1;
    const char* last = parts.empty() ? "." : parts.back().c_str();
    int result = openat(dir, last, flags | O_NOFOLLOW | O_CLOEXEC, mode);
    int saved = errno;
    close(dir);
    errno = saved;
    return result;
}

// Opens a path of the card mounted.
int cardOpen(const char* path, int flags, mode_t mode) {
    if (programCard) return programCardOpen(partsOf(relative(path)), flags);
    if (rootFd < 0) {
        errno = ENODEV;
        return -1;
    }
    return openInRoot(rootFd, path, flags, mode);
}

// Opens a file of the card. Only regular files open, as on the card's
// file system.
FILE* openOnCard(const char* path, const char* mode) {
    if (!path || !mode) {
        errno = EINVAL;
        return nullptr;
    }
    int flags;
    bool plus = strchr(mode, '+') != nullptr;
    switch (mode[0]) {
    case 'r': flags = plus ? O_RDWR : O_RDONLY; break;
    case 'w': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
    case 'a': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
    default: errno = EINVAL; return nullptr;
    }
    // Opened without blocking, so that a FIFO on the card cannot hold the
    // program up waiting for a writer; it is refused like any other
    // entry that is not a regular file.
    int fd = cardOpen(path, flags | O_NONBLOCK, 0644);
    if (fd < 0) return nullptr;
    struct stat64 st;
    if (fstat64(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = EISDIR;
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* file = fdopen(fd, mode);
    if (!file) close(fd);
    return file;
}

}  // namespace

struct DIR_ITER {
    int fd;  // -1 on the program card
    std::vector<std::string> names;
    size_t next;
};

namespace host {
int openInCard(int cardFd, const std::string& path, int flags) { return openInRoot(cardFd, path, flags, 0); }
}  // namespace host

namespace fat {
void reset() {
    if (rootFd >= 0) close(rootFd);
    rootFd = -1;
    programCard = false;
}
}  // namespace fat

extern "C" {

int fatInitDefault(void) {
    fat::reset();
    const host::Config& cfg = host::config();
    if (!cfg.program.empty()) {
        programCard = true;
        return 1;
    }
    if (cfg.card.empty()) return 0;
    rootFd = open(cfg.card.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return rootFd >= 0;
}

// Entries come in byte order of their names, "." and ".." first.
DIR_ITER* diropen(const char* path) {
    if (!path) return nullptr;
    if (programCard) {
        DIR_ITER* it = new DIR_ITER{-1, {}, 0};
        if (programCardFolder(partsOf(relative(path)), it->names)) return it;
        delete it;
        return nullptr;
    }
    int fd = cardOpen(path, O_RDONLY | O_DIRECTORY, 0);
    if (fd < 0) return nullptr;
    int listFd = dup(fd);
    DIR* dir = listFd >= 0 ? fdopendir(listFd) : nullptr;
    if (!dir) {
        if (listFd >= 0) close(listFd);
        close(fd);
        return nullptr;
    }
    DIR_ITER* it = new DIR_ITER{fd, {}, 0};
    while (struct dirent64* e = readdir64(dir)) it->names.push_back(e->d_name);
    closedir(dir);
    std::sort(it->names.begin(), it->names.end());
    std::stable_partition(it->names.begin(), it->names.end(),
                          [](const std::string& n) { return n == "." || n == ".."; });
    return it;
}

namespace {

bool entryStatus(const DIR_ITER* dir, const std::string& name, struct stat64& st) {
    if (dir->fd >= 0) return fstatat64(dir->fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (name == host::config().programName) return stat64(host::config().program.c_str(), &st) == 0;
    memset(&st, 0, sizeof st);  // a folder of the program card
    st.st_mode = S_IFDIR | 0755;
    st.st_nlink = 2;
    return true;
}

}  // namespace

int dirnext(DIR_ITER* dir, char* filename, struct stat* filestat) {
    if (!dir || dir->next >= dir->names.size()) return -1;
    const std::string& name = dir->names[dir->next++];
    if (filename) snprintf(filename, NAME_MAX + 1, "%s", name.c_str());
    if (filestat) {
        // The entry's type and size, in the caller's narrower record.
        memset(filestat, 0, sizeof *filestat);
        struct stat64 st;
        if (entryStatus(dir, name, st)) {
            filestat->st_mode = st.st_mode;
            filestat->st_nlink = st.st_nlink;
            const off_t largest = std::numeric_limits<off_t>::max();
            filestat->st_size = st.st_size > largest ? largest : (off_t)st.st_size;
        }
    }
    return 0;
}

int dirclose(DIR_ITER* dir) {
    if (!dir) return -1;
    if (dir->fd >= 0) close(dir->fd);
    delete dir;
    return 0;
}

// fopen of the system: once the card is mounted, paths are the card's.
FILE* __wrap_fopen(const char* path, const char* mode) {
    if (rootFd < 0 && !programCard) return __real_fopen(path, mode);
    FILE* file = openOnCard(path, mode);
    // The system opens a file of the card to load a game.
    if (mode && mode[0] == 'r') window::setTitle(file ? gameName(path) : std::string());
    return file;
}

}  // extern "C"
