// Console system library: basic types, video interface, frame buffers and the
// text console. The host build implements these in platform/.
#ifndef POINTCHIP_GCCORE_H
#define POINTCHIP_GCCORE_H

#include <stdint.h>

typedef uint8_t u8;
typedef uint16_t u16;
typedef uint32_t u32;
typedef int8_t s8;
typedef int16_t s16;
typedef int32_t s32;
typedef float f32;

// A video mode: the size of its frame buffers.
typedef struct {
    u16 fbWidth;    // frame buffer width in pixels
    u16 efbHeight;  // drawing frame height in lines
    u16 xfbHeight;  // frame buffer height in lines
} GXRModeObj;

// The uncached mirror of a frame buffer address. The host has no cache
// mirror, so the address is the same one.
#define MEM_K0_TO_K1(x) ((void*)(x))

#ifdef __cplusplus
extern "C" {
#endif

void VIDEO_Init(void);
void VIDEO_SetNextFramebuffer(void* fb);
void VIDEO_Flush(void);
void VIDEO_WaitVSync(void);

// A new frame buffer of the size of the mode, two bytes per pixel.
void* SYS_AllocateFramebuffer(GXRModeObj* mode);

// Puts the text console on a frame buffer: text starts at (xstart, ystart)
// of a buffer of xres by yres pixels, stride bytes per line. Clears the
// buffer, homes the cursor and sends standard output there, unbuffered.
void CON_Init(void* framebuffer, int xstart, int ystart, int xres, int yres, int stride);

#ifdef __cplusplus
}
#endif

#endif
