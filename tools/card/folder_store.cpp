// A card whose root is a host folder: a mounted SD card or USB stick, or any
// folder. Every path is opened from the root's descriptor, links are never
// followed, and a folder is listed in the order the file system returns
// its entries (on a FAT mount, the order the folder holds them). On a FAT
// mount the entries' FAT attributes are read and kept through the kernel's
// FAT calls.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/msdos_fs.h>
#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "failure.h"
#include "file_kind.h"
#include "lock.h"
#include "quote.h"
#include "store.h"

namespace card {
namespace {

// Carries out card operations with system calls relative to one open root descriptor. A listing
// goes from list to listFd to describe and back into listFd for each folder met, so it yields the
// whole tree below a folder; copy and remove walk such listings one level at a time. Failures are
// worded from errno, so code that has to close a descriptor first saves errno and puts it back.
// openFolder makes the store and hands it the root descriptor, which it keeps open for its
// lifetime.
static_assert(KEPT_ATTRIBUTES == (ATTR_RO | ATTR_HIDDEN | ATTR_SYS | ATTR_ARCH), "the kernel's FAT attributes");

// Owns fd_ and closes it when destroyed. The FAT check is made once, in the constructor, and every
// later choice about attributes and stamps rests on that answer.
class FolderStore : public Store {
public:
    FolderStore(const std::string& root, int fd) : root_(root), fd_(fd) {
        const long FAT_MAGIC = 0x4d44;  // the kernel's vfat and msdos
        struct statfs fs;
        // Where fstatfs fails the card counts as not FAT, so the FAT calls are skipped rather than
        // tried.
        fat_ = fstatfs(fd_, &fs) == 0 && (long)fs.f_type == FAT_MAGIC;
    }
    ~FolderStore() override { close(fd_); }

    std::string where() const override { return root_; }

    bool lock(Hold hold, int seconds, std::ostream& err, std::string& error) override {
        return lockCard(fd_, hold, seconds, root_, err, error);
    }

    bool hasFolder(const std::string& folder) override {
        struct stat st;
        // A link to a folder gives false here, since the link itself is examined and not what it
        // points to.
        return fstatat(fd_, folder.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
    }

    std::string notAFolder(const std::string& name) override {
        struct stat st;
        // An empty answer means either that nothing can be examined at this name or that it is a
        // folder; callers that must tell these apart need hasFolder too.
        if (fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode)) return "";
        return S_ISLNK(st.st_mode) ? "a link" : fileKind(st.st_mode);
    }

