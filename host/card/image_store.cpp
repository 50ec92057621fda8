// A card in a FAT image file, read and written with mtools: one command a
// step. Folders are listed with mdir in the order the image holds their
// entries, and copied out whole into a mirror in a temporary folder, from
// which their files are read and copied (mtools takes the names of files
// on the image as patterns, and a name may hold '[' or '*').
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "command.h"
#include "failure.h"
#include "quote.h"
#include "rules.h"
#include "store.h"

namespace card {
namespace {

namespace fs = std::filesystem;

// 64 << 20 is 67,108,864 bytes, the 64 MiB that store.h gives for a new image.
const long long NEW_IMAGE_BYTES = 64LL << 20;

// Keeps two views of the card. The image is the real one, and the mtools commands change it
// directly. The mirror is a host copy that list() fills one folder at a time, and read() and
// copy() take their sources from it. A folder must therefore be listed before its entries are read
// or copied, and a later change to the image shows in the mirror only after that folder is listed
// again.
class ImageStore : public Store {
public:
    ImageStore(const std::string& image, const std::string& mirror) : image_(image), mirror_(mirror) {}
    ~ImageStore() override {
        std::error_code ec;
        fs::remove_all(mirror_, ec);
    }

    std::string where() const override { return image_; }

    // Whether mtools reads the image; `error` says why not.
    bool readable(std::string& error) {
        // A root listing serves as the test, since mdir must make sense of the image's file system
        // to give one; the lines themselves are not used.
        std::vector<std::string> lines;
        if (mtools({"mdir", "-a", "-b", "-i", image_, "::/"}, &lines, error)) return true;
        error = "cannot read " + quotedName(image_) + " as a FAT image: " + error;
        return false;
    }

    bool hasFolder(const std::string& folder) override {
        std::vector<std::string> lines;
        std::string error;
        if (!mtools({"mdir", "-a", "-b", "-i", image_, "::/"}, &lines, error)) return false;
        // A folder's line looks like "::/CHIP8/", 9 characters long. substr(3, 9 - 4) drops the
        // "::/" in front and the slash at the end and leaves "CHIP8". A file's line has no closing
        // slash, so a file of the same name does not count.
        for (const std::string& line : lines)
            if (line.size() > 4 && line.back() == '/' && sameCardName(line.substr(3, line.size() - 4), folder))
                return true;
        return false;
    }

    bool list(const std::string& folder, std::vector<Entry>& entries, std::string& error) override {
        entries.clear();
        std::vector<std::string> lines;
        // hasFolder also turns away a plain file of this name, which mdir would list without
        // complaint. No system call has set errno here, so ENOENT is given by hand.
        if (!hasFolder(folder)) {
            error = failed("read the folder", image_ + "::/" + folder, ENOENT);
            return false;
        }
        // The names come from mdir and not from the mirror, because a host folder hands out its
        // entries in an order of its own.
        if (!mtools({"mdir", "-a", "-b", "-i", image_, "::/" + folder}, &lines, error)) return false;
        // The folder whole, copied out for its files' sizes and bytes (under
        // the name the image gives it, then renamed).
        std::error_code ec;
        // When the image spells the folder "chip8" and the caller asks for "CHIP8", mcopy makes
        // ".copying/chip8". The rename below turns that into "CHIP8" in the mirror, the path
        // local() builds.
        fs::path copying = fs::path(mirror_) / ".copying", copied = fs::path(mirror_) / folder;
        // Both go first: files of an earlier listing would otherwise stay readable, and a rename
        // onto a folder that is not empty fails.
        fs::remove_all(copying, ec);
        fs::remove_all(copied, ec);
        fs::create_directories(copying, ec);
        if (!mtools({"mcopy", "-s", "-n", "-p", "-m", "-i", image_, "::/" + folder, copying.string() + "/"}, nullptr, error))
            return false;
        for (const fs::directory_entry& d : fs::directory_iterator(copying, ec)) fs::rename(d.path(), copied, ec);
        fs::create_directories(copied, ec);
        const std::string prefix = "::/" + folder + "/";
        for (const std::string& line : lines) {
            // With the prefix "::/CHIP8/", the line "::/CHIP8/pong.ch8" gives the name "pong.ch8".
            // A line no longer than the prefix has no name after it.
            if (line.size() <= prefix.size() || !sameCardName(line.substr(0, prefix.size()), prefix)) continue;
            Entry e;
            e.name = line.substr(prefix.size());
            // The bare listing marks a folder only by its closing slash and gives no sizes, so a
            // file's size is taken from its copy in the mirror.
            if (!e.name.empty() && e.name.back() == '/') {
                e.name.pop_back();
                e.kind = Entry::FOLDER;
            } else {
                struct stat st;
                if (stat(local(folder + "/" + e.name).c_str(), &st) == 0) e.size = st.st_size;
            }
            entries.push_back(e);
        }
        return true;
    }

