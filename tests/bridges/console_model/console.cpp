// The stand-ins of the console's system library, acting on the model.
#include "console.h"

#include <stdlib.h>
#include <string.h>

#include <grrlib.h>
#include <sys/iosupport.h>

// The bridges' wrappers, and what the linker binds to them on the console.
extern "C" void __wrap_VIDEO_WaitVSync(void);

namespace console {

namespace {

// The one model behind all the calls below: they record themselves in it and take their answers
// from it.
Model state;
struct __argv arguments;
char* argument = nullptr;

void note(const std::string& call) {
    state.calls.push_back(call);
}

// Records the fault and carries on, so one run can collect several. The count includes the call at
// fault, because callers note themselves first.
void fault(const std::string& what) {
    state.faults.push_back(what + " (after " + std::to_string(state.calls.size()) + " calls)");
}

}  // namespace

Model& model() {
    return state;
}

void reset() {
    state = Model();
    startedFrom(nullptr);
}

void connectRemote() {
    state.remote = Model::Remote::CONNECTING;
    note("remote connecting");
    // The format is judged only at this moment: __real_WPAD_SetDataFormat takes the richer formats
    // without a fault, so they have to be set after the connection.
    if (state.remoteFormat != WPAD_FMT_BTNS)
        fault("the driver applies report format " + std::to_string(state.remoteFormat) +
              " in the remote's connection set-up");
    state.remote = Model::Remote::CONNECTED;
}

// Keeps its own copy of the path and frees the previous one. A null path leaves __system_argv
// null, as for a program started without arguments.
void startedFrom(const char* path) {
    free(argument);
    argument = path ? strdup(path) : nullptr;
    arguments = {};
    if (path) {
        arguments.argvMagic = ARGV_MAGIC;
        arguments.argc = 1;
        arguments.argv = &argument;
    }
    __system_argv = path ? &arguments : nullptr;
}

}  // namespace console

using console::fault;
using console::note;
using console::state;

