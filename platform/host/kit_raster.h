// The drawing kit's rasteriser: paints shapes into a 640 by 480 frame of
// 0xAARRGGBB words, in call order, with source-alpha blending, within an
// area of the frame; the pixels outside the area are left as they are.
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

// Pixels of the frame: per row, the columns lo to hi-1 (none when lo >= hi).
struct Area {
    int lo[FRAME_H], hi[FRAME_H];
    bool any = false;

    Area() { clear(); }
    static Area everything() {
        Area a;
        a.all();
        return a;
    }
    void clear();
    void all();
    // Adds the columns x0 to x1-1 of rows y0 to y1-1, clipped to the frame;
    // a row holding columns already takes the span from the first to the last.
    void add(long x0, long y0, long x1, long y1);
};

namespace raster {

// Starts painting the pixels of `area` in `frame`: they are `base` under
// everything painted until finish. The area must stay as it is until then.
void begin(u32* frame, u32 base, const Area& area);
// Stores `base` in the pixels of the area that nothing has covered.
void finish();

void fillRect(double x, double y, double w, double h, u32 color);
// The four lines round (x, y, w, h), the corners summed as floats.
void outline(f32 x, f32 y, f32 w, f32 h, u32 color);
void line(double x1, double y1, double x2, double y2, u32 color);
void point(double x, double y, u32 color);
// n opaque squares of w by h side by side from (x, y), square i in colors[i];
// whole coordinates no further than a few thousand pixels from the frame.
void squares(int x, int y, int w, int h, const u32* colors, int n);
// The whole frame blended with a translucent colour.
void blendAll(u32 color);
// n characters of glyphs from the font, character i from xpos + 8 zoom i.
void text(const Texture& font, f32 xpos, f32 ypos, u32 color, f32 zoom, const char* s, size_t n);

}  // namespace raster
}  // namespace kit

#endif