    bool read(const std::string& path, std::vector<unsigned char>& bytes, std::string& error) override {
        int in = open(local(path).c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0) {
            // The message names the place on the card, not the temporary copy that was opened.
            error = failed("read", image_ + "::/" + path, errno);
            return false;
        }
        bytes.clear();
        unsigned char buffer[65536];
        // The "::" on the call below picks the system call; a plain read would find this class's
        // own method.
        ssize_t n;
        while ((n = ::read(in, buffer, sizeof buffer)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
        close(in);
        return true;
    }

    bool makeFolder(const std::string& path, std::string& error) override {
        return mtools({"mmd", "-i", image_, "::/" + path}, nullptr, error) || fail("make the folder", path, error);
    }

    bool write(const std::string& path, const std::vector<unsigned char>& bytes, std::string& error) override {
        // mcopy takes its source from a host file, so the bytes are staged in one first. The same
        // name serves each write, and O_TRUNC clears what the last one left.
        std::string staged = mirror_ + "/.staged";
        int out = open(staged.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        bool ok = out >= 0 && ::write(out, bytes.data(), bytes.size()) == (ssize_t)bytes.size();
        if (out >= 0) close(out);
        if (!ok) {
            error = failed("write", staged, errno);
            return false;
        }
        return mtools({"mcopy", "-i", image_, staged, "::/" + path}, nullptr, error) || fail("write", path, error);
    }

    bool copy(const std::string& from, const std::string& to, std::string& error) override {
        // The source is the mirror's copy and the target is on the image, so `from` must lie in a
        // folder that list() has copied out.
        return mtools({"mcopy", "-s", "-p", "-m", "-i", image_, local(from), "::/" + to}, nullptr, error) ||
               fail("copy", from, error);
    }

    bool rename(const std::string& from, const std::string& to, std::string& error) override {
        return mtools({"mmove", "-i", image_, "::/" + from, "::/" + to}, nullptr, error) || fail("rename", from, error);
    }

    bool exchange(const std::string&, const std::string&, bool& unsupported, std::string& error) override {
        // The flag sends rewriteFolder on to its two renames; a plain failure would make it give
        // up and undo its work.
        unsupported = true;
        error = "mtools cannot swap two folders";
        return false;
    }

    bool remove(const std::string& path, std::string& error) override {
        // mdel does not take a folder with all it holds, so the root is searched first to choose
        // the command.
        return mtools({hasFolder(path) ? "mdeltree" : "mdel", "-i", image_, "::/" + path}, nullptr, error) ||
               fail("remove", path, error);
    }

    bool sync(std::string& error) override {
        // mtools wrote the image from another process, but fsync works on the file and not on one
        // descriptor's writes, so a fresh read-only descriptor will do.
        int fd = open(image_.c_str(), O_RDONLY | O_CLOEXEC);
        bool ok = fd >= 0 && fsync(fd) == 0;
        // Taken before close(), which may change errno.
        int saved = errno;
        if (fd >= 0) close(fd);
        if (!ok) error = failed("write out", image_, saved);
        return ok;
    }

    // From mdir's last line: "  66 052 096 bytes free".
    long long freeBytes() override {
        std::vector<std::string> lines;
        std::string error;
        // No "-b" here: the bare listing leaves out the line with the free space.
        if (!mtools({"mdir", "-a", "-i", image_, "::/"}, &lines, error)) return -1;
        for (const std::string& line : lines) {
            size_t at = line.find(" bytes free");
            if (at == std::string::npos) continue;
            // Digits are joined across the gaps: "  66 052 096" runs 6, 66, 660 and so on to
            // 66052096. Starting at -1 keeps "no digits" apart from a card with 0 bytes free.
            long long n = -1;
            for (size_t i = 0; i < at; i++)
                if (line[i] >= '0' && line[i] <= '9') n = (n < 0 ? 0 : n * 10) + (line[i] - '0');
            return n;
        }
        return -1;
    }

    bool fatOrder() override { return true; }

    long long clusterBytes() override {
        std::string out, err;
        if (runCommand({"minfo", "-i", image_}, out, err) != 0) return -1;
        auto field = [&](const char* name) {
            // atoll skips blanks and stops at the first character after the number, so the unit
            // behind it does no harm. A sector size of 512 and a cluster size of 8 give 4096; a
            // missing field counts as 0, which makes the product 0 and the answer -1.
            size_t at = out.find(name);
            return at == std::string::npos ? 0LL : atoll(out.c_str() + at + strlen(name));
        };
        long long bytes = field("sector size: ") * field("cluster size: ");
        return bytes > 0 ? bytes : -1;
    }

private:
    std::string local(const std::string& path) const { return mirror_ + "/" + path; }

    // Wraps the message already in `error` and returns false, so that "mtools(...) || fail(...)"
    // ends false with the full text.
    bool fail(const std::string& what, const std::string& path, std::string& error) {
        error = "cannot " + what + " " + quotedName(image_ + "::/" + path) + ": " + error;
        return false;
    }

    // Runs an mtools command on the image; its output's lines in `lines`,
    // its first line of complaint in `error`.
    bool mtools(const std::vector<std::string>& argv, std::vector<std::string>* lines, std::string& error) {
        std::string out, err;
        int status = runCommand(argv, out, err);
        // -1 means that the program did not start, with the reason in `err`; any other value but 0
        // is the command's own status.
        if (status == -1) {
            error = argv[0] + " cannot be started (" + err + "); it comes with mtools (Debian: apt-get install mtools)";
            return false;
        }
        if (status != 0) {
            std::string first = err.substr(0, err.find('\n'));
            if (first.empty()) first = argv[0] + " ended with status " + std::to_string(status);
            error = quoted(first, 200);
            // Looks through all of the complaint, since the words may come after the first line.
            if (err.find("Disk full") != std::string::npos) error += ": the card is full; make room on it, then run this again";
            return false;
        }
        // Empty lines are dropped and a last line without a newline is kept: "a\n\nb" gives "a"
        // and "b".
        if (lines) {
            lines->clear();
            size_t at = 0;
            while (at < out.size()) {
                size_t end = out.find('\n', at);
                if (end == std::string::npos) end = out.size();
                if (end > at) lines->push_back(out.substr(at, end - at));
                at = end + 1;
            }
        }
        return true;
    }

    std::string image_, mirror_;
};

// A new image: a sparse file of NEW_IMAGE_BYTES, made FAT32.
bool makeImage(const std::string& image, std::string& error) {
    // O_EXCL makes the call fail if a file has appeared under this name since openImage looked, so
    // that no existing file is formatted.
    int fd = open(image.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 || ftruncate(fd, NEW_IMAGE_BYTES) != 0) {
        error = failed("make the image", image, errno);
        // An open descriptor means the file was made here; one that O_EXCL refused belongs to
        // someone else and is left alone.
        if (fd >= 0) {
            close(fd);
            unlink(image.c_str());
        }
        return false;
    }
    close(fd);
    std::string out, err, mkfs = findProgram("mkfs.fat");
    int status = mkfs.empty() ? -1 : runCommand({mkfs, "-F", "32", "-n", "POINTCHIP", image}, out, err);
    if (status != 0) {
        error = status == -1 ? "cannot make a FAT image: mkfs.fat is not here; it comes with dosfstools (Debian: "
                               "apt-get install dosfstools)"
                             : "cannot make a FAT image: mkfs.fat says " + quoted(err.substr(0, err.find('\n')), 200);
        // Left in place, the unformatted file would be taken for an existing image by the next
        // run.
        unlink(image.c_str());
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<Store> openImage(const std::string& image, std::string& error) {
    struct stat st;
    if (stat(image.c_str(), &st) != 0) {
        // Only a missing file leads to a new image; any other error may hide one that exists.
        if (errno != ENOENT) {
            error = failed("open the image", image, errno);
            return nullptr;
        }
        if (!makeImage(image, error)) return nullptr;
    } else if (!S_ISREG(st.st_mode)) {
        error = "cannot use " + quotedName(image) + " as an image: it is not a file";
        return nullptr;
    }
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pointchip-card-XXXXXX";
    // mkdtemp writes the folder's real name over the X's, so `pattern` is the mirror's path from
    // here on.
    if (!mkdtemp(pattern.data())) {
        error = failed("make a temporary folder", pattern, errno);
        return nullptr;
    }
    // The store owns the temporary folder from here, so the early return below removes it through
    // the destructor.
    auto store = std::make_unique<ImageStore>(image, pattern);
    if (!store->readable(error)) return nullptr;
    return store;
}

}  // namespace card
