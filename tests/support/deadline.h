// A deadline for tests that run the binary: should a run outlive it, every
// process this test process started (and theirs) is ended, so that a run that
// hangs fails its test instead of stopping the suite. Before it ends them it
// writes on stderr, into the test's output, what each was doing: its command
// line, its state and where each of its threads waits in the kernel, the
// kernel's stack where it may be read, and its threads' stacks through gdb
// where gdb is installed. A deadline that ran out fails the test.
#ifndef POINTCHIP_TESTS_DEADLINE_H
#define POINTCHIP_TESTS_DEADLINE_H

#include <condition_variable>
#include <mutex>
#include <thread>

class Deadline {
public:
    explicit Deadline(int seconds);
    ~Deadline();
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

private:
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool ranOut = false;
    int seconds;
    std::thread watcher;
};

#endif
