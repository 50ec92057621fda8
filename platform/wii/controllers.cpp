// Every controller a player may hold, as the first Wii Remote: the system
// asks its driver for the first remote's buttons only, and the driver's
// calls are bound here by the linker (--wrap=WPAD_Init and the scan and
// button calls), so that a Classic Controller (or a Wii U Pro Controller)
// or a Nunchuk on that remote, and a GameCube controller in port 1, press
// the remote's buttons (fold.cpp has which stands for which). The remote
// alone reports what it always did; the pointer stays the remote's. Each
// scan of the remote's driver scans the GameCube controllers' too, and the
// newly pressed buttons are those of the folded buttons from one scan to the
// next.
#include <gccore.h>
#include <wiiuse/wpad.h>

#include "fold.h"
#include "report_format.h"

extern "C" {
s32 __real_WPAD_Init(void);
s32 __real_WPAD_ScanPads(void);
u32 __real_WPAD_ButtonsHeld(int chan);
u32 __real_WPAD_ButtonsDown(int chan);
s32 __wrap_WPAD_Init(void);
s32 __wrap_WPAD_ScanPads(void);
u32 __wrap_WPAD_ButtonsHeld(int chan);
u32 __wrap_WPAD_ButtonsDown(int chan);
}

// An extension's record gives its kind as the driver's EXP_ values.
static_assert(WPAD_EXP_NUNCHUK == EXP_NUNCHUK && WPAD_EXP_CLASSIC == EXP_CLASSIC);

namespace {

Fold fold = {};

FoldStick stickOf(const joystick_t& js) {
    return FoldStick{{js.pos.x, js.min.x, js.center.x, js.max.x}, {js.pos.y, js.min.y, js.center.y, js.max.y}};
}

}  // namespace

// The GameCube controllers' driver starts with the remote's.
s32 __wrap_WPAD_Init(void) {
    s32 result = __real_WPAD_Init();
    PAD_Init();
    return result;
}

s32 __wrap_WPAD_ScanPads(void) {
    s32 result = __real_WPAD_ScanPads();
    keepReportFormat();
    PAD_ScanPads();
    FoldInput in = {};
    in.remote = __real_WPAD_ButtonsHeld(WPAD_CHAN_0);
    in.expansion = FOLD_NO_EXPANSION;
    // An extension's record is the last report's only when that report
    // carried the extension's data; the driver then also put its buttons in
    // the upper half of the remote's.
    const WPADData* data = WPAD_Data(WPAD_CHAN_0);
    if (data && (data->data_present & WPAD_DATA_EXPANSION)) {
        if (data->exp.type == WPAD_EXP_NUNCHUK) {
            in.expansion = FOLD_NUNCHUK;
            in.stick = stickOf(data->exp.nunchuk.js);
        } else if (data->exp.type == WPAD_EXP_CLASSIC) {
            in.expansion = FOLD_CLASSIC;
            in.stick = stickOf(data->exp.classic.ljs);
        }
    }
    // The controller's state as its driver last read it: a scan soon after
    // another (the game's two polls of a pass) finds no new reading and
    // keeps the last one, and without a controller it is all 0.
    in.gamecubeButtons = PAD_ButtonsHeld(PAD_CHAN0);
    in.gamecubeX = PAD_StickX(PAD_CHAN0);
    in.gamecubeY = PAD_StickY(PAD_CHAN0);
    foldScan(fold, in);
    return result;
}

u32 __wrap_WPAD_ButtonsHeld(int chan) {
    return chan == WPAD_CHAN_0 ? fold.held : __real_WPAD_ButtonsHeld(chan);
}

u32 __wrap_WPAD_ButtonsDown(int chan) {
    return chan == WPAD_CHAN_0 ? fold.down : __real_WPAD_ButtonsDown(chan);
}
