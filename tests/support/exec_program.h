// A test's child process: what it becomes, the program under test, and the
// process as the test sees it.
#ifndef POINTCHIP_TESTS_EXEC_PROGRAM_H
#define POINTCHIP_TESTS_EXEC_PROGRAM_H

#include <sys/types.h>

#include <functional>
#include <memory>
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

// The process, as the test sees it: running, stopped or ended. A test signals
// its children only as it means to: a child is signalled only until it has
// been waited for (its id may be another process's after), and continued
// only from a stop the test saw, while it is stopped. A SIGCONT a child
// does not expect cancels a stop pending on it: the leak checker of the
// sanitizer build, stopping the program's threads as it ends, would wait
// for that stop for good.
class ChildProcess {
public:
    // Forks a child that runs `prepare` (its descriptors and limits; it may
    // not allocate) and becomes `program`.
    explicit ChildProcess(const ChildProgram& program, const std::function<void()>& prepare = {});
    // One still running is killed and waited for.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The process's id; -1 when the fork failed.
    pid_t pid() const { return pid_; }
    // Sends the signal; false, sending nothing, once the child has ended.
    bool signal(int sig);
    // True once the child has ended (looked at without waiting).
    bool ended();
    // Waits until the child stops or ends: true when it stopped.
    bool awaitStop();
    // Waits for the child to end, continuing it first where the test saw it
    // stopped: its exit status, or 128 + the signal that ended it.
    int finish();
    // The status as waitpid gave it, once the child has ended.
    int waitStatus() const { return waitStatus_; }

private:
    void seen(int waitStatus);

    pid_t pid_ = -1;
    enum { RUNNING, STOPPED, ENDED } state_ = RUNNING;
    int status_ = -1;
    int waitStatus_ = 0;
};

// What a program a test ran did: its exit status (or 128 + the signal that
// ended it) and what it wrote on its standard output and error.
struct ProgramRun {
    int status = -1;
    std::string out, err;
};

// A program started with its standard output and error each going to a file
// of its own in the tests' temporary folder, not yet waited for. Every run of
// pointchip and of the card tool is started so.
struct StartedProgram {
    std::unique_ptr<ChildProcess> process;
    std::string outPath, errPath;

    // What it has written on its standard error so far.
    std::string errorsSoFar() const;
    // Waits for it to end (a run the test saw stopped is continued first),
    // reads what it wrote and removes the files.
    ProgramRun finish();
};

// Starts `program`; where `fileBytes` is not -1, each file it writes is
// limited to that many bytes, and a write past them fails with EFBIG as one
// onto a full disk fails, instead of ending the program.
StartedProgram startProgram(const ChildProgram& program, long fileBytes = -1);

// Waits, for at most a few seconds, until the process catches the signal:
// sent before, it would end the process.
bool awaitHandler(pid_t pid, int sig);

#endif