extern "C" {

GXRModeObj TVPal528IntDf = {4, 640, 528, 528, 40, 0, 640, 528, 1, 0, 0, {}, {8, 8, 10, 12, 10, 8, 8}};
// Here 480 drawn lines are stretched to 576 in the frame buffer, a factor of 1.2; the mode above
// copies its 528 lines unscaled.
GXRModeObj TVPal576IntDfScale = {4, 640, 480, 576, 40, 0, 640, 576, 1, 0, 0, {}, {8, 8, 10, 12, 10, 8, 8}};
struct __argv* __system_argv = nullptr;

GXRModeObj* rmode = nullptr;
void* xfb[2] = {nullptr, nullptr};
u32 fb = 0;

void VIDEO_Configure(GXRModeObj*) {
    note("VIDEO_Configure");
    // Tests what is shown, not what is set: VIDEO_SetBlack(true) counts only after a flush and a
    // retrace.
    if (!state.shown.black) fault("the video interface set up anew while the picture is shown");
}

void VIDEO_SetNextFramebuffer(void* fb) {
    note("VIDEO_SetNextFramebuffer");
    // A buffer is in copying from GX_CopyDisp until GX_DrawDone.
    if (state.copying.count(fb)) fault("a frame buffer set to be shown while its copy is being written");
    state.set.fb = fb;
}

void VIDEO_SetBlack(bool black) {
    note(black ? "VIDEO_SetBlack(true)" : "VIDEO_SetBlack(false)");
    state.set.black = black;
}

void VIDEO_Flush(void) {
    note("VIDEO_Flush");
    // Settings pass through three stages: set by the calls above, flushed here, shown at the next
    // retrace. A change made after the flush waits for another one.
    state.flushed = state.set;
}

void __real_VIDEO_WaitVSync(void) {
    note("retrace");
    state.retraces++;
    state.shown = state.flushed;
    if (!state.shown.black) {
        // GX_CopyDisp also takes the buffer out of pictures, so this test must come first for a
        // half-written copy to get its own message.
        if (state.copying.count(state.shown.fb)) fault("a frame shown half copied");
        else if (!state.pictures.count(state.shown.fb)) fault("a frame buffer shown holding whatever lay in memory");
    }
    // Runs last, so that the hook finds the new picture already in shown.
    if (state.atRetrace) state.atRetrace();
}

// Every wait for the retrace is bound to the buttons' bridge.
void VIDEO_WaitVSync(void) {
    __wrap_VIDEO_WaitVSync();
}

void VIDEO_ClearFrameBuffer(GXRModeObj*, void* fb, u32) {
    note("VIDEO_ClearFrameBuffer");
    state.pictures.insert(fb);
}

void* SYS_AllocateFramebuffer(GXRModeObj*) {
    note("SYS_AllocateFramebuffer");
    if (!state.shown.black) fault("frame buffers replaced while the picture is shown");
    // Two bytes a pixel at the tallest mode, 737280 bytes. The buffer is not entered in pictures,
    // so showing it before a clear or a finished copy is a fault.
    return malloc(640 * 576 * 2);
}

powercallback SYS_SetPowerCallback(powercallback cb) {
    note("SYS_SetPowerCallback");
    state.power = cb;
    return nullptr;
}

resetcallback SYS_SetResetCallback(resetcallback cb) {
    note("SYS_SetResetCallback");
    state.reset = cb;
    return nullptr;
}

void WPAD_SetPowerButtonCallback(WPADShutdownCallback cb) {
    note("WPAD_SetPowerButtonCallback");
    state.remotePower = cb;
}

// The remote's driver as the bridge finds it under the names the linker
// gives the driver's own calls on the console.
s32 __real_WPAD_Init(void) {
    note("WPAD_Init");
    return 0;
}

s32 __real_WPAD_ScanPads(void) {
    note("WPAD_ScanPads");
    return 0;
}

u32 __real_WPAD_ButtonsHeld(int chan) {
    return state.remoteHeld[chan & 3];
}

u32 __real_WPAD_ButtonsDown(int chan) {
    // Carries the channel in its low bits, whatever the remote holds: channel 2 gives 0x10000002.
    return 0x10000000u | (u32)chan;
}

// The entries are static, so a returned pointer stays valid, but the next call for the same
// channel refills what it points to.
WPADData* WPAD_Data(int chan) {
    static WPADData data[4];
    data[chan & 3] = {};
    data[chan & 3].btns_h = state.remoteHeld[chan & 3];
    data[chan & 3].data_present = WPAD_DATA_BUTTONS | (state.expansionPresent && chan == 0 ? WPAD_DATA_EXPANSION : 0);
    if (chan == 0) data[0].exp = state.expansion;
    return &data[chan & 3];
}

s32 WPAD_Probe(s32 chan, u32* type) {
    if (type) *type = 0;
    // Only channel 0 can have a remote; while it is connecting, the answer below is not ready
    // rather than absent.
    if (chan != 0 || state.remote == console::Model::Remote::GONE) return WPAD_ERR_NO_CONTROLLER;
    return state.remote == console::Model::Remote::CONNECTING ? WPAD_ERR_NOT_READY : WPAD_ERR_NONE;
}

s32 __real_WPAD_SetDataFormat(s32 chan, s32 fmt) {
    note("WPAD_SetDataFormat " + std::to_string(chan) + " " + std::to_string(fmt));
    if (fmt < WPAD_FMT_BTNS || fmt > WPAD_FMT_BTNS_ACC_IR) return WPAD_ERR_BADVALUE;
    // A format out of range has returned before this and leaves the old one in force. Other
    // channels are accepted but not recorded.
    if (chan == 0) state.remoteFormat = fmt;
    return WPAD_ERR_NONE;
}

// The GameCube controllers' driver.
namespace {
u16 padHeld = 0;
s8 padStickX = 0, padStickY = 0;
}  // namespace

u32 PAD_Init(void) {
    note("PAD_Init");
    return 1;
}

u32 PAD_ScanPads(void) {
    note("PAD_ScanPads");
    // Without a reading the last buttons and stick values stay, and PAD_ButtonsHeld goes on
    // returning them.
    if (!state.padReading) return 0;
    padHeld = state.padButtons;
    padStickX = state.padX;
    padStickY = state.padY;
    return 1;
}

u16 PAD_ButtonsHeld(int) {
    return padHeld;
}

s8 PAD_StickX(int) {
    return padStickX;
}

s8 PAD_StickY(int) {
    return padStickY;
}

void WPAD_Shutdown(void) {
    note("WPAD_Shutdown");
    state.remoteDriver = false;
}

void SYS_ResetSystem(s32 reset, u32, s32) {
    note(reset == SYS_POWEROFF ? "power off" : "reset " + std::to_string(reset));
    // The real call does not come back, so an exception leaves the caller and nothing after the
    // call runs.
    throw console::Left{"powered off"};
}

// The C library's exit, to which the way out binds the system's: the exit
// handlers run (GRRLIB's draws two black frames, waiting for the retrace
// after each), and the loader is back.
void __real_exit(int status) {
    note("exit " + std::to_string(status));
    // These waits go through __wrap_VIDEO_WaitVSync too, so the bridge still runs during the exit.
    for (int i = 0; i < 2; i++) VIDEO_WaitVSync();
    throw console::Left{"returned"};
}

void GX_DrawDone(void) {
    note("GX_DrawDone");
    // Finishes every pending copy at once; from here on those buffers hold a picture and may be
    // shown.
    for (void* f : state.copying) state.pictures.insert(f);
    state.copying.clear();
}

void GX_CopyDisp(void* dest, u8) {
    note("GX_CopyDisp");
    // The old picture is lost as soon as the copy starts, not when it ends.
    state.pictures.erase(dest);
    state.copying.insert(dest);
}

void GX_InvalidateTexAll(void) {}
void GX_SetZMode(u8, u8, u8) {}
void GX_SetColorUpdate(u8) {}
f32 GX_GetYScaleFactor(u16 efbHeight, u16 xfbHeight) { return (f32)xfbHeight / efbHeight; }
// The number of lines a copy yields: a scale of 1.2 gives 576.
u32 GX_SetDispCopyYScale(f32 yscale) { return (u32)(480 * yscale); }
void GX_SetDispCopySrc(u16, u16, u16, u16) {}
void GX_SetDispCopyDst(u16, u16) {}
void GX_SetCopyFilter(u8, u8[12][2], u8, u8[7]) {}
void GX_SetFieldMode(u8, u8) {}
void GX_LoadProjectionMtx(Mtx44, u8) {}
void GX_SetViewport(f32, f32, f32, f32, f32, f32) {}
void guOrtho(Mtx44, f32, f32, f32, f32, f32, f32) {}
void GRRLIB_ClipReset(void) {}

// libfat's mount of every device it finds, each attempt mounting what is
// ready by then.
bool __real_fatInitDefault(void) {
    state.mountAttempts++;
    note("mount");
    if (state.sdCard) state.mounted.insert("sd");
    // The attempt is counted before this test: with usbReadyAt 3 the third call mounts the drive,
    // and with 0 none does. Devices mounted earlier stay mounted, so the result can be true on the
    // card alone.
    if (state.usbReadyAt > 0 && state.mountAttempts >= state.usbReadyAt) state.mounted.insert("usb");
    return !state.mounted.empty();
}

int FindDevice(const char* name) {
    const char* colon = strchr(name, ':');
    if (!colon) return -1;
    // Only the part before the colon counts: "sd:/CHIP8" looks up "sd". A mounted device gives 3,
    // and one not mounted gives -1, as does a name without a colon.
    return state.mounted.count(std::string(name, colon - name)) ? 3 : -1;
}

}  // extern "C"
