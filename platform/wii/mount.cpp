// The card: the volume of the device the program was started from, mounted
// as the default device, so that /CHIP8 and /SCHIP are its folders. The
// Homebrew Channel passes the program's path ("usb:/apps/pointchip/boot.dol"),
// and libfat's mount makes the device it names the default; but a USB stick
// may still be starting when the program does, and is then not mounted: its
// folders would be read as missing, the lists empty. So start-up's mount
// (bound here by the linker, --wrap=fatInitDefault) is tried again, a tenth
// of a second apart, until that device is mounted, for at most five seconds
// (six at 50 Hz); started without a path, it waits in the same way for any
// volume. Its waits for the retrace act on the console's buttons as every
// other does. GRRLIB's own mount, inside its start, before the drawing kit
// is ready, tries once.
#include <gccore.h>
#include <string.h>
#include <sys/iosupport.h>

#include "leaving.h"

extern "C" bool __real_fatInitDefault(void);
extern "C" bool __wrap_fatInitDefault(void);

namespace {

const int RETRACES_APART = 6;
const int RETRACES_AT_MOST = 300;

// The device of the program's path, with its colon ("usb:"), or empty.
void startDevice(char* device, int size) {
    device[0] = 0;
    if (!__system_argv || __system_argv->argvMagic != ARGV_MAGIC || __system_argv->argc < 1) return;
    const char* path = __system_argv->argv[0];
    const char* colon = path ? strchr(path, ':') : 0;
    if (!colon || colon - path + 2 > size) return;
    memcpy(device, path, colon - path + 1);
    device[colon - path + 1] = 0;
}

}  // namespace

bool __wrap_fatInitDefault(void) {
    char device[16];
    startDevice(device, sizeof device);
    for (int waited = 0;; waited += RETRACES_APART) {
        bool mounted = __real_fatInitDefault();
        if (device[0] ? FindDevice(device) >= 0 : mounted) return true;
        if (!isLeavingReady() || waited >= RETRACES_AT_MOST) return mounted;
        for (int i = 0; i < RETRACES_APART; i++) VIDEO_WaitVSync();
    }
}
