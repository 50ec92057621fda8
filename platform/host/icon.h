// The program's icon: the window's, and the desktop's (written as PNG files
// at build time).
#ifndef POINTCHIP_PLATFORM_ICON_H
#define POINTCHIP_PLATFORM_ICON_H

#include <gccore.h>

const int ICON_SIZE = 32;

// The icon's pixels, row by row, as opaque 0xAARRGGBB words.
void iconPixels(u32 out[ICON_SIZE * ICON_SIZE]);

#endif
