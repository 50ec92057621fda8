// The one way out of the program, whatever asks for it: Quit (the system's
// exit, bound here by the linker with --wrap=exit) and the console's Reset
// button return to the loader; the console's power button and the remote's
// turn the console off. It is taken once: a press while leaving, or what
// runs on the way (GRRLIB's exit handler draws two more frames, waiting for
// their retraces), changes nothing. On the way the graphics processor finishes what it was sent, the
// picture is black from the next retrace on, and the remote's driver stops.
#include <gccore.h>
#include <wiiuse/wpad.h>

#include "leaving.h"
#include "measure.h"

extern "C" void __real_exit(int status) __attribute__((noreturn));
extern "C" void __wrap_exit(int status) __attribute__((noreturn));
extern "C" void __real_VIDEO_WaitVSync(void);

namespace {

bool ready = false;
volatile bool taken = false;

}  // namespace

void makeLeavingReady() {
    ready = true;
}

bool isLeavingReady() {
    return ready;
}

bool isLeaving() {
    return taken;
}

void leave(Leaving how) {
    if (!taken) {
        taken = true;
        if (ready) GX_DrawDone();
        VIDEO_SetBlack(true);
        VIDEO_Flush();
        __real_VIDEO_WaitVSync();
        WPAD_Shutdown();
        measureSave();
    }
    if (how == POWER_OFF) SYS_ResetSystem(SYS_POWEROFF, 0, 0);
    __real_exit(0);
}

void __wrap_exit(int) {
    leave(TO_LOADER);
}
