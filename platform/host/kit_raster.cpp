#include "kit_raster.h"

#include <math.h>
#include <stdlib.h>

namespace kit {
namespace raster {
namespace {

const int W = FRAME_W;
const int H = FRAME_H;

u32 blend(u32 dst, u32 src) {
    u32 a = src >> 24;
    if (a == 255) return src;
    if (a == 0) return dst;
    u32 na = 255 - a;
    u32 r = (((src >> 16) & 255) * a + ((dst >> 16) & 255) * na + 127) / 255;
    u32 g = (((src >> 8) & 255) * a + ((dst >> 8) & 255) * na + 127) / 255;
    u32 b = ((src & 255) * a + (dst & 255) * na + 127) / 255;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// n pixels from p: an opaque colour is stored, any other blended.
void paintSpan(u32* p, long n, u32 color) {
    if ((color >> 24) == 255) {
        for (long i = 0; i < n; i++) p[i] = color;
        return;
    }
    for (long i = 0; i < n; i++) p[i] = blend(p[i], color);
}

void plot(u32* frame, long x, long y, u32 color) {
    if (x < 0 || y < 0 || x >= W || y >= H) return;
    u32& p = frame[y * W + x];
    p = blend(p, color);
}

// The first pixel whose centre lies at or past v, held within 0 to size: a
// shape from a to b covers the pixels from edge(a) to edge(b) - 1. A NaN
// edge is 0, so a shape with one covers nothing.
long edge(double v, int size) {
    if (!(v > 0.5)) return 0;
    if (v > size + 0.5) return size;
    double t = v - 0.5;
    long c = (long)t;          // t > 0: its whole part
    return c < t ? c + 1 : c;  // rounded up
}

// The pixel a coordinate falls in, held well inside long range.
long pixelOf(double v) {
    if (!(v == v)) return -1000000;  // NaN: far away
    if (v < -1000000.0) return -1000000;
    if (v > 1000000.0) return 1000000;
    return (long)floor(v);
}

// A texel times the colour, per channel.
u32 tinted(const u8* t, u32 color) {
    u32 r = t[0] * ((color >> 16) & 255) / 255;
    u32 g = t[1] * ((color >> 8) & 255) / 255;
    u32 b = t[2] * (color & 255) / 255;
    u32 a = t[3] * (color >> 24) / 255;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

}  // namespace

void fill(u32* frame, u32 color) { paintSpan(frame, (long)W * H, color); }

void rectangle(u32* frame, double left, double top, double right, double bottom, u32 color) {
    long x0 = edge(left, W), x1 = edge(right, W), y0 = edge(top, H), y1 = edge(bottom, H);
    if (x0 >= x1) return;
    for (u32 *row = frame + y0 * W + x0, *end = frame + y1 * W + x0; row < end; row += W)
        paintSpan(row, x1 - x0, color);
}

void line(u32* frame, double x1, double y1, double x2, double y2, u32 color) {
    long ax = pixelOf(x1), ay = pixelOf(y1), bx = pixelOf(x2), by = pixelOf(y2);
    long dx = labs(bx - ax), dy = -labs(by - ay);
    long sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
    long err = dx + dy;
    for (;;) {
        plot(frame, ax, ay, color);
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

void outline(u32* frame, f32 x, f32 y, f32 w, f32 h, u32 color) {
    f32 right = x + w, bottom = y + h;
    line(frame, x, y, right, y, color);
    line(frame, right, y, right, bottom, color);
    line(frame, right, bottom, x, bottom, color);
    line(frame, x, bottom, x, y, color);
}

void point(u32* frame, double x, double y, u32 color) { plot(frame, pixelOf(x), pixelOf(y), color); }

void text(u32* frame, const Texture& font, f32 xpos, f32 ypos, u32 color, f32 zoom, const char* s, size_t n) {
    if (font.height < 8) return;
    for (size_t i = 0; i < n; i++) {
        unsigned char c = (unsigned char)s[i];
        if (c >= font.width / 8) continue;
        // The glyph's 8 by 8 texels over a square of 8 zoom, the texel
        // under each pixel's centre.
        double cx = xpos + 8.0 * zoom * i + 4, cy = ypos + 4;
        double left = cx - 4.0 * zoom, top = cy - 4.0 * zoom;
        long x0 = edge(left, W), x1 = edge(left + 8.0 * zoom, W);
        long y0 = edge(top, H), y1 = edge(top + 8.0 * zoom, H);
        for (long py = y0; py < y1; py++) {
            double ty = (py + 0.5 - top) / zoom;
            if (!(ty >= 0 && ty < 8)) continue;
            const u8* texels = font.data + ((size_t)ty * font.width + (size_t)c * 8) * 4;
            for (long px = x0; px < x1; px++) {
                double tx = (px + 0.5 - left) / zoom;
                if (!(tx >= 0 && tx < 8)) continue;
                const u8* t = texels + (size_t)tx * 4;
                if (t[3]) plot(frame, px, py, tinted(t, color));  // a clear texel leaves the pixel
            }
        }
    }
}

}  // namespace raster
}  // namespace kit
