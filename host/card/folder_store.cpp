// A card whose root is a host folder: a mounted SD card or USB stick, or any
// folder. Every path is opened from the root's descriptor, links are never
// followed, and a folder is listed in the order the file system returns
// its entries (on a FAT mount, the order the folder holds them).
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "failure.h"
#include "store.h"

namespace card {
namespace {

// Carries out a card's file operations as system calls relative to one directory descriptor, which
// openFolder() opens and this object owns until its destructor closes it. The root's path serves
// only for messages and where(); the descriptor decides which folder is touched. An operation that
// can report a reason leaves errno as the failing call set it and ends in fail(), which turns it
// into text and returns false. copy() and remove() walk trees by calling themselves on what list()
// gives, and file contents pass through the loops readAll() and writeAll().
class FolderStore : public Store {
public:
    FolderStore(const std::string& root, int fd) : root_(root), fd_(fd) {}
    ~FolderStore() override { close(fd_); }

    std::string where() const override { return root_; }

    // A link to a folder gives false, since the link itself is examined. A failed lookup gives
    // false too, with no reason reported.
    bool hasFolder(const std::string& folder) override {
        struct stat st;
        return fstatat(fd_, folder.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
    }

    bool list(const std::string& folder, std::vector<Entry>& entries, std::string& error) override {
        entries.clear();
        int dirFd = openat(fd_, folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (dirFd < 0) return fail("read the folder", folder, error);
        return listFd(dirFd, folder, entries, error);
    }

    bool read(const std::string& path, std::vector<unsigned char>& bytes, std::string& error) override {
        // O_NONBLOCK keeps the open from waiting for a writer when the name is a FIFO; readAll()
        // then refuses it as not a regular file.
        int in = openat(fd_, path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (in < 0) return fail("read", path, error);
        bool ok = readAll(in, bytes);
        // close() may change errno, and fail() reads it, so the value from the read is carried
        // across.
        int saved = errno;
        close(in);
        errno = saved;
        return ok || fail("read", path, error);
    }

    bool makeFolder(const std::string& path, std::string& error) override {
        return mkdirat(fd_, path.c_str(), 0755) == 0 || fail("make the folder", path, error);
    }

    bool write(const std::string& path, const std::vector<unsigned char>& bytes, std::string& error) override {
        // O_EXCL makes an existing name an error, so a write never replaces a file. One that fails
        // midway leaves the partial file in place.
        int out = openat(fd_, path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (out < 0) return fail("write", path, error);
        bool ok = writeAll(out, bytes.data(), bytes.size());
        int saved = errno;
        // Some file systems report a write error only at close, so a failed close counts as a
        // failed write. An earlier error takes precedence.
        if (close(out) != 0 && ok) {
            ok = false;
            saved = errno;
        }
        errno = saved;
        return ok || fail("write", path, error);
    }

    bool copy(const std::string& from, const std::string& to, std::string& error) override {
        struct stat st;
        if (fstatat(fd_, from.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return fail("read", from, error);
        if (S_ISDIR(st.st_mode)) {
            std::vector<Entry> inside;
            // The listing is complete before the first entry is copied, and entries are created in
            // its order, so a file system that keeps creation order shows the copy in the order of
            // the source.
            if (!makeFolder(to, error) || !list(from, inside, error)) return false;
            for (const Entry& e : inside)
                if (!copy(from + "/" + e.name, to + "/" + e.name, error)) return false;
            return true;
        }
        if (S_ISLNK(st.st_mode)) {
            char target[4096];
            // readlinkat() adds no terminating zero, so one byte is held back for it and at most
            // 4095 are read. The target's text is copied unchanged, so a relative link resolves
            // from its new place.
            ssize_t n = readlinkat(fd_, from.c_str(), target, sizeof target - 1);
            if (n < 0) return fail("read the link", from, error);
            target[n] = 0;
            return symlinkat(target, fd_, to.c_str()) == 0 || fail("make the link", to, error);
        }
        if (!S_ISREG(st.st_mode)) {
            error = "cannot copy " + where() + "/" + from +
                    ": it is not a file, a folder or a link; move it off the card, then run this again";
            return false;
        }
        return copyFile(from, to, error);
    }

    // Unlike write() and copy(), this replaces a file already named `to`.
    bool rename(const std::string& from, const std::string& to, std::string& error) override {
        return renameat(fd_, from.c_str(), fd_, to.c_str()) == 0 || fail("rename", from, error);
    }

    // Both names must exist; they trade places in one step, with no moment when either is missing.
    // `unsupported` tells a file system that lacks the operation from other failures, and `error`
    // is set in both cases.
    bool exchange(const std::string& a, const std::string& b, bool& unsupported, std::string& error) override {
        unsupported = false;
        if (renameat2(fd_, a.c_str(), fd_, b.c_str(), RENAME_EXCHANGE) == 0) return true;
        // Not every file system can swap two names (FAT drivers among them).
        unsupported = errno == EINVAL || errno == ENOSYS || errno == ENOTSUP;
        return fail("swap", a, error);
    }

    bool remove(const std::string& path, std::string& error) override {
        struct stat st;
        if (fstatat(fd_, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return fail("remove", path, error);
        if (S_ISDIR(st.st_mode)) {
            std::vector<Entry> inside;
            if (!list(path, inside, error)) return false;
            // A folder must be empty before AT_REMOVEDIR succeeds, so its contents go first. A
            // link is unlinked itself and its target stays.
            for (const Entry& e : inside)
                if (!remove(path + "/" + e.name, error)) return false;
            return unlinkat(fd_, path.c_str(), AT_REMOVEDIR) == 0 || fail("remove", path, error);
        }
        return unlinkat(fd_, path.c_str(), 0) == 0 || fail("remove", path, error);
    }

    // syncfs() flushes the whole file system that holds the root, not just files written through
    // this object.
    bool sync(std::string& error) override {
        return syncfs(fd_) == 0 || fail("write out", ".", error);
    }

    long long freeBytes() override {
        struct statvfs fs;
        // f_bavail counts the blocks open to ordinary users, in units of f_frsize: 1000 blocks of
        // 4096 bytes give 4096000.
        return fstatvfs(fd_, &fs) == 0 ? (long long)fs.f_bavail * (long long)fs.f_frsize : -1;
    }

    bool fatOrder() override {
        const long FAT_MAGIC = 0x4d44;  // the kernel's vfat and msdos
        struct statfs fs;
        return fstatfs(fd_, &fs) == 0 && (long)fs.f_type == FAT_MAGIC;
    }

    long long clusterBytes() override {
        struct statvfs fs;
        // The kernel's FAT drivers report the cluster size as f_bsize; elsewhere it is that file
        // system's own block size.
        return fstatvfs(fd_, &fs) == 0 ? (long long)fs.f_bsize : -1;
    }

private:
    // Reads errno, so nothing that could change it may run between the failing call and this one.
    // It always returns false, which lets callers write `ok || fail(...)`.
    bool fail(const std::string& what, const std::string& path, std::string& error) {
        error = failed(what, path == "." ? root_ : root_ + "/" + path, errno);
        return false;
    }

    // Takes over dirFd: closedir() closes it once fdopendir() succeeds, and the failure branch
    // closes it by hand.
    bool listFd(int dirFd, const std::string& folder, std::vector<Entry>& entries, std::string& error) {
        DIR* dir = fdopendir(dirFd);
        if (!dir) {
            close(dirFd);
            return fail("read the folder", folder, error);
        }
        // readdir64() returns null both at the end and on an error; only errno tells them apart,
        // so it is zeroed before reading starts and again after each entry stored.
        errno = 0;
        while (struct dirent64* d = readdir64(dir)) {
            std::string name = d->d_name;
            if (name == "." || name == "..") continue;
            Entry e;
            e.name = name;
            struct stat64 st;
            if (fstatat64(dirfd(dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                int saved = errno;
                closedir(dir);
                errno = saved;
                return fail("read", folder + "/" + name, error);
            }
            // Links count as OTHER, because the lookup does not follow them.
            e.kind = S_ISREG(st.st_mode) ? Entry::FILE : S_ISDIR(st.st_mode) ? Entry::FOLDER : Entry::OTHER;
            e.size = S_ISREG(st.st_mode) ? (long long)st.st_size : 0;
            entries.push_back(e);
            errno = 0;
        }
        int saved = errno;
        closedir(dir);
        errno = saved;
        return saved == 0 || fail("read the folder", folder, error);
    }

    static bool readAll(int in, std::vector<unsigned char>& bytes) {
        struct stat st;
        if (fstat(in, &st) != 0) return false;
        // The check is on the open descriptor, so it concerns the very file that is read. No call
        // has failed here, so errno is set by hand for the message.
        if (!S_ISREG(st.st_mode)) {
            errno = EINVAL;
            return false;
        }
        bytes.clear();
        unsigned char buffer[65536];
        for (;;) {
            ssize_t n = ::read(in, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return false;
            if (n == 0) return true;
            bytes.insert(bytes.end(), buffer, buffer + n);
        }
    }

    // write() may take less than it is given: if 40000 of 65536 bytes go out, the loop continues
    // with 25536. A result of zero counts as failure, or the loop might never end.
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

    bool copyFile(const std::string& from, const std::string& to, std::string& error) {
        int in = openat(fd_, from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (in < 0) return fail("read", from, error);
        struct stat st;
        // The new file is created with the source's permission bits, less the umask. If fstat()
        // fails, no destination is created.
        int out = fstat(in, &st) == 0 ? openat(fd_, to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                               st.st_mode & 07777)
                                      : -1;
        if (out < 0) {
            close(in);
            return fail("write", to, error);
        }
        unsigned char buffer[65536];
        bool ok = true;
        std::string failedPath = to;
        for (;;) {
            ssize_t n = ::read(in, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                ok = false;
                failedPath = from;
                break;
            }
            if (n == 0) break;
            if (!writeAll(out, buffer, (size_t)n)) {
                ok = false;
                break;
            }
        }
        int saved = errno;
        if (ok) {
            // Times are set after the last write, which would itself change them. The result is
            // ignored, so a file system that cannot store them does not fail the copy.
            struct timespec times[2] = {st.st_atim, st.st_mtim};
            futimens(out, times);
        }
        close(in);
        if (close(out) != 0 && ok) {
            ok = false;
            saved = errno;
        }
        errno = saved;
        return ok || fail(failedPath == from ? "read" : "write", failedPath, error);
    }

    std::string root_;
    int fd_;
};

}  // namespace

std::unique_ptr<Store> openFolder(const std::string& root, std::string& error) {
    // The root itself may be a link, as O_NOFOLLOW is absent here.
    int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        int saved = errno;
        error = failed("open the card", root, saved);
        // The hint is added only where the path is missing or is not a folder; for other errors,
        // such as denied permission, it would mislead.
        if (saved == ENOENT || saved == ENOTDIR)
            error += " (give the root of a mounted SD card or USB stick, or a folder)";
        return nullptr;
    }
    return std::make_unique<FolderStore>(root, fd);
}

}  // namespace card
