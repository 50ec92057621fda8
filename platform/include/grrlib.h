// The drawing kit as the system calls it: a frame of 640 by 480, x right, y
// down, shapes painted in call order; colour words 0xAARRGGBB, textures
// handed round as byte pointers, video start-up in two steps. Each target
// has its own: the host's kit (platform/host/grrlib.cpp), and on the console
// the bridge over GRRLIB 4.5.1 (platform/wii/grrlib.cpp). The console's
// GRRLIB has functions of these names in the global namespace, with other
// parameters, so the kit's live in a namespace of their own, which the
// system uses.
#ifndef POINTCHIP_GRRLIB_H
#define POINTCHIP_GRRLIB_H

#include <gccore.h>

extern "C" {
// The video mode the kit chose at start-up.
extern GXRModeObj* rmode;
// The font: a PNG strip of 1024 by 8, the glyph of code n at x = 8n.
extern const u8 GRRLIB_font1[];
}

namespace kit {
void GRRLIB_InitVideo();
void GRRLIB_Start();
u8* GRRLIB_LoadTexture(const unsigned char my_png[]);
void GRRLIB_FillScreen(u32 color);
void GRRLIB_Plot(f32 x, f32 y, u32 color);
void GRRLIB_Line(f32 x1, f32 y1, f32 x2, f32 y2, u32 color);
void GRRLIB_Rectangle(f32 x, f32 y, f32 width, f32 height, u32 color, u8 filled);
void GRRLIB_Printf(f32 xpos, f32 ypos, u8 data[], u32 color, f32 zoom, const char* text, ...)
    __attribute__((format(printf, 6, 7)));
void GRRLIB_Render();
}  // namespace kit

using namespace kit;

#endif
