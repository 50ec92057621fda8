/*
 * Builds the argument and environment arrays before forking, so that the child only has to set up
 * its descriptors, drop root and call execve. The parent follows the child through waitpid, and
 * what each wait reports goes through one function into a state that decides whether a signal may
 * still be sent. A started program writes into two files, which are read and removed once it has
 * ended.
 */
#include "exec_program.h"

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "card_fixture.h"

extern char** environ;

namespace {

std::string nameOf(const std::string& variable) { return variable.substr(0, variable.find('=')); }

}  // namespace

ChildProgram::ChildProgram(const std::string& binary, const std::vector<std::string>& args, bool unprivileged,
                           const std::vector<std::string>& unset, const std::vector<std::string>& set)
    : args_(args), unprivileged_(unprivileged) {
    args_.insert(args_.begin(), binary);
    std::vector<std::string> left = unset;
    // A variable being set is dropped from the inherited ones too, so it appears once: "PATH=/x"
    // removes the old PATH.
    for (const std::string& s : set) left.push_back(nameOf(s));
    for (char** e = environ; *e; e++) {
        std::string variable = *e;
        if (std::find(left.begin(), left.end(), nameOf(variable)) == left.end()) env_.push_back(variable);
    }
    env_.insert(env_.end(), set.begin(), set.end());
    // Pointers are taken only once both vectors are complete: a later insertion could move the
    // strings and leave these dangling.
    for (std::string& a : args_) argv_.push_back(a.data());
    argv_.push_back(nullptr);
    for (std::string& e : env_) envp_.push_back(e.data());
    envp_.push_back(nullptr);
}

void ChildProgram::exec() const {
    const uid_t NOBODY = 65534;
    // Groups go first and the user last, since after setuid the process may no longer change its
    // groups.
    if (unprivileged_ && geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(NOBODY) != 0 || setuid(NOBODY) != 0))
        _exit(126);
    execve(argv_[0], argv_.data(), envp_.data());
    _exit(127);
}

ChildProcess::ChildProcess(const ChildProgram& program, const std::function<void()>& prepare) {
    pid_ = fork();
    if (pid_ == 0) {
        if (prepare) prepare();
        program.exec();
    }
    if (pid_ < 0) state_ = ENDED;
}

ChildProcess::~ChildProcess() {
    if (state_ == ENDED) return;
    kill(pid_, SIGKILL);
    // SIGKILL ends a stopped process as well, so the state is set to keep finish() from sending
    // SIGCONT.
    state_ = RUNNING;
    finish();
}

void ChildProcess::seen(int waitStatus) {
    if (WIFSTOPPED(waitStatus)) {
        state_ = STOPPED;
    } else {
        state_ = ENDED;
        waitStatus_ = waitStatus;
        // An exit with 3 gives 3, an end by SIGKILL (9) gives 137.
        status_ = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
    }
}

bool ChildProcess::signal(int sig) {
    if (state_ == ENDED) return false;
    return kill(pid_, sig) == 0;
}

bool ChildProcess::ended() {
    int status = 0;
    // With WNOHANG, waitpid returns 0 while nothing has changed. A stop noticed here is recorded,
    // so finish() will continue it.
    if (state_ != ENDED && waitpid(pid_, &status, WNOHANG | WUNTRACED) == pid_) seen(status);
    return state_ == ENDED;
}

bool ChildProcess::awaitStop() {
    while (state_ == RUNNING) {
        int status = 0;
        pid_t got = waitpid(pid_, &status, WUNTRACED);
        if (got == pid_) seen(status);
        // An interrupted wait is repeated; any other failure ends the loop with status_ still -1.
        if (got < 0 && errno != EINTR) state_ = ENDED;
    }
    return state_ == STOPPED;
}

int ChildProcess::finish() {
    if (state_ == STOPPED) {
        // Stopped, as the test saw: nothing but this continues it.
        kill(pid_, SIGCONT);
        state_ = RUNNING;
    }
    while (state_ != ENDED) {
        int status = 0;
        // Without WUNTRACED a new stop is not reported, so this keeps waiting until the child
        // ends.
        pid_t got = waitpid(pid_, &status, 0);
        if (got == pid_) seen(status);
        if (got < 0 && errno != EINTR) state_ = ENDED;
    }
    return status_;
}

StartedProgram startProgram(const ChildProgram& program, long fileBytes) {
    static int counter = 0;
    // The process id separates test processes running at once, the counter the runs within one.
    std::string base = std::string(POINTCHIP_TEST_TMP) + "/run-" + std::to_string(getpid()) + "-" +
                       std::to_string(counter++);
    StartedProgram started;
    started.outPath = base + "-stdout";
    started.errPath = base + "-stderr";
    started.process = std::make_unique<ChildProcess>(program, [&] {
        int out = open(started.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(started.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        if (fileBytes >= 0) {
            // An ignored signal stays ignored across execve, so this holds in the program itself.
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit = {(rlim_t)fileBytes, (rlim_t)fileBytes};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
    });
    return started;
}

std::string StartedProgram::errorsSoFar() const { return readText(errPath); }

ProgramRun StartedProgram::finish() {
    ProgramRun run;
    run.status = process->finish();
    run.out = readText(outPath);
    run.err = readText(errPath);
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    process.reset();
    return run;
}

bool awaitHandler(pid_t pid, int sig) {
    for (int i = 0; i < 500; i++) {
        std::istringstream status(readText("/proc/" + std::to_string(pid) + "/status"));
        // SigCgt is a hexadecimal mask with signal n at bit n - 1: SIGTERM (15) is caught when bit
        // 14, 0x4000, is set.
        for (std::string line; std::getline(status, line);)
            if (line.rfind("SigCgt:", 0) == 0 && (std::stoull(line.substr(7), nullptr, 16) >> (sig - 1) & 1))
                return true;
        usleep(10000);
    }
    return false;
}
