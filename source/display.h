// The display instructions: clear, scrolls and sprite drawing on DISP.
// They work on the whole 128 by 64 array in both resolutions; in low
// resolution the part outside the top left 64 by 32 is kept but not shown.
#ifndef POINTCHIP_DISPLAY_H
#define POINTCHIP_DISPLAY_H

#include "types.h"

// Every pixel dark, the hidden part included.
void clearDisplay();
// Rows move down by n (0 to 15); the top n rows become dark.
void scrollDown(u32 n);
// Columns move right by 4; columns 0 to 3 become dark.
void scrollRight();
// Columns move left by 4; columns 124 to 127 become dark.
void scrollLeft();
// Inverts the set bits of a sprite read from MEM at I, with its top left
// pixel at (vx, vy): `rows` rows of 8 pixels, one byte each. Pixels past
// column 127 or row 63 are dropped. Returns 1 when a lit pixel was turned
// dark, else 0.
wbool drawSprite(u32 vx, u32 vy, u32 rows);
// The same for a sprite of 16 by 16 pixels, two bytes a row (DXY0).
wbool drawSprite16(u32 vx, u32 vy);

#endif
