// A plain reference rasteriser of the drawing kit's pixel rules: a frame of
// 0xAARRGGBB words, rectangles covering the pixel centres inside them,
// ideal-line Bresenham, glyphs texel by texel. The kits' tests paint their
// scenes with it and compare.
#ifndef POINTCHIP_TESTS_KIT_REFERENCE_H
#define POINTCHIP_TESTS_KIT_REFERENCE_H

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include <gccore.h>

namespace kit_reference {

const int W = 640;
const int H = 480;
const u32 BLACK = 0xFF000000u;

struct Reference {
    std::vector<u32> px = std::vector<u32>(W * H, BLACK);
    const u8* font = nullptr;  // 1024 by 8 RGBA texels

    static u32 blend(u32 dst, u32 src) {
        u32 a = src >> 24, na = 255 - a;
        auto mix = [&](int shift) { return (((src >> shift) & 255) * a + ((dst >> shift) & 255) * na + 127) / 255; };
        return 0xFF000000u | (mix(16) << 16) | (mix(8) << 8) | mix(0);
    }

    // Pixels outside this part of the frame are left alone.
    long clipX0 = 0, clipY0 = 0, clipX1 = W, clipY1 = H;

    void put(long x, long y, u32 c) {
        if (x < clipX0 || y < clipY0 || x >= clipX1 || y >= clipY1) return;
        px[y * W + x] = blend(px[y * W + x], c);
    }

    // Pixel c is covered when its centre c + 0.5 lies in [from, to).
    static bool inside(long c, double from, double to) { return from <= c + 0.5 && c + 0.5 < to; }
    // The pixel index near v, held within lo - 1 to hi (bounds for the scans).
    static long span(double v, long lo, long hi) { return v < lo - 1 ? lo - 1 : v > hi ? hi : (long)floor(v); }

    void rect(f32 x, f32 y, f32 w, f32 h, u32 c, bool filled) {
        if (!filled) {
            line(x, y, x + w, y, c);
            line(x + w, y, x + w, y + h, c);
            line(x + w, y + h, x, y + h, c);
            line(x, y + h, x, y, c);
            return;
        }
        for (long py = span(y, 0, H), endY = span((double)y + h, 0, H); py <= endY; py++) {
            if (!inside(py, y, (double)y + h)) continue;
            for (long qx = span(x, 0, W), endX = span((double)x + w, 0, W); qx <= endX; qx++)
                if (inside(qx, x, (double)x + w)) put(qx, py, c);
        }
    }

    void fill(u32 c) { rect(0, 0, W, H, c, true); }

    void point(f32 x, f32 y, u32 c) { put((long)floor(x), (long)floor(y), c); }

    // From the first end's pixel to the last end's, inclusive: t steps along
    // the longer axis, the other coordinate the nearest one, halves rounded
    // away from the first end.
    void line(f32 x1, f32 y1, f32 x2, f32 y2, u32 c) {
        long ax = (long)floor(x1), ay = (long)floor(y1), bx = (long)floor(x2), by = (long)floor(y2);
        long dx = bx - ax, dy = by - ay;
        long n = labs(dx) > labs(dy) ? labs(dx) : labs(dy);
        if (n == 0) return put(ax, ay, c);
        for (long t = 0; t <= n; t++) {
            long qx = (2 * t * labs(dx) + n) / (2 * n), qy = (2 * t * labs(dy) + n) / (2 * n);
            put(ax + (dx < 0 ? -qx : qx), ay + (dy < 0 ? -qy : qy), c);
        }
    }

    void text(f32 x, f32 y, u32 c, f32 zoom, const std::string& s) {
        // A zoomed glyph grows about the centre of its unzoomed cell.
        for (size_t i = 0; i < s.size(); i++) glyph(x + 8.0 * zoom * i + 4, y + 4, zoom, zoom, (unsigned char)s[i], c);
    }

    // The glyph of `code`, 8 by 8 texels scaled by sx and sy about the point
    // (cx, cy), the nearest texel at each pixel's centre, times the colour.
    void glyph(double cx, double cy, double sx, double sy, unsigned code, u32 c) {
        if (code >= 128) return;
        double left = cx - 4.0 * sx, top = cy - 4.0 * sy;
        for (long py = (long)floor(top) - 1; py <= (long)ceil(top + 8 * sy) + 1; py++) {
            if (!inside(py, top, top + 8.0 * sy)) continue;
            int ty = (int)floor((py + 0.5 - top) / sy);
            for (long qx = (long)floor(left) - 1; qx <= (long)ceil(left + 8 * sx) + 1; qx++) {
                if (!inside(qx, left, left + 8.0 * sx)) continue;
                int tx = (int)floor((qx + 0.5 - left) / sx);
                if (tx < 0 || tx > 7 || ty < 0 || ty > 7) continue;
                const u8* t = font + ((size_t)ty * 1024 + code * 8 + tx) * 4;
                u32 r = t[0] * ((c >> 16) & 255) / 255, g = t[1] * ((c >> 8) & 255) / 255;
                u32 b = t[2] * (c & 255) / 255, a = t[3] * (c >> 24) / 255;
                put(qx, py, (a << 24) | (r << 16) | (g << 8) | b);
            }
        }
    }
};

// xorshift: the same scene on every machine.
struct Random {
    uint32_t s = 2463534242u;
    uint32_t next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    int range(int lo, int hi) { return lo + (int)(next() % (uint32_t)(hi - lo + 1)); }
    // Whole numbers half of the time, else quarters or odd fractions.
    f32 coord(int lo, int hi) {
        int whole = range(lo, hi);
        switch (next() % 4) {
        case 0: return whole + range(1, 3) * 0.25f;
        case 1: return whole + range(1, 99) * 0.01f;
        default: return (f32)whole;
        }
    }
    u32 color() {
        static const u32 alphas[] = {0xFF, 0xFF, 0xFF, 0x00, 0x80, 0x01, 0xFE};
        u32 a = next() % 8 == 7 ? next() & 255 : alphas[next() % 7];
        return (a << 24) | (next() & 0xFFFFFF);
    }
};

// Where two pictures of the frame differ in colour (alpha left out): how
// many pixels, and the first of them; empty where none do.
inline std::string differences(const std::vector<u32>& got, const std::vector<u32>& want) {
    int wrong = 0;
    char first[96] = "";
    for (int i = 0; i < W * H; i++) {
        u32 g = got[i] & 0xFFFFFF, w = want[i] & 0xFFFFFF;
        if (g != w && wrong++ == 0)
            snprintf(first, sizeof first, ", the first at (%d, %d): got %06X, want %06X", i % W, i / W, g, w);
    }
    return wrong ? std::to_string(wrong) + " pixels differ" + first : "";
}

}  // namespace kit_reference

#endif
