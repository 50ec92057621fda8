/*
 * Sends rows of pixels to an SDL window through Xlib, reusing one small image. start has ready
 * build the image and graphics context, or keep those already made for the same display and
 * window, then works out the visible rectangle; fill and putRow draw with them and finish flushes
 * the requests. While display is null, as before the first start and after reset, drawing does
 * nothing. Without POINTCHIP_HAVE_X11, start returns false and the rest are empty.
 */
#include "window_band.h"

#include <stdlib.h>
#include <string.h>

#ifdef POINTCHIP_HAVE_X11
#include <SDL_syswm.h>
#include <X11/Xutil.h>
#endif

#include <algorithm>

namespace band {

#ifdef POINTCHIP_HAVE_X11

namespace {

Display* display = nullptr;
Window window = 0;
GC gc = nullptr;
XImage* image = nullptr;  // ROWS rows of WIDEST pixels
int screenW = 0, screenH = 0;
Window root = 0;

// These masks match 0xAARRGGBB words, so pixels go out without conversion.
bool trueColour(const XWindowAttributes& a) {
    const Visual* v = a.visual;
    return v && (a.depth == 24 || a.depth == 32) && v->red_mask == 0xFF0000 && v->green_mask == 0x00FF00 &&
           v->blue_mask == 0x0000FF;
}

// The band for the window, made once.
bool ready(SDL_Window* sdlWindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(sdlWindow, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    if (image && display == info.info.x11.display && window == info.info.x11.window) return true;
    reset();
    XWindowAttributes a;
    if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &a) || !trueColour(a)) return false;
    // From malloc because XDestroyImage releases the data with free.
    char* data = (char*)malloc(sizeof(u32) * WIDEST * ROWS);
    if (!data) return false;
    image = XCreateImage(info.info.x11.display, a.visual, a.depth, ZPixmap, 0, data, WIDEST, ROWS, 32,
                         (int)sizeof(u32) * WIDEST);
    if (!image) {
        free(data);
        return false;
    }
    // The words are this machine's; Xlib turns them into the server's order.
    const u32 one = 1;
    image->byte_order = *(const unsigned char*)&one ? LSBFirst : MSBFirst;
    display = info.info.x11.display;
    window = info.info.x11.window;
    gc = XCreateGC(display, window, 0, nullptr);
    root = a.root;
    screenW = WidthOfScreen(a.screen);
    screenH = HeightOfScreen(a.screen);
    return true;
}

}  // namespace

bool start(SDL_Window* sdlWindow, SDL_Rect& visible) {
    if (!ready(sdlWindow)) return false;
    int rx = 0, ry = 0;
    Window child;
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, window, &a) || !XTranslateCoordinates(display, window, root, 0, 0, &rx, &ry, &child))
        return false;
    // With the window's left edge at -100 on a screen 1920 wide and a width of 2000, x0 is 100 and
    // x1 is min(2000, 2020) = 2000, so 1900 columns show.
    int x0 = std::max(0, -rx), y0 = std::max(0, -ry);
    int x1 = std::min(a.width, screenW - rx), y1 = std::min(a.height, screenH - ry);
    // A window wholly off the screen would give negative sizes; they become 0.
    visible = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    return true;
}

void fill(const SDL_Rect& r) {
    if (!display || r.w <= 0 || r.h <= 0) return;
    XSetForeground(display, gc, 0);
    XFillRectangle(display, window, gc, r.x, r.y, (unsigned)r.w, (unsigned)r.h);
}

void putRow(const u32* pixels, int count, int x, int top, int bottom) {
    if (!display || count <= 0 || top >= bottom) return;
    count = std::min(count, WIDEST);
    u32* rows = (u32*)image->data;
    int filled = std::min(ROWS, bottom - top);
    for (int r = 0; r < filled; r++) {
        u32* out = rows + (size_t)r * WIDEST;
        if (r == 0) {
            // The top byte is set so that a 32-bit visual with alpha shows the row opaque.
            for (int i = 0; i < count; i++) out[i] = pixels[i] | 0xFF000000u;
        } else {
            memcpy(out, rows, sizeof(u32) * count);
        }
    }
    // One filled band serves the whole span: rows 10 to 50 go out at 10, 26 and 42, with heights
    // 16, 16 and 8.
    for (int y = top; y < bottom; y += filled)
        XPutImage(display, window, gc, image, 0, 0, x, y, (unsigned)count, (unsigned)std::min(filled, bottom - y));
}

void finish() {
    if (display) XFlush(display);
}

void reset() {
    if (image) XDestroyImage(image);  // its data too
    // Needs display, so it is cleared only afterwards.
    if (gc) XFreeGC(display, gc);
    image = nullptr;
    gc = nullptr;
    display = nullptr;
    window = 0;
}

#else

bool start(SDL_Window*, SDL_Rect&) { return false; }
void fill(const SDL_Rect&) {}
void putRow(const u32*, int, int, int, int) {}
void finish() {}
void reset() {}

#endif

}  // namespace band
