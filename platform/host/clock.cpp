// The clock: wall-clock seconds. Headless, it advances with the virtual
// retraces, 60 per second, from a fixed start, and stops at the last second
// that the system's 32-bit count of seconds holds.
#include <stdint.h>
#include <time.h>

#include "host.h"

extern "C" time_t __real_time(time_t* t);

extern "C" time_t __wrap_time(time_t* t) {
    const host::Config& cfg = host::config();
    time_t now;
    if (cfg.headless) {
        long long virtualNow = cfg.clockStart + host::retraces() / 60;
        now = (time_t)(virtualNow < INT32_MAX ? virtualNow : INT32_MAX);
    } else {
        now = __real_time(nullptr);
    }
    if (t) *t = now;
    return now;
}
