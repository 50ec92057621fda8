/*
 * Tells whether a program file can be played, going by its kind and size without reading its
 * contents. openProgram hands over an open descriptor, which checkProgramFile measures and closes.
 */
#include "program_file.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file_kind.h"
#include "quote.h"

namespace {

// Why the file at `path` cannot be opened for reading, or "" when it can:
// then `fd` is open, without waiting, whatever took its place meanwhile.
std::string openProgram(const std::string& path, int& fd) {
    fd = -1;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        int err = errno;
        struct stat link;
        // stat follows links and lstat does not: when only lstat succeeds, the link is there but
        // its target is missing.
        if (err == ENOENT && lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
            return "it is a link to a file that does not exist";
        return strerror(err);
    }
    if (!S_ISREG(st.st_mode)) return "it is " + fileKind(st.st_mode);
    fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return strerror(errno);
    // The path may lead to another file since the stat above, so the kind is checked again on what
    // was really opened.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        fd = -1;
        return "it is not a file";
    }
    return "";
}

}  // namespace

bool checkProgramFile(const std::string& path, std::string& error) {
    int fd;
    std::string why = openProgram(path, fd);
    if (!why.empty()) {
        error = "cannot read the program " + quotedName(path) + ": " + why;
        return false;
    }
    struct stat st;
    bool read = fstat(fd, &st) == 0;
    close(fd);
    if (read && st.st_size == 0) {
        error = "cannot play the program " + quotedName(path) + ": it is empty, there is nothing to play";
        return false;
    }
    // A file of exactly 3584 bytes passes; one of 3585 is refused.
    if (read && st.st_size > PROGRAM_BYTES) {
        error = "cannot play the program " + quotedName(path) + ": it has " + std::to_string(st.st_size) +
                " bytes, and a program has at most " + std::to_string(PROGRAM_BYTES) + " bytes";
        return false;
    }
    return true;
}
