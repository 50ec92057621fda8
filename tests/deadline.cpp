/*
 * A watcher thread sleeps until the destructor sets finished or the seconds run out, and in the
 * latter case kills this process's direct children, found through /proc.
 */
#include "deadline.h"

#include <dirent.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

namespace {

void endChildren() {
    DIR* proc = opendir("/proc");
    if (!proc) return;
    while (dirent* e = readdir(proc)) {
        pid_t pid = atoi(e->d_name);
        if (pid <= 0) continue;
        std::ifstream stat("/proc/" + std::string(e->d_name) + "/stat");
        std::string line;
        std::getline(stat, line);
        // A name may itself hold ')' or spaces, so fields start after the last ')': "42 (a b) S 7"
        // gives parent 7.
        size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 1));
        std::string state;
        pid_t parent = 0;
        rest >> state >> parent;
        if (parent == getpid()) kill(pid, SIGKILL);
    }
    closedir(proc);
}

}  // namespace

Deadline::Deadline(int seconds)
    : watcher([this, seconds] {
          std::unique_lock<std::mutex> lock(mutex);
          if (!done.wait_for(lock, std::chrono::seconds(seconds), [this] { return finished; })) endChildren();
      }) {}

Deadline::~Deadline() {
    {
        // Without the lock the watcher could test finished, miss the notify and sleep on.
        std::lock_guard<std::mutex> lock(mutex);
        finished = true;
    }
    done.notify_all();
    watcher.join();
}
