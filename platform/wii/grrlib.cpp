// The drawing kit as the system calls it, over GRRLIB 4.5.1: colour words
// turned from 0xAARRGGBB into GRRLIB's 0xRRGGBBAA, the font texture set up as
// a tile set of 8 by 8 glyphs, and the two steps of video start-up made of
// the console's buttons (buttons.cpp), GRRLIB_Init, the video mode for the
// television (video_mode.cpp) and its shape. What a pass draws is kept in
// the frame and drawn when the frame is presented (present.cpp).
#include <grrlib.h>
#include <ogc/conf.h>
#include <stdarg.h>
#include <stdio.h>

#include "buttons.h"
#include "frame.h"
#include "leaving.h"
#include "measure.h"
#include "present.h"
#include "../include/grrlib.h"
#include "video_mode.h"

namespace {

inline u32 rgba(u32 argb) {
    return (argb << 8) | (argb >> 24);
}

}  // namespace

namespace kit {

void GRRLIB_InitVideo() {
    // The buttons first: GRRLIB's start can take long (it mounts the card
    // and starts its font engine), and a press meanwhile is noted.
    buttonsStart();
    ::GRRLIB_Init();
    videoModeStart();
    frameWide(CONF_GetAspectRatio() == CONF_ASPECT_16_9);
    makeLeavingReady();
}

void GRRLIB_Start() {
    frameDiscard();
}

u8* GRRLIB_LoadTexture(const unsigned char my_png[]) {
    GRRLIB_texImg* tex = ::GRRLIB_LoadTexture(my_png);
    if (tex) GRRLIB_InitTileSet(tex, 8, 8, 0);
    return (u8*)tex;
}

void GRRLIB_FillScreen(u32 color) {
    frameFill(rgba(color));
}

void GRRLIB_Plot(f32 x, f32 y, u32 color) {
    framePlot(x, y, rgba(color));
}

void GRRLIB_Line(f32 x1, f32 y1, f32 x2, f32 y2, u32 color) {
    frameLine(x1, y1, x2, y2, rgba(color));
}

void GRRLIB_Rectangle(f32 x, f32 y, f32 width, f32 height, u32 color, u8 filled) {
    if (filled && frameJoin(x, y, width, height, rgba(color))) return;
    if (filled) {
        frameRectangle(x, y, width, height, rgba(color));
    } else {
        frameOutline(x, y, width, height, rgba(color));
    }
}

void GRRLIB_Printf(f32 xpos, f32 ypos, u8 data[], u32 color, f32 zoom, const char* text, ...) {
    const GRRLIB_texImg* font = (const GRRLIB_texImg*)data;
    if (!text || !font || !font->data) return;
    char buffer[1024];
    va_list args;
    va_start(args, text);
    vsnprintf(buffer, sizeof buffer, text, args);
    va_end(args);
    frameText(xpos, ypos, font, rgba(color), zoom, buffer);
}

void GRRLIB_Render() {
    measurePresentBegins();
    // Glyphs drawn texel for texel.
    GRRLIB_SetAntiAliasing(false);
    frameDraw();
    measureSent();
    // The frame is copied out with the video mode's own vertical filter
    // (in interlaced modes a line is spread over both fields, so that
    // lines one pixel high do not flicker; progressive modes' filter
    // leaves the frame as it is). Drawing glyphs with anti-aliasing off
    // turns it off, so it is set again before every copy.
    GX_SetCopyFilter(rmode->aa, rmode->sample_pattern, GX_TRUE, rmode->vfilter);
    presentFrame();
}

}  // namespace kit
