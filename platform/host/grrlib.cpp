// The drawing kit: a 640 by 480 drawing frame of 0xAARRGGBB words, shapes
// painted in call order with source-alpha blending, presented by handing
// the frame to the video interface; the two frame buffers take turns as the
// drawing frame, and the next one starts opaque black.
//
// Pixel rules: a filled rectangle covers the pixels whose centres lie inside
// it, so (x, y, w, h) at whole numbers covers columns x to x+w-1 and rows
// y to y+h-1; a line covers every pixel from its first end to its last end
// inclusive; a point covers the pixel it falls in; all clipped to the frame.
// Text: each texel of a glyph times the colour, per channel, then blended.
//
// Speed: a whole-frame fill in an opaque colour is kept pending instead of
// stored. Each row holds one span of pixels stored since that fill; the rest
// of the row is the pending colour and is stored only when something reads
// it (blending) or when the frame is presented. Opaque shapes that overwrite
// pixels store only the gaps they open in the span. Opaque rectangles at
// whole coordinates that continue a row of equal ones, as the display's
// squares do, are gathered and stored row by row, copied down the rows they
// share.
#include <math.h>
#include <setjmp.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <png.h>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include <vector>

#include <grrlib.h>

#include "devices.h"
#include "host.h"

namespace {

const int W = 640;
const int H = 480;
const u32 BLACK = 0xFF000000u;

GXRModeObj videoMode = {640, 480, 480};
void* xfb[2] = {nullptr, nullptr};
int fbIndex = 0;            // xfb[fbIndex] is the drawing frame
u32* frame = nullptr;       // the drawing frame
u32* ownFrame = nullptr;    // the drawing frame when there are no frame buffers

// The pending fill: per row, pixels in [rowLo, rowHi) are stored, the others
// are pendingColor. An empty span has rowLo >= rowHi.
u32 pendingColor = BLACK;
int rowLo[H], rowHi[H];

struct Texture {
    u8* data;
    int width, height;
    std::vector<bool> blank;  // per glyph of 8 by 8: every texel transparent
};
// Textures live until the platform is reset: never destroyed at exit, so
// they stay reachable to the very end of the process.
std::vector<Texture>& textures = *new std::vector<Texture>;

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

// The whole frame becomes `color`, nothing stored yet.
void pendAll(u32 color) {
    pendingColor = color;
    memset(rowLo, 0, sizeof rowLo);
    memset(rowHi, 0, sizeof rowHi);
}

// Pixels a to b-1 of row y (0 <= a < b <= W) hold their colour in memory.
inline void reveal(int y, int a, int b) {
    int lo = rowLo[y], hi = rowHi[y];
    if (a >= lo && b <= hi) return;
    u32* row = frame + y * W;
    if (lo >= hi) {
        store(row + a, b - a, pendingColor);
        rowLo[y] = a;
        rowHi[y] = b;
        return;
    }
    if (a < lo) {
        store(row + a, lo - a, pendingColor);
        rowLo[y] = a;
    }
    if (b > hi) {
        store(row + hi, b - hi, pendingColor);
        rowHi[y] = b;
    }
}

// Pixels a to b-1 of row y are about to be overwritten by opaque colour:
// only the gap between them and the stored span is stored.
inline void claim(int y, int a, int b) {
    int lo = rowLo[y], hi = rowHi[y];
    if (a >= lo && b <= hi) return;
    if (lo >= hi) {
        rowLo[y] = a;
        rowHi[y] = b;
        return;
    }
    u32* row = frame + y * W;
    if (b < lo) store(row + b, lo - b, pendingColor);
    if (a > hi) store(row + hi, a - hi, pendingColor);
    if (a < lo) rowLo[y] = a;
    if (b > hi) rowHi[y] = b;
}

void revealAll() {
    for (int y = 0; y < H; y++) reveal(y, 0, W);
}

inline void plot(int x, int y, u32 color) {
    if (!frame || x < 0 || y < 0 || x >= W || y >= H) return;
    u32 a = color >> 24;
    if (a == 0) return;
    if (a == 255) {
        claim(y, x, x + 1);
        frame[y * W + x] = color;
        return;
    }
    reveal(y, x, x + 1);
    u32& p = frame[y * W + x];
    p = blend(p, color);
}

// Columns x0 to x1-1 of rows y0 to y1-1, already clipped and not empty.
void spans(int x0, int x1, int y0, int y1, u32 color) {
    u32 a = color >> 24;
    if (a == 0) return;
    for (int y = y0; y < y1; y++) {
        u32* row = frame + y * W;
        if (a == 255) {
            claim(y, x0, x1);
            store(row + x0, x1 - x0, color);
        } else {
            reveal(y, x0, x1);
            for (int x = x0; x < x1; x++) row[x] = blend(row[x], color);
        }
    }
}

// Opaque rectangles at whole coordinates, all w by h on rows y to y+h-1,
// each starting where the one before it ends, are gathered and stored
// together, before anything else is drawn. A rectangle joins the run when
// its float arguments equal those the run expects next, so joining costs a
// comparison of four floats at once. Runs start within RUN_LIMIT pixels of
// the frame and hold at most RUN_MAX rectangles, so these floats are exact.
const int RUN_MAX = 256;
const int RUN_LIMIT = 4096;
struct Run {
    alignas(16) f32 expect[4];  // x, y, width, height of the next to join; NaN: none
    int count;                  // 0: no run
    int x, y, w, h;
    u32 colors[RUN_MAX];
} run = {{NAN, NAN, NAN, NAN}, 0, 0, 0, 0, 0, {}};

void closeRun() {
    run.count = 0;
    run.expect[0] = run.expect[1] = run.expect[2] = run.expect[3] = NAN;
}

// The first row of the run is stored rectangle by rectangle, the others are
// copies of it.
void storeRun() {
    int n = run.count, w = run.w, end = run.x + n * w;
    closeRun();
    int x0 = run.x < 0 ? 0 : run.x, x1 = end > W ? W : end;
    int y0 = run.y < 0 ? 0 : run.y, y1 = run.y + run.h > H ? H : run.y + run.h;
    if (x0 >= x1 || y0 >= y1) return;
    u32* first = frame + y0 * W;
    claim(y0, x0, x1);
    if (run.x >= 0 && end <= W) {
        u32* p = first + run.x;
        const u32* c = run.colors;
        if (w == 4) {
            for (int i = 0; i < n; i++, p += 4) p[0] = p[1] = p[2] = p[3] = c[i];
        } else if (w == 8) {
            for (int i = 0; i < n; i++, p += 8) p[0] = p[1] = p[2] = p[3] = p[4] = p[5] = p[6] = p[7] = c[i];
        } else {
            for (int i = 0; i < n; i++, p += w) store(p, w, c[i]);
        }
    } else {
        for (int i = 0, px = run.x; i < n; i++, px += w) {
            int a = px < 0 ? 0 : px, b = px + w > W ? W : px + w;
            if (a < b) store(first + a, b - a, run.colors[i]);
        }
    }
    for (int y = y0 + 1; y < y1; y++) {
        claim(y, x0, x1);
        memcpy(frame + y * W + x0, first + x0, sizeof(u32) * (x1 - x0));
    }
}

// Before anything is drawn other than a rectangle joining the run.
inline void drawing() {
    if (run.count) storeRun();
}

void startRun(int x, int y, int w, int h, u32 color) {
    drawing();
    run.x = x;
    run.y = y;
    run.w = w;
    run.h = h;
    run.expect[0] = (f32)(x + w);
    run.expect[1] = (f32)y;
    run.expect[2] = (f32)w;
    run.expect[3] = (f32)h;
    run.colors[0] = color;
    run.count = 1;
}

// A float that is a whole number well inside int range, as an int.
inline bool whole(f32 v, int& out) {
    if (!(v >= -16777216.0f && v <= 16777216.0f)) return false;
    int i = (int)v;
    if ((f32)i != v) return false;
    out = i;
    return true;
}

inline void clip(long& v0, long& v1, int size) {
    if (v0 < 0) v0 = 0;
    if (v1 > size) v1 = size;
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

void fillRect(double x, double y, double w, double h, u32 color) {
    if (!frame) return;
    if (!(w > 0) || !(h > 0)) return;
    // Pixel c is covered when x <= c + 0.5 < x + w.
    long x0 = (long)clampEdge(ceil(x - 0.5), W);
    long x1 = (long)clampEdge(ceil(x + w - 0.5), W);
    long y0 = (long)clampEdge(ceil(y - 0.5), H);
    long y1 = (long)clampEdge(ceil(y + h - 0.5), H);
    clip(x0, x1, W);
    clip(y0, y1, H);
    if (x0 >= x1 || y0 >= y1) return;
    spans((int)x0, (int)x1, (int)y0, (int)y1, color);
}

void line(double x1, double y1, double x2, double y2, u32 color) {
    long ax = pixelOf(x1), ay = pixelOf(y1), bx = pixelOf(x2), by = pixelOf(y2);
    long dx = labs(bx - ax), dy = -labs(by - ay);
    long sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
    long err = dx + dy;
    for (;;) {
        plot((int)ax, (int)ay, color);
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

// A texel times the colour, per channel.
inline u32 tinted(const u8* t, u32 color) {
    u32 r = t[0] * ((color >> 16) & 255) / 255;
    u32 g = t[1] * ((color >> 8) & 255) / 255;
    u32 b = t[2] * (color & 255) / 255;
    u32 a = t[3] * (color >> 24) / 255;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

const Texture* findTexture(const u8* data) {
    for (auto& t : textures)
        if (t.data == data) return &t;
    return nullptr;
}

// Length of a PNG stream: its signature and chunks up to IEND.
size_t pngLength(const unsigned char* png) {
    if (png == GRRLIB_font1) return GRRLIB_font1_size;
    static const unsigned char signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    if (memcmp(png, signature, 8) != 0) return 0;
    size_t at = 8;
    const size_t limit = 64u << 20;
    while (at + 12 <= limit) {
        size_t len = ((size_t)png[at] << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
        bool end = memcmp(png + at + 4, "IEND", 4) == 0;
        if (len > limit) return 0;
        at += 12 + len;
        if (end) return at;
    }
    return 0;
}

struct Reader {
    const unsigned char* data;
    size_t size, at;
};

void readPng(png_structp png, png_bytep out, png_size_t count) {
    Reader* r = (Reader*)png_get_io_ptr(png);
    if (count > r->size - r->at) png_error(png, "truncated image");
    memcpy(out, r->data + r->at, count);
    r->at += count;
}

bool decodePng(const unsigned char* data, size_t size, std::vector<u8>& rgba, int& width, int& height) {
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    Reader reader = {data, size, 0};
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, readPng);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (w == 0 || h == 0 || w > 8192 || h > 8192) png_error(png, "image too large");
    int type = png_get_color_type(png, info);
    if (png_get_bit_depth(png, info) == 16) png_set_strip_16(png);
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (png_get_bit_depth(png, info) < 8) png_set_packing(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != w * 4) png_error(png, "unexpected layout");
    rgba.assign((size_t)w * h * 4, 0);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; y++) rows[y] = rgba.data() + (size_t)y * w * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    width = (int)w;
    height = (int)h;
    return true;
}

// Every rectangle that does not join the run.
__attribute__((noinline)) void rectangle(f32 x, f32 y, f32 width, f32 height, u32 color, u8 filled) {
    if (!frame) return;
    if (filled) {
        int ix, iy, iw, ih;
        if ((color >> 24) == 255 && whole(x, ix) && whole(y, iy) && whole(width, iw) && whole(height, ih)) {
            if (iw <= 0 || ih <= 0) return;
            if (ix >= -RUN_LIMIT && ix <= RUN_LIMIT && iy >= -RUN_LIMIT && iy <= RUN_LIMIT && iw <= RUN_LIMIT &&
                ih <= RUN_LIMIT) {
                startRun(ix, iy, iw, ih, color);
                return;
            }
            drawing();
            long x0 = ix, x1 = (long)ix + iw, y0 = iy, y1 = (long)iy + ih;
            clip(x0, x1, W);
            clip(y0, y1, H);
            if (x0 < x1 && y0 < y1) spans((int)x0, (int)x1, (int)y0, (int)y1, color);
            return;
        }
        drawing();
        fillRect(x, y, width, height, color);
    } else {
        drawing();
        line(x, y, x + width, y, color);
        line(x + width, y, x + width, y + height, color);
        line(x + width, y + height, x, y + height, color);
        line(x, y + height, x, y, color);
    }
}

}  // namespace

namespace kit {
void reset() {
    free(ownFrame);
    ownFrame = nullptr;
    frame = nullptr;
    xfb[0] = xfb[1] = nullptr;  // the video interface frees them
    fbIndex = 0;
    pendAll(BLACK);
    closeRun();
    for (auto& t : textures) free(t.data);
    textures.clear();
    rmode = nullptr;
}
}  // namespace kit

extern "C" {

GXRModeObj* rmode = nullptr;

void GRRLIB_InitVideo(void) {
    rmode = &videoMode;
    xfb[0] = video::allocate(W, H, 4);
    xfb[1] = video::allocate(W, H, 4);
    store((u32*)xfb[0], W * H, BLACK);
    store((u32*)xfb[1], W * H, BLACK);
    VIDEO_SetNextFramebuffer(xfb[0]);
    VIDEO_Flush();
    fbIndex = 1;
}

void GRRLIB_Start(void) {
    if (xfb[fbIndex]) {
        frame = (u32*)xfb[fbIndex];
    } else {
        if (!ownFrame) ownFrame = (u32*)malloc(sizeof(u32) * W * H);
        frame = ownFrame;
    }
    closeRun();
    pendAll(BLACK);
}

u8* GRRLIB_LoadTexture(const unsigned char my_png[]) {
    std::vector<u8> rgba;
    int w = 0, h = 0;
    size_t size = my_png ? pngLength(my_png) : 0;
    if (!my_png || !decodePng(my_png, size, rgba, w, h)) {
        // No error result: an image that does not decode is a blank strip.
        w = 1024;
        h = 8;
        rgba.assign((size_t)w * h * 4, 0);
    }
    u8* data = (u8*)malloc(rgba.size());
    memcpy(data, rgba.data(), rgba.size());
    Texture t = {data, w, h, std::vector<bool>(w / 8, true)};
    for (int g = 0; g < w / 8 && h >= 8; g++)
        for (int ty = 0; ty < 8; ty++)
            for (int tx = 0; tx < 8; tx++)
                if (data[((size_t)ty * w + g * 8 + tx) * 4 + 3] != 0) t.blank[g] = false;
    textures.push_back(std::move(t));
    return data;
}

void GRRLIB_FillScreen(u32 color) {
    if (host::onFill) host::onFill();
    if (!frame) return;
    u32 a = color >> 24;
    if (a == 255) {
        closeRun();  // covered by the fill
        pendAll(color);
    } else if (a != 0) {
        drawing();
        revealAll();
        for (int i = 0; i < W * H; i++) frame[i] = blend(frame[i], color);
    }
}

void GRRLIB_Plot(f32 x, f32 y, u32 color) {
    drawing();
    plot((int)pixelOf(x), (int)pixelOf(y), color);
}

void GRRLIB_Line(f32 x1, f32 y1, f32 x2, f32 y2, u32 color) {
    drawing();
    line(x1, y1, x2, y2, color);
}

void GRRLIB_Rectangle(f32 x, f32 y, f32 width, f32 height, u32 color, u8 filled) {
    int n = run.count;
#if defined(__SSE2__)
    __m128 args = _mm_setr_ps(x, y, width, height);
    bool joins = _mm_movemask_ps(_mm_cmpeq_ps(args, _mm_load_ps(run.expect))) == 15;
#else
    bool joins = x == run.expect[0] && y == run.expect[1] && width == run.expect[2] && height == run.expect[3];
#endif
    if (joins && filled && color >= 0xFF000000u && n < RUN_MAX) {
        run.colors[n] = color;
        run.count = n + 1;
#if defined(__SSE2__)
        _mm_store_ps(run.expect, _mm_add_ss(args, _mm_movehl_ps(args, args)));  // x + width
#else
        run.expect[0] = x + width;
#endif
        return;
    }
    rectangle(x, y, width, height, color, filled);
}

void GRRLIB_Printf(f32 xpos, f32 ypos, u8 data[], u32 color, f32 zoom, const char* text, ...) {
    const Texture* font = findTexture(data);
    if (!font || !frame || !text) return;
    drawing();
    char buffer[1024];
    const char* shown = buffer;
    if (!strchr(text, '%') && strlen(text) < sizeof buffer) {
        shown = text;  // nothing to format
    } else {
        va_list args;
        va_start(args, text);
        vsnprintf(buffer, sizeof buffer, text, args);
        va_end(args);
    }
    if (!(zoom > 0) || zoom > 64) return;
    int glyphs = font->width / 8;
    if (font->height < 8) return;
    int ix, iy;
    if (zoom == 1 && whole(xpos, ix) && whole(ypos, iy)) {
        // Unzoomed at a whole position: texel (tx, ty) of glyph i is pixel
        // (x + 8i + tx, y + ty).
        u32 lastTexel = 0, lastTinted = tinted((const u8*)&lastTexel, color);
        for (long i = 0; shown[i]; i++) {
            unsigned char c = (unsigned char)shown[i];
            if (c >= glyphs || font->blank[c]) continue;
            long left = ix + 8 * i;
            if (left >= W || left + 8 <= 0 || iy >= H || iy + 8 <= 0) continue;
            for (int ty = 0; ty < 8; ty++) {
                const u8* t = font->data + ((size_t)ty * font->width + (size_t)c * 8) * 4;
                for (int tx = 0; tx < 8; tx++, t += 4) {
                    if (!t[3]) continue;
                    u32 texel;
                    memcpy(&texel, t, sizeof texel);
                    if (texel != lastTexel) {
                        lastTexel = texel;
                        lastTinted = tinted(t, color);
                    }
                    plot((int)(left + tx), iy + ty, lastTinted);
                }
            }
        }
        return;
    }
    int cell = (int)floor(8 * zoom + 0.5);
    for (int i = 0; shown[i]; i++) {
        unsigned char c = (unsigned char)shown[i];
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
                plot((int)px, (int)py, tinted(font->data + ((size_t)ty * font->width + (size_t)c * 8 + tx) * 4, color));
            }
        }
    }
}

void GRRLIB_Render(void) {
    void* target = xfb[fbIndex];
    if (frame) {
        drawing();
        revealAll();
        if (target && frame != target) memcpy(target, frame, sizeof(u32) * W * H);
        if (target) {
            VIDEO_SetNextFramebuffer(target);
            VIDEO_Flush();
        }
    }
    VIDEO_WaitVSync();
    // The other buffer left the screen at this retrace: it is the next
    // drawing frame, opaque black.
    fbIndex ^= 1;
    if (frame && frame != ownFrame && xfb[fbIndex]) frame = (u32*)xfb[fbIndex];
    pendAll(BLACK);
}

}  // extern "C"
