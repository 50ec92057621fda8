// The tests' own handling of the processes they start: a child is signalled
// only as the test means to, and a deadline that runs out says what each
// process was doing before it kills them all.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>

#include "card_fixture.h"
#include "deadline.h"
#include "exec_program.h"
#include "on_path.h"

namespace {

// Runs the shell script as a child, its output into a file of the card.
struct Script {
    Card card{"process"};
    std::string out = card.path("out.txt");
    ChildProgram program;
    ChildProcess child;
    explicit Script(const std::string& script)
        : program("/bin/sh", {"-c", script}, false), child(program, [this] {
              int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
              dup2(fd, 1);
          }) {}
};

// A child gets SIGCONT only when the test saw it stopped, and after that
// stop; one that ended is never signalled again, and keeps its status.
TEST(ChildProcess, IsSignalledOnlyAsTheTestMeans) {
    Deadline deadline(60);
    struct Case {
        const char* what;
        const char* script;
        bool stops, endsFirst;
        int status;
        const char* out;
    } cases[] = {
        // The leak checker's wait for the threads it stops, ended by a SIGCONT
        // sent to a child that was never stopped.
        {"never stopped", "trap 'echo continued' CONT; sleep 1", false, false, 0, ""},
        {"stopped by itself", "trap 'echo continued' CONT; kill -STOP $$; echo went on", true, false, 0,
         "continued\nwent on\n"},
        {"ended before the test looked", "echo ended; exit 3", false, true, 3, "ended\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script run(c.script);
        ASSERT_GT(run.child.pid(), 0);
        if (c.endsFirst) {
            while (!run.child.ended()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            EXPECT_FALSE(run.child.signal(SIGTERM));
        } else {
            ASSERT_TRUE(awaitHandler(run.child.pid(), SIGCONT));
        }
        if (c.stops) {
            ASSERT_TRUE(run.child.awaitStop());
        }
        EXPECT_EQ(run.child.finish(), c.status);
        EXPECT_EQ(readText(run.out), c.out);
    }
}

// The pid of the process the report names with this command line, or 0.
pid_t reported(const std::string& report, const std::string& command) {
    std::smatch m;
    std::regex line("process ([0-9]+) \\(started by [0-9]+\\): " + command);
    return std::regex_search(report, m, line) ? (pid_t)std::stoi(m[1]) : 0;
}

// True while the process runs this command line.
bool running(pid_t pid, const std::string& command) {
    std::string cmdline = readText("/proc/" + std::to_string(pid) + "/cmdline");
    for (char& c : cmdline)
        if (c == '\0') c = ' ';
    if (cmdline != command + " ") return false;  // its arguments end in NUL
    std::string stat = readText("/proc/" + std::to_string(pid) + "/stat");
    size_t close = stat.rfind(')');
    return close != std::string::npos && stat.substr(close + 2, 1) != "Z";
}

// The process that runs this command line, or 0.
pid_t runningOne(const std::string& command) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        pid_t pid = (pid_t)atoi(entry.path().filename().c_str());
        if (pid > 0 && running(pid, command)) return pid;
    }
    return 0;
}

// A child and the child it waits for, which never ends: when the deadline
// runs out it says what each was doing, then kills both, and fails the test.
TEST(Deadline, SaysWhatEachProcessDoesAndEndsThem) {
    // Its own number, so that no other process is taken for it.
    const std::string sleep = "sleep 600." + std::to_string(getpid());
    ChildProgram program("/bin/sh", {"-c", sleep + "; echo never"}, false);
    ChildProcess child(program);
    // Both started before the deadline is set.
    pid_t sleeper = 0;
    for (int i = 0; i < 3000 && !(sleeper = runningOne(sleep)); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_NE(sleeper, 0);
    // Killed whatever the test finds: left running, it would hold the test's
    // output open, and ctest would wait for it.
    struct Killed {
        int fd;
        ~Killed() {
            if (fd < 0) return;
            syscall(SYS_pidfd_send_signal, fd, SIGKILL, nullptr, 0);
            close(fd);
        }
    } killed{(int)syscall(SYS_pidfd_open, sleeper, 0)};
    ASSERT_TRUE(running(sleeper, sleep));  // still the one held
    int status = -1;
    testing::internal::CaptureStderr();
    EXPECT_NONFATAL_FAILURE(
        {
            Deadline deadline(1);
            status = child.finish();
        },
        "the test's deadline of 1 s ran out");
    std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 128 + SIGKILL) << report;
    EXPECT_NE(report.find("The test's deadline of 1 s ran out, with 2 processes under it"), std::string::npos)
        << report;
    EXPECT_EQ(reported(report, "/bin/sh -c " + sleep + "; echo never"), child.pid()) << report;
    EXPECT_EQ(reported(report, sleep), sleeper) << report;
    EXPECT_NE(report.find("thread " + std::to_string(sleeper) + " (sleep): state S"), std::string::npos) << report;
    if (!onPath("gdb").empty()) {
        EXPECT_NE(report.find("nanosleep"), std::string::npos) << report;
    }
    // The grandchild was killed too.
    for (int i = 0; i < 500 && running(sleeper, sleep); i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(running(sleeper, sleep)) << sleeper;
}

}  // namespace
