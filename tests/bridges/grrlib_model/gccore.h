// A stand-in for the console SDK's basic types and video mode, as much of
// them as the console's drawing kit uses, for building that kit on the host
// against the recording stand-in of GRRLIB (recorder.h).
#ifndef POINTCHIP_TESTS_GRRLIB_MODEL_GCCORE_H
#define POINTCHIP_TESTS_GRRLIB_MODEL_GCCORE_H

#include <stdint.h>

typedef uint8_t u8;
typedef uint16_t u16;
typedef uint32_t u32;
typedef int32_t s32;
typedef float f32;

#define GX_FALSE 0
#define GX_TRUE 1

// A video mode: what the kit reads of it.
typedef struct {
    u16 fbWidth, efbHeight, xfbHeight;
    u8 aa;
    u8 sample_pattern[12][2];
    u8 vfilter[7];
} GXRModeObj;

extern "C" void GX_SetCopyFilter(u8 aa, u8 sample_pattern[12][2], u8 vf, u8 vfilter[7]);

#endif
