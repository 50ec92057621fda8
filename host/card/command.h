// Runs another program (the FAT tools) with its output captured.
#ifndef POINTCHIP_CARD_COMMAND_H
#define POINTCHIP_CARD_COMMAND_H

#include <string>
#include <vector>

namespace card {

// Runs argv[0], found on PATH, with stdin from /dev/null, MTOOLS_SKIP_CHECK
// set and UTF-8 names; gives its exit status, or -1 with `err` set when it
// could not be started.
int runCommand(const std::vector<std::string>& argv, std::string& out, std::string& err);

// The path of a program: on PATH, or in /usr/sbin or /sbin (where mkfs.fat
// is, off an ordinary user's PATH); "" when there is none.
std::string findProgram(const std::string& name);

}  // namespace card

#endif
