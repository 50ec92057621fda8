// Functions with the drawing kit's signatures that do nothing, kept apart
// from their callers so the calls are made as calls into the kit are.
#ifndef POINTCHIP_BENCH_STUB_CALLS_H
#define POINTCHIP_BENCH_STUB_CALLS_H

#include <gccore.h>

namespace stub {
void fill(u32 color);
void plot(f32 x, f32 y, u32 color);
void line(f32 x1, f32 y1, f32 x2, f32 y2, u32 color);
void rectangle(f32 x, f32 y, f32 width, f32 height, u32 color, u8 filled);
void printf(f32 xpos, f32 ypos, u8 data[], u32 color, f32 zoom, const char* text, ...);
}  // namespace stub

#endif
