// A stand-in for GRRLIB 4.5.1's globals and the one call the console's
// video mode bridge makes, over the model of the console in console.h.
#ifndef POINTCHIP_TESTS_CONSOLE_MODEL_GRRLIB_H
#define POINTCHIP_TESTS_CONSOLE_MODEL_GRRLIB_H

#include <gccore.h>

extern "C" {
extern GXRModeObj* rmode;
extern void* xfb[2];
extern u32 fb;
void GRRLIB_ClipReset(void);
}

#endif
