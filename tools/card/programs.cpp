#include "programs.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "card_name.h"
#include "file_kind.h"
#include "quote.h"
#include "rules.h"

namespace card {
namespace {

// Slashes at the end go first, so that "games/pong/" gives "pong" and not an empty name.
std::string lastName(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

// The bytes of the file open at `fd`, of `size` bytes when it was looked
// at; "" or why they cannot be read (or grew past a program's meanwhile).
std::string readBytes(int fd, size_t size, std::vector<unsigned char>& bytes) {
    bytes.resize(size + 1);
    size_t got = 0;
    std::string why;
    for (;;) {
        ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::string("cannot be read: ") + strerror(errno);
            break;
        }
        if (n == 0) break;
        got += (size_t)n;
        if (got > (size_t)LARGEST_PROGRAM) {
            why = "grew past the " + std::to_string(LARGEST_PROGRAM) + " bytes a program can have while it was read";
            break;
        }
    }
    bytes.resize(got);
    return why;
}

// Reads one program file; "" or why it cannot go on a card. Its name is
// tried first where it is the name it will have.
std::string readProgram(Program& p, bool tryName) {
    std::string fault = tryName ? cardNameFault(p.name) : "";
    if (!fault.empty()) return fault;
    // Opened without blocking, so that a FIFO cannot hold the tool up.
    int fd = open(p.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? "not found" : std::string("cannot be read: ") + strerror(errno);
    struct stat st;
    std::string why;
    if (fstat(fd, &st) != 0) {
        why = std::string("cannot be read: ") + strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        why = fileKind(st.st_mode) + ", not a program file";
    } else if (st.st_size > LARGEST_PROGRAM) {
        why = std::to_string((long long)st.st_size) + " bytes, over the " + std::to_string(LARGEST_PROGRAM) +
              " a program can have";
    } else if (st.st_size == 0) {
        why = "empty: there is nothing to play";
    } else {
        why = readBytes(fd, (size_t)st.st_size, p.bytes);
    }
    close(fd);
    return why;
}

// The entries of a folder, in byte order of their names.
std::vector<std::string> namesIn(const std::string& folder, std::string& error) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        error = std::string("cannot be read: ") + strerror(errno);
        return names;
    }
    while (struct dirent* d = readdir(dir))
        if (strcmp(d->d_name, ".") != 0 && strcmp(d->d_name, "..") != 0) names.push_back(d->d_name);
    closedir(dir);
    // readdir promises no order. Sorting makes the order of the programs, and which of two equal
    // ones is taken, the same on every run.
    std::sort(names.begin(), names.end());
    return names;
}

// Holds `placing` and `known` by reference, so both must outlive it.
struct Collector {
    const Placing& placing;
    const Catalogue& known;
    Collected got;

    void file(const std::string& path, const std::string& folder) {
        Program p;
        p.path = path;
        p.name = lastName(path);
        // With titles the file's name may give way to another, so a fault in it does not count
        // yet; the name it ends up with is tried after placing.
        std::string why = readProgram(p, !placing.titles);
        if (why.empty()) {
            p.known = known.find(p.bytes);
            Placed placed = placeProgram(p.name, folder, p.known, placing);
            // Compared before p.name is overwritten below; afterwards the two would always be
            // equal.
            p.renamed = placed.name != p.name;
            p.folder = placed.folder;
            p.name = placed.name;
            why = placed.why.empty() ? cardNameFault(p.name) : placed.why;
        }
        if (why.empty())
            got.programs.push_back(p);
        else
            got.refused.push_back({path, why});
    }

    // The programs of a folder given, or of one of a card's game folders.
    void folderOf(const std::string& path, const std::string& folder) {
        std::string error;
        std::vector<std::string> names = namesIn(path, error);
        if (!error.empty()) got.refused.push_back({path, error});
        for (const std::string& name : names) {
            std::string inside = path + (path.back() == '/' ? "" : "/") + name;
            // Tried before the folder test, so that a hidden folder such as ".Trashes" is skipped
            // quietly and not refused.
            if (otherSystemsFile(name)) {
                got.skipped.push_back({inside, "a hidden file of another system"});
                continue;
            }
            struct stat st;
            // lstat does not follow links: a link to a file is read like the file, and a link to a
            // folder goes on to readProgram, which refuses it by its kind.
            if (lstat(inside.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
                got.refused.push_back({inside, "a folder inside the folder given: give it by itself"});
                continue;
            }
            file(inside, folder);
        }
    }

    // One game folder is enough to make a folder a card, and then only its game folders are read,
    // not the files beside them. An empty folder name tells placeProgram that the place on a card
    // says nothing.
    void given(const std::string& path) {
        if (!isFolder(path)) return file(path, "");
        bool isCard = false;
        for (const char* folder : GAME_FOLDERS) {
            std::string inside = path + (path.back() == '/' ? "" : "/") + folder;
            if (isFolder(inside)) {
                isCard = true;
                folderOf(inside, folder);
            }
        }
        if (!isCard) folderOf(path, "");
    }
};

}  // namespace

Collected collectPrograms(const std::vector<std::string>& paths, const Placing& placing, const Catalogue& known) {
    Collector c{placing, known, {}};
    for (const std::string& path : paths) c.given(path);

    // One name once in a folder, as FAT holds names: the same program given
    // twice is taken once; programs of one name that differ, none of them.
    const std::vector<Program>& all = c.got.programs;
    // Filled aside, since each program must be compared with the full list, those already left out
    // included.
    std::vector<Program> programs;
    for (size_t i = 0; i < all.size(); i++) {
        const Program& p = all[i];
        // Of two equal programs the second has first == false and is dropped without a refusal. Of
        // three with one name, two equal and one not, each finds one that differs, so all three
        // are refused.
        bool first = true, differ = false;
        for (size_t j = 0; j < all.size(); j++) {
            const Program& q = all[j];
            if (j == i || q.folder != p.folder || !sameCardName(q.name, p.name)) continue;
            if (j < i) first = false;
            if (q.bytes != p.bytes) differ = true;
        }
        if (differ)
            c.got.refused.push_back({p.path, "another program given would have its name, " + quotedName(p.folder + "/" + p.name) +
                                                 ", too (a FAT card holds a name once, whatever its case): give one"});
        else if (first)
            programs.push_back(p);
    }
    c.got.programs = programs;
    return c.got;
}

}  // namespace card
