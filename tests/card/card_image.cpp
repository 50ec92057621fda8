/*
 * Makes FAT images and reads them back by running outside commands through card::runCommand, where
 * status 0 counts as success. An image is made either file by file with mkfs.fat and mtools, or by
 * the card tool itself through runTool. The readers parse what mtools prints, in which "::/" is
 * the root of the image named by -i. They have no error result: a failed command shows as an empty
 * list or map, or as a marker such as "<missing>". The image file on disk is the only state the
 * functions share.
 */
#include "card_image.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "command.h"
#include "run_tool.h"

// Stops at the first tool it cannot find, so `why` names one at a time; it is left untouched when
// all are there.
bool fatToolsFound(std::string& why) {
    for (const char* tool : {"mkfs.fat", "mdir", "mcopy", "mmove", "mtype"}) {
        if (card::findProgram(tool).empty()) {
            why = std::string(tool) + " not found (Debian packages dosfstools and mtools)";
            return false;
        }
    }
    return true;
}

bool makeFatImage(const std::string& image, const std::vector<std::pair<std::string, std::vector<unsigned char>>>& files,
                  int megabytes, std::string& error) {
    if (!fatToolsFound(error)) return false;
    namespace fs = std::filesystem;
    std::error_code ec;
    // An image left from an earlier run must not show through. That there is none is no failure,
    // and the next use of ec overwrites this result.
    fs::remove(image, ec);
    { std::ofstream(image, std::ios::binary); }
    // Megabytes to bytes: 64 becomes 67108864. The cast comes before the shift so that 2048 and
    // more do not overflow an int.
    fs::resize_file(image, (uintmax_t)megabytes << 20, ec);
    std::string out, err;
    auto run = [&](const std::vector<std::string>& argv) {
        if (card::runCommand(argv, out, err) == 0) return true;
        error = argv[0] + " failed: " + err;
        return false;
    };
    if (ec || !run({card::findProgram("mkfs.fat"), "-F", "32", image})) return false;
    // Folders already on the image, so that mmd is not asked to make one a second time when
    // several files share it.
    std::vector<std::string> made;
    for (const auto& [path, bytes] : files) {
        std::string folder;
        for (const auto& part : fs::path(path).parent_path()) {
            // Grows one level at a time, since a parent must exist before its child: for
            // "A/B/x.ch8" it is "/A", then "/A/B".
            folder.append("/").append(part.string());
            if (std::find(made.begin(), made.end(), folder) != made.end()) continue;
            if (!run({"mmd", "-i", image, "::" + folder})) return false;
            made.push_back(folder);
        }
        std::string source = image + ".file";
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before mcopy reads them.
        std::ofstream(source, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
        bool copied = run({"mcopy", "-i", image, source, "::/" + path});
        // Removed before the result is looked at, so a failed copy does not leave it behind.
        fs::remove(source, ec);
        if (!copied) return false;
    }
    return true;
}

bool makeCardImage(const std::string& image, const std::vector<std::string>& programs, std::string& error) {
    std::vector<std::string> args = {"--image", image};
    args.insert(args.end(), programs.begin(), programs.end());
    ProgramRun run = runTool(args);
    // Filled on success too; only the returned value tells whether the run failed.
    error = run.out + run.err;
    return run.status == 0;
}

std::vector<std::string> imageFolder(const std::string& image, const std::string& folder) {
    std::string out, err, dir = "::/" + folder, prefix = folder.empty() ? "::/" : dir + "/";
    std::vector<std::string> names;
    if (card::runCommand({"mdir", "-a", "-b", "-i", image, dir}, out, err) != 0) return names;
    size_t at = 0;
    while (at < out.size()) {
        size_t end = out.find('\n', at);
        if (end == std::string::npos) end = out.size();
        std::string line = out.substr(at, end - at);
        // mdir -b prints whole paths, so "::/CHIP8/pong.ch8" gives "pong.ch8". A line that is only
        // the prefix is the folder itself and is left out.
        if (line.compare(0, prefix.size(), prefix) == 0 && line.size() > prefix.size()) names.push_back(line.substr(prefix.size()));
        at = end + 1;
    }
    return names;
}

std::string imageFile(const std::string& image, const std::string& path) {
    std::string out, err;
    return card::runCommand({"mtype", "-i", image, "::/" + path}, out, err) == 0 ? out : "<missing>";
}

namespace {

// mtools takes a path on the image as a pattern: '[' stands for itself as "[[]".
std::string imagePattern(const std::string& path) {
    std::string p;
    // "a[1].ch8" becomes "a[[]1].ch8"; a ']' with no open '[' before it needs no such care.
    for (char c : path) p += c == '[' ? std::string("[[]") : std::string(1, c);
    return p;
}

}  // namespace

std::map<std::string, std::string> imageSnapshot(const std::string& image) {
    std::map<std::string, std::string> entries;
    std::string out, err;
    if (card::runCommand({"mdir", "-/", "-a", "-b", "-i", image, "::/"}, out, err) != 0) return entries;
    size_t at = 0;
    while (at < out.size()) {
        size_t end = out.find('\n', at);
        if (end == std::string::npos) end = out.size();
        std::string line = out.substr(at, end - at);
        // Moved on before the skip below, which would otherwise read the same line for ever.
        at = end + 1;
        if (line.compare(0, 3, "::/") != 0 || line.size() == 3) continue;
        std::string path = line.substr(3);
        // mdir marks a folder with a '/' at the end; it is cut so that the key is the plain path.
        if (path.back() == '/') {
            path.pop_back();
            entries[path] = "<folder>";
        } else {
            std::string bytes;
            // An entry that cannot be read stays in the map under a marker, so comparing two
            // snapshots still shows the change.
            entries[path] = card::runCommand({"mtype", "-i", image, "::/" + imagePattern(path)}, bytes, err) == 0
                                ? bytes
                                : "<unreadable>";
        }
    }
    return entries;
}

std::string imageAttributes(const std::string& image, const std::string& path) {
    std::string out, err, set;
    if (card::runCommand({"mattrib", "-i", image, "::/" + imagePattern(path)}, out, err) != 0) return "<missing>";
    // Only the columns before the path are searched, or the letters of a name like "CHIP8/A.CH8"
    // would count as attributes.
    std::string columns = out.substr(0, std::min<size_t>(12, out.find('\n')));
    // The order of this string, not mattrib's columns, sets the order of the result: A and R set
    // give "RA".
    for (char a : std::string("RHSA"))
        if (columns.find(a) != std::string::npos) set += a;
    return set;
}

bool fsckClean(const std::string& image, std::string& report) {
    std::string err;
    // With -n fsck.fat only checks and writes nothing, so the image can still be compared
    // afterwards.
    int status = card::runCommand({card::findProgram("fsck.fat"), "-n", image}, report, err);
    report += err;
    return status == 0;
}
