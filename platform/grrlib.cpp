// The drawing kit: a 640 by 480 drawing frame of 0xAARRGGBB words, shapes
// painted in call order with source-alpha blending, presented by copying
// into one of two frame buffers of the video interface.
//
// Pixel rules: a filled rectangle covers the pixels whose centres lie inside
// it, so (x, y, w, h) at whole numbers covers columns x to x+w-1 and rows
// y to y+h-1; a line covers every pixel from its first end to its last end
// inclusive; a point covers the pixel it falls in; all clipped to the frame.
#include <math.h>
#include <setjmp.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <png.h>

#include <vector>

#include <grrlib.h>

#include "devices.h"
#include "host.h"

namespace {

const int W = 640;
const int H = 480;

GXRModeObj videoMode = {640, 480, 480};
u32* frame = nullptr;  // the drawing frame
void* xfb[2] = {nullptr, nullptr};
int fbIndex = 0;

// A decoded image, four bytes a pixel in the order R, G, B, A. `data` is malloc'd and belongs to
// `textures` until kit::reset frees it; its address is also the handle that GRRLIB_LoadTexture
// returns and findTexture looks up.
struct Texture {
    u8* data;
    int width, height;
};
std::vector<Texture> textures;

// Mixes each channel by the source's alpha; the 127 rounds the division by 255 to the nearest
// value. White at alpha 128 over black gives (255 * 128 + 127) / 255 = 128 in each channel, stored
// as opaque 0xFF808080.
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

// Clips to the frame itself, so callers may pass any coordinates. Nothing is drawn until
// GRRLIB_Start has made the frame.
inline void plot(int x, int y, u32 color) {
    if (!frame || x < 0 || y < 0 || x >= W || y >= H) return;
    u32& p = frame[y * W + x];
    p = blend(p, color);
}

// Whole-pixel coordinate of a float, kept well inside int range.
inline long pixelOf(double v) {
    // NaN has to be caught before the cast below, which is undefined for it; the result lies far
    // outside the frame.
    if (!(v == v)) return -1000000;  // NaN
    if (v < -1000000.0) return -1000000;
    if (v > 1000000.0) return 1000000;
    // floor rather than a bare cast, which would pull -0.5 into column 0.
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
    // Written as negations so that a NaN size is turned away as well.
    if (!(w > 0) || !(h > 0)) return;
    // Pixel c is covered when x <= c + 0.5 < x + w.
    long x0 = (long)clampEdge(ceil(x - 0.5), W);
    // The last covered column: x = 10 and w = 3 give ceil(9.5) = 10 for x0 and ceil(12.5) - 1 = 12
    // here, three columns in all.
    long x1 = (long)clampEdge(ceil(x + w - 0.5), W) - 1;
    long y0 = (long)clampEdge(ceil(y - 0.5), H);
    long y1 = (long)clampEdge(ceil(y + h - 0.5), H) - 1;
    // clampEdge still lets through values just outside the frame, so the bounds are cut to real
    // rows and columns before they index memory.
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    if (x1 > W - 1) x1 = W - 1;
    if (y1 > H - 1) y1 = H - 1;
    if (x0 > x1 || y0 > y1) return;
    bool opaque = (color >> 24) == 255;
    for (long py = y0; py <= y1; py++) {
        u32* row = frame + py * W;
        if (opaque) {
            for (long px = x0; px <= x1; px++) row[px] = color;
        } else {
            for (long px = x0; px <= x1; px++) row[px] = blend(row[px], color);
        }
    }
}

// Bresenham's algorithm for every direction: `dy` is kept negative, and one turn may step in x, in
// y or in both. From (0, 0) to (2, 1) it plots (0, 0), (1, 1) and (2, 1). The end test follows the
// plot, so a line of no length is one pixel. pixelOf bounds the ends and with them the number of
// turns.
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

// The result points into the vector, so it holds only until the next texture is loaded or the kit
// is reset.
const Texture* findTexture(const u8* data) {
    for (auto& t : textures)
        if (t.data == data) return &t;
    return nullptr;
}

// Length of a PNG stream: its signature and chunks up to IEND.
size_t pngLength(const unsigned char* png) {
    if (png == GRRLIB_font1) return GRRLIB_font1_size;
    static const unsigned char signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    // A length of 0 makes decodePng refuse the data, and GRRLIB_LoadTexture then uses its blank
    // strip.
    if (memcmp(png, signature, 8) != 0) return 0;
    size_t at = 8;
    const size_t limit = 64u << 20;
    while (at + 12 <= limit) {
        size_t len = ((size_t)png[at] << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
        bool end = memcmp(png + at + 4, "IEND", 4) == 0;
        if (len > limit) return 0;
        // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC. The 13 data bytes
        // of IHDR move `at` from 8 to 33.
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
    // `at` never passes `size`, so the subtraction cannot wrap. png_error does not return: it
    // jumps to the setjmp in decodePng.
    if (count > r->size - r->at) png_error(png, "truncated image");
    memcpy(out, r->data + r->at, count);
    r->at += count;
}

// Decodes any PNG colour type to 8-bit RGBA. `width` and `height` are set only on success; after a
// failure `rgba` may already have been resized.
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
    // Built before setjmp, so a jump back from png_error leaves it intact and the return there
    // destroys it normally.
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
    // Gives images without alpha an opaque fourth byte, so that a row has the w * 4 bytes checked
    // below.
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

}  // namespace

namespace kit {
// Returns the kit to its state before GRRLIB_InitVideo. Texture handles given out earlier dangle
// afterwards. The frame buffers came from video::allocate, so they are only forgotten here, not
// freed.
void reset() {
    free(frame);
    frame = nullptr;
    xfb[0] = xfb[1] = nullptr;
    fbIndex = 0;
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
    for (int i = 0; i < W * H; i++) ((u32*)xfb[0])[i] = ((u32*)xfb[1])[i] = 0xFF000000u;
    VIDEO_SetNextFramebuffer(xfb[0]);
    VIDEO_Flush();
    // Buffer 0 has just been handed to the video interface, so the first GRRLIB_Render copies into
    // buffer 1.
    fbIndex = 1;
}

void GRRLIB_Start(void) {
    if (!frame) frame = (u32*)malloc(sizeof(u32) * W * H);
    for (int i = 0; i < W * H; i++) frame[i] = 0xFF000000u;
}

u8* GRRLIB_LoadTexture(const unsigned char my_png[]) {
    std::vector<u8> rgba;
    int w = 0, h = 0;
    size_t size = my_png ? pngLength(my_png) : 0;
    if (!my_png || !decodePng(my_png, size, rgba, w, h)) {
        // No error result: an image that does not decode is a blank strip.
        w = 1024;
        h = 8;
        // Alpha 0 everywhere: text in this font leaves the frame unchanged, while the strip still
        // has room for 128 glyphs.
        rgba.assign((size_t)w * h * 4, 0);
    }
    u8* data = (u8*)malloc(rgba.size());
    memcpy(data, rgba.data(), rgba.size());
    textures.push_back({data, w, h});
    return data;
}

void GRRLIB_FillScreen(u32 color) {
    // Called even when there is no frame to paint, since the pass trace counts on fills to tell
    // passes apart.
    if (host::onFill) host::onFill();
    // Reaches columns -40 to 639 and rows -40 to 479, which clipping cuts to the whole frame. A
    // translucent colour blends with what is there.
    fillRect(-40, -40, 680, 520, color);
}

void GRRLIB_Plot(f32 x, f32 y, u32 color) { plot((int)pixelOf(x), (int)pixelOf(y), color); }

void GRRLIB_Line(f32 x1, f32 y1, f32 x2, f32 y2, u32 color) { line(x1, y1, x2, y2, color); }

void GRRLIB_Rectangle(f32 x, f32 y, f32 width, f32 height, u32 color, u8 filled) {
    if (filled) {
        fillRect(x, y, width, height, color);
    } else {
        // The sides run through x + width and y + height inclusive: at x = 0 a width of 10 reaches
        // column 10, where the filled form stops at 9.
        line(x, y, x + width, y, color);
        line(x + width, y, x + width, y + height, color);
        line(x + width, y + height, x, y + height, color);
        line(x, y + height, x, y, color);
    }
}

void GRRLIB_Printf(f32 xpos, f32 ypos, u8 data[], u32 color, f32 zoom, const char* text, ...) {
    const Texture* font = findTexture(data);
    if (!font || !frame || !text) return;
    char buffer[1024];
    va_list args;
    va_start(args, text);
    vsnprintf(buffer, sizeof buffer, text, args);
    va_end(args);
    if (!(zoom > 0) || zoom > 64) return;
    int glyphs = font->width / 8;
    int cell = (int)floor(8 * zoom + 0.5);
    for (int i = 0; buffer[i]; i++) {
        unsigned char c = (unsigned char)buffer[i];
        // A character without a glyph draws nothing but keeps its place, as positions follow from
        // `i`.
        if (c >= glyphs || font->height < 8) continue;
        // Each glyph is scaled about a centre 4 pixels in from its position: at zoom 1 the first
        // starts at xpos, at zoom 2 at xpos - 4.
        double cx = xpos + 8.0 * zoom * i + 4, cy = ypos + 4;
        double left = cx - 4.0 * zoom, top = cy - 4.0 * zoom;
        long px0 = (long)ceil(left - 0.5), py0 = (long)ceil(top - 0.5);
        for (int dy = 0; dy < cell; dy++) {
            long py = py0 + dy;
            // Samples the font at the pixel's centre: at zoom 2, three rows below a whole-numbered
            // top, floor(3.5 / 2) = 1.
            int ty = (int)floor((py + 0.5 - top) / zoom);
            if (ty < 0 || ty > 7 || py < 0 || py >= H) continue;
            for (int dx = 0; dx < cell; dx++) {
                long px = px0 + dx;
                int tx = (int)floor((px + 0.5 - left) / zoom);
                if (tx < 0 || tx > 7 || px < 0 || px >= W) continue;
                // Glyphs lie side by side in one strip, 8 columns each, so 'A' (65) starts at
                // column 520.
                const u8* t = font->data + ((size_t)ty * font->width + (size_t)c * 8 + tx) * 4;
                // The texel scales the colour channel by channel, so a white opaque texel gives
                // `color` itself.
                u32 r = t[0] * ((color >> 16) & 255) / 255;
                u32 g = t[1] * ((color >> 8) & 255) / 255;
                u32 b = t[2] * (color & 255) / 255;
                u32 a = t[3] * (color >> 24) / 255;
                plot((int)px, (int)py, (a << 24) | (r << 16) | (g << 8) | b);
            }
        }
    }
}

void GRRLIB_Render(void) {
    if (frame && xfb[fbIndex]) {
        memcpy(xfb[fbIndex], frame, sizeof(u32) * W * H);
        // The next picture starts from black, so whatever should stay visible has to be drawn
        // again.
        for (int i = 0; i < W * H; i++) frame[i] = 0xFF000000u;
        VIDEO_SetNextFramebuffer(xfb[fbIndex]);
        VIDEO_Flush();
    }
    VIDEO_WaitVSync();
    // Flips after the wait, so the next call copies into the other buffer and not the one just
    // presented.
    fbIndex ^= 1;
}

}  // extern "C"
