#include "deadline.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "on_path.h"

extern char** environ;

namespace {

// The kernel's process descriptors (glibc's own declarations are not C++'s).
int pidfdOpen(pid_t pid) { return (int)syscall(SYS_pidfd_open, pid, 0); }
void pidfdKill(int fd) { syscall(SYS_pidfd_send_signal, fd, SIGKILL, nullptr, 0); }

// How long gdb may take over one process before it is given up, and the
// frames it shows of each thread, from the innermost: where it waits.
const int GDB_SECONDS = 60;
const int GDB_FRAMES = 40;

// A process under this one, held by a descriptor of its own: signalled
// through it, it is never another process that took its id once it was
// waited for meanwhile.
struct Process {
    pid_t pid, parent;
    int fd;
};

// As much of the file as can be read, with the system's calls: a stream
// throws where a read fails, as one of the files of a process that is
// ending does.
std::string readSome(const std::string& path) {
    std::string text;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buffer[4096];
    for (ssize_t n; text.size() < (1 << 16) && (n = read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        text.append(buffer, (size_t)n);
    }
    close(fd);
    return text;
}

// The state and the parent in /proc/PID/stat (or /proc/PID/task/TID/stat),
// after the name, which may hold anything.
bool readStat(const std::string& dir, char& state, pid_t& parent) {
    std::string line = readSome(dir + "/stat");
    size_t close = line.rfind(')');
    if (close == std::string::npos) return false;
    std::istringstream rest(line.substr(close + 1));
    std::string s;
    rest >> s >> parent;
    state = s.empty() ? '?' : s[0];
    return !s.empty();
}

// Every process under this one, children first, each held.
std::vector<Process> descendants() {
    std::map<pid_t, pid_t> parents;
    if (DIR* proc = opendir("/proc")) {
        while (dirent* e = readdir(proc)) {
            pid_t pid = atoi(e->d_name);
            char state;
            pid_t parent;
            if (pid > 0 && readStat("/proc/" + std::string(e->d_name), state, parent)) parents[pid] = parent;
        }
        closedir(proc);
    }
    std::vector<Process> found;
    std::vector<pid_t> under = {getpid()};
    for (size_t i = 0; i < under.size(); i++)
        for (const auto& [pid, parent] : parents) {
            if (parent != under[i]) continue;
            int fd = pidfdOpen(pid);
            char state;
            pid_t now = 0;
            // Still that parent's once held: the same process as was read.
            if (fd >= 0 && readStat("/proc/" + std::to_string(pid), state, now) && now == parent) {
                found.push_back({pid, parent, fd});
                under.push_back(pid);
            } else if (fd >= 0) {
                close(fd);
            }
        }
    return found;
}

std::string indented(const std::string& text, const std::string& by) {
    std::string out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) out += by + line + "\n";
    return out;
}

// What gdb shows of the process's threads, or why it shows nothing.
std::string gdbStacks(const std::string& gdb, pid_t pid) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return "no pipe for gdb\n";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    std::vector<std::string> args = {gdb, "-nx", "-batch", "-p", std::to_string(pid), "-ex", "thread apply all bt " + std::to_string(GDB_FRAMES)};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = -1;
    int started = posix_spawn(&child, gdb.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string out;
    if (started == 0) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(GDB_SECONDS);
        for (;;) {
            int left = (int)std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now())
                           .count();
            struct pollfd p = {fds[0], POLLIN, 0};
            if (left <= 0 || (poll(&p, 1, left) < 0 && errno != EINTR)) {
                out += "(gdb given up after " + std::to_string(GDB_SECONDS) + " s)\n";
                kill(child, SIGKILL);  // not yet waited for: still gdb
                break;
            }
            char buffer[4096];
            ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n == 0) break;
            if (n > 0) out.append(buffer, (size_t)n);
        }
        waitpid(child, nullptr, 0);
    } else {
        out = "gdb could not be started\n";
    }
    close(fds[0]);
    return out;
}

