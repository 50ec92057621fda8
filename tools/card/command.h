// Runs another program (the FAT tools) with its output captured.
#ifndef POINTCHIP_CARD_COMMAND_H
#define POINTCHIP_CARD_COMMAND_H

#include <string>
#include <vector>

namespace card {

struct CommandOptions {
    std::vector<int> keep;         // descriptors it inherits, under the same numbers
    std::vector<std::string> env;  // "NAME=value" added to its environment
    int seconds = 0;               // ended (SIGKILL) when it runs longer; 0: no bound
};

// What runCommand gives for a program that was ended after its time.
const int COMMAND_TIMED_OUT = -2;

// Runs argv[0], found on PATH, in a session of its own (with no terminal to
// ask questions on), with stdin from /dev/null, MTOOLS_SKIP_CHECK set and
// UTF-8 names; gives its exit status (128 + the signal that ended it), -1
// with `err` set when it could not be started, or COMMAND_TIMED_OUT.
int runCommand(const std::vector<std::string>& argv, std::string& out, std::string& err,
               const CommandOptions& options = {});

// The path of a program: on PATH, or in /usr/sbin or /sbin (where mkfs.fat
// is, off an ordinary user's PATH); "" when there is none.
std::string findProgram(const std::string& name);

}  // namespace card

#endif
