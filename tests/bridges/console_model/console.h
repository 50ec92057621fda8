// The model of the console that the stand-ins of its system library
// (gccore.h and the others here) act on: the video interface as the
// television shows it, the graphics processor's copies, the buttons'
// callbacks, the remote's driver, the card's devices and the program's way
// out. Each call the bridges make is noted, and what a real console would
// show wrongly is noted as a fault.
#ifndef POINTCHIP_TESTS_CONSOLE_MODEL_CONSOLE_H
#define POINTCHIP_TESTS_CONSOLE_MODEL_CONSOLE_H

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gccore.h>
#include <wiiuse/wpad.h>

namespace console {

// The video interface's settings: black or showing a frame buffer.
struct Picture {
    bool black = true;
    void* fb = nullptr;
};

struct Model {
    // Set by the calls, in effect from the next retrace once flushed, and
    // on the television since the last retrace.
    Picture set, flushed, shown;
    long retraces = 0;
    // Frame buffers holding a picture: cleared, or copied into and the copy
    // done. Any other holds whatever lay in memory.
    std::set<void*> pictures;
    // Frame buffers a copy is being written into.
    std::set<void*> copying;
    std::vector<std::string> calls;
    std::vector<std::string> faults;
    // Run after each retrace.
    std::function<void()> atRetrace;

    powercallback power = nullptr;
    resetcallback reset = nullptr;
    WPADShutdownCallback remotePower = nullptr;
    bool remoteDriver = true;

    // The first remote's driver, and the GameCube controllers': what a scan
    // takes in. The remote's held buttons on each channel (an extension's
    // in the upper half), the extension's record of the last report and
    // whether that report carried it; the GameCube controller in port 1, and
    // whether a scan finds a new reading of it (a scan soon after another
    // finds none, and the driver keeps the last).
    u32 remoteHeld[4] = {0, 0, 0, 0};
    // The first remote: not there, its connection being set up, or
    // connected; and the report format its driver keeps, which the driver
    // applies itself as the remote connects.
    enum class Remote { GONE, CONNECTING, CONNECTED };
    Remote remote = Remote::CONNECTED;
    s32 remoteFormat = WPAD_FMT_BTNS;
    bool expansionPresent = false;
    expansion_t expansion = {};
    bool padReading = true;
    u16 padButtons = 0;
    s8 padX = 0, padY = 0;

    // The card's devices: the SD card's is there or not; the USB stick's is
    // mounted from the `usbReadyAt`-th attempt on (0: never).
    bool sdCard = true;
    int usbReadyAt = 0;
    int mountAttempts = 0;
    std::set<std::string> mounted;
};

Model& model();
// A console just started: nothing shown, nothing pressed.
void reset();
// The first remote connects: its connection is set up (the driver applying
// the format it keeps), then it is connected. A format other than buttons
// alone applied in that set-up is a fault: an extension attached then is
// never seen.
void connectRemote();
// The program's path as the loader passes it; null for none.
void startedFrom(const char* path);

// Thrown where the program leaves: how is "returned" (to the loader, after
// the exit handlers ran) or "powered off".
struct Left {
    std::string how;
};

}  // namespace console

#endif
