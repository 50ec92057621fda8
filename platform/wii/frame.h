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
// Drops what the frame holds, as a new frame starts.
void frameDiscard();
void frameFill(u32 color);
// A filled rectangle that does not join the row being gathered (frameJoin,
// which the caller tries first).
void frameRectangle(f32 x, f32 y, f32 width, f32 height, u32 color);

// The row of squares the frame is gathering, as its last shape: the place
// and size of its next square, and where that square's colour goes (null
// when there is no row, or no room left in it).
struct FrameRow {
    f32 x, y, w, h;
    u32* next;
    u32* end;
};
extern FrameRow frameRow;

// A filled rectangle that is the row's next square joins it: four
// comparisons and a store, in the caller's own code. False for any other.
inline bool frameJoin(f32 x, f32 y, f32 w, f32 h, u32 color) {
    FrameRow& r = frameRow;
    if (x != r.x || y != r.y || w != r.w || h != r.h || r.next == r.end || (color & 0xFF) != 0xFF) return false;
    *r.next++ = color;
    r.x = x + w;
    return true;
}

void frameOutline(f32 x, f32 y, f32 width, f32 height, u32 color);
void frameLine(f32 x1, f32 y1, f32 x2, f32 y2, u32 color);
void framePlot(f32 x, f32 y, u32 color);
void frameText(f32 x, f32 y, const GRRLIB_texImg* font, u32 color, f32 zoom, const char* text);
// Draws what the frame holds, and starts the next one empty.
void frameDraw();

#endif
