#include "output.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/capability.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "file_identity.h"
#include "path_parts.h"
#include "quote.h"
#include "signals.h"

namespace {

// The most bytes of the file's name kept in its temporary's name, which
// must stay a name the file system takes.
const size_t NAME_KEPT = 200;

// Whether the run may replace `file` in `folder`. In a sticky folder (as
// /tmp is) only the file's owner, the folder's, or one who may act as any
// owner (CAP_FOWNER) may.
bool mayReplace(const struct stat& folder, const struct stat& file) {
    if (!(folder.st_mode & S_ISVTX)) return true;
    uid_t me = geteuid();
    if (file.st_uid == me || folder.st_uid == me) return true;
    struct __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    struct __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) != 0) return me == 0;
    return data[CAP_FOWNER / 32].effective & (1u << (CAP_FOWNER % 32));
}

}  // namespace

int namedDescriptor(const std::string& path) {
    if (path == "/dev/stdin") return 0;
    if (path == "/dev/stdout") return 1;
    if (path == "/dev/stderr") return 2;
    for (const std::string prefix : {"/dev/fd/", "/proc/self/fd/", "/proc/thread-self/fd/"}) {
        if (path.compare(0, prefix.size(), prefix) != 0) continue;
        std::string digits = path.substr(prefix.size());
        if (digits.empty()) return NOT_DESCRIPTOR;  // the folder itself
        // Read as the kernel reads it: decimal digits, with no sign and no
        // leading zero, and a number a descriptor can have.
        if (digits.size() > 10 || (digits.size() > 1 && digits[0] == '0')) return NO_DESCRIPTOR;
        long long fd = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return NO_DESCRIPTOR;
            fd = fd * 10 + (c - '0');
        }
        return fd <= INT_MAX ? (int)fd : NO_DESCRIPTOR;
    }
    return NOT_DESCRIPTOR;
}

Output::~Output() {
    if (heldFd_ >= 0) ::close(heldFd_);
    dropTemporary();
}

std::string Output::failure(const std::string& why) const {
    return std::string("cannot write the ") + what_ + " " + quotedName(path_) + ": " + why;
}

std::string Output::failure(int err) const { return failure(std::string(strerror(err))); }

void Output::name(const std::string& path) {
    path_ = path;
    int fd = namedDescriptor(path);
    given_ = fd >= 0 && fcntl(fd, F_GETFD) != -1;
}

