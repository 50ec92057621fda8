// The window side of the video interface: an SDL window showing the frame
// buffer on screen, retraces paced at 60 Hz. The 640 by 480 picture is as
// large as 4:3 allows in the window, or scaled by the largest whole factor
// that fits when a scale is given, centred on black; the window is never
// made smaller than the picture's own size, and starts no larger than the
// display's usable area.
//
// The window shows its picture through the window's own surface (shared
// memory with the X server where there is one), without a 3D renderer: at
// every retrace the rows of the frame buffer on screen that differ from the
// picture in the window are copied into it, scaled, and only they are sent
// on. A frame buffer of 32-bit words is read as it is, others are converted
// first. The black borders around the picture are painted only when the
// surface changes.
//
// The picture is placed in the part of the surface that the window really
// shows. Without a window manager, fullscreen gives a surface of the
// screen's size while the X window keeps its own; the window's own size,
// asked of the X server, is the one that counts.
//
// The picture is at most MAX_SCALE times the frame, as --scale is. A window
// larger than that picture (which a window manager does not allow, but
// nothing stops without one) shows it centred on black, drawn straight into
// the X window a band of rows at a time (window_band.cpp): the window
// surface, as large as the window, is never made for it.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <SDL.h>
#ifdef POINTCHIP_HAVE_X11
#include <SDL_syswm.h>
#endif

#include <algorithm>
#include <string>
#include <vector>

#include "devices.h"
#include "host.h"
#include "icon.h"
#include "quote.h"
#include "window_band.h"

#if !SDL_VERSION_ATLEAST(2, 26, 0)
// Before SDL 2.26 a window's size in pixels is its size.
#define SDL_GetWindowSizeInPixels SDL_GetWindowSize
#endif

namespace {

const int SCREEN_W = 640;
const int SCREEN_H = 480;
const long long RETRACE_NS = 1000000000LL / 60;
// The largest picture, and so the largest window surface.
const int LARGEST_W = SCREEN_W * host::MAX_SCALE;
const int LARGEST_H = SCREEN_H * host::MAX_SCALE;

SDL_Window* sdlWindow = nullptr;
std::vector<u32> converted;  // a frame buffer converted to 0xAARRGGBB words
std::vector<u32> inWindow;   // the picture in the window surface, as it was read
SDL_Rect picture = {0, 0, SCREEN_W, SCREEN_H};
std::vector<int> columnOf;   // per column of the picture, the frame column it shows
int shownW = 0, shownH = 0;  // the size the window really has; 0 when unknown
bool bandFresh = true;       // a window drawn a band at a time is to be drawn whole
SDL_Rect bandPicture = {0, 0, 0, 0}, bandVisible = {0, 0, 0, 0};  // as it was drawn last
std::vector<u32> scaledRow;  // a row of the picture drawn a band at a time
int windowedW = 0, windowedH = 0;  // the window's size before fullscreen
struct {
    const void* pixels;
    int w, h, pitch;
    SDL_Rect picture;
} painted = {nullptr, 0, 0, 0, {0, 0, 0, 0}};  // the surface whose borders are painted
struct timespec nextDeadline;

// Set once the X server is gone (it ended, or the session closed): nothing
// more can be asked of it.
bool displayLost = false;

// At every exit through exit(): the window closed and SDL shut down, which
// gives back what it holds (its bus connections, the X display's state).
// Not once the display is lost: closing the window through it would wait
// for the server's answer for good.
void closeWindow() {
    if (displayLost) return;
    band::reset();
    if (sdlWindow) SDL_DestroyWindow(sdlWindow);
    sdlWindow = nullptr;
    SDL_Quit();
}

#ifdef POINTCHIP_HAVE_X11
// Xlib's end of a connection that broke: the run ends with status 1, its
// outputs written, saying so.
int loseDisplay(Display* display) {
    displayLost = true;
    fprintf(stderr, "pointchip: the display %s was lost\n", quotedName(DisplayString(display)).c_str());
    exit(1);
}
#endif

void fail(const char* what) {
    fprintf(stderr,
            "pointchip: cannot open a window: %s: %s\n"
            "pointchip: to run without a display, use the headless mode: pointchip --headless\n",
            what, SDL_GetError());
    exit(1);
}

// Why no display could be had: the displays the environment names could
// not be opened, or it names none.
std::string noDisplay() {
    std::vector<std::string> named;
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = getenv(variable);
        if (value && *value) named.push_back(quotedName(value) + " named by " + variable);
    }
    if (named.empty()) return "no display found (DISPLAY and WAYLAND_DISPLAY are not set)";
    if (named.size() == 1) return "cannot open the display " + named[0];
    return "cannot open the display " + named[0] + ", nor the display " + named[1];
}

