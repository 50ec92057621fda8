// A card in a FAT image file. It is read here (fat_reader.h): its folders,
// their entries and the files' bytes, exactly as the image holds them; and
// written with mtools (mtools.h), one command a step. Nothing is copied out
// of the image: an entry is copied inside it, a program given is written
// from memory, and what mtools did is read back before it counts.
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "command.h"
#include "failure.h"
#include "fat_check.h"
#include "fat_reader.h"
#include "image_room.h"
#include "lock.h"
#include "mtools.h"
#include "quote.h"
#include "rehearsal.h"
#include "rules.h"
#include "store.h"

namespace card {
namespace {

const long long NEW_IMAGE_BYTES = 64LL << 20;
// A command that writes the image ends within this, unless mtools hangs.
const int COMMAND_SECONDS = 600;
static_assert(KEPT_ATTRIBUTES == (FAT_READ_ONLY | FAT_HIDDEN | FAT_SYSTEM | FAT_ARCHIVE), "the FAT attributes");

// mtools takes a name on the image as a pattern: '[' stands for itself
// only as "[[]" ('*' and '?' are no characters of a FAT name).
std::string pattern(const std::string& path) {
    std::string p;
    for (char c : path) p += c == '[' ? std::string("[[]") : std::string(1, c);
    return p;
}

// Why mtools cannot copy an entry of the image as it is, or "". (What it
// writes of other names is tried: see rehearsal.h.)
std::string faultOf(const FatEntry& e) {
    if (e.codePage)
        return "the name of an entry is a DOS short name alone, in a code page, with no long name, which mtools does "
               "not read as it is";
    if (e.beyondPlane) return "the name of an entry has a character beyond Unicode's basic plane, which mtools cannot copy";
    return "";
}

// An entry of the image as a card's entry, but for what a folder holds.
Entry entryOf(const FatEntry& f) {
    Entry e;
    e.name = f.name;
    e.kind = f.folder() ? Entry::FOLDER : Entry::FILE;
    e.size = f.folder() ? 0 : f.size;
    e.attributes = f.attributes & KEPT_ATTRIBUTES;
    e.fault = faultOf(f);
    if (!f.folder())
        e.stamp = std::to_string(f.cluster) + ":" + std::to_string(f.size) + ":" + std::to_string(f.date) + ":" +
                  std::to_string(f.time);
    return e;
}

class ImageStore : public Store {
public:
    ImageStore(const std::string& image, int fd, int configuration, bool writable)
        : image_(image), fd_(fd), configuration_(configuration), writable_(writable), fat_(readerOf(fd)) {}
    ~ImageStore() override {
        room_.release(fd_);
        close(fd_);
        close(configuration_);
    }

    std::string where() const override { return image_; }

    // Reads the boot sector; false with `error` when this is no FAT image.
    bool open(std::string& error) {
        struct stat st;
        if (fstat(fd_, &st) != 0) {
            error = failed("read", image_, errno);
            return false;
        }
        std::string why;
        if (fat_.open((uint64_t)st.st_size, why)) return true;
        error = "cannot use " + quotedName(image_) + " as a card: " + why +
                (why.rfind("it is cut short", 0) == 0 ? " (copied or downloaded only in part?)" : "") +
                "; nothing was changed";
        return false;
    }

    std::string warning() override {
        return fat_.volume().dirty ? "the FAT file system of " + quotedName(image_) +
                                         " is marked as not cleanly unmounted (or a write to it was cut off): it may be "
                                         "damaged; check it with fsck.fat. Writing it all the same"
                                   : "";
    }

    std::string damage() override {
        FatChains chains;
        fat_.refresh();
        return fatDamage(fat_, relied, chains);
    }

    bool reserve(long long clusters, std::string& error) override {
        if (!writable_) return true;
        FatChains chains;
        fat_.refresh();
        std::string damage = walkChains(fat_, relied, chains);
        if (!damage.empty()) {
            error = "cannot write " + quotedName(image_) + ": " + damage;
            return false;
        }
        return room_.reserve(fd_, fat_, chains, (uint64_t)std::max(0LL, clusters), image_, error);
    }

