// A deadline for tests that run the binary: should a run outlive it, every
// process this test process started is ended, so that a run that hangs fails
// its test instead of stopping the suite.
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
    std::thread watcher;
};

#endif
