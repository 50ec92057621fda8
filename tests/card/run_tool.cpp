/*
 * Runs the card tool's binary as a child process and inspects the results. The blocking run is the
 * started one followed at once by its finish, so both launch the tool alike. The folder map and
 * the text check stand apart from it.
 */
#include "run_tool.h"

#include <filesystem>

#include "card_fixture.h"
#include "exec_program.h"

namespace fs = std::filesystem;

StartedProgram startTool(const std::vector<std::string>& args, const std::vector<std::string>& env,
                         bool unprivileged) {
    return startProgram(ChildProgram(POINTCHIP_CARD_BINARY, args, unprivileged, {}, env));
}

ProgramRun runTool(const std::vector<std::string>& args, const std::vector<std::string>& env, bool unprivileged) {
    return startTool(args, env, unprivileged).finish();
}

std::map<std::string, std::string> snapshot(const std::string& root) {
    std::map<std::string, std::string> entries;
    std::error_code ec;
    // With ec given, a root that cannot be opened yields the end iterator, so the map comes back
    // empty.
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::string path = fs::relative(it->path(), root, ec).string();
        // Does not follow links, so a link to a file is not read as one.
        fs::file_status st = it->symlink_status(ec);
        if (fs::is_symlink(st)) {
            entries[path] = "<link>";
        } else if (fs::is_directory(st)) {
            entries[path] = "<folder>";
        } else if (fs::is_regular_file(st)) {
            entries[path] = readText(it->path().string());
        } else {
            entries[path] = "<other>";
        }
    }
    return entries;
}

bool printable(const std::string& text) {
    // Unsigned, so UTF-8 bytes from 0x80 up pass instead of comparing as negative; tab (0x09) and
    // escape (0x1B) fail.
    for (unsigned char c : text)
        if ((c < 0x20 && c != '\n') || c == 0x7F) return false;
    return true;
}