    bool lock(Hold hold, int seconds, std::ostream& err, std::string& error) override {
        return lockCard(fd_, hold, seconds, image_, err, error);
    }

    bool hasFolder(const std::string& folder) override {
        FatEntry e;
        std::string ignored;
        fat_.refresh();
        return fat_.find(folder, e, ignored) && e.folder();
    }

    std::string notAFolder(const std::string& name) override {
        FatEntry e;
        std::string ignored;
        fat_.refresh();
        return fat_.find(name, e, ignored) && !e.folder() ? "a file" : "";
    }

    bool list(const std::string& folder, std::vector<Entry>& entries, std::string& error) override {
        fat_.refresh();
        std::set<uint32_t> seen;
        return listed(folder, entries, 0, seen, error);
    }

    bool read(const std::string& path, std::vector<unsigned char>& bytes, std::string& error) override {
        bytes.clear();
        fat_.refresh();
        return readFile(path, [&](const unsigned char* b, size_t n) { bytes.insert(bytes.end(), b, b + n); }, error);
    }

    bool same(const std::string& a, const std::string& b, bool& same, std::string& error) override {
        std::vector<unsigned char> bytes;
        same = false;
        size_t at = 0;
        bool equal = true;
        if (!read(a, bytes, error) || !readFile(b, [&](const unsigned char* p, size_t n) {
                equal = equal && at + n <= bytes.size() && memcmp(bytes.data() + at, p, n) == 0;
                at += n;
            }, error))
            return false;
        same = equal && at == bytes.size();
        return true;
    }

    bool makeFolder(const std::string& path, std::string& error) override {
        return mtools({"mmd", "p:/" + path}, {}, error) || fail("make the folder", path, error);
    }

    bool write(const std::string& path, const std::vector<unsigned char>& bytes, std::string& error) override {
        int program = memoryFile("program", std::string(bytes.begin(), bytes.end()));
        if (program < 0) {
            error = failed("hold in memory the program for", image_ + "::/" + path, errno);
            return false;
        }
        bool ok = mtools({"mcopy", "-D", "s", fdPath(program), "p:/" + path}, {program}, error);
        close(program);
        return ok || fail("write", path, error);
    }

    // A folder is copied entry by entry: mcopy -s names what it copies inside
    // a folder wrong ("slot1" becomes "slot1_").
    bool copy(const std::string& from, const std::string& to, std::string& error) override {
        FatEntry source;
        std::string why;
        fat_.refresh();
        if (!fat_.find(from, source, why)) {
            error = "cannot copy " + quotedName(image_ + "::/" + from) + ": " + why;
            return false;
        }
        if (!source.folder())
            return mtools({"mcopy", "-p", "-m", "-D", "s", "p:/" + pattern(from), "p:/" + to}, {}, error) ||
                   fail("copy", from, error);
        std::vector<FatEntry> inside;
        if (!fat_.list(from, inside, why)) {
            error = "cannot read the folder " + quotedName(image_ + "::/" + from) + ": " + why;
            return false;
        }
        if (!makeFolder(to, error)) return false;
        for (const FatEntry& e : inside)
            if (!copy(from + "/" + e.name, to + "/" + e.name, error)) return false;
        std::vector<std::string> argv = {"mattrib"};
        for (unsigned bit : {FAT_READ_ONLY, FAT_HIDDEN, FAT_SYSTEM, FAT_ARCHIVE})
            argv.push_back(std::string(source.attributes & bit ? "+" : "-") +
                           (bit == FAT_READ_ONLY ? "r" : bit == FAT_HIDDEN ? "h" : bit == FAT_SYSTEM ? "s" : "a"));
        argv.push_back("p:/" + pattern(to));
        return mtools(argv, {}, error) || fail("give the FAT attributes of " + quotedName(from) + " to", to, error);
    }

    bool rename(const std::string& from, const std::string& to, std::string& error) override {
        return mtools({"mmove", "-D", "s", "p:/" + pattern(from), "p:/" + to}, {}, error) || fail("rename", from, error);
    }

    bool exchange(const std::string&, const std::string&, bool& unsupported, std::string& error) override {
        unsupported = true;
        error = "mtools cannot swap two folders";
        return false;
    }

