// 2D drawing kit. The host build implements it in platform/grrlib.cpp.
// Frame: 640 by 480, x right, y down; shapes painted in call order.
#ifndef POINTCHIP_GRRLIB_H
#define POINTCHIP_GRRLIB_H

#include <gccore.h>

#ifdef __cplusplus
extern "C" {
#endif

// The video mode chosen by GRRLIB_InitVideo.
extern GXRModeObj* rmode;

// The kit's font: a PNG strip of 1024 by 8, the glyph of code n at x = 8n.
extern const unsigned char GRRLIB_font1[];

void GRRLIB_InitVideo(void);
void GRRLIB_Start(void);
u8* GRRLIB_LoadTexture(const unsigned char my_png[]);
void GRRLIB_FillScreen(u32 color);
void GRRLIB_Plot(f32 x, f32 y, u32 color);
void GRRLIB_Line(f32 x1, f32 y1, f32 x2, f32 y2, u32 color);
void GRRLIB_Rectangle(f32 x, f32 y, f32 width, f32 height, u32 color, u8 filled);
void GRRLIB_Printf(f32 xpos, f32 ypos, u8 data[], u32 color, f32 zoom, const char* text, ...)
    __attribute__((format(printf, 6, 7)));
void GRRLIB_Render(void);

#ifdef __cplusplus
}
#endif

#endif
