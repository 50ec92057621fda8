/*
 * Passes an image and its settings to mtools by descriptor: the configuration is a file in memory
 * that names the image by its descriptor's path, and the environment names the configuration the
 * same way.
 */
#include "mtools.h"

#include <errno.h>
#include <sys/mman.h>
#include <unistd.h>

namespace card {

int memoryFile(const char* name, const std::string& bytes) {
    int fd = memfd_create(name, MFD_CLOEXEC);
    if (fd < 0) return -1;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            close(fd);
            return -1;
        }
        done += (size_t)n;
    }
    // Writing leaves the offset at the end; this lets the descriptor be read from the start.
    return lseek(fd, 0, SEEK_SET) == 0 ? fd : (close(fd), -1);
}

std::string fdPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

int mtoolsConfiguration(char letter, int image) {
    return memoryFile("mtoolsrc", std::string("drive ") + letter + ": file=\"" + fdPath(image) + "\" nolock codepage=367\n");
}

std::vector<std::string> mtoolsEnvironment(int configuration) {
    return {"MTOOLSRC=" + fdPath(configuration), "MTOOLS_NO_VFAT=0", "MTOOLS_LOWER_CASE=0",
            "MTOOLS_NAME_NUMERIC_TAIL=1", "MTOOLS_TWENTY_FOUR_HOUR_CLOCK=1", "MTOOLS_DOTTED_DIR=0"};
}

}  // namespace card