    bool remove(const std::string& path, std::string& error) override {
        return mtools({hasFolder(path) ? "mdeltree" : "mdel", "p:/" + pattern(path)}, {}, error) ||
               fail("remove", path, error);
    }

    bool sync(std::string& error) override {
        if (fsync(fd_) == 0 || !writable_) return true;
        error = failed("write out", image_, errno);
        return false;
    }

    long long freeBytes() override {
        uint64_t clusters = 0;
        std::string ignored;
        fat_.refresh();
        return fat_.freeClusters(clusters, ignored) ? (long long)(clusters * fat_.volume().clusterBytes()) : -1;
    }

    bool fatOrder() override { return true; }

    long long clusterBytes() override { return (long long)fat_.volume().clusterBytes(); }

    std::string nameFault(const std::string& name) override {
        for (size_t i = 0, n = 0; i < name.size(); i += n)
            if (nextCharacter(name, i, n) >= 0x10000 && n == 4)
                return "its name has " + quotedName(name.substr(i, n)) +
                       ", a character beyond Unicode's basic plane, which mtools cannot write on a FAT image";
        return "";
    }

    bool rehearse(const std::vector<std::string>& paths, std::vector<std::string>& faults, std::string& error) override {
        return rehearseNames(paths, faults, error);
    }

private:
    // `seen`: the folders listed so far, by their first cluster; a folder met
    // twice is a damaged file system (two entries for one folder, or one
    // that leads back to a folder it is in).
    bool listed(const std::string& folder, std::vector<Entry>& entries, int depth, std::set<uint32_t>& seen,
                std::string& error) {
        entries.clear();
        std::vector<FatEntry> found;
        std::string why;
        if (!fat_.list(folder, found, why)) {
            error = "cannot read the folder " + quotedName(image_ + "::/" + folder) + ": " + why;
            return false;
        }
        for (const FatEntry& f : found) {
            Entry e = entryOf(f);
            if (f.folder() && e.fault.empty()) {
                if (depth >= DEEPEST_FOLDERS) {
                    error = "cannot read " + quotedName(image_ + "::/" + folder + "/" + f.name) + ": folders nested over " +
                            std::to_string(DEEPEST_FOLDERS) + " deep (or in a loop: check the image with fsck.fat)";
                    return false;
                }
                if (!seen.insert(f.cluster).second) {
                    error = "cannot read " + quotedName(image_ + "::/" + folder + "/" + f.name) +
                            ": the image's folders are cross-linked; check it with fsck.fat";
                    return false;
                }
                if (!listed(folder + "/" + f.name, e.inside, depth + 1, seen, error)) return false;
            }
            entries.push_back(e);
        }
        return true;
    }

    // Gives the bytes of the file at `path` to `sink`, a cluster at a time.
    bool readFile(const std::string& path, const std::function<void(const unsigned char*, size_t)>& sink,
                  std::string& error) {
        FatEntry e;
        std::string why;
        if (fat_.find(path, e, why) && !e.folder() && fat_.readFile(e, sink, why)) return true;
        error = "cannot read " + quotedName(image_ + "::/" + path) + ": " + (why.empty() ? "it is a folder" : why);
        return false;
    }

    bool fail(const std::string& what, const std::string& path, std::string& error) {
        error = "cannot " + what + " " + quotedName(image_ + "::/" + path) + ": " + error;
        return false;
    }

    // Runs an mtools command on the image (drive p:); its first line of
    // complaint in `error`.
    bool mtools(const std::vector<std::string>& argv, const std::vector<int>& keep, std::string& error) {
        std::string out, err;
        CommandOptions options{keep, mtoolsEnvironment(configuration_), COMMAND_SECONDS};
        options.keep.push_back(fd_);
        options.keep.push_back(configuration_);
        int status = runCommand(argv, out, err, options);
        if (status == -1) {
            error = argv[0] + " cannot be started (" + err + "); it comes with mtools (Debian: apt-get install mtools)";
            return false;
        }
        if (status == COMMAND_TIMED_OUT) {
            error = argv[0] + " did not end within " + std::to_string(COMMAND_SECONDS) + " seconds, and was stopped";
            return false;
        }
        // Its status alone is not trusted: what it did is read back.
        if (status == 0) return true;
        std::string first = err.substr(0, err.find('\n'));
        if (first.empty()) first = argv[0] + " ended with status " + std::to_string(status);
        error = "mtools says " + quotedName(first);
        if (err.find("Disk full") != std::string::npos) error += ": the card is full; make room on it, then run this again";
        if (err.find("No space left on device") != std::string::npos) error += ": the disk that holds the image is full";
        return false;
    }

