// Video interface: frame buffers, the one on screen and the vertical retrace.
// Window side: an SDL window showing the frame buffer on screen, scaled by a
// whole factor, retraces paced at 60 Hz. Headless side: virtual retraces.
//
// The window shows its picture through the window's own surface (shared
// memory with the X server where there is one), without a 3D renderer: at
// every retrace the rows of the frame buffer on screen that differ from the
// picture in the window are copied into it, scaled, and only they are sent
// on. A frame buffer of 32-bit words is read as it is, others are converted
// first. The black borders around the picture are painted only when the
// surface changes.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <SDL.h>

#include <memory>
#include <vector>

#include <gccore.h>

#include "devices.h"
#include "host.h"

namespace {

const int SCREEN_W = 640;
const int SCREEN_H = 480;
const long long RETRACE_NS = 1000000000LL / 60;

std::vector<std::unique_ptr<video::Framebuffer>> buffers;
const void* nextBuffer = nullptr;
const void* committed = nullptr;
const void* onScreen = nullptr;
long long retraceCount = 0;

// The picture on screen as of the last retrace, kept from the moment
// something draws into the frame buffer on screen (the text console draws
// into the buffer it shows) until the next retrace.
std::vector<u8> keptPixels;
video::Framebuffer kept;
bool keeping = false;

// Window side.
SDL_Window* window = nullptr;
std::vector<u32> windowPixels;  // a frame buffer converted to 0xAARRGGBB words
std::vector<u32> inWindow;      // the picture in the window surface, as it was read
int windowScale = 1;
SDL_Rect picture = {0, 0, SCREEN_W, SCREEN_H};
struct {
    const void* pixels;
    int w, h, pitch;
    SDL_Rect picture;
} painted = {nullptr, 0, 0, 0, {0, 0, 0, 0}};  // the surface whose borders are painted
struct timespec nextDeadline;

void fail(const char* what) {
    fprintf(stderr,
            "pointchip: cannot open a window: %s: %s\n"
            "pointchip: to run without a display, use the headless mode: pointchip --headless\n",
            what, SDL_GetError());
    exit(1);
}

int fittingScale() {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    int scale = 1;
    while (SCREEN_W * (scale + 1) <= usable.w && SCREEN_H * (scale + 1) <= usable.h - 40) scale++;
    return scale;
}

void openWindow() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) fail("no display");
    // SDL falls back to drivers that show nothing; only asked for, they serve.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!getenv("SDL_VIDEODRIVER") && driver && (!strcmp(driver, "offscreen") || !strcmp(driver, "dummy"))) {
        SDL_SetError("no display found (DISPLAY and WAYLAND_DISPLAY are not set)");
        fail("no display");
    }
    windowScale = host::config().scale > 0 ? host::config().scale : fittingScale();
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (host::config().fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // On X the window's own surface, in memory shared with the server, not
    // one emulated through a 3D renderer, which without a graphics card
    // costs a core. Elsewhere SDL chooses.
    if (driver && !strcmp(driver, "x11")) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    window = SDL_CreateWindow("pointchip", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              SCREEN_W * windowScale, SCREEN_H * windowScale, flags);
    if (!window) fail("no window");
    if (!SDL_GetWindowSurface(window)) fail("no window surface");
    SDL_ShowCursor(SDL_DISABLE);
    windowPixels.assign(SCREEN_W * SCREEN_H, 0xFF000000u);
    inWindow.assign(SCREEN_W * SCREEN_H, 0xFF000000u);
    clock_gettime(CLOCK_MONOTONIC, &nextDeadline);
}

// The largest whole factor that fits the window's w by h pixels, centred.
void placePicture(int w, int h) {
    int scale = w / SCREEN_W < h / SCREEN_H ? w / SCREEN_W : h / SCREEN_H;
    if (scale < 1) scale = 1;
    picture.w = SCREEN_W * scale;
    picture.h = SCREEN_H * scale;
    picture.x = (w - picture.w) / 2;
    picture.y = (h - picture.h) / 2;
}

