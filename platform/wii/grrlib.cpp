// The drawing kit as the system calls it, over GRRLIB 4.5.1: colour words
// turned from 0xAARRGGBB into GRRLIB's 0xRRGGBBAA, the font texture set up as
// a tile set of 8 by 8 glyphs, and the two steps of video start-up made of
// GRRLIB_Init. Axis-aligned lines and points are drawn as quads over exactly
// the pixels they cover (every pixel from one end to the other, inclusive),
// which a line of the graphics processor does not give at whole coordinates.
#include <grrlib.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>

#include "include/grrlib.h"

namespace {

inline u32 rgba(u32 argb) {
    return (argb << 8) | (argb >> 24);
}

// The pixel a coordinate falls in, kept well inside the range of an int.
inline f32 pixelOf(f32 v) {
    if (!(v == v)) return -1000000.0f;
    if (v < -1000000.0f) return -1000000.0f;
    if (v > 1000000.0f) return 1000000.0f;
    return floorf(v);
}

void quad(f32 x, f32 y, f32 w, f32 h, u32 color) {
    ::GRRLIB_Rectangle(x, y, w, h, color, true);
}

void line(f32 x1, f32 y1, f32 x2, f32 y2, u32 color) {
    f32 ax = pixelOf(x1), ay = pixelOf(y1), bx = pixelOf(x2), by = pixelOf(y2);
    if (ay == by) {
        f32 lo = ax < bx ? ax : bx, hi = ax < bx ? bx : ax;
        quad(lo, ay, hi - lo + 1, 1, color);
    } else if (ax == bx) {
        f32 lo = ay < by ? ay : by, hi = ay < by ? by : ay;
        quad(ax, lo, 1, hi - lo + 1, color);
    } else {
        ::GRRLIB_Line(x1, y1, x2, y2, color);
    }
}

}  // namespace

namespace kit {

void GRRLIB_InitVideo() {
    ::GRRLIB_Init();
}

void GRRLIB_Start() {
    // Glyphs drawn texel for texel, and no vertical filter when the frame
    // is copied out: the picture is the frame as drawn.
    GRRLIB_SetAntiAliasing(false);
    GX_SetCopyFilter(rmode->aa, rmode->sample_pattern, GX_FALSE, rmode->vfilter);
}

u8* GRRLIB_LoadTexture(const unsigned char my_png[]) {
    GRRLIB_texImg* tex = ::GRRLIB_LoadTexture(my_png);
    if (tex) GRRLIB_InitTileSet(tex, 8, 8, 0);
    return (u8*)tex;
}

void GRRLIB_FillScreen(u32 color) {
    ::GRRLIB_FillScreen(rgba(color));
}

void GRRLIB_Plot(f32 x, f32 y, u32 color) {
    quad(pixelOf(x), pixelOf(y), 1, 1, rgba(color));
}

void GRRLIB_Line(f32 x1, f32 y1, f32 x2, f32 y2, u32 color) {
    line(x1, y1, x2, y2, rgba(color));
}

void GRRLIB_Rectangle(f32 x, f32 y, f32 width, f32 height, u32 color, u8 filled) {
    u32 c = rgba(color);
    if (filled) {
        ::GRRLIB_Rectangle(x, y, width, height, c, true);
        return;
    }
    line(x, y, x + width, y, c);
    line(x + width, y, x + width, y + height, c);
    line(x + width, y + height, x, y + height, c);
    line(x, y + height, x, y, c);
}

void GRRLIB_Printf(f32 xpos, f32 ypos, u8 data[], u32 color, f32 zoom, const char* text, ...) {
    if (!text) return;
    char buffer[1024];
    va_list args;
    va_start(args, text);
    vsnprintf(buffer, sizeof buffer, text, args);
    va_end(args);
    // The strip has glyphs for codes 0 to 127 only; others draw nothing.
    for (char* c = buffer; *c; c++)
        if ((unsigned char)*c > 127) *c = ' ';
    ::GRRLIB_Printf(xpos, ypos, (const GRRLIB_texImg*)data, rgba(color), zoom, "%s", buffer);
}

void GRRLIB_Render() {
    ::GRRLIB_Render();
}

}  // namespace kit
