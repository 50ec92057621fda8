// The drawing kit: a 640 by 480 drawing frame of 0xAARRGGBB words, presented
// by handing the frame to the video interface; the two frame buffers take
// turns as the drawing frame, and the next one starts opaque black.
//
// A frame's calls are kept in order and painted when it is presented
// (kit_raster.h has the pixel rules). A whole-frame fill in an opaque
// colour covers everything before it, so it starts the list afresh: of the
// game passes drawn for one presented frame, only the last is painted. A
// list that grows very long without such a fill is painted as it goes.
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include <grrlib.h>

#include "devices.h"
#include "host.h"
#include "kit_raster.h"
#include "kit_texture.h"

namespace {

const int W = kit::FRAME_W;
const int H = kit::FRAME_H;
const u32 BLACK = 0xFF000000u;

GXRModeObj videoMode = {640, 480, 480};
void* xfb[2] = {nullptr, nullptr};
int fbIndex = 0;            // xfb[fbIndex] is the drawing frame
u32* frame = nullptr;       // the drawing frame
u32* ownFrame = nullptr;    // the drawing frame when there are no frame buffers

enum class Shape : u8 { Rect, Outline, Line, Point, Text, Blend };

// One call: Rect and Outline x, y, width, height; Line x1, y1, x2, y2;
// Point x, y; Text x, y, zoom, its characters and font in `texts`; Blend,
// a translucent whole-frame fill, none.
struct Call {
    Shape shape;
    u32 color;
    f32 v[4];
};
struct Text {
    const kit::Texture* font;
    size_t first, count;  // in `chars`
};

// The frame's list: the colour of the whole frame under it (unless
// `painted`: the frame holds the part of the list painted so far), then the
// calls; the texts in the order of their calls.
u32 base = BLACK;
bool painted = false;
std::vector<Call> calls;
std::vector<Text> texts;
std::vector<char> chars;

// Lengths of a list before it is painted as it goes.
const size_t MAX_CALLS = 1 << 16;
const size_t MAX_CHARS = 1 << 20;

void startList(u32 color) {
    base = color;
    painted = false;
    calls.clear();
    texts.clear();
    chars.clear();
}

// Whether `next` is a rectangle of the colour and rows of `first` from the
// right edge of the ones before it, each wider than nothing.
bool continues(const Call& next, const Call& first, double right) {
    return next.shape == Shape::Rect && next.color == first.color && next.v[1] == first.v[1] &&
           next.v[3] == first.v[3] && next.v[0] == right && first.v[2] > 0 && next.v[2] > 0;
}

// Paints the list into the drawing frame and goes on from an empty one.
void paintList() {
    if (!painted) kit::raster::fill(frame, base);
    painted = true;
    size_t text = 0;
    for (size_t i = 0; i < calls.size(); i++) {
        const Call& c = calls[i];
        const f32* v = c.v;
        switch (c.shape) {
        case Shape::Rect: {
            // Rectangles side by side on the same rows in one colour, as the
            // display's squares are, cover the pixels of one from the first's
            // left edge to the last's right edge: they are painted as one.
            double right = (double)v[0] + v[2];
            while (i + 1 < calls.size() && continues(calls[i + 1], c, right)) {
                i++;
                right = (double)calls[i].v[0] + calls[i].v[2];
            }
            kit::raster::rectangle(frame, v[0], v[1], right, (double)v[1] + v[3], c.color);
            break;
        }
        case Shape::Outline: kit::raster::outline(frame, v[0], v[1], v[2], v[3], c.color); break;
        case Shape::Line: kit::raster::line(frame, v[0], v[1], v[2], v[3], c.color); break;
        case Shape::Point: kit::raster::point(frame, v[0], v[1], c.color); break;
        case Shape::Blend: kit::raster::fill(frame, c.color); break;
        case Shape::Text: {
            const Text& t = texts[text++];
            kit::raster::text(frame, *t.font, v[0], v[1], c.color, v[2], &chars[t.first], t.count);
            break;
        }
        }
    }
    calls.clear();
    texts.clear();
    chars.clear();
}

// A call at the end of the list; one that paints nothing is left out.
void add(Shape shape, u32 color, f32 a = 0, f32 b = 0, f32 c = 0, f32 d = 0) {
    if (!frame || (color >> 24) == 0) return;
    if (calls.size() >= MAX_CALLS) paintList();
    calls.push_back({shape, color, {a, b, c, d}});
}

}  // namespace

namespace kit {
void reset() {
    free(ownFrame);
    ownFrame = nullptr;
    frame = nullptr;
    xfb[0] = xfb[1] = nullptr;  // the video interface frees them
    fbIndex = 0;
    startList(BLACK);
    resetTextures();
    rmode = nullptr;
}
}  // namespace kit

extern "C" {
GXRModeObj* rmode = nullptr;
}

namespace kit {

void GRRLIB_InitVideo() {
    rmode = &videoMode;
    for (int i = 0; i < 2; i++) {
        xfb[i] = video::allocate(W, H, 4);
        raster::fill((u32*)xfb[i], BLACK);
    }
    VIDEO_SetNextFramebuffer(xfb[0]);
    VIDEO_Flush();
    fbIndex = 1;
}

void GRRLIB_Start() {
    if (xfb[fbIndex]) {
        frame = (u32*)xfb[fbIndex];
    } else {
        if (!ownFrame) ownFrame = (u32*)malloc(sizeof(u32) * W * H);
        frame = ownFrame;
    }
    startList(BLACK);
}

u8* GRRLIB_LoadTexture(const unsigned char my_png[]) { return kit::loadTexture(my_png).data; }

void GRRLIB_FillScreen(u32 color) {
    if (host::onFill) host::onFill();
    if (frame && (color >> 24) == 255) startList(color);
    else add(Shape::Blend, color);
}

void GRRLIB_Plot(f32 x, f32 y, u32 color) { add(Shape::Point, color, x, y); }

void GRRLIB_Line(f32 x1, f32 y1, f32 x2, f32 y2, u32 color) { add(Shape::Line, color, x1, y1, x2, y2); }

void GRRLIB_Rectangle(f32 x, f32 y, f32 width, f32 height, u32 color, u8 filled) {
    add(filled ? Shape::Rect : Shape::Outline, color, x, y, width, height);
}

void GRRLIB_Printf(f32 xpos, f32 ypos, u8 data[], u32 color, f32 zoom, const char* text, ...) {
    const kit::Texture* font = kit::findTexture(data);
    if (!font || !frame || !text || !(zoom > 0) || zoom > 64 || (color >> 24) == 0) return;
    char buffer[1024];
    va_list args;
    va_start(args, text);
    vsnprintf(buffer, sizeof buffer, text, args);
    va_end(args);
    size_t n = strlen(buffer);
    if (n == 0) return;
    if (chars.size() + n > MAX_CHARS) paintList();
    add(Shape::Text, color, xpos, ypos, zoom);
    texts.push_back({font, chars.size(), n});
    chars.insert(chars.end(), buffer, buffer + n);
}

void GRRLIB_Render() {
    void* target = xfb[fbIndex];
    if (frame) {
        paintList();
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
    startList(BLACK);
}

}  // namespace kit
