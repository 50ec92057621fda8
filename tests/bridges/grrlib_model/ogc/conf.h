// A stand-in for the console's system settings: the television's shape.
#ifndef POINTCHIP_TESTS_GRRLIB_MODEL_OGC_CONF_H
#define POINTCHIP_TESTS_GRRLIB_MODEL_OGC_CONF_H

#include <gccore.h>

enum { CONF_ASPECT_4_3 = 0, CONF_ASPECT_16_9 };

extern "C" s32 CONF_GetAspectRatio(void);

#endif
