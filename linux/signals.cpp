/*
 * Signal handlers and the rest of the program share only sig_atomic_t flags and a fixed table of
 * paths. A stop signal is either recorded for stopAsked to return or, outside RUNNING, during a
 * counted write or with one already recorded, unlinks the kept paths and exits on the spot.
 * runStarts and runEnds move the phase that helps decide between the two.
 */
#include "signals.h"

#include <limits.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <atomic>

namespace {

enum Phase { BEFORE_RUN, RUNNING, ENDING };

volatile sig_atomic_t phase = BEFORE_RUN;
volatile sig_atomic_t pipeWrites = 0;
volatile sig_atomic_t stopSignal = 0;
volatile sig_atomic_t snapshotWanted = 0;

// The files being written, for the handler to remove: a slot's path is
// complete before it is marked kept.
char temporaries[MOST_TEMPORARIES][PATH_MAX];
volatile sig_atomic_t kept[MOST_TEMPORARIES] = {};

void endNow(int sig) {
    for (int i = 0; i < MOST_TEMPORARIES; i++)
        if (kept[i]) unlink(temporaries[i]);
    // _exit is async-signal-safe, unlike exit: it runs no atexit handlers and flushes no stdio
    // buffers. SIGINT, signal 2, gives status 130.
    _exit(128 + sig);
}

void askToStop(int sig) {
    if (phase != RUNNING || pipeWrites > 0 || stopSignal) endNow(sig);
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
    handle(SIGHUP, askToStop);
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

int keepTemporary(const char* path) {
    if (strlen(path) >= PATH_MAX) return -1;
    for (int i = 0; i < MOST_TEMPORARIES; i++) {
        if (kept[i]) continue;
        strcpy(temporaries[i], path);
        // Stops the compiler from marking the slot before the path is copied, so a handler that
        // interrupts here cannot unlink a half-written path.
        std::atomic_signal_fence(std::memory_order_seq_cst);
        kept[i] = 1;
        return i;
    }
    return -1;
}

void forgetTemporary(int slot) {
    if (slot >= 0 && slot < MOST_TEMPORARIES) kept[slot] = 0;
}

PipeWrite::PipeWrite(bool mayWait) : counted_(mayWait) {
    if (counted_) pipeWrites = pipeWrites + 1;
}

PipeWrite::~PipeWrite() {
    if (counted_) pipeWrites = pipeWrites - 1;
}