// SDL_Init, with whatever the libraries under SDL print on the way (such as
// a display server's complaint about the environment) kept off stderr: what
// went wrong is told by SDL_GetError.
int initQuietly() {
    fflush(stderr);
    int saved = dup(2);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null >= 0) dup2(null, 2);
    int result = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
    if (saved >= 0 && null >= 0) dup2(saved, 2);
    if (null >= 0) close(null);
    if (saved >= 0) close(saved);
    return result;
}

// The largest whole scale whose window fits the display's usable area (with
// room for a title bar), at least 1; 0 when the area is not known.
int fittingScale(SDL_Rect& usable) {
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 0;
    int scale = 1;
    while (SCREEN_W * (scale + 1) <= usable.w && SCREEN_H * (scale + 1) <= usable.h - 40) scale++;
    return scale;
}

// The scale the window starts at: the one asked for, as long as its window
// fits the display's usable area, else the largest that does (the picture
// stays whole in it), saying so.
int startScale() {
    SDL_Rect usable;
    int fitting = fittingScale(usable);
    int asked = host::config().scale;
    if (asked <= 0) return fitting > 0 ? fitting : 1;
    if (fitting == 0 || asked <= fitting) return asked;
    fprintf(stderr,
            "pointchip: --scale %d would make a window of %d x %d, larger than the screen's usable %d x %d: "
            "the window starts at scale %d\n",
            asked, SCREEN_W * asked, SCREEN_H * asked, usable.w, usable.h, fitting);
    return fitting;
}

void setIcon() {
    static u32 pixels[ICON_SIZE * ICON_SIZE];
    iconPixels(pixels);
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels, ICON_SIZE, ICON_SIZE, 32, ICON_SIZE * 4,
                                                           SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    SDL_SetWindowIcon(sdlWindow, icon);
    SDL_FreeSurface(icon);
}

// Asks the window system for the size the window really has.
void measureWindow() {
    shownW = shownH = 0;
#ifdef POINTCHIP_HAVE_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(sdlWindow, &info) && info.subsystem == SDL_SYSWM_X11) {
        XWindowAttributes a;
        if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &a)) {
            shownW = a.width;
            shownH = a.height;
        }
    }
#endif
    painted.pixels = nullptr;
    bandFresh = true;
}

// The picture in a window of w by h pixels, centred.
void placePicture(int w, int h) {
    int pw, ph;
    if (host::config().scale > 0) {
        int scale = std::max(1, std::min({w / SCREEN_W, h / SCREEN_H, host::MAX_SCALE}));
        pw = SCREEN_W * scale;
        ph = SCREEN_H * scale;
    } else if (w * 3 <= h * 4) {
        pw = std::min(std::max(w, 4), LARGEST_W);
        ph = pw * 3 / 4;
    } else {
        ph = std::min(std::max(h, 3), LARGEST_H);
        pw = ph * 4 / 3;
    }
    if (pw != picture.w || (int)columnOf.size() != pw) {
        columnOf.resize(pw);
        for (int x = 0; x < pw; x++) columnOf[x] = (int)((long long)x * SCREEN_W / pw);
    }
    picture = {(w - pw) / 2, (h - ph) / 2, pw, ph};
}

// The first row of the picture that shows frame row y; frame rows y to
// y + 1 fill picture rows rowTop(y) to rowTop(y + 1).
int rowTop(int y) { return (int)(((long long)y * picture.h + SCREEN_H - 1) / SCREEN_H); }

