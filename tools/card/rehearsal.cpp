#include "rehearsal.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "command.h"
#include "fat_reader.h"
#include "mtools.h"
#include "quote.h"

namespace card {
namespace {

// A rehearsal ends within this, unless mtools hangs on a name.
const int REHEARSAL_SECONDS = 20;
// Names of this many bytes of UTF-8 or more mtools does not write as they
// are given (one of 259 it does).
const size_t MTOOLS_NAME_BYTES = 260;

// A small FAT image in memory, with room for `count` folders; -1 with
// `error` where it cannot be made.
int scratchImage(size_t count, std::string& error) {
    int scratch = memfd_create("rehearsal", MFD_CLOEXEC);
    long long bytes = (4LL << 20) + 4096LL * (long long)count;
    std::string out, err, mkfs = findProgram("mkfs.fat");
    if (scratch >= 0 && ftruncate(scratch, bytes) == 0 && !mkfs.empty() &&
        runCommand({mkfs, fdPath(scratch)}, out, err, {{scratch}, {}, REHEARSAL_SECONDS}) == 0)
        return scratch;
    error = "cannot make an image in memory to try the names on" +
            (mkfs.empty() ? std::string(": mkfs.fat is not here (Debian: apt-get install dosfstools)")
                          : ": " + quoted(err.substr(0, err.find('\n')), NAME_LIMIT));
    if (scratch >= 0) close(scratch);
    return -1;
}

// The paths made as folders in the scratch image's folder "r", in their
// order; false with `error` where mtools hangs on them.
bool makeNames(int scratch, const std::vector<std::string>& paths, std::string& error) {
    int configuration = mtoolsConfiguration('q', scratch);
    std::vector<std::string> argv = {"mmd", "-D", "s", "q:/r"};
    for (const std::string& p : paths) argv.push_back("q:/r/" + p);
    CommandOptions options{{scratch, configuration}, mtoolsEnvironment(configuration), REHEARSAL_SECONDS};
    std::string out, err;
    int status = configuration < 0 ? -1 : runCommand(argv, out, err, options);
    if (configuration >= 0) close(configuration);
    if (status != COMMAND_TIMED_OUT) return true;
    error = "mtools hangs on a name of these (one of its faults); nothing was written: rename the programs "
            "given or the card's entries past ASCII, then run this again";
    return false;
}

// The names read back from the scratch image: for each path that is not
// there as it was asked for, what mtools made of it instead (an entry no
// path asked for), or that it made nothing.
bool readBack(int scratch, const std::vector<std::string>& paths, std::vector<std::string>& faults, std::string& error) {
    struct stat st;
    FatReader made(readerOf(scratch));
    std::string why;
    if (fstat(scratch, &st) != 0 || !made.open((uint64_t)st.st_size, why)) {
        error = "cannot read the names tried: " + why;
        return false;
    }
    // Each path as its folder on the small image and its last name.
    std::vector<std::pair<std::string, std::string>> asked;
    for (const std::string& p : paths) {
        size_t slash = p.rfind('/');
        asked.push_back(slash == std::string::npos ? std::make_pair(std::string("r"), p)
                                                   : std::make_pair("r/" + p.substr(0, slash), p.substr(slash + 1)));
    }
    for (size_t i = 0; i < paths.size(); i++) {
        const std::string &parent = asked[i].first, &name = asked[i].second;
        std::vector<FatEntry> entries;
        made.list(parent, entries, why);
        if (std::any_of(entries.begin(), entries.end(), [&](const FatEntry& e) { return e.name == name; })) continue;
        std::string instead;
        for (const FatEntry& e : entries) {
            if (std::find(asked.begin(), asked.end(), std::make_pair(parent, e.name)) == asked.end()) {
                instead = e.name;
                break;
            }
        }
        faults[i] = instead.empty() ? "mtools does not write this name on a FAT image"
                                    : "mtools writes this name on a FAT image otherwise, as " + quotedName(instead);
    }
    return true;
}

// A name of MTOOLS_NAME_BYTES bytes or more is written with whatever
// follows it in mtools' memory, which may happen to end it where it ends:
// a try that went right says nothing of the next.
void longNameFaults(const std::vector<std::string>& paths, std::vector<std::string>& faults) {
    for (size_t i = 0; i < paths.size(); i++)
        for (size_t start = 0; start <= paths[i].size();) {
            size_t end = std::min(paths[i].find('/', start), paths[i].size());
            if (end - start >= MTOOLS_NAME_BYTES)
                faults[i] = "mtools does not write names of " + std::to_string(MTOOLS_NAME_BYTES) + " bytes or more as they are";
            start = end + 1;
        }
}

}  // namespace

bool rehearseNames(const std::vector<std::string>& paths, std::vector<std::string>& faults, std::string& error) {
    faults.assign(paths.size(), "");
    if (paths.empty()) return true;
    int scratch = scratchImage(paths.size(), error);
    if (scratch < 0) return false;
    bool tried = makeNames(scratch, paths, error) && readBack(scratch, paths, faults, error);
    close(scratch);
    if (tried) longNameFaults(paths, faults);
    return tried;
}

}  // namespace card
