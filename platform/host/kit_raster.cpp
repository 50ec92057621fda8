// Speed: the pixels of the area start out as the base colour without it
// being stored. Each row holds one span of stored pixels; the rest of the
// row's area is the base colour and is stored only when something blends
// over it or at finish. Opaque shapes that overwrite pixels store only the
// gaps they open in the span. Rows of squares are stored once and copied
// down the rows they share.
#include "kit_raster.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace kit {

void Area::clear() {
    for (int y = 0; y < FRAME_H; y++) lo[y] = hi[y] = 0;
    any = false;
}

void Area::all() {
    for (int y = 0; y < FRAME_H; y++) {
        lo[y] = 0;
        hi[y] = FRAME_W;
    }
    any = true;
}

void Area::add(long x0, long y0, long x1, long y1) {
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    if (x1 > FRAME_W) x1 = FRAME_W;
    if (y1 > FRAME_H) y1 = FRAME_H;
    if (x0 >= x1 || y0 >= y1) return;
    any = true;
    for (long y = y0; y < y1; y++) {
        if (lo[y] >= hi[y]) {
            lo[y] = (int)x0;
            hi[y] = (int)x1;
            continue;
        }
        if (x0 < lo[y]) lo[y] = (int)x0;
        if (x1 > hi[y]) hi[y] = (int)x1;
    }
}

