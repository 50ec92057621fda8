// The tests' own handling of the processes they start: a child is signalled
// only as the test means to.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "card_fixture.h"
#include "deadline.h"
#include "exec_program.h"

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

}  // namespace
