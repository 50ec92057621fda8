/*
 * Notes the first stop signal for the run to ask about at points where it can stop, and later ends
 * the process by that same signal.
 */
#include "stop.h"

#include <signal.h>
#include <stdlib.h>
#include <string.h>

namespace card {
namespace {

volatile sig_atomic_t noted = 0;

void note(int signal) {
    if (!noted) noted = signal;
}

}  // namespace

// Without SA_RESTART, so a waiting system call may fail with EINTR and must be tried again, as
// readProgram does.
void noteStopSignals() {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = note;
    sigemptyset(&action.sa_mask);
    const int signals[] = {SIGINT, SIGTERM, SIGHUP};
    for (int s : signals) sigaction(s, &action, nullptr);
}

int stopSignal() { return noted; }

const char* stopSignalName() {
    switch (noted) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
    }
}

void endByStopSignal() {
    int s = noted ? noted : SIGTERM;
    // The default action must be back before raise, or note would merely run again.
    signal(s, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, s);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(s);
    _Exit(128 + s);
}

}  // namespace card
