#include "output.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "quote.h"
#include "signals.h"

extern "C" FILE* __real_fopen(const char* path, const char* mode);

namespace {

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

Output::~Output() {
    if (heldFd_ >= 0) ::close(heldFd_);
}

std::string Output::failure(const std::string& why) const {
    return std::string("cannot write the ") + what_ + " " + quotedName(path_) + ": " + why;
}

std::string Output::failure(int err) const { return failure(std::string(strerror(err))); }

bool Output::prepare(const std::string& path, std::string& error) {
    path_ = path;
    if (path.empty()) return true;
    auto refuse = [&](const std::string& why) {
        error = failure(why);
        return false;
    };
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return refuse("it is a folder");
        if (S_ISREG(st.st_mode)) {
            // Opened to see that it can be, neither created nor truncated:
            // the run writes it only when it ends.
            int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
            if (fd < 0) return refuse(strerror(errno));
            ::close(fd);
            return true;
        }
        // A FIFO, a pipe or a device: opened without waiting, and held, so
        // that the reader found now is the one written to.
        int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0 && errno == ENXIO && S_ISFIFO(st.st_mode)) return refuse("it is a FIFO with no reader");
        if (fd < 0) return refuse(strerror(errno));
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        heldFd_ = fd;
        return true;
    }
    if (errno != ENOENT && errno != ENOTDIR) return refuse(strerror(errno));
    // A new file: it must go into an existing folder that can be written.
    std::string dir = folderOf(path);
    if (stat(dir.c_str(), &st) != 0) return refuse(strerror(errno));
    if (!S_ISDIR(st.st_mode)) return refuse("its folder is a file");
    if (access(dir.c_str(), W_OK) != 0) return refuse(strerror(errno));
    return true;
}

void Output::stopWaiting() {
    if (heldFd_ < 0) return;
    // The streams of open() share the held file's status flags.
    fcntl(heldFd_, F_SETFL, fcntl(heldFd_, F_GETFL) | O_NONBLOCK);
    waits_ = false;
}

bool Output::dropped(int err) const { return !waits_ && (err == EAGAIN || err == EWOULDBLOCK); }

FILE* Output::open(std::string& error) {
    FILE* file = nullptr;
    if (heldFd_ >= 0) {
        int fd = dup(heldFd_);
        file = fd >= 0 ? fdopen(fd, "w") : nullptr;
        if (!file && fd >= 0) {
            int saved = errno;
            ::close(fd);
            errno = saved;
        }
    } else {
        file = __real_fopen(path_.c_str(), "we");
    }
    if (!file) error = failure(errno);
    return file;
}

bool Output::close(FILE* file, std::string& error) {
    int err = 0;
    {
        PipeWrite guard(mayWait());
        if (fflush(file) != 0) err = errno;
        else if (ferror(file)) err = EIO;
    }
    if (fclose(file) != 0 && err == 0) err = errno;
    if (err == 0 || dropped(err)) return true;
    error = failure(err);
    return false;
}