bool Output::prepare(std::string& error) {
    if (path_.empty()) return true;
    auto refuse = [&](const std::string& why) {
        error = failure(why);
        return false;
    };
    int named = namedDescriptor(path_);
    if (named == NO_DESCRIPTOR)
        return refuse("it names no descriptor (a descriptor is named by its number, as in /dev/fd/3)");
    if (named >= 0) return prepareDescriptor(named, error);
    struct stat st;
    if (stat(path_.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return refuse("it is a folder");
        if (S_ISREG(st.st_mode)) {
            // Opened to see that it can be, neither created nor truncated:
            // the run writes it only when it ends.
            int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
            if (fd < 0) return refuse(strerror(errno));
            ::close(fd);
            return prepareFile(error);
        }
        return prepareStream(error);
    }
    if (errno != ENOENT && errno != ENOTDIR) return refuse(strerror(errno));
    // A new file: it must go into an existing folder that can be written.
    std::string dir = folderOf(path_);
    if (stat(dir.c_str(), &st) != 0) return refuse(strerror(errno));
    if (!S_ISDIR(st.st_mode)) return refuse("its folder is a file");
    return prepareFile(error);
}

// A descriptor the run was given, open for writing. One on a file is
// written through; a stream is opened anew, as any FIFO or device, so that
// the run's status flags are its own.
bool Output::prepareDescriptor(int fd, std::string& error) {
    std::string number = std::to_string(fd);
    std::string give = " (give it to the run open for writing, as " + number + ">FILE does in the shell)";
    if (!given_) {
        error = failure("descriptor " + number + " is not open" + give);
        return false;
    }
    int flags = fcntl(fd, F_GETFL);
    struct stat st;
    if (flags < 0 || fstat(fd, &st) != 0) {
        error = failure(errno);
        return false;
    }
    if ((flags & O_ACCMODE) != O_WRONLY && (flags & O_ACCMODE) != O_RDWR) {
        error = failure("descriptor " + number + " is open for reading only" + give);
        return false;
    }
    if (!S_ISREG(st.st_mode)) return prepareStream(error);
    heldFd_ = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (heldFd_ < 0) {
        error = failure(errno);
        return false;
    }
    kind_ = DESCRIPTOR;
    return true;
}

// A FIFO, a pipe or a device: opened without waiting, and held, so that the
// reader found now is the one written to.
bool Output::prepareStream(std::string& error) {
    int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        struct stat st;
        bool fifo = errno == ENXIO && stat(path_.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
        error = fifo ? failure("it is a FIFO with no reader") : failure(errno);
        return false;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    heldFd_ = fd;
    kind_ = STREAM;
    return true;
}

bool Output::prepareFile(std::string& error) {
    target_ = whereWritten(path_);
    if (target_.empty()) {
        error = failure(ENOENT);
        return false;
    }
    // The new contents are written beside the file, in its folder.
    std::string dir = folderOf(target_);
    if (access(dir.c_str(), W_OK) != 0) {
        int err = errno;
        struct stat st;
        error = stat(target_.c_str(), &st) != 0
                    ? failure(err)
                    : failure(std::string(strerror(err)) + " in its folder " + quotedName(dir) +
                              " (it is replaced by a new file written beside it)");
        return false;
    }
    struct stat file, folder;
    if (stat(target_.c_str(), &file) == 0 && stat(dir.c_str(), &folder) == 0 && !mayReplace(folder, file)) {
        error = failure("it is another user's file in the sticky folder " + quotedName(dir) +
                        ", where only its owner may replace it (it is replaced by a new file written beside "
                        "it); name another file");
        return false;
    }
    kind_ = REPLACED;
    return true;
}

void Output::stopWaiting() {
    if (kind_ != STREAM) return;
    // The streams of open() share the held file's status flags.
    fcntl(heldFd_, F_SETFL, fcntl(heldFd_, F_GETFL) | O_NONBLOCK);
    waits_ = false;
}

bool Output::dropped(int err) const { return !waits_ && (err == EAGAIN || err == EWOULDBLOCK); }

FILE* Output::open(std::string& error) {
    int fd = -1;
    if (kind_ == REPLACED) {
        std::string name = nameOf(target_).substr(0, NAME_KEPT);
        for (int tries = 0; fd < 0 && tries < 100; tries++) {
            temporary_ = folderOf(target_) + "/." + name + ".pointchip-" + std::to_string(getpid()) + "-" +
                         std::to_string(counter_++);
            // Kept with the signals before it is made: removed whenever it is there.
            slot_ = keepTemporary(temporary_.c_str());
            fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0666);
            if (fd < 0) {
                int err = errno;
                forgetTemporary(slot_);
                slot_ = -1;
                temporary_.clear();
                errno = err;
                if (err != EEXIST) break;
            }
        }
        struct stat old;
        if (fd >= 0 && stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
            // The old file's owner and group where the run may give them
            // (else its group alone, else the run's own stay), and its mode.
            bool owned = fchown(fd, old.st_uid, old.st_gid) == 0 || fchown(fd, (uid_t)-1, old.st_gid) == 0;
            (void)owned;
            fchmod(fd, old.st_mode & 0777);
        }
    } else {
        fd = dup(heldFd_);
    }
    FILE* file = fd >= 0 ? fdopen(fd, "w") : nullptr;
    if (!file) {
        int err = errno;
        if (fd >= 0) ::close(fd);
        dropTemporary();
        error = failure(err);
    }
    return file;
}

void Output::dropTemporary() {
    if (temporary_.empty()) return;
    unlink(temporary_.c_str());
    forgetTemporary(slot_);
    slot_ = -1;
    temporary_.clear();
}

bool Output::close(FILE* file, std::string& error) {
    int err = 0;
    {
        PipeWrite guard(mayWait());
        if (fflush(file) != 0) err = errno;
        else if (ferror(file)) err = EIO;
    }
    // On the disk before it takes the old file's place.
    if (err == 0 && kind_ == REPLACED && fsync(fileno(file)) != 0) err = errno;
    if (fclose(file) != 0 && err == 0) err = errno;
    if (kind_ == REPLACED) {
        if (err == 0 && rename(temporary_.c_str(), target_.c_str()) != 0) err = errno;
        if (err == 0) {
            forgetTemporary(slot_);
            slot_ = -1;
            temporary_.clear();
        }
        dropTemporary();
    }
    if (err == 0 || dropped(err)) return true;
    error = failure(err);
    return false;
}

void Output::discard(FILE* file) {
    fclose(file);
    dropTemporary();
}