    bool list(const std::string& folder, std::vector<Entry>& entries, std::string& error) override {
        entries.clear();
        int dirFd = openat(fd_, folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (dirFd < 0) return fail("read the folder", folder, error);
        // listFd takes over dirFd and closes it on every path, so it must not be closed here.
        return listFd(dirFd, folder, entries, 0, error);
    }

    bool read(const std::string& path, std::vector<unsigned char>& bytes, std::string& error) override {
        // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO; readAll
        // then refuses whatever is not a regular file.
        int in = openat(fd_, path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (in < 0) return fail("read", path, error);
        bool ok = readAll(in, bytes);
        int saved = errno;
        close(in);
        errno = saved;
        return ok || fail("read", path, error);
    }

    // Compares 64 KiB at a time and sets `same` only when both files end together. A difference
    // returns true with `same` false; false is returned only for a failure to open or read.
    bool same(const std::string& a, const std::string& b, bool& same, std::string& error) override {
        same = false;
        int in[2] = {openat(fd_, a.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC),
                     openat(fd_, b.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
        bool ok = in[0] >= 0 && in[1] >= 0;
        std::string failedPath = in[0] < 0 ? a : b;
        std::vector<unsigned char> buffers(2 * 65536);
        unsigned char* buffer[2] = {buffers.data(), buffers.data() + 65536};
        // Two equal files of 65536 bytes take two rounds: the first reads 65536 from each and goes
        // on, the second reads 0 from each, which ends the loop and sets `same`. Two empty files
        // are found equal in the first round.
        for (bool more = ok; more;) {
            ssize_t n[2];
            for (int i = 0; i < 2 && ok; i++) {
                n[i] = readFull(in[i], buffer[i], 65536);
                if (n[i] < 0) ok = false, failedPath = i ? b : a;
            }
            if (!ok) break;
            // Comparing the counts is enough to catch files of different length, because readFull
            // returns fewer bytes than asked only at the end of a file. The count test must also
            // come first, so that memcmp stays within what both reads filled.
            if (n[0] != n[1] || memcmp(buffer[0], buffer[1], (size_t)n[0]) != 0) break;
            more = n[0] > 0;
            same = !more;
        }
        int saved = errno;
        for (int fd : in)
            if (fd >= 0) close(fd);
        errno = saved;
        return ok || fail("read", failedPath, error);
    }

    bool makeFolder(const std::string& path, std::string& error) override {
        return mkdirat(fd_, path.c_str(), 0755) == 0 || fail("make the folder", path, error);
    }

    bool write(const std::string& path, const std::vector<unsigned char>& bytes, std::string& error) override {
        // O_EXCL makes this fail with EEXIST where the name is taken, so an existing file is never
        // overwritten.
        int out = openat(fd_, path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (out < 0) return fail("write", path, error);
        bool ok = writeAll(out, bytes.data(), bytes.size());
        int saved = errno;
        // close can report a write error that was held back, so its result counts too, but only
        // when no earlier failure has set the errno to report.
        if (close(out) != 0 && ok) {
            ok = false;
            saved = errno;
        }
        errno = saved;
        return ok || fail("write", path, error);
    }

    // Copies by kind: a folder by recursion, a link as a new link with the same text, a regular
    // file through copyFile. It stops at the first failure and leaves what was copied so far.
    bool copy(const std::string& from, const std::string& to, std::string& error) override {
        struct stat st;
        if (fstatat(fd_, from.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return fail("read", from, error);
        if (S_ISDIR(st.st_mode)) {
            std::vector<Entry> inside;
            if (!makeFolder(to, error) || !list(from, inside, error)) return false;
            for (const Entry& e : inside)
                if (!copy(from + "/" + e.name, to + "/" + e.name, error)) return false;
            // The attributes come after the entries are in. The -1 tells keepAttributes that the
            // new folder is not open, so it opens and closes it itself.
            return keepAttributes(from, to, O_RDONLY | O_DIRECTORY, -1, error);
        }
        if (S_ISLNK(st.st_mode)) {
            char target[4096];
            // readlinkat adds no terminating zero, so one byte of the array is held back for the
            // one stored at target[n].
            ssize_t n = readlinkat(fd_, from.c_str(), target, sizeof target - 1);
            if (n < 0) return fail("read the link", from, error);
            target[n] = 0;
            return symlinkat(target, fd_, to.c_str()) == 0 || fail("make the link", to, error);
        }
        if (!S_ISREG(st.st_mode)) {
            // The message is built directly because no system call failed here and errno would say
            // nothing of use.
            error = "cannot copy " + quotedName(where() + "/" + from) +
                    ": it is not a file, a folder or a link; move it off the card, then run this again";
            return false;
        }
        return copyFile(from, to, error);
    }

    bool rename(const std::string& from, const std::string& to, std::string& error) override {
        return renameat(fd_, from.c_str(), fd_, to.c_str()) == 0 || fail("rename", from, error);
    }

    bool exchange(const std::string& a, const std::string& b, bool& unsupported, std::string& error) override {
        // Cleared first, so that true comes only from the errno values below, which tell the
        // caller that swapping is not available here; any other failure leaves it false.
        unsupported = false;
        if (renameat2(fd_, a.c_str(), fd_, b.c_str(), RENAME_EXCHANGE) == 0) return true;
        // Not every file system can swap two names (FAT drivers among them).
        unsupported = errno == EINVAL || errno == ENOSYS || errno == ENOTSUP;
        return fail("swap", a, error);
    }

    // Empties a folder before removing it, as unlinkat takes only an empty one. The listing covers
    // the whole tree first, so one nested too deep, or with an entry that cannot be read, is
    // refused before anything is removed. A link is removed itself and its target left alone.
    bool remove(const std::string& path, std::string& error) override {
        struct stat st;
        if (fstatat(fd_, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return fail("remove", path, error);
        if (S_ISDIR(st.st_mode)) {
            std::vector<Entry> inside;
            if (!list(path, inside, error)) return false;
            for (const Entry& e : inside)
                if (!remove(path + "/" + e.name, error)) return false;
            return unlinkat(fd_, path.c_str(), AT_REMOVEDIR) == 0 || fail("remove", path, error);
        }
        return unlinkat(fd_, path.c_str(), 0) == 0 || fail("remove", path, error);
    }

    bool sync(std::string& error) override {
        // syncfs writes out the whole file system that holds the root, not just the card's own
        // files.
        return syncfs(fd_) == 0 || fail("write out", ".", error);
    }

    long long freeBytes() override {
        struct statvfs fs;
        // Counts the blocks open to ordinary users, in units of f_frsize: 1000 blocks of 4096
        // bytes give 4096000. -1 means the figure could not be had.
        return fstatvfs(fd_, &fs) == 0 ? (long long)fs.f_bavail * (long long)fs.f_frsize : -1;
    }

    bool fatOrder() override { return fat_; }

    long long clusterBytes() override {
        struct statvfs fs;
        // On a FAT mount the kernel gives the cluster size as f_bsize; elsewhere this is just the
        // file system's block size.
        return fstatvfs(fd_, &fs) == 0 ? (long long)fs.f_bsize : -1;
    }

private:
    // Returns false so that callers can write `call == 0 || fail(...)`. It reads errno, so nothing
    // that may change errno can come between the failed call and this one. With root "/media/sd",
    // path "a/b" is named "/media/sd/a/b", while "." names the root alone.
    bool fail(const std::string& what, const std::string& path, std::string& error) {
        error = failed(what, path == "." ? root_ : root_ + "/" + path, errno);
        return false;
    }

    // The FAT attributes of an open entry, 0 where the file system has none.
    unsigned attributesOf(int fd) {
        __u32 attributes = 0;
        // A failed ioctl also gives 0, so a listing goes on without the attributes;
        // keepAttributes, by contrast, treats it as an error.
        return fat_ && ioctl(fd, FAT_IOCTL_GET_ATTRIBUTES, &attributes) == 0 ? attributes & KEPT_ATTRIBUTES : 0;
    }

    // Gives the copy `to` the FAT attributes of `from` (on `out` when it is
    // open already).
    bool keepAttributes(const std::string& from, const std::string& to, int flags, int out, std::string& error) {
        if (!fat_) return true;
        int in = openat(fd_, from.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (in < 0) return fail("read", from, error);
        __u32 attributes = 0;
        bool got = ioctl(in, FAT_IOCTL_GET_ATTRIBUTES, &attributes) == 0;
        close(in);
        if (!got) return fail("read the FAT attributes of", from, error);
        // A caller that passes `out` keeps ownership of it; only a descriptor opened here is
        // closed below.
        int fd = out >= 0 ? out : openat(fd_, to.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return fail("write", to, error);
        __u32 kept = attributes & KEPT_ATTRIBUTES;
        bool set = ioctl(fd, FAT_IOCTL_SET_ATTRIBUTES, &kept) == 0;
        int saved = errno;
        if (out < 0) close(fd);
        errno = saved;
        if (set) return true;
        fail("give the FAT attributes (read-only, hidden, system) of " + quotedName(root_ + "/" + from) + " to", to,
             error);
        // Tests `saved` and not errno, which building the message may have changed.
        if (saved == EPERM) error += " (the system attribute is set by root only)";
        return false;
    }

    // The entry `name` of the folder open at `dirFd` (`folder` on the card):
    // its kind, size, stamp and FAT attributes, and a folder's entries,
    // listed whole.
    bool describe(int dirFd, const std::string& folder, const std::string& name, int depth, Entry& e, std::string& error) {
        // A stamp is made for everything but folders: inode, size, modification and change time.
        // Inode 12 with 300 bytes, modified at 5.0 and changed at 6.0, gives "12:300:5.0:6.0", and
        // on FAT ":300:5.0:6.0".
        e.name = name;
        struct stat64 st;
        if (fstatat64(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return fail("read", folder + "/" + name, error);
        e.kind = S_ISREG(st.st_mode) ? Entry::FILE : S_ISDIR(st.st_mode) ? Entry::FOLDER : Entry::OTHER;
        e.size = S_ISREG(st.st_mode) ? (long long)st.st_size : 0;
        // (The kernel's FAT driver may number a file anew whenever it reads it in again.)
        if (!S_ISDIR(st.st_mode))
            e.stamp = (fat_ ? std::string() : std::to_string(st.st_ino)) + ":" + std::to_string(st.st_size) + ":" +
                      std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + ":" +
                      std::to_string(st.st_ctim.tv_sec) + "." + std::to_string(st.st_ctim.tv_nsec);
        // Only a folder, to be listed, and a regular file on FAT, for its attributes, need
        // opening. Links, devices and files elsewhere are finished from the stat alone.
        if (!(S_ISREG(st.st_mode) && fat_) && !S_ISDIR(st.st_mode)) return true;
        int fd = openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return fail("read", folder + "/" + name, error);
        if (fat_) e.attributes = attributesOf(fd);
        if (!S_ISDIR(st.st_mode)) {
            close(fd);
            return true;
        }
        // Entries of the folder first listed have depth 0. With a limit of 3, folders found at
        // depths 0 to 2 are listed and one found at depth 3 is refused. This bounds the recursion
        // and also the descriptors held, since each level stays open while the one below is read.
        if (depth >= DEEPEST_FOLDERS) {
            close(fd);
            error = "cannot read " + quotedName(root_ + "/" + folder + "/" + name) + ": folders nested over " +
                    std::to_string(DEEPEST_FOLDERS) + " deep";
            return false;
        }
        return listFd(fd, folder + "/" + name, e.inside, depth + 1, error);
    }

    // Owns dirFd from the call on: closedir closes it, or close where fdopendir fails. On failure
    // `entries` may hold part of the folder.
    bool listFd(int dirFd, const std::string& folder, std::vector<Entry>& entries, int depth, std::string& error) {
        DIR* dir = fdopendir(dirFd);
        if (!dir) {
            close(dirFd);
            return fail("read the folder", folder, error);
        }
        // readdir64 returns null both at the end and on an error, and only errno tells them apart.
        // It is cleared before each call because describe may leave a value behind even when it
        // succeeds.
        errno = 0;
        while (struct dirent64* d = readdir64(dir)) {
            std::string name = d->d_name;
            if (name == "." || name == "..") continue;
            Entry e;
            if (!describe(dirfd(dir), folder, name, depth, e, error)) {
                closedir(dir);
                return false;
            }
            entries.push_back(e);
            errno = 0;
        }
        int saved = errno;
        closedir(dir);
        errno = saved;
        return saved == 0 || fail("read the folder", folder, error);
    }

    // Reads until the buffer is full or the file ends, retrying when a signal interrupts. A read
    // of 40000 bytes into 65536 is followed by one for the other 25536. 0 therefore means the end
    // of the file, and -1 an error with errno set.
    static ssize_t readFull(int in, unsigned char* buffer, size_t size) {
        size_t got = 0;
        while (got < size) {
            ssize_t n = ::read(in, buffer + got, size - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return -1;
            if (n == 0) break;
            got += (size_t)n;
        }
        return (ssize_t)got;
    }

    static bool readAll(int in, std::vector<unsigned char>& bytes) {
        struct stat st;
        if (fstat(in, &st) != 0) return false;
        if (!S_ISREG(st.st_mode)) {
            // No call failed, so errno is set by hand for the caller's message.
            errno = EINVAL;
            return false;
        }
        bytes.clear();
        unsigned char buffer[65536];
        for (;;) {
            ssize_t n = readFull(in, buffer, sizeof buffer);
            if (n <= 0) return n == 0;
            bytes.insert(bytes.end(), buffer, buffer + n);
        }
    }

    // One write may take only part of the data: if 60 of 100 bytes are taken, the loop goes on
    // with the other 40. A size of 0 writes nothing and succeeds.
    static bool writeAll(int out, const unsigned char* data, size_t size) {
        while (size > 0) {
            ssize_t n = ::write(out, data, size);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            data += n;
            size -= (size_t)n;
        }
        return true;
    }

    // The bytes of `in` written to `out`; `readFailed` tells a failure to
    // read from one to write.
    static bool copyBytes(int in, int out, bool& readFailed) {
        unsigned char buffer[65536];
        for (;;) {
            ssize_t n = readFull(in, buffer, sizeof buffer);
            // Set here but never cleared, so the caller must start it at false.
            if (n < 0) readFailed = true;
            if (n <= 0) return n == 0;
            if (!writeAll(out, buffer, (size_t)n)) return false;
        }
    }

    // A copy of a file with its mode, times and FAT attributes.
    bool copyFile(const std::string& from, const std::string& to, std::string& error) {
        int in = openat(fd_, from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (in < 0) return fail("read", from, error);
        struct stat st;
        int out = fstat(in, &st) == 0 ? openat(fd_, to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                               st.st_mode & 07777)
                                      : -1;
        if (out < 0) {
            close(in);
            return fail("write", to, error);
        }
        bool readFailed = false;
        bool ok = copyBytes(in, out, readFailed);
        int saved = errno;
        if (ok) {
            // The times are set after the bytes, since writing would move the modification time
            // again. A failure to set them does not fail the copy.
            struct timespec times[2] = {st.st_atim, st.st_mtim};
            futimens(out, times);
        }
        close(in);
        // keepAttributes has already worded its error, so this returns at once instead of going
        // through fail, which would overwrite it.
        if (ok && !keepAttributes(from, to, O_RDONLY, out, error)) {
            close(out);
            return false;
        }
        if (close(out) != 0 && ok) {
            ok = false;
            saved = errno;
        }
        errno = saved;
        return ok || fail(readFailed ? "read" : "write", readFailed ? from : to, error);
    }

    // Used for messages and where() only; files are reached through fd_.
    std::string root_;
    int fd_;
    bool fat_ = false;
};

}  // namespace

std::unique_ptr<Store> openFolder(const std::string& root, std::string& error) {
    // O_NOFOLLOW is left out here, so the root given may itself be a link to a folder.
    int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        int saved = errno;
        error = failed("open the card", root, saved);
        if (saved == ENOENT || saved == ENOTDIR)
            error += " (give the root of a mounted SD card or USB stick, or a folder)";
        return nullptr;
    }
    // From here the store owns the descriptor.
    return std::make_unique<FolderStore>(root, fd);
}

}  // namespace card
