/*
 * Takes the lock by trying without blocking, over and over, until it succeeds, flock fails for
 * another reason, the time is up or a stop signal is seen. Polling lets one loop watch the lock,
 * the clock and the signal. An flock belongs to the open file, so the caller must keep `fd` open
 * as long as it needs the lock.
 */
#include "lock.h"

#include <errno.h>
#include <sys/file.h>
#include <time.h>

#include "failure.h"
#include "quote.h"
#include "stop.h"

namespace card {

const int LOCK_WAIT = 60;

namespace {

std::string secondsText(int seconds) { return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds"); }

}  // namespace

bool lockCard(int fd, Hold hold, int seconds, const std::string& where, std::ostream& err, std::string& error) {
    const int mode = (hold == Hold::ALONE ? LOCK_EX : LOCK_SH) | LOCK_NB;
    struct timespec start;
    // The monotonic clock keeps a change of the system's time from stretching or cutting the wait.
    clock_gettime(CLOCK_MONOTONIC, &start);
    bool said = false;
    for (;;) {
        if (flock(fd, mode) == 0) return true;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) {
            error = failed("lock", where, errno);
            return false;
        }
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        long long waited = (now.tv_sec - start.tv_sec) * 1000000000LL + (now.tv_nsec - start.tv_nsec);
        // Checked after a try, so 0 seconds means one try and no waiting message.
        if (waited >= seconds * 1000000000LL || stopSignal()) {
            error = quotedName(where) + " is in use by another run of pointchip-card" +
                    (seconds > 0 ? " still, after " + secondsText(seconds) : std::string()) +
                    (stopSignal() ? std::string("; stopped by ") + stopSignalName() : std::string()) +
                    ". Nothing was changed: run this again once it has ended (--wait SECONDS waits longer)";
            return false;
        }
        if (!said) {
            err << "pointchip-card: " << quotedName(where)
                << " is in use by another run of pointchip-card; waiting for it to end (at most " << secondsText(seconds)
                << ")\n"
                << std::flush;
            said = true;
        }
        struct timespec pause = {0, 20 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
}

}  // namespace card
