// The first remote's report format, set once the remote has connected, and
// again on each connection (--wrap=WPAD_SetDataFormat). The system asks for
// buttons, accelerometer and pointer right after starting the driver, before
// any remote is there; the driver keeps that format and applies it as the
// remote connects, in its own connection set-up. An extension attached
// before start-up is set up in the same moments, and in the console emulator
// its set-up then waits for good behind a report mode the remote never
// acknowledges: the Classic Controller or the Nunchuk is never seen. Asked
// for once the driver reports the remote connected (its connection set-up
// done, the extension's begun), the same format brings the same reports,
// the extension's with them. Between connections the driver keeps buttons
// alone, as it does until a format is asked for.
#include <gccore.h>
#include <wiiuse/wpad.h>

#include "report_format.h"

extern "C" {
s32 __real_WPAD_SetDataFormat(s32 chan, s32 fmt);
s32 __wrap_WPAD_SetDataFormat(s32 chan, s32 fmt);
}

namespace {

bool asked = false;          // the system has asked for a format
s32 format = WPAD_FMT_BTNS;  // the format it asked for
bool given = false;          // asked of the driver since the remote connected

}  // namespace

void keepReportFormat() {
    if (!asked) return;
    u32 type = 0;
    s32 state = WPAD_Probe(WPAD_CHAN_0, &type);
    if (state == WPAD_ERR_NONE && !given) {
        __real_WPAD_SetDataFormat(WPAD_CHAN_0, format);
        given = true;
    } else if (state == WPAD_ERR_NO_CONTROLLER && given) {
        __real_WPAD_SetDataFormat(WPAD_CHAN_0, WPAD_FMT_BTNS);
        given = false;
    }
}

s32 __wrap_WPAD_SetDataFormat(s32 chan, s32 fmt) {
    if (chan != WPAD_CHAN_0 || fmt < WPAD_FMT_BTNS || fmt > WPAD_FMT_BTNS_ACC_IR)
        return __real_WPAD_SetDataFormat(chan, fmt);
    asked = true;
    format = fmt;
    given = false;
    keepReportFormat();
    return WPAD_ERR_NONE;
}
