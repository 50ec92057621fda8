// Shared types of the system.
#ifndef POINTCHIP_TYPES_H
#define POINTCHIP_TYPES_H

#include <gccore.h>

// Truth values are kept in full 32-bit words: 0 false, 1 true.
typedef u32 wbool;

#endif
