// Runs the card tool, pointchip-card, and reads what it left on a card.
#ifndef POINTCHIP_TESTS_RUN_TOOL_H
#define POINTCHIP_TESTS_RUN_TOOL_H

#include <map>
#include <string>
#include <vector>

#include "exec_program.h"

// Runs pointchip-card with the arguments and the environment variables
// ("NAME=value") added. `unprivileged` runs it as the user nobody when the
// tests run as root, so that file modes count.
ProgramRun runTool(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                   bool unprivileged = false);
// The same, started and not yet waited for.
StartedProgram startTool(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                         bool unprivileged = false);

// Every entry under a folder, by its path inside it: a file's bytes, "<folder>"
// for a folder, "<link>" or "<other>". What a run must not lose.
std::map<std::string, std::string> snapshot(const std::string& root);

// True when `text` holds no control bytes (but line ends): nothing raw
// reaches a terminal.
bool printable(const std::string& text);

#endif