// What the process is doing, as the kernel and gdb tell it.
std::string describe(const Process& p, const std::string& gdb) {
    std::string dir = "/proc/" + std::to_string(p.pid);
    std::string command = readSome(dir + "/cmdline");
    for (char& c : command)
        if (c == '\0') c = ' ';
    if (!command.empty()) command.pop_back();  // the last argument's end
    std::string out = "process " + std::to_string(p.pid) + " (started by " + std::to_string(p.parent) + "): " + command + "\n";
    char state = '?';
    pid_t parent;
    readStat(dir, state, parent);
    if (DIR* tasks = opendir((dir + "/task").c_str())) {
        while (dirent* e = readdir(tasks)) {
            if (e->d_name[0] == '.') continue;
            std::string task = dir + "/task/" + e->d_name;
            char taskState = '?';
            readStat(task, taskState, parent);
            std::string name = readSome(task + "/comm"), wchan = readSome(task + "/wchan");
            if (!name.empty() && name.back() == '\n') name.pop_back();
            out += "  thread " + std::string(e->d_name) + " (" + name + "): state " + taskState +
                   (wchan.empty() || wchan == "0" ? std::string() : ", waiting in " + wchan) + "\n";
            std::string stack = readSome(task + "/stack");
            if (!stack.empty()) out += "    its kernel stack:\n" + indented(stack, "      ");
        }
        closedir(tasks);
    }
    if (state == 'Z') return out + "  (ended, not yet waited for)\n";
    if (gdb.empty()) return out + "  (no gdb here for its threads' stacks)\n";
    return out + "  its threads' stacks, from gdb:\n" + indented(gdbStacks(gdb, p.pid), "    ");
}

void writeAll(const std::string& text) {
    for (size_t at = 0; at < text.size();) {
        ssize_t n = write(2, text.data() + at, text.size() - at);
        if (n <= 0 && errno != EINTR) return;
        if (n > 0) at += (size_t)n;
    }
}

// Says what every process under this one is doing, then kills them all.
void endChildren(int seconds) {
    std::vector<Process> processes = descendants();
    std::string gdb = onPath("gdb");
    writeAll("The test's deadline of " + std::to_string(seconds) + " s ran out, with " +
             std::to_string(processes.size()) + " processes under it. What each was doing:\n");
    for (const Process& p : processes) writeAll(describe(p, gdb));
    for (const Process& p : processes) {
        pidfdKill(p.fd);
        close(p.fd);
    }
    writeAll("They were killed.\n");
}

}  // namespace

Deadline::Deadline(int seconds)
    : seconds(seconds), watcher([this] {
          std::unique_lock<std::mutex> lock(mutex);
          if (done.wait_for(lock, std::chrono::seconds(this->seconds), [this] { return finished; })) return;
          ranOut = true;
          endChildren(this->seconds);
      }) {}

Deadline::~Deadline() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        finished = true;
    }
    done.notify_all();
    watcher.join();
    if (ranOut) ADD_FAILURE() << "the test's deadline of " << seconds << " s ran out (what its processes did is above)";
}

namespace {

// Every test of a binary that holds this file has a deadline of its own, as
// long as only a hang takes, beside any it sets itself: a test that hangs
// says where, whatever it runs. One thread watches them all, started before
// the first test, so that no thread starts while a test forks.
const int EVERY_TEST_SECONDS = 600;

class EveryTest : public testing::EmptyTestEventListener {
    void OnTestProgramStart(const testing::UnitTest&) override {
        watcher = std::thread([this] { watch(); });
    }
    void OnTestStart(const testing::TestInfo&) override {
        std::lock_guard<std::mutex> lock(mutex);
        until = std::chrono::steady_clock::now() + std::chrono::seconds(EVERY_TEST_SECONDS);
        armed = true;
        ranOut = false;
        changed.notify_all();
    }
    void OnTestEnd(const testing::TestInfo&) override {
        std::lock_guard<std::mutex> lock(mutex);
        armed = false;
        if (ranOut) ADD_FAILURE() << "the test's deadline of " << EVERY_TEST_SECONDS << " s ran out (what its processes did is above)";
    }
    void OnTestProgramEnd(const testing::UnitTest&) override {
        {
            std::lock_guard<std::mutex> lock(mutex);
            over = true;
        }
        changed.notify_all();
        if (watcher.joinable()) watcher.join();
    }
    void watch() {
        std::unique_lock<std::mutex> lock(mutex);
        while (!over) {
            if (!armed) {
                changed.wait(lock);
            } else if (std::chrono::steady_clock::now() < until) {
                changed.wait_until(lock, until);
            } else {
                armed = false;
                ranOut = true;
                endChildren(EVERY_TEST_SECONDS);
            }
        }
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::chrono::steady_clock::time_point until;
    bool armed = false, ranOut = false, over = false;
    std::thread watcher;
};

const bool everyTestWatched = (testing::UnitTest::GetInstance()->listeners().Append(new EveryTest), true);

}  // namespace