void toggleFullscreen() {
    Uint32 flags = SDL_GetWindowFlags(window);
    SDL_SetWindowFullscreen(window, (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void convert(const video::Framebuffer& fb, u32* out) {
    int w = fb.width < SCREEN_W ? fb.width : SCREEN_W;
    int h = fb.height < SCREEN_H ? fb.height : SCREEN_H;
    for (int y = 0; y < SCREEN_H; y++) {
        u32* o = out + y * SCREEN_W;
        int x = 0;
        if (y < h && fb.bytesPerPixel == 4) {
            const u32* in = (const u32*)fb.data + (size_t)y * fb.width;
            for (; x < w; x++) o[x] = in[x] | 0xFF000000u;
        } else if (y < h) {
            const u16* in = (const u16*)fb.data + (size_t)y * fb.width;
            for (; x < w; x++) {
                u32 p = in[x];
                u32 r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
                r = (r << 3) | (r >> 2);
                g = (g << 2) | (g >> 4);
                b = (b << 3) | (b >> 2);
                o[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
            }
        }
        for (; x < SCREEN_W; x++) o[x] = 0xFF000000u;
    }
}

// Row y of the picture, 640 words of 0xAARRGGBB, into a surface of 32-bit
// pixels with red, green and blue where the words have them, scaled by a
// whole factor; the picture lies inside the surface.
void copyRowScaled(int y, const u32* in, SDL_Surface* surface) {
    int scale = picture.w / SCREEN_W;
    u8* line = (u8*)surface->pixels + (size_t)(picture.y + y * scale) * surface->pitch;
    u32* out = (u32*)line + picture.x;
    if (scale == 1) {
        for (int x = 0; x < SCREEN_W; x++) out[x] = in[x] | 0xFF000000u;
    } else if (scale == 2) {
        for (int x = 0; x < SCREEN_W; x++) out[2 * x] = out[2 * x + 1] = in[x] | 0xFF000000u;
    } else {
        for (int x = 0; x < SCREEN_W; x++)
            for (int k = 0; k < scale; k++) out[x * scale + k] = in[x] | 0xFF000000u;
    }
    for (int r = 1; r < scale; r++)
        memcpy(line + (size_t)r * surface->pitch + sizeof(u32) * picture.x, out, sizeof(u32) * picture.w);
}

// Black around the picture.
void paintBorders(SDL_Surface* surface) {
    Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
    int right = picture.x + picture.w, bottom = picture.y + picture.h;
    SDL_Rect parts[4] = {{0, 0, surface->w, picture.y},
                         {0, bottom, surface->w, surface->h - bottom},
                         {0, picture.y, picture.x, picture.h},
                         {right, picture.y, surface->w - right, picture.h}};
    for (SDL_Rect& r : parts)
        if (r.w > 0 && r.h > 0) SDL_FillRect(surface, &r, black);
}

void presentWindow() {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) return;
    placePicture(surface->w, surface->h);

    const u32* src = windowPixels.data();
    int stride = SCREEN_W;
    const video::Framebuffer* fb = video::shown();
    if (fb && fb->bytesPerPixel == 4 && fb->width >= SCREEN_W && fb->height >= SCREEN_H) {
        src = (const u32*)fb->data;
        stride = fb->width;
    } else if (fb) {
        convert(*fb, windowPixels.data());
    } else {
        std::fill(windowPixels.begin(), windowPixels.end(), 0xFF000000u);
    }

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
        SDL_UpdateWindowSurface(window);
        return;
    }

    // The rows that changed, gathered into a few spans of rows.
    const int SPANS = 8, GAP = 8;
    SDL_Rect spans[SPANS];
    int count = 0, scale = picture.w / SCREEN_W;
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    if (fresh) paintBorders(surface);
    for (int y = 0; y < SCREEN_H; y++) {
        const u32* in = src + (size_t)y * stride;
        u32* kept = inWindow.data() + (size_t)y * SCREEN_W;
        if (!fresh && memcmp(in, kept, sizeof(u32) * SCREEN_W) == 0) continue;
        memcpy(kept, in, sizeof(u32) * SCREEN_W);
        copyRowScaled(y, in, surface);
        int top = picture.y + y * scale;
        SDL_Rect* last = count ? &spans[count - 1] : nullptr;
        if (last && (top - (last->y + last->h) <= GAP * scale || count == SPANS)) {
            last->h = top + scale - last->y;
        } else {
            spans[count++] = {picture.x, top, picture.w, scale};
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (fresh) {
        painted = {surface->pixels, surface->w, surface->h, surface->pitch, picture};
        SDL_UpdateWindowSurface(window);
    } else if (count) {
        SDL_UpdateWindowSurfaceRects(window, spans, count);
    }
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

}  // namespace

namespace video {

void* allocate(int width, int height, int bytesPerPixel) {
    auto fb = std::make_unique<Framebuffer>();
    size_t size = (size_t)width * height * bytesPerPixel;
    fb->data = aligned_alloc(32, (size + 31) / 32 * 32);
    memset(fb->data, 0, size);
    fb->width = width;
    fb->height = height;
    fb->bytesPerPixel = bytesPerPixel;
    void* data = fb->data;
    buffers.push_back(std::move(fb));
    return data;
}

const Framebuffer* find(const void* data) {
    if (!data) return nullptr;
    for (auto& fb : buffers) {
        if (fb->data == data) return fb.get();
    }
    return nullptr;
}

const Framebuffer* shown() { return find(onScreen); }

void beforeDrawing(const void* data) {
    if (keeping || !data || data != onScreen) return;
    const Framebuffer* fb = find(data);
    if (!fb) return;
    size_t size = (size_t)fb->width * fb->height * fb->bytesPerPixel;
    keptPixels.assign((const u8*)fb->data, (const u8*)fb->data + size);
    kept = *fb;
    kept.data = keptPixels.data();
    keeping = true;
}

void pumpEvents() {
    if (!window) return;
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
            // Exposed, resized and the like: the whole surface again.
            painted.pixels = nullptr;
            wpad::windowEvent(event);
            break;
        default:
            wpad::windowEvent(event);
            break;
        }
    }
}

void windowToFrame(int wx, int wy, float* fx, float* fy) {
    // Mouse coordinates are in window points; the picture is placed in
    // surface pixels, which differ on high-density displays.
    int ww = 1, wh = 1, rw = 1, rh = 1;
    if (window) {
        SDL_GetWindowSize(window, &ww, &wh);
        if (SDL_Surface* surface = SDL_GetWindowSurface(window)) {
            rw = surface->w;
            rh = surface->h;
        }
    }
    float px = (float)wx * rw / (ww > 0 ? ww : 1);
    float py = (float)wy * rh / (wh > 0 ? wh : 1);
    *fx = (px - picture.x) * SCREEN_W / (float)picture.w;
    *fy = (py - picture.y) * SCREEN_H / (float)picture.h;
}

void reset() {
    for (auto& fb : buffers) free(fb->data);
    buffers.clear();
    nextBuffer = committed = onScreen = nullptr;
    retraceCount = 0;
    keeping = false;
}

}  // namespace video

namespace host {

long long retraces() { return retraceCount; }

std::vector<u8> screenPicture() {
    std::vector<u32> argb(SCREEN_W * SCREEN_H, 0xFF000000u);
    if (keeping) convert(kept, argb.data());
    else if (const video::Framebuffer* fb = video::shown()) convert(*fb, argb.data());
    std::vector<u8> rgb(SCREEN_W * SCREEN_H * 3);
    for (int i = 0; i < SCREEN_W * SCREEN_H; i++) {
        rgb[3 * i] = (argb[i] >> 16) & 0xFF;
        rgb[3 * i + 1] = (argb[i] >> 8) & 0xFF;
        rgb[3 * i + 2] = argb[i] & 0xFF;
    }
    return rgb;
}

}  // namespace host

extern "C" {

void VIDEO_Init(void) {
    if (!host::config().headless && !window) openWindow();
}

void* SYS_AllocateFramebuffer(GXRModeObj* mode) {
    int w = mode ? mode->fbWidth : SCREEN_W;
    int h = mode ? mode->xfbHeight : SCREEN_H;
    return video::allocate(w, h, 2);
}

void VIDEO_SetNextFramebuffer(void* fb) {
    if (video::find(fb)) nextBuffer = fb;
}

void VIDEO_Flush(void) { committed = nextBuffer; }

void VIDEO_WaitVSync(void) {
    if (window) waitRetrace();
    onScreen = committed;
    keeping = false;
    if (window) {
        presentWindow();
        video::pumpEvents();
    }
    retraceCount++;
    long long limit = host::config().frames;
    if (limit >= 0 && retraceCount >= limit) exit(0);
}

}  // extern "C"
