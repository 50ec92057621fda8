// The end of a test's child process: becomes the program under test.
#ifndef POINTCHIP_TESTS_EXEC_PROGRAM_H
#define POINTCHIP_TESTS_EXEC_PROGRAM_H

#include <string>
#include <vector>

// Runs `binary` with `args` in this (forked) process; when `unprivileged`
// and the tests run as root, as the user nobody with no other groups, so
// that file modes count. Exits 126 when it cannot drop root, 127 when the
// program cannot be run.
[[noreturn]] void execProgram(const std::string& binary, const std::vector<std::string>& args, bool unprivileged);

#endif