void toggleFullscreen() {
    if (SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_FULLSCREEN_DESKTOP) {
        SDL_SetWindowFullscreen(sdlWindow, 0);
        // Back to the size it had, also where fullscreen never took.
        if (windowedW > 0) SDL_SetWindowSize(sdlWindow, windowedW, windowedH);
    } else {
        SDL_GetWindowSize(sdlWindow, &windowedW, &windowedH);
        SDL_SetWindowFullscreen(sdlWindow, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    measureWindow();
}

// Row y of the picture, 640 words of 0xAARRGGBB, into a surface of 32-bit
// pixels with red, green and blue where the words have them, scaled; the
// picture lies inside the surface.
void copyRowScaled(int y, const u32* in, SDL_Surface* surface) {
    int top = picture.y + rowTop(y), bottom = picture.y + rowTop(y + 1);
    if (top >= bottom) return;
    u8* line = (u8*)surface->pixels + (size_t)top * surface->pitch;
    u32* out = (u32*)line + picture.x;
    int pw = picture.w;
    if (pw == SCREEN_W) {
        for (int x = 0; x < SCREEN_W; x++) out[x] = in[x] | 0xFF000000u;
    } else if (pw == 2 * SCREEN_W) {
        for (int x = 0; x < SCREEN_W; x++) out[2 * x] = out[2 * x + 1] = in[x] | 0xFF000000u;
    } else {
        const int* column = columnOf.data();
        for (int x = 0; x < pw; x++) out[x] = in[column[x]] | 0xFF000000u;
    }
    for (int r = top + 1; r < bottom; r++)
        memcpy((u8*)surface->pixels + (size_t)r * surface->pitch + sizeof(u32) * picture.x, out, sizeof(u32) * pw);
}

// The four parts of a w by h area around the picture.
void bordersOf(int w, int h, SDL_Rect parts[4]) {
    int right = picture.x + picture.w, bottom = picture.y + picture.h;
    parts[0] = {0, 0, w, picture.y};
    parts[1] = {0, bottom, w, h - bottom};
    parts[2] = {0, picture.y, picture.x, picture.h};
    parts[3] = {right, picture.y, w - right, picture.h};
}

// Black around the picture.
void paintBorders(SDL_Surface* surface) {
    Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
    SDL_Rect parts[4];
    bordersOf(surface->w, surface->h, parts);
    for (SDL_Rect& r : parts)
        if (r.w > 0 && r.h > 0) SDL_FillRect(surface, &r, black);
}

// The frame buffer's picture as rows of 0xAARRGGBB words, `stride` apart.
const u32* frameWords(const video::Framebuffer* fb, int& stride) {
    stride = SCREEN_W;
    if (fb && fb->bytesPerPixel == 4 && fb->width >= SCREEN_W && fb->height >= SCREEN_H) {
        stride = fb->width;
        return (const u32*)fb->data;
    }
    if (fb) video::toArgb(*fb, converted.data());
    else std::fill(converted.begin(), converted.end(), 0xFF000000u);
    return converted.data();
}

// A window larger than the largest picture, w by h of it shown: the
// picture centred, drawn a band at a time, only the part on the screen and
// only the rows that changed.
void presentLarge(const video::Framebuffer* fb, int w, int h) {
    SDL_Rect visible;
    if (!band::start(sdlWindow, visible)) {
        // Not an X window of a usual visual: the window is made no larger
        // than the largest picture.
        SDL_SetWindowSize(sdlWindow, std::min(w, LARGEST_W), std::min(h, LARGEST_H));
        return;
    }
    placePicture(w, h);
    int stride;
    const u32* src = frameWords(fb, stride);
    bool fresh = bandFresh || !SDL_RectEquals(&picture, &bandPicture) || !SDL_RectEquals(&visible, &bandVisible);
    if (fresh) {
        SDL_Rect parts[4];
        bordersOf(w, h, parts);
        for (SDL_Rect& r : parts) {
            SDL_Rect shown;
            if (SDL_IntersectRect(&r, &visible, &shown)) band::fill(shown);
        }
    }
    int x0 = std::max(picture.x, visible.x), x1 = std::min(picture.x + picture.w, visible.x + visible.w);
    scaledRow.resize(picture.w);
    for (int y = 0; y < SCREEN_H; y++) {
        const u32* in = src + (size_t)y * stride;
        u32* kept = inWindow.data() + (size_t)y * SCREEN_W;
        if (!fresh && memcmp(in, kept, sizeof(u32) * SCREEN_W) == 0) continue;
        memcpy(kept, in, sizeof(u32) * SCREEN_W);
        int top = std::max(picture.y + rowTop(y), visible.y);
        int bottom = std::min(picture.y + rowTop(y + 1), visible.y + visible.h);
        if (top >= bottom || x0 >= x1) continue;
        for (int x = x0; x < x1; x++) scaledRow[x - picture.x] = in[columnOf[x - picture.x]];
        band::putRow(scaledRow.data() + (x0 - picture.x), x1 - x0, x0, top, bottom);
    }
    band::finish();
    bandFresh = false;
    bandPicture = picture;
    bandVisible = visible;
    // The window surface, should it be taken again, is painted whole.
    painted.pixels = nullptr;
}

}  // namespace

namespace window {

bool isOpen() { return sdlWindow != nullptr; }

void open() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    atexit(closeWindow);
    const char* asked = getenv("SDL_VIDEODRIVER");
    if (initQuietly() != 0) {
        if (!asked) SDL_SetError("%s", noDisplay().c_str());
        fail("no display");
    }
    // SDL falls back to drivers that show nothing; only asked for, they serve.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!asked && driver && (!strcmp(driver, "offscreen") || !strcmp(driver, "dummy"))) {
        SDL_SetError("%s", noDisplay().c_str());
        fail("no display");
    }
#ifdef POINTCHIP_HAVE_X11
    XSetIOErrorHandler(loseDisplay);
#endif
    int scale = startScale();
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (host::config().fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // On X the window's own surface, in memory shared with the server, not
    // one emulated through a 3D renderer, which without a graphics card
    // costs a core. Elsewhere SDL chooses.
    if (driver && !strcmp(driver, "x11")) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    windowedW = SCREEN_W * scale;
    windowedH = SCREEN_H * scale;
    sdlWindow = SDL_CreateWindow("pointchip", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, windowedW, windowedH,
                                 flags);
    if (!sdlWindow) fail("no window");
    SDL_SetWindowMinimumSize(sdlWindow, SCREEN_W, SCREEN_H);
    SDL_SetWindowMaximumSize(sdlWindow, LARGEST_W, LARGEST_H);
    setIcon();
    if (!SDL_GetWindowSurface(sdlWindow)) fail("no window surface");
    SDL_ShowCursor(SDL_DISABLE);
    measureWindow();
    converted.assign(SCREEN_W * SCREEN_H, 0xFF000000u);
    inWindow.assign(SCREEN_W * SCREEN_H, 0xFF000000u);
    clock_gettime(CLOCK_MONOTONIC, &nextDeadline);
}

void setTitle(const std::string& game) {
    if (!sdlWindow) return;
    std::string title = game.empty() ? "pointchip" : game + " - pointchip";
    SDL_SetWindowTitle(sdlWindow, title.c_str());
}

// Sleeps to the next 60 Hz deadline; after a long stall the pace restarts
// from now rather than rushing to catch up.
void waitRetrace() {
    nextDeadline.tv_nsec += RETRACE_NS;
    while (nextDeadline.tv_nsec >= 1000000000L) {
        nextDeadline.tv_nsec -= 1000000000L;
        nextDeadline.tv_sec += 1;
    }
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    long long late = (now.tv_sec - nextDeadline.tv_sec) * 1000000000LL + (now.tv_nsec - nextDeadline.tv_nsec);
    if (late > 4 * RETRACE_NS) {
        nextDeadline = now;
        return;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &nextDeadline, nullptr) == EINTR) {
    }
}