namespace raster {
namespace {

const int W = FRAME_W;
const int H = FRAME_H;

u32* frame = nullptr;
const Area* area = nullptr;
u32 baseColor = 0;
// Per row, pixels in [rowLo, rowHi) are stored; an empty span has
// rowLo >= rowHi. Always within the row's area.
int rowLo[H], rowHi[H];
u32 scratch[W];

inline void store(u32* p, int n, u32 color) {
    for (int i = 0; i < n; i++) p[i] = color;
}

inline u32 blend(u32 dst, u32 src) {
    u32 a = src >> 24;
    if (a == 255) return src;
    if (a == 0) return dst;
    u32 na = 255 - a;
    u32 r = (((src >> 16) & 255) * a + ((dst >> 16) & 255) * na + 127) / 255;
    u32 g = (((src >> 8) & 255) * a + ((dst >> 8) & 255) * na + 127) / 255;
    u32 b = ((src & 255) * a + (dst & 255) * na + 127) / 255;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// Pixels a to b-1 of row y (within the row's area) hold their colour in
// memory.
inline void reveal(int y, int a, int b) {
    int lo = rowLo[y], hi = rowHi[y];
    if (a >= lo && b <= hi) return;
    u32* row = frame + y * W;
    if (lo >= hi) {
        store(row + a, b - a, baseColor);
        rowLo[y] = a;
        rowHi[y] = b;
        return;
    }
    if (a < lo) {
        store(row + a, lo - a, baseColor);
        rowLo[y] = a;
    }
    if (b > hi) {
        store(row + hi, b - hi, baseColor);
        rowHi[y] = b;
    }
}

// Pixels a to b-1 of row y (within the row's area) are about to be
// overwritten by opaque colour: only the gap between them and the stored
// span is stored.
inline void claim(int y, int a, int b) {
    int lo = rowLo[y], hi = rowHi[y];
    if (a >= lo && b <= hi) return;
    if (lo >= hi) {
        rowLo[y] = a;
        rowHi[y] = b;
        return;
    }
    u32* row = frame + y * W;
    if (b < lo) store(row + b, lo - b, baseColor);
    if (a > hi) store(row + hi, a - hi, baseColor);
    if (a < lo) rowLo[y] = a;
    if (b > hi) rowHi[y] = b;
}

inline void plot(long x, long y, u32 color) {
    if (x < 0 || y < 0 || x >= W || y >= H) return;
    if (x < area->lo[y] || x >= area->hi[y]) return;
    u32 a = color >> 24;
    if (a == 0) return;
    if (a == 255) {
        claim((int)y, (int)x, (int)x + 1);
        frame[y * W + x] = color;
        return;
    }
    reveal((int)y, (int)x, (int)x + 1);
    u32& p = frame[y * W + x];
    p = blend(p, color);
}

// Whether any of rows y0 to y1-1 has pixels in the area.
bool anyRow(long y0, long y1) {
    if (y0 < 0) y0 = 0;
    if (y1 > H) y1 = H;
    for (long y = y0; y < y1; y++)
        if (area->lo[y] < area->hi[y]) return true;
    return false;
}

// Columns x0 to x1-1 of rows y0 to y1-1, already clipped to the frame.
void spans(int x0, int x1, int y0, int y1, u32 color) {
    u32 alpha = color >> 24;
    if (alpha == 0) return;
    for (int y = y0; y < y1; y++) {
        int a = x0 > area->lo[y] ? x0 : area->lo[y];
        int b = x1 < area->hi[y] ? x1 : area->hi[y];
        if (a >= b) continue;
        u32* row = frame + y * W;
        if (alpha == 255) {
            claim(y, a, b);
            store(row + a, b - a, color);
        } else {
            reveal(y, a, b);
            for (int x = a; x < b; x++) row[x] = blend(row[x], color);
        }
    }
}

// Whole-pixel coordinate of a float, kept well inside int range.
inline long pixelOf(double v) {
    if (!(v == v)) return -1000000;  // NaN
    if (v < -1000000.0) return -1000000;
    if (v > 1000000.0) return 1000000;
    return (long)floor(v);
}

// An edge position kept just outside the frame at most.
inline double clampEdge(double v, int size) {
    if (!(v >= -1)) return -1;  // NaN too
    if (v > size + 1) return size + 1;
    return v;
}

// A texel times the colour, per channel.
inline u32 tinted(const u8* t, u32 color) {
    u32 r = t[0] * ((color >> 16) & 255) / 255;
    u32 g = t[1] * ((color >> 8) & 255) / 255;
    u32 b = t[2] * (color & 255) / 255;
    u32 a = t[3] * (color >> 24) / 255;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Square i of the row in colors[i], from x to end-1, into row (frame
// columns x0 to x1-1, clipped).
void paintRow(u32* row, int x, int w, const u32* colors, int n, int x0, int x1) {
    if (x >= 0 && x + n * w <= W) {
        u32* p = row + x;
#if defined(__SSE2__)
        if (w == 4) {
            for (int i = 0; i < n; i++, p += 4) _mm_storeu_si128((__m128i*)p, _mm_set1_epi32((int)colors[i]));
        } else if (w == 8) {
            for (int i = 0; i < n; i++, p += 8) {
                __m128i c = _mm_set1_epi32((int)colors[i]);
                _mm_storeu_si128((__m128i*)p, c);
                _mm_storeu_si128((__m128i*)(p + 4), c);
            }
        } else
#endif
        {
            for (int i = 0; i < n; i++, p += w) store(p, w, colors[i]);
        }
        return;
    }
    for (int i = 0, px = x; i < n; i++, px += w) {
        int a = px < x0 ? x0 : px, b = px + w > x1 ? x1 : px + w;
        if (a < b) store(row + a, b - a, colors[i]);
    }
}

}  // namespace

void begin(u32* target, u32 base, const Area& region) {
    frame = target;
    area = &region;
    baseColor = base;
    memset(rowLo, 0, sizeof rowLo);
    memset(rowHi, 0, sizeof rowHi);
}

void finish() {
    for (int y = 0; y < H; y++)
        if (area->lo[y] < area->hi[y]) reveal(y, area->lo[y], area->hi[y]);
    frame = nullptr;
    area = nullptr;
}

void fillRect(double x, double y, double w, double h, u32 color) {
    if (!(w > 0) || !(h > 0)) return;
    // Pixel c is covered when x <= c + 0.5 < x + w.
    long x0 = (long)clampEdge(ceil(x - 0.5), W);
    long x1 = (long)clampEdge(ceil(x + w - 0.5), W);
    long y0 = (long)clampEdge(ceil(y - 0.5), H);
    long y1 = (long)clampEdge(ceil(y + h - 0.5), H);
    if (x0 < 0) x0 = 0;
    if (x1 > W) x1 = W;
    if (y0 < 0) y0 = 0;
    if (y1 > H) y1 = H;
    if (x0 >= x1 || y0 >= y1) return;
    spans((int)x0, (int)x1, (int)y0, (int)y1, color);
}

void line(double x1, double y1, double x2, double y2, u32 color) {
    long ax = pixelOf(x1), ay = pixelOf(y1), bx = pixelOf(x2), by = pixelOf(y2);
    long dx = labs(bx - ax), dy = -labs(by - ay);
    long sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
    long err = dx + dy;
    for (;;) {
        plot(ax, ay, color);
        if (ax == bx && ay == by) break;
        long e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            ax += sx;
        }
        if (e2 <= dx) {
            err += dx;
            ay += sy;
        }
    }
}

void outline(f32 x, f32 y, f32 w, f32 h, u32 color) {
    f32 right = x + w, bottom = y + h;
    line(x, y, right, y, color);
    line(right, y, right, bottom, color);
    line(right, bottom, x, bottom, color);
    line(x, bottom, x, y, color);
}

void point(double x, double y, u32 color) { plot(pixelOf(x), pixelOf(y), color); }

void squares(int x, int y, int w, int h, const u32* colors, int n) {
    long end = (long)x + (long)n * w;
    int x0 = x < 0 ? 0 : x, x1 = end > W ? W : (int)end;
    int y0 = y < 0 ? 0 : y, y1 = y + h > H ? H : y + h;
    if (x0 >= x1 || y0 >= y1) return;
    // The first row with pixels in the area is painted, into the frame when
    // it takes the whole row of squares, else aside; the others copy it.
    const u32* painted = nullptr;
    for (int row = y0; row < y1; row++) {
        int a = x0 > area->lo[row] ? x0 : area->lo[row];
        int b = x1 < area->hi[row] ? x1 : area->hi[row];
        if (a >= b) continue;
        claim(row, a, b);
        u32* dst = frame + row * W;
        if (!painted) {
            u32* into = a == x0 && b == x1 ? dst : scratch;
            paintRow(into, x, w, colors, n, x0, x1);
            painted = into;
            if (into == dst) continue;
        }
        memcpy(dst + a, painted + a, sizeof(u32) * (b - a));
    }
}

void blendAll(u32 color) {
    if ((color >> 24) == 0) return;
    for (int y = 0; y < H; y++) {
        int a = area->lo[y], b = area->hi[y];
        if (a >= b) continue;
        reveal(y, a, b);
        u32* row = frame + y * W;
        for (int x = a; x < b; x++) row[x] = blend(row[x], color);
    }
}

void text(const Texture& font, f32 xpos, f32 ypos, u32 color, f32 zoom, const char* s, size_t n) {
    int glyphs = font.width / 8;
    if (font.height < 8) return;
    // Nothing to do when none of the rows it may reach is in the area (NaN
    // or far away: none is in the frame).
    double reach = ypos + 4 - 4.0 * zoom;
    if (!(reach > -1000.0 && reach < H + 1000.0)) return;
    if (!anyRow((long)floor(reach) - 1, (long)ceil(reach + 8.0 * zoom) + 1)) return;
    if (zoom == 1 && xpos == floorf(xpos) && ypos == floorf(ypos) && fabsf(xpos) <= 16777216.0f &&
        fabsf(ypos) <= 16777216.0f) {
        // Unzoomed at a whole position: texel (tx, ty) of glyph i is pixel
        // (x + 8i + tx, y + ty).
        long ix = (long)xpos, iy = (long)ypos;
        u32 lastTexel = 0, lastTinted = tinted((const u8*)&lastTexel, color);
        for (size_t i = 0; i < n; i++) {
            unsigned char c = (unsigned char)s[i];
            if (c >= glyphs || font.blank[c]) continue;
            long left = ix + 8 * (long)i;
            if (left >= W || left + 8 <= 0 || iy >= H || iy + 8 <= 0) continue;
            for (int ty = 0; ty < 8; ty++) {
                const u8* t = font.data + ((size_t)ty * font.width + (size_t)c * 8) * 4;
                for (int tx = 0; tx < 8; tx++, t += 4) {
                    if (!t[3]) continue;
                    u32 texel;
                    memcpy(&texel, t, sizeof texel);
                    if (texel != lastTexel) {
                        lastTexel = texel;
                        lastTinted = tinted(t, color);
                    }
                    plot(left + tx, iy + ty, lastTinted);
                }
            }
        }
        return;
    }
    int cell = (int)floor(8 * zoom + 0.5);
    for (size_t i = 0; i < n; i++) {
        unsigned char c = (unsigned char)s[i];
        if (c >= glyphs) continue;
        double cx = xpos + 8.0 * zoom * i + 4, cy = ypos + 4;
        double left = cx - 4.0 * zoom, top = cy - 4.0 * zoom;
        long px0 = (long)ceil(left - 0.5), py0 = (long)ceil(top - 0.5);
        for (int dy = 0; dy < cell; dy++) {
            long py = py0 + dy;
            int ty = (int)floor((py + 0.5 - top) / zoom);
            if (ty < 0 || ty > 7 || py < 0 || py >= H) continue;
            for (int dx = 0; dx < cell; dx++) {
                long px = px0 + dx;
                int tx = (int)floor((px + 0.5 - left) / zoom);
                if (tx < 0 || tx > 7 || px < 0 || px >= W) continue;
                plot(px, py, tinted(font.data + ((size_t)ty * font.width + (size_t)c * 8 + tx) * 4, color));
            }
        }
    }
}

}  // namespace raster
}  // namespace kit
