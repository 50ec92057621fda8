// The drawing kit: a 640 by 480 drawing frame of 0xAARRGGBB words, presented
// by handing the frame to the video interface; the two frame buffers take
// turns as the drawing frame, and the next one starts opaque black.
//
// Nothing is painted until the frame is presented: the calls are kept as a
// picture (kit_picture.h), which a whole-frame fill in an opaque colour
// starts afresh, so what it covers is dropped without being painted. At
// presentation the picture is compared with the one the frame buffer holds
// from its last turn, and only the part of the frame where they may differ
// is painted (kit_raster.h), all of the picture's shapes within it. A
// picture that grows very long without a fill is painted as it goes.
//
// Opaque rectangles at whole coordinates that continue a row of equal ones,
// as the display's squares do, are kept together: joining one is a
// comparison of its x with the one expected in its place, one of a word made
// of its y, width and height, and a store of its colour. Built with
// link-time optimisation, that much is done in the caller's own loop.
#include <math.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <utility>

#include <grrlib.h>

#include "devices.h"
#include "host.h"
#include "kit_picture.h"
#include "kit_raster.h"
#include "kit_texture.h"

using kit::Picture;
using kit::Shape;
using kit::Shaped;

namespace {

const int W = kit::FRAME_W;
const int H = kit::FRAME_H;
const u32 BLACK = 0xFF000000u;

GXRModeObj videoMode = {640, 480, 480};
void* xfb[2] = {nullptr, nullptr};
int fbIndex = 0;            // xfb[fbIndex] is the drawing frame
u32* frame = nullptr;       // the drawing frame
u32* ownFrame = nullptr;    // the drawing frame when there are no frame buffers

// The picture being drawn, and the one each frame buffer shows, where known.
Picture drawn;
Picture held[2];
bool heldKnown[2] = {false, false};
// Part of the picture is painted into the drawing frame already (all of
// the frame's area, from the picture's base); `drawn` holds what follows.
bool painting = false;
kit::Area changed;
const kit::Area wholeFrame = kit::Area::everything();

// Limits of a picture before it is painted as it goes.
const size_t MAX_SHAPES = 1 << 16;
const size_t MAX_COLORS = 1 << 20;
const size_t MAX_CHARS = 1 << 20;

// Opaque rectangles at whole coordinates, all w by h on rows y to y+h-1,
// each starting where the one before it ends: the last shape of the
// picture, its colours stored as they come. A rectangle joins when its x
// equals the one expected in its place and its y, width and height are
// those of the row (rowKey). The x expected in each place is kept in a
// table, NaN past the last place, read at a fixed distance from the place's
// colour: so the only thing a join changes is one pointer (two pointers,
// kept side by side, were moved together as one vector and ran at a third
// of the speed). Rows start within RUN_LIMIT pixels of the frame and hold at
// most RUN_MAX rectangles, so these floats are exact.
const int RUN_MAX = 128;
const int RUN_LIMIT = 4096;

inline u32 bitsOf(f32 v) {
    u32 b;
    memcpy(&b, &v, sizeof b);
    return b;
}

// y, width and height as one word. Two of these are equal only when the
// three floats are, bit for bit, as long as the lowest 11 bits of each are
// clear, as they are in every whole number up to 4096 in size (a row's);
// any other float sets the top bit, which no row's word has. A caller
// whose y, width and height stay the same works this out once.
inline uint64_t rowKey(f32 y, f32 width, f32 height) {
    u32 by = bitsOf(y), bw = bitsOf(width), bh = bitsOf(height);
    uint64_t odd = ((by | bw | bh) & 0x7FFu) != 0;
    return (uint64_t)(by >> 11) | (uint64_t)(bw >> 11) << 21 | (uint64_t)(bh >> 11) << 42 | odd << 63;
}

// The x of each place of a row from x by w, x + k w, then NaN; kept for the
// last few rows' x and w (the display's, the keypad's), so that starting a
// row seldom works them out.
struct RowPlaces {
    int x = 0, w = 0;
    bool known = false;
    f32 at[RUN_MAX + 1];
};
const int PLACES_KEPT = 4;
RowPlaces placesKept[PLACES_KEPT];
int placesNext = 0;  // the one to replace next

const f32* placesOf(int x, int w) {
    for (RowPlaces& p : placesKept)
        if (p.known && p.x == x && p.w == w) return p.at;
    RowPlaces& p = placesKept[placesNext];
    placesNext = (placesNext + 1) % PLACES_KEPT;
    for (int k = 0; k < RUN_MAX; k++) p.at[k] = (f32)(x + k * w);
    p.at[RUN_MAX] = NAN;
    p.x = x;
    p.w = w;
    p.known = true;
    return p.at;
}

// With no row, the next colour's place is `noRow`, and the x expected
// there `never`.
u32 noRow;
const f32 never = NAN;

struct Run {
    uint64_t key;       // rowKey of the row
    u32* next;          // where the next colour goes
    uintptr_t toPlace;  // from there to the x expected of it (placesOf)
};
const Run NO_RUN = {0, &noRow, (uintptr_t)&never - (uintptr_t)&noRow};
Run run = NO_RUN;

void forgetRun() { run = NO_RUN; }

// The x expected of the rectangle whose colour goes to `slot`.
inline f32 expectedAt(const u32* slot) { return *(const f32*)((uintptr_t)slot + run.toPlace); }

// Before any other shape: the row's length into its shape.
inline void endRun() {
    if (run.next == &noRow) return;
    Shaped& s = drawn.shapes.back();
    s.count = (u32)(run.next - (drawn.colors.data() + s.first));
    drawn.used = s.first + s.count;
    forgetRun();
}

// A frame buffer's picture is no longer known once it is painted as a
// picture goes, or copied over.
void forgetHeld(const u32* target) {
    for (int i = 0; i < 2; i++)
        if (target && target == xfb[i]) {
            heldKnown[i] = false;
            held[i].clear(BLACK);
        }
}

// Paints what the picture has so far and goes on from an empty one.
void paintSoFar() {
    if (!painting) {
        forgetHeld(frame);
        kit::raster::begin(frame, drawn.base, wholeFrame);
        painting = true;
    }
    kit::paint(drawn);
    drawn.clear(drawn.base);
}

// A new shape at the end of the picture, with room for `chars` characters
// after those the picture has.
Shaped& add(Shape shape, u32 color, size_t chars = 0) {
    endRun();
    if (drawn.shapes.size() >= MAX_SHAPES || drawn.chars.size() + chars > MAX_CHARS) paintSoFar();
    Shaped s = {};
    s.shape = shape;
    s.color = color;
    drawn.shapes.push_back(s);
    return drawn.shapes.back();
}

void startRun(int x, int y, int w, int h, u32 color) {
    endRun();
    if (drawn.shapes.size() >= MAX_SHAPES) paintSoFar();
    if (drawn.used + RUN_MAX > drawn.colors.size()) {
        if (drawn.colors.size() >= MAX_COLORS) paintSoFar();
        else drawn.colors.resize(drawn.colors.empty() ? 16384 : 2 * drawn.colors.size());
    }
    Shaped s = {};
    s.shape = Shape::Squares;
    s.x = x;
    s.y = y;
    s.w = w;
    s.h = h;
    s.first = (u32)drawn.used;
    drawn.shapes.push_back(s);
    u32* colors = drawn.colors.data() + drawn.used;
    colors[0] = color;
    run.next = colors + 1;
    run.toPlace = (uintptr_t)placesOf(x, w) - (uintptr_t)colors;
    run.key = rowKey((f32)y, (f32)w, (f32)h);
}

// A float that is a whole number well inside int range, as an int.
inline bool whole(f32 v, int& out) {
    if (!(v >= -16777216.0f && v <= 16777216.0f)) return false;
    int i = (int)v;
    if ((f32)i != v) return false;
    out = i;
    return true;
}

// Every rectangle that does not join the row being gathered.
__attribute__((noinline)) void rectangle(f32 x, f32 y, f32 width, f32 height, u32 color, u8 filled) {
    if (!frame || (color >> 24) == 0) return;
    Shape shape = Shape::Outline;
    if (filled) {
        int ix, iy, iw, ih;
        if ((color >> 24) == 255 && whole(x, ix) && whole(y, iy) && whole(width, iw) && whole(height, ih)) {
            if (iw <= 0 || ih <= 0) return;
            if (ix >= -RUN_LIMIT && ix <= RUN_LIMIT && iy >= -RUN_LIMIT && iy <= RUN_LIMIT && iw <= RUN_LIMIT &&
                ih <= RUN_LIMIT) {
                startRun(ix, iy, iw, ih, color);
                return;
            }
        }
        shape = Shape::Rect;
    }
    Shaped& s = add(shape, color);
    s.v[0] = x;
    s.v[1] = y;
    s.v[2] = width;
    s.v[3] = height;
}

}  // namespace

