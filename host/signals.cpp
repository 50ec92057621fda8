/*
 * Keeps the state that the signal handlers share with the run: a handler sets a flag for the run
 * to poll, or ends the process on the spot.
 */
#include "signals.h"

#include <signal.h>
#include <string.h>
#include <unistd.h>

namespace {

enum Phase { BEFORE_RUN, RUNNING, ENDING };

volatile sig_atomic_t phase = BEFORE_RUN;
volatile sig_atomic_t pipeWrites = 0;
volatile sig_atomic_t stopSignal = 0;
volatile sig_atomic_t snapshotWanted = 0;

void askToStop(int sig) {
    // _exit may be called from a handler, unlike exit, and runs no atexit handlers; SIGINT (2)
    // gives status 130.
    if (phase != RUNNING || pipeWrites > 0 || stopSignal) _exit(128 + sig);
    stopSignal = sig;
}

void askForSnapshot(int) { snapshotWanted = 1; }

void handle(int sig, void (*handler)(int)) {
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(sig, &sa, nullptr);
}

}  // namespace

void installSignals() {
    handle(SIGINT, askToStop);
    handle(SIGTERM, askToStop);
    handle(SIGUSR1, askForSnapshot);
    handle(SIGPIPE, SIG_IGN);
}

void runStarts() { phase = RUNNING; }

void runEnds() { phase = ENDING; }

int stopAsked() { return stopSignal; }

bool snapshotAsked() {
    if (!snapshotWanted) return false;
    snapshotWanted = 0;
    return true;
}

PipeWrite::PipeWrite(bool mayWait) : counted_(mayWait) {
    // A count, not a flag, because guards nest: Output::close makes one while writeOutput holds
    // another.
    if (counted_) pipeWrites = pipeWrites + 1;
}

PipeWrite::~PipeWrite() {
    if (counted_) pipeWrites = pipeWrites - 1;
}
