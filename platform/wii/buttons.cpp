// The console's power and reset buttons, and the remote's power button.
// Their callbacks run in interrupt context, so they only note the press; the
// main thread acts on it when it next waits for the retrace, as every screen
// does once a frame: power turns the console off, reset returns to the
// loader, as Quit does (leaving.cpp). The wait is bound to the one here by
// the linker (--wrap=VIDEO_WaitVSync), so that the menus' waits and the
// drawing kit's are all seen. A press during start-up is kept until the
// drawing kit has started, and one while leaving does nothing.
#include <gccore.h>
#include <wiiuse/wpad.h>

#include "buttons.h"
#include "leaving.h"
#include "measure.h"

extern "C" void __real_VIDEO_WaitVSync(void);
extern "C" void __wrap_VIDEO_WaitVSync(void);

namespace {

enum Press { NONE, POWER, RESET };
volatile int pressed = NONE;

void onPower() { pressed = POWER; }
void onReset(u32, void*) { pressed = RESET; }
void onRemotePower(s32) { pressed = POWER; }

}  // namespace

void buttonsStart() {
    SYS_SetPowerCallback(onPower);
    SYS_SetResetCallback(onReset);
    WPAD_SetPowerButtonCallback(onRemotePower);
}

void __wrap_VIDEO_WaitVSync(void) {
    measureWaitBegins();
    __real_VIDEO_WaitVSync();
    measureWaitEnds();
    int press = pressed;
    if (press == NONE || !isLeavingReady() || isLeaving()) return;
    leave(press == POWER ? POWER_OFF : TO_LOADER);
}