namespace kit {
void reset() {
    free(ownFrame);
    ownFrame = nullptr;
    frame = nullptr;
    xfb[0] = xfb[1] = nullptr;  // the video interface frees them
    fbIndex = 0;
    forgetRun();
    drawn.clear(BLACK);
    for (int i = 0; i < 2; i++) {
        held[i].clear(BLACK);
        heldKnown[i] = false;
    }
    painting = false;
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
        u32* p = (u32*)xfb[i];
        for (int k = 0; k < W * H; k++) p[k] = BLACK;
        held[i].clear(BLACK);
        heldKnown[i] = true;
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
    forgetRun();
    drawn.clear(BLACK);
    painting = false;
}

u8* GRRLIB_LoadTexture(const unsigned char my_png[]) { return kit::loadTexture(my_png).data; }

void GRRLIB_FillScreen(u32 color) {
    if (host::onFill) host::onFill();
    if (!frame) return;
    u32 a = color >> 24;
    if (a == 255) {
        // Covers everything drawn so far.
        forgetRun();
        drawn.clear(color);
        painting = false;
    } else if (a != 0) {
        add(Shape::Blend, color);
    }
}

void GRRLIB_Plot(f32 x, f32 y, u32 color) {
    if (!frame || (color >> 24) == 0) return;
    Shaped& s = add(Shape::Point, color);
    s.v[0] = x;
    s.v[1] = y;
}

void GRRLIB_Line(f32 x1, f32 y1, f32 x2, f32 y2, u32 color) {
    if (!frame || (color >> 24) == 0) return;
    Shaped& s = add(Shape::Line, color);
    s.v[0] = x1;
    s.v[1] = y1;
    s.v[2] = x2;
    s.v[3] = y2;
}

void GRRLIB_Rectangle(f32 x, f32 y, f32 width, f32 height, u32 color, u8 filled) {
    u32* next = run.next;
    if (x == expectedAt(next) && rowKey(y, width, height) == run.key && filled && color >= 0xFF000000u) {
        *next = color;
        run.next = next + 1;
        return;
    }
    rectangle(x, y, width, height, color, filled);
}

void GRRLIB_Printf(f32 xpos, f32 ypos, u8 data[], u32 color, f32 zoom, const char* text, ...) {
    const kit::Texture* font = kit::findTexture(data);
    if (!font || !frame || !text) return;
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
    if (!(zoom > 0) || zoom > 64 || font->height < 8 || (color >> 24) == 0) return;
    size_t n = strlen(shown);
    if (n == 0) return;
    Shaped& s = add(Shape::Text, color, n);
    u32 first = (u32)drawn.chars.size();
    drawn.chars.insert(drawn.chars.end(), shown, shown + n);
    s.v[0] = xpos;
    s.v[1] = ypos;
    s.v[2] = zoom;
    s.first = first;
    s.count = (u32)n;
    s.font = font;
}

void GRRLIB_Render() {
    void* target = xfb[fbIndex];
    if (frame) {
        endRun();
        bool own = frame != target;
        if (painting) {
            kit::paint(drawn);
            kit::raster::finish();
            painting = false;
        } else {
            // Only where the picture differs from the one the frame holds.
            bool known = !own && heldKnown[fbIndex];
            if (known) {
                changed.clear();
                kit::difference(held[fbIndex], drawn, changed);
            }
            const kit::Area& area = known ? changed : wholeFrame;
            if (area.any) {
                kit::raster::begin(frame, drawn.base, area);
                kit::paint(drawn);
                kit::raster::finish();
            }
            if (!own) {
                std::swap(held[fbIndex], drawn);
                heldKnown[fbIndex] = true;
            }
        }
        if (target && own) {
            memcpy(target, frame, sizeof(u32) * W * H);
            forgetHeld((const u32*)target);
        }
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
    drawn.clear(BLACK);
}

}  // namespace kit
