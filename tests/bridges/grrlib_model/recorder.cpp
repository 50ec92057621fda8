// The stand-in of GRRLIB 4.5.1 for the console's drawing kit on the host:
// each call painted with the reference's pixel rules into the drawing frame
// (what the graphics processor's quads, lines and tiles cover), colours
// turned from 0xRRGGBBAA back into 0xAARRGGBB. As GRRLIB does, a glyph drawn
// with anti-aliasing off turns the copy filter off. Also the stand-ins of the
// console kit's other bridges, which need the console itself: the frame
// presented (presentFrame copies the frame out and clears it to black) and
// the start-up steps, noted in order.
#include "recorder.h"

#include <string.h>

#include <grrlib.h>
#include <ogc/conf.h>

#include "kit_reference.h"
#include "buttons.h"
#include "leaving.h"
#include "present.h"
#include "video_mode.h"

using kit_reference::Reference;

namespace {

// An interlaced mode's own vertical filter.
const u8 INTERLACED[7] = {8, 8, 10, 12, 10, 8, 8};

GXRModeObj mode;
Reference frame;
std::vector<u32> presented;
std::vector<u8> texels;
GRRLIB_texImg fontTexture;
bool antiAliasing = true, filtered = true, wideTelevision = false;
recorder::Counts counted;
std::string started;

u32 argb(u32 rgba) {
    return (rgba >> 8) | (rgba << 24);
}

}  // namespace

extern "C" {

GXRModeObj* rmode = nullptr;
// The font the kit loads: the stand-in of its texture needs none of it.
extern const u8 GRRLIB_font1[] = {0};

void GX_SetCopyFilter(u8, u8[12][2], u8 vf, u8 vfilter[7]) {
    filtered = vf && memcmp(vfilter, mode.vfilter, 7) == 0;
}

s32 CONF_GetAspectRatio(void) {
    return wideTelevision ? CONF_ASPECT_16_9 : CONF_ASPECT_4_3;
}

int GRRLIB_Init(void) {
    started += " GRRLIB";
    mode = GXRModeObj{640, 480, 480, 0, {}, {}};
    memcpy(mode.vfilter, INTERLACED, 7);
    rmode = &mode;
    antiAliasing = true;
    filtered = true;
    return 0;
}

GRRLIB_texImg* GRRLIB_LoadTexture(const u8*) {
    fontTexture = GRRLIB_texImg{1024, 8, 0, 0, 0, 0, texels.data()};
    return &fontTexture;
}

void GRRLIB_InitTileSet(GRRLIB_texImg* tex, const u32 tilew, const u32 tileh, const u32 tilestart) {
    tex->tilew = tilew;
    tex->tileh = tileh;
    tex->nbtilew = tex->w / tilew;
    tex->tilestart = tilestart;
}

void GRRLIB_SetAntiAliasing(const bool aa) {
    antiAliasing = aa;
}

void GRRLIB_ClipDrawing(const u32 x, const u32 y, const u32 width, const u32 height) {
    frame.clipX0 = x;
    frame.clipY0 = y;
    frame.clipX1 = x + width;
    frame.clipY1 = y + height;
}

void GRRLIB_FillScreen(const u32 color) {
    GRRLIB_Rectangle(-40, -40, mode.fbWidth + 80, mode.xfbHeight + 80, color, true);
}

void GRRLIB_Line(const f32 x1, const f32 y1, const f32 x2, const f32 y2, const u32 color) {
    counted.lines++;
    frame.line(x1, y1, x2, y2, argb(color));
}

void GRRLIB_Rectangle(const f32 x, const f32 y, const f32 width, const f32 height, const u32 color, const bool filled) {
    if (!filled) {
        counted.outlines++;
        return;
    }
    counted.quads++;
    frame.rect(x, y, width, height, argb(color), true);
}

void GRRLIB_DrawTile(const f32 xpos, const f32 ypos, const GRRLIB_texImg* tex, const f32, const f32 scaleX,
                     const f32 scaleY, const u32 color, const int code) {
    counted.tiles++;
    if (antiAliasing) counted.smoothTiles++;
    else filtered = false;
    // Scaled about the tile's middle.
    frame.glyph(xpos + tex->tilew / 2.0, ypos + tex->tileh / 2.0, scaleX, scaleY, code + tex->tilestart, argb(color));
}

}  // extern "C"

void buttonsStart() {
    started += " buttons";
}

void videoModeStart() {
    started += " mode";
}

void makeLeavingReady() {
    started += " ready";
}

void presentFrame() {
    counted.copies++;
    if (!filtered) counted.unfilteredCopies++;
    presented = frame.px;
    frame.px.assign(kit_reference::W * kit_reference::H, kit_reference::BLACK);
}

namespace recorder {

void reset(bool wide) {
    if (texels.empty()) {
        texels.resize(1024 * 8 * 4);
        uint32_t s = 12345;
        for (size_t i = 0; i < 1024 * 8; i++) {
            s = s * 1103515245u + 12345u;
            bool ink = ((s >> 16) & 3) != 0 && (i % 1024) >= 33 * 8;
            for (int k = 0; k < 4; k++) texels[4 * i + k] = ink ? 255 : 0;
        }
    }
    frame = Reference();
    frame.font = texels.data();
    presented.assign(kit_reference::W * kit_reference::H, kit_reference::BLACK);
    counted = Counts();
    wideTelevision = wide;
    rmode = nullptr;
    started.clear();
}

const std::vector<u32>& shown() {
    return presented;
}

const u8* font() {
    return texels.data();
}

const Counts& counts() {
    return counted;
}

std::string startUp() {
    return started.empty() ? started : started.substr(1);
}

}  // namespace recorder
