// A stand-in for GRRLIB 4.5.1, as much of it as the console's drawing kit
// calls, with its colour words 0xRRGGBBAA: each call is painted by the
// recorder (recorder.h) with the reference's pixel rules.
#ifndef POINTCHIP_TESTS_GRRLIB_MODEL_GRRLIB_H
#define POINTCHIP_TESTS_GRRLIB_MODEL_GRRLIB_H

#include <gccore.h>

extern "C" {

typedef struct GRRLIB_texImg {
    u32 w, h;
    u32 tilew, tileh, nbtilew, tilestart;
    void* data;  // w by h texels of R, G, B, A bytes
} GRRLIB_texImg;

extern GXRModeObj* rmode;

int GRRLIB_Init(void);
GRRLIB_texImg* GRRLIB_LoadTexture(const u8* my_img);
void GRRLIB_InitTileSet(GRRLIB_texImg* tex, const u32 tilew, const u32 tileh, const u32 tilestart);
void GRRLIB_SetAntiAliasing(const bool aa);
void GRRLIB_ClipDrawing(const u32 x, const u32 y, const u32 width, const u32 height);
void GRRLIB_FillScreen(const u32 color);
void GRRLIB_Line(const f32 x1, const f32 y1, const f32 x2, const f32 y2, const u32 color);
void GRRLIB_Rectangle(const f32 x, const f32 y, const f32 width, const f32 height, const u32 color, const bool filled);
void GRRLIB_DrawTile(const f32 xpos, const f32 ypos, const GRRLIB_texImg* tex, const f32 degrees, const f32 scaleX,
                     const f32 scaleY, const u32 color, const int frame);
}

#endif
