// The end of a test's child process: becomes the program under test.
#ifndef POINTCHIP_TESTS_EXEC_PROGRAM_H
#define POINTCHIP_TESTS_EXEC_PROGRAM_H

#include <string>
#include <vector>

// A program to run in a forked child, made whole before the fork. The child
// of a process with other threads (a test's deadline watches from one)
// allocates nothing: a lock of the allocator taken by another thread at the
// moment of the fork is never released in the child, which would wait for
// it for good.
class ChildProgram {
public:
    // `binary` with `args`; when `unprivileged` and the tests run as root, as
    // the user nobody with no other groups, so that file modes count. The
    // environment is this process's, without the variables named in `unset`
    // and with `set` ("NAME=value") put in.
    ChildProgram(const std::string& binary, const std::vector<std::string>& args, bool unprivileged,
                 const std::vector<std::string>& unset = {}, const std::vector<std::string>& set = {});
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    // In the child: becomes the program. Exits 126 when it cannot drop
    // root, 127 when the program cannot be run.
    [[noreturn]] void exec() const;

private:
    std::vector<std::string> args_, env_;
    std::vector<char*> argv_, envp_;
    bool unprivileged_;
};

#endif
