#include "command.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace card {

namespace {

// In the child: its descriptors, session and environment, then the
// program; the errno of a program that cannot be started goes to `exec`.
[[noreturn]] void startProgram(const std::vector<std::string>& argv, const CommandOptions& options, int out, int err,
                               int exec) {
    setsid();
    for (int fd : options.keep) fcntl(fd, F_SETFD, 0);
    int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    setenv("MTOOLS_SKIP_CHECK", "1", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    for (const std::string& e : options.env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    int e = errno;
    (void)!::write(exec, &e, sizeof e);
    _exit(127);
}

long long millisecondsSince(const struct timespec& start) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000;
}

// A read from each of the two pipes that is ready, into its sink; a pipe
// at its end is closed (its descriptor -1). The count of pipes still open.
int readReady(struct pollfd* fds, std::string* const* sinks, int open) {
    for (int i = 0; i < 2; i++) {
        if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        char buffer[4096];
        ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            close(fds[i].fd);
            fds[i].fd = -1;
            open--;
        } else {
            sinks[i]->append(buffer, (size_t)n);
        }
    }
    return open;
}

// The program's output and complaints read to their ends (each pipe's
// descriptor closed); a program that runs past `seconds` (0: no bound) is
// ended, and its pipes read to their ends. Whether it was ended so.
bool readToEnd(pid_t pid, int outFd, int errFd, int seconds, std::string& out, std::string& err) {
    struct pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* sinks[2] = {&out, &err};
    int open = 2;
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    bool timedOut = false;
    while (open > 0) {
        int wait = -1;
        if (seconds > 0 && !timedOut) {
            long long left = seconds * 1000LL - millisecondsSince(start);
            if (left <= 0) {
                // It hangs: ended, and its pipes read to their end.
                kill(pid, SIGKILL);
                timedOut = true;
            } else {
                wait = (int)left;
            }
        }
        int ready = poll(fds, 2, wait);
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        open = readReady(fds, sinks, open);
    }
    for (struct pollfd& p : fds)
        if (p.fd >= 0) close(p.fd);
    return timedOut;
}

// The program reaped, once its pipes are read to their ends, and what
// runCommand gives for it.
int statusOf(pid_t pid, int exec, bool timedOut, std::string& err) {
    int execError = 0;
    bool notStarted = ::read(exec, &execError, sizeof execError) == (ssize_t)sizeof execError;
    close(exec);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (notStarted) {
        err = strerror(execError);
        return -1;
    }
    if (timedOut) return COMMAND_TIMED_OUT;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

int runCommand(const std::vector<std::string>& argv, std::string& out, std::string& err, const CommandOptions& options) {
    out.clear();
    err.clear();
    int outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1}, execPipe[2] = {-1, -1};
    pid_t pid = -1;
    if (pipe2(outPipe, O_CLOEXEC) == 0 && pipe2(errPipe, O_CLOEXEC) == 0 && pipe2(execPipe, O_CLOEXEC) == 0)
        pid = fork();
    if (pid < 0) {
        err = strerror(errno);
        for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1], execPipe[0], execPipe[1]})
            if (fd >= 0) close(fd);
        return -1;
    }
    if (pid == 0) startProgram(argv, options, outPipe[1], errPipe[1], execPipe[1]);
    close(outPipe[1]);
    close(errPipe[1]);
    close(execPipe[1]);
    bool timedOut = readToEnd(pid, outPipe[0], errPipe[0], options.seconds, out, err);
    return statusOf(pid, execPipe[0], timedOut, err);
}

std::string findProgram(const std::string& name) {
    const char* path = getenv("PATH");
    std::string dirs = std::string(path ? path : "/usr/bin:/bin") + ":/usr/sbin:/sbin";
    size_t at = 0;
    while (at <= dirs.size()) {
        size_t colon = dirs.find(':', at);
        if (colon == std::string::npos) colon = dirs.size();
        std::string candidate = dirs.substr(at, colon - at) + "/" + name;
        // An empty part of PATH (colon == at) is skipped, not taken as the current folder.
        if (colon > at && access(candidate.c_str(), X_OK) == 0) return candidate;
        at = colon + 1;
    }
    return "";
}

}  // namespace card
