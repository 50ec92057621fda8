// The clock: wall-clock seconds. Headless, it advances with the virtual
// retraces, 60 per second, from a fixed start.
#include <time.h>

#include "host.h"

extern "C" time_t __real_time(time_t* t);

extern "C" time_t __wrap_time(time_t* t) {
    const host::Config& cfg = host::config();
    time_t now = cfg.headless ? (time_t)(cfg.clockStart + host::retraces() / 60) : __real_time(nullptr);
    if (t) *t = now;
    return now;
}