void present(const video::Framebuffer* fb) {
    // The window surface is as large as SDL takes the window to be.
    int sw = 0, sh = 0;
    SDL_GetWindowSizeInPixels(sdlWindow, &sw, &sh);
    if (sw > LARGEST_W || sh > LARGEST_H) {
        int w = shownW > 0 && shownH > 0 ? std::min(sw, shownW) : sw;
        int h = shownW > 0 && shownH > 0 ? std::min(sh, shownH) : sh;
        presentLarge(fb, w, h);
        return;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(sdlWindow);
    if (!surface) return;
    int w = surface->w, h = surface->h;
    if (shownW > 0 && shownH > 0) {
        w = std::min(w, shownW);
        h = std::min(h, shownH);
    }
    placePicture(w, h);
    bandFresh = true;

    int stride;
    const u32* src = frameWords(fb, stride);

    bool fresh = surface->pixels != painted.pixels || surface->w != painted.w || surface->h != painted.h ||
                 surface->pitch != painted.pitch || !SDL_RectEquals(&picture, &painted.picture);
    const SDL_PixelFormat* f = surface->format;
    bool direct = f->BytesPerPixel == 4 && f->Rmask == 0x00FF0000u && f->Gmask == 0x0000FF00u &&
                  f->Bmask == 0x000000FFu && picture.x >= 0 && picture.y >= 0 &&
                  picture.x + picture.w <= surface->w && picture.y + picture.h <= surface->h;
    if (!direct) {
        // Any other pixel format, or a window smaller than the picture: SDL
        // converts and clips, the whole picture every time.
        SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom((void*)src, SCREEN_W, SCREEN_H, 32, stride * 4,
                                                               SDL_PIXELFORMAT_RGB888);
        if (!from) return;
        paintBorders(surface);
        SDL_Rect to = picture;
        SDL_BlitScaled(from, nullptr, surface, &to);
        SDL_FreeSurface(from);
        painted.pixels = nullptr;
        SDL_UpdateWindowSurface(sdlWindow);
        return;
    }

    // The rows that changed, gathered into a few spans of rows.
    const int SPANS = 8, GAP = 8;
    SDL_Rect spans[SPANS];
    int count = 0;
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    if (fresh) paintBorders(surface);
    for (int y = 0; y < SCREEN_H; y++) {
        const u32* in = src + (size_t)y * stride;
        u32* kept = inWindow.data() + (size_t)y * SCREEN_W;
        if (!fresh && memcmp(in, kept, sizeof(u32) * SCREEN_W) == 0) continue;
        memcpy(kept, in, sizeof(u32) * SCREEN_W);
        copyRowScaled(y, in, surface);
        int top = picture.y + rowTop(y), bottom = picture.y + rowTop(y + 1);
        if (top >= bottom) continue;
        SDL_Rect* last = count ? &spans[count - 1] : nullptr;
        if (last && (top - (last->y + last->h) <= GAP * (bottom - top) || count == SPANS)) {
            last->h = bottom - last->y;
        } else {
            spans[count++] = {picture.x, top, picture.w, bottom - top};
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (fresh) {
        painted = {surface->pixels, surface->w, surface->h, surface->pitch, picture};
        SDL_UpdateWindowSurface(sdlWindow);
    } else if (count) {
        SDL_UpdateWindowSurfaceRects(sdlWindow, spans, count);
    }
}

void pumpEvents() {
    if (!sdlWindow) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            exit(0);
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_F11 ||
                (event.key.keysym.sym == SDLK_RETURN && (event.key.keysym.mod & KMOD_ALT))) {
                if (!event.key.repeat) toggleFullscreen();
                break;
            }
            wpad::windowEvent(event);
            break;
        case SDL_WINDOWEVENT:
            // Exposed, resized and the like: measured, and the whole surface again.
            measureWindow();
            wpad::windowEvent(event);
            break;
        default:
            wpad::windowEvent(event);
            break;
        }
    }
}

void toFrame(int wx, int wy, float* fx, float* fy) {
    // Mouse coordinates are in window points; the picture is placed in
    // surface pixels, which differ on high-density displays.
    int ww = 1, wh = 1, rw = 1, rh = 1;
    if (sdlWindow) {
        SDL_GetWindowSize(sdlWindow, &ww, &wh);
        SDL_GetWindowSizeInPixels(sdlWindow, &rw, &rh);
    }
    float px = (float)wx * rw / (ww > 0 ? ww : 1);
    float py = (float)wy * rh / (wh > 0 ? wh : 1);
    *fx = (px - picture.x) * SCREEN_W / (float)picture.w;
    *fy = (py - picture.y) * SCREEN_H / (float)picture.h;
}

}  // namespace window
