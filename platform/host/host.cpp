/*
 * Holds the one shared settings object and the observer hooks, and resets the devices.
 */
#include "host.h"

#include "devices.h"

namespace host {

Config& config() {
    static Config cfg;
    return cfg;
}

void (*onScan)() = nullptr;
void (*onFill)() = nullptr;

void resetPlatform() {
    // Drops the kit's frame buffer pointers; the video interface frees the buffers.
    kit::reset();
    console::reset();
    video::reset();
    wpad::reset();
    fat::reset();
}

}  // namespace host
