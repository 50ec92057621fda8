// The drawing kit's rasteriser: paints shapes into a 640 by 480 frame of
// 0xAARRGGBB words, each over what is already there, blended by its alpha.
//
// Pixel rules: a filled rectangle covers the pixels whose centres lie inside
// it, so (x, y, w, h) at whole numbers covers columns x to x+w-1 and rows
// y to y+h-1; a line covers every pixel from its first end to its last end
// inclusive; a point covers the pixel it falls in; all clipped to the frame.
// Text: each texel of a glyph times the colour, per channel, then blended.
#ifndef POINTCHIP_PLATFORM_KIT_RASTER_H
#define POINTCHIP_PLATFORM_KIT_RASTER_H

#include <stddef.h>

#include <gccore.h>

#include "kit_texture.h"

namespace kit {

const int FRAME_W = 640;
const int FRAME_H = 480;

namespace raster {

// The whole frame in the colour, or blended with it.
void fill(u32* frame, u32 color);
// The filled rectangle from (left, top) to (right, bottom).
void rectangle(u32* frame, double left, double top, double right, double bottom, u32 color);
// The four lines round (x, y, w, h), the corners summed as floats.
void outline(u32* frame, f32 x, f32 y, f32 w, f32 h, u32 color);
void line(u32* frame, double x1, double y1, double x2, double y2, u32 color);
void point(u32* frame, double x, double y, u32 color);
// n characters of glyphs from the font, character i from xpos + 8 zoom i,
// each glyph zoomed about the centre of its unzoomed cell.
void text(u32* frame, const Texture& font, f32 xpos, f32 ypos, u32 color, f32 zoom, const char* s, size_t n);

}  // namespace raster
}  // namespace kit

#endif
