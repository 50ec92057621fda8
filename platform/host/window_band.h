// Drawing straight into the X window, a band of rows at a time, for a
// window too large for a picture of its whole size (SDL's window surface
// is as large as the window): what is held is one band, whatever the
// window's size, and only the part of the window on its screen is sent.
#ifndef POINTCHIP_PLATFORM_WINDOW_BAND_H
#define POINTCHIP_PLATFORM_WINDOW_BAND_H

#include <SDL.h>

#include <gccore.h>

#include "host.h"

namespace band {

// The rows a band holds, and the widest row: that of the largest picture.
const int ROWS = 16;
const int WIDEST = 640 * host::MAX_SCALE;

// Whether the window can be drawn this way (an X window of a true-colour
// visual of 24 or 32 bits); then `visible` is the part of the window on its
// screen, in window pixels.
bool start(SDL_Window* window, SDL_Rect& visible);
// Black over the rectangle of the window.
void fill(const SDL_Rect& r);
// `count` (at most WIDEST) 0xAARRGGBB words shown at window column x, on
// rows top to bottom (not included).
void putRow(const u32* pixels, int count, int x, int top, int bottom);
// Sends what was drawn.
void finish();
// Gives back what the band holds (the window is closed).
void reset();

}  // namespace band

#endif
