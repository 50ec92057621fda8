// A stand-in for the console's system library, as much of it as the
// console's bridges for the video interface, the buttons, the way out, the
// card's mount and the other controllers use (the video mode, the frame
// presented, buttons.cpp, leaving.cpp, mount.cpp, controllers.cpp), for
// building them on the host against the model of the console in console.h.
#ifndef POINTCHIP_TESTS_CONSOLE_MODEL_GCCORE_H
#define POINTCHIP_TESTS_CONSOLE_MODEL_GCCORE_H

#include <stdint.h>

typedef int8_t s8;
typedef uint8_t u8;
typedef uint16_t u16;
typedef uint32_t u32;
typedef int32_t s32;
typedef uint64_t u64;
typedef float f32;
typedef f32 Mtx44[4][4];

#define GX_FALSE 0
#define GX_TRUE 1
#define GX_DISABLE 0
#define GX_ENABLE 1
#define GX_LEQUAL 3
#define GX_ORTHOGRAPHIC 1
#define VI_MAX_WIDTH_PAL 720
#define COLOR_BLACK 0x00800080
#define SYS_POWEROFF 4

// The frame buffers' addresses: one mirror on the host.
#define MEM_K0_TO_K1(x) ((void*)(x))
#define MEM_K1_TO_K0(x) ((void*)(x))

typedef struct {
    u32 viTVMode;
    u16 fbWidth, efbHeight, xfbHeight, viXOrigin, viYOrigin, viWidth, viHeight;
    u32 xfbMode;
    u8 field_rendering, aa;
    u8 sample_pattern[12][2];
    u8 vfilter[7];
} GXRModeObj;

// The program's arguments, as the loader passes them.
struct __argv {
    int argvMagic;
    char* commandLine;
    int length;
    int argc;
    char** argv;
    char** endARGV;
};
#define ARGV_MAGIC 0x5f617267

extern "C" {

extern GXRModeObj TVPal528IntDf, TVPal576IntDfScale;
extern struct __argv* __system_argv;

void VIDEO_Configure(GXRModeObj* mode);
void VIDEO_SetNextFramebuffer(void* fb);
void VIDEO_SetBlack(bool black);
void VIDEO_Flush(void);
void VIDEO_WaitVSync(void);
void VIDEO_ClearFrameBuffer(GXRModeObj* mode, void* fb, u32 color);
void* SYS_AllocateFramebuffer(GXRModeObj* mode);

typedef void (*powercallback)(void);
typedef void (*resetcallback)(u32 irq, void* ctx);
powercallback SYS_SetPowerCallback(powercallback cb);
resetcallback SYS_SetResetCallback(resetcallback cb);
void SYS_ResetSystem(s32 reset, u32 reset_code, s32 force_menu);

void GX_DrawDone(void);
void GX_InvalidateTexAll(void);
void GX_SetZMode(u8 enable, u8 func, u8 update_enable);
void GX_SetColorUpdate(u8 enable);
void GX_CopyDisp(void* dest, u8 clear);
f32 GX_GetYScaleFactor(u16 efbHeight, u16 xfbHeight);
u32 GX_SetDispCopyYScale(f32 yscale);
void GX_SetDispCopySrc(u16 left, u16 top, u16 wd, u16 ht);
void GX_SetDispCopyDst(u16 wd, u16 ht);
void GX_SetCopyFilter(u8 aa, u8 sample_pattern[12][2], u8 vf, u8 vfilter[7]);
void GX_SetFieldMode(u8 field_mode, u8 half_aspect_ratio);
void GX_LoadProjectionMtx(Mtx44 mt, u8 type);
void GX_SetViewport(f32 xOrig, f32 yOrig, f32 wd, f32 ht, f32 nearZ, f32 farZ);
void guOrtho(Mtx44 mt, f32 t, f32 b, f32 l, f32 r, f32 n, f32 f);

// The GameCube controllers' driver.
#define PAD_CHAN0 0
#define PAD_BUTTON_LEFT 0x0001
#define PAD_BUTTON_RIGHT 0x0002
#define PAD_BUTTON_DOWN 0x0004
#define PAD_BUTTON_UP 0x0008
#define PAD_TRIGGER_Z 0x0010
#define PAD_TRIGGER_R 0x0020
#define PAD_TRIGGER_L 0x0040
#define PAD_BUTTON_A 0x0100
#define PAD_BUTTON_B 0x0200
#define PAD_BUTTON_X 0x0400
#define PAD_BUTTON_Y 0x0800
#define PAD_BUTTON_START 0x1000
u32 PAD_Init(void);
u32 PAD_ScanPads(void);
u16 PAD_ButtonsHeld(int pad);
s8 PAD_StickX(int pad);
s8 PAD_StickY(int pad);
}

#endif