    // The folders at the root a run writes, frees or extends: the game
    // folders and what runs cut off left beside them.
    static bool relied(const std::string& name) {
        for (const char* folder : GAME_FOLDERS) {
            std::string left = std::string(folder) + ".pointchip-";
            if (sameCardName(name, folder) ||
                (name.size() > left.size() && sameCardName(name.substr(0, left.size()), left)))
                return true;
        }
        return false;
    }

    std::string image_;
    int fd_, configuration_;
    bool writable_;
    FatReader fat_;
    ImageRoom room_;
};

// The file at `fd` made a FAT32 file system of NEW_IMAGE_BYTES, a sparse
// file, and written out.
bool formatImage(int fd, const std::string& image, std::string& error) {
    if (ftruncate(fd, NEW_IMAGE_BYTES) != 0) {
        error = failed("make the image", image, errno);
        return false;
    }
    std::string out, err, mkfs = findProgram("mkfs.fat");
    int status = mkfs.empty() ? -1 : runCommand({mkfs, "-F", "32", "-n", "POINTCHIP", fdPath(fd)}, out, err, {{fd}, {}, 60});
    if (status != 0) {
        error = status == -1 ? "cannot make a FAT image: mkfs.fat is not here; it comes with dosfstools (Debian: "
                               "apt-get install dosfstools)"
                             : "cannot make a FAT image: mkfs.fat says " + quoted(err.substr(0, err.find('\n')), NAME_LIMIT);
        return false;
    }
    if (fsync(fd) != 0) {
        error = failed("write out the image", image, errno);
        return false;
    }
    return true;
}

// The image made where no one sees it given its name, unless another run
// gave it one first.
bool nameImage(int fd, const std::string& image, std::string& error) {
    if (linkat(AT_FDCWD, fdPath(fd).c_str(), AT_FDCWD, image.c_str(), AT_SYMLINK_FOLLOW) == 0 || errno == EEXIST)
        return true;
    error = failed("make the image", image, errno);
    return false;
}

// A new image at `image`, made where no one sees it (an unnamed file in its
// folder, or where the file system has none, a file of its name made only
// if there is none), then given its name.
bool makeImage(const std::string& image, std::string& error) {
    std::string folder = image.rfind('/') == std::string::npos ? "." : image.substr(0, image.rfind('/') + 1);
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
    bool named = fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL);
    if (named) fd = ::open(image.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == EEXIST) return true;
        error = failed("make the image", image, errno);
        return false;
    }
    if (!formatImage(fd, image, error) || (!named && !nameImage(fd, image, error))) {
        close(fd);
        if (named) unlink(image.c_str());
        return false;
    }
    close(fd);
    return true;
}

}  // namespace

std::unique_ptr<Store> openImage(const std::string& image, bool make, std::string& error) {
    struct stat st;
    if (stat(image.c_str(), &st) != 0) {
        if (errno != ENOENT || !make) {
            error = failed("open the image", image, errno) + (errno == ENOENT ? " (give an image that is there)" : "");
            return nullptr;
        }
        if (!makeImage(image, error)) return nullptr;
    }
    bool writable = true;
    int fd = ::open(image.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && (errno == EACCES || errno == EROFS)) {
        writable = false;
        fd = ::open(image.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0) {
        error = failed("open the image", image, errno);
        return nullptr;
    }
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        error = "cannot use " + quotedName(image) + " as an image: it is not a file";
        return nullptr;
    }
    int configuration = mtoolsConfiguration('p', fd);
    if (configuration < 0) {
        error = failed("set up mtools for", image, errno);
        close(fd);
        return nullptr;
    }
    auto store = std::make_unique<ImageStore>(image, fd, configuration, writable);
    if (!store->open(error)) return nullptr;
    return store;
}

}  // namespace card
