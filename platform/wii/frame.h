// The frame being drawn, kept as the shapes asked for since the last
// whole-frame fill and drawn only when it is presented: a fill that covers
// the frame drops what came before it, which nothing can show. Rows of
// equal squares that continue one another are gathered, and drawn as few
// quads as their colours allow. Colours here are GRRLIB's 0xRRGGBBAA.
#ifndef POINTCHIP_WII_FRAME_H
#define POINTCHIP_WII_FRAME_H

#include <grrlib.h>

// On a 16:9 television: the frame drawn 3/4 as wide in the middle of the
// picture, keeping its shape, and nothing beside it.
void frameWide(bool on);
// Drops what the frame holds.
void frameEmpty();
void frameFill(u32 color);
void frameRectangle(f32 x, f32 y, f32 width, f32 height, u32 color);
void frameOutline(f32 x, f32 y, f32 width, f32 height, u32 color);
void frameLine(f32 x1, f32 y1, f32 x2, f32 y2, u32 color);
void framePlot(f32 x, f32 y, u32 color);
void frameText(f32 x, f32 y, const GRRLIB_texImg* font, u32 color, f32 zoom, const char* text);
// Draws what the frame holds, and starts the next one empty.
void frameDraw();

#endif
