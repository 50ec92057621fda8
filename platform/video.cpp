// Video interface: frame buffers, the one on screen and the vertical retrace.
// Window side: an SDL window showing the frame buffer on screen, scaled by a
// whole factor, retraces paced at 60 Hz. Headless side: virtual retraces.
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

// Both sides work to this fixed 640 by 480 frame; buffers of other sizes are cropped or padded to
// it by convert.
const int SCREEN_W = 640;
const int SCREEN_H = 480;
// Integer division gives 16,666,666 ns for each retrace.
const long long RETRACE_NS = 1000000000LL / 60;

// Each entry is held by pointer, so what find returns stays good while the vector grows; it is
// lost once reset runs.
std::vector<std::unique_ptr<video::Framebuffer>> buffers;
// A buffer reaches the screen in three steps: VIDEO_SetNextFramebuffer sets nextBuffer,
// VIDEO_Flush copies it to committed, and VIDEO_WaitVSync copies that to onScreen. All three hold
// the address of the pixels, not of the Framebuffer record.
const void* nextBuffer = nullptr;
const void* committed = nullptr;
const void* onScreen = nullptr;
long long retraceCount = 0;

// Window side.
SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
std::vector<u32> windowPixels;
int windowScale = 1;
// Where the frame sits in renderer pixels. placePicture updates it at each present and
// windowToFrame reads it; without a window it keeps this one-to-one placing.
SDL_Rect picture = {0, 0, SCREEN_W, SCREEN_H};
struct timespec nextDeadline;

// Does not return, so openWindow can use each object after its check. It prints SDL's current
// error text, so it has to be called before another SDL call replaces that text.
void fail(const char* what) {
    fprintf(stderr,
            "pointchip: cannot open a window: %s: %s\n"
            "pointchip: to run without a display, use the headless mode: pointchip --headless\n",
            what, SDL_GetError());
    exit(1);
}

// Starts at 1 and grows while the next factor still fits, with 40 units of height held back. A
// usable area of 1920 by 1080 gives 2, since 3 would need 1440 of height where 1040 is left.
int fittingScale() {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    int scale = 1;
    while (SCREEN_W * (scale + 1) <= usable.w && SCREEN_H * (scale + 1) <= usable.h - 40) scale++;
    return scale;
}

void openWindow() {
    // Has to come before SDL_Init. It keeps SDL from catching SIGINT and SIGTERM and turning them
    // into quit events, which would wait for the next pumpEvents.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) fail("no display");
    // SDL falls back to drivers that show nothing; only asked for, they serve.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!getenv("SDL_VIDEODRIVER") && driver && (!strcmp(driver, "offscreen") || !strcmp(driver, "dummy"))) {
        // SDL_Init succeeded here, so SDL has no error of its own to report; this supplies the
        // text that fail prints.
        SDL_SetError("no display found (DISPLAY and WAYLAND_DISPLAY are not set)");
        fail("no display");
    }
    windowScale = host::config().scale > 0 ? host::config().scale : fittingScale();
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (host::config().fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window = SDL_CreateWindow("pointchip", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              SCREEN_W * windowScale, SCREEN_H * windowScale, flags);
    if (!window) fail("no window");
    renderer = SDL_CreateRenderer(window, -1, 0);
    // The second try asks for software drawing, for when no default renderer can be made.
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) fail("no renderer");
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                SCREEN_W, SCREEN_H);
    if (!texture) fail("no texture");
    SDL_ShowCursor(SDL_DISABLE);
    // The size has to match the texture, as SDL_UpdateTexture reads a full frame from here.
    windowPixels.assign(SCREEN_W * SCREEN_H, 0xFF000000u);
    // The pace counts from now; the first waitRetrace adds one period to it.
    clock_gettime(CLOCK_MONOTONIC, &nextDeadline);
}

// The largest whole factor that fits the window, centred.
void placePicture() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    // The tighter side decides: an output of 1920 by 1080 gives 3 across and 2 down, so the
    // picture is 1280 by 960 at (320, 60). Below 640 by 480 the factor stays 1, the offsets go
    // negative and the edges are cut off evenly.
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

// Writes a full 640 by 480 frame of opaque ARGB to out, which must have room for it. A larger
// buffer shows its top left part, and a smaller one is filled out with black. Rows are stepped by
// the buffer's own width, not by the clipped one.
void convert(const video::Framebuffer& fb, u32* out) {
    int w = fb.width < SCREEN_W ? fb.width : SCREEN_W;
    int h = fb.height < SCREEN_H ? fb.height : SCREEN_H;
    for (int y = 0; y < SCREEN_H; y++) {
        for (int x = 0; x < SCREEN_W; x++) {
            u32 argb = 0xFF000000u;
            if (x < w && y < h) {
                if (fb.bytesPerPixel == 4) {
                    argb = ((const u32*)fb.data)[y * fb.width + x] | 0xFF000000u;
                } else {
                    u16 p = ((const u16*)fb.data)[y * fb.width + x];
                    u32 r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
                    // The top bits are repeated in the low ones so that the full range is reached:
                    // a 5-bit 31 becomes 248 | 7 = 255, and 16 becomes 128 | 4 = 132.
                    r = (r << 3) | (r >> 2);
                    g = (g << 2) | (g >> 4);
                    b = (b << 3) | (b >> 2);
                    argb = 0xFF000000u | (r << 16) | (g << 8) | b;
                }
            }
            out[y * SCREEN_W + x] = argb;
        }
    }
}

void presentWindow() {
    const video::Framebuffer* fb = video::shown();
    if (fb) {
        convert(*fb, windowPixels.data());
    } else {
        std::fill(windowPixels.begin(), windowPixels.end(), 0xFF000000u);
    }
    SDL_UpdateTexture(texture, nullptr, windowPixels.data(), SCREEN_W * 4);
    placePicture();
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    // Clears the whole output to black, so that the bars around the picture keep nothing from
    // earlier frames.
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, &picture);
    SDL_RenderPresent(renderer);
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
    // Up to four periods late, about 67 ms, the deadline is kept and the sleep returns at once, so
    // the next few retraces come quicker until the pace is regained.
    if (late > 4 * RETRACE_NS) {
        nextDeadline = now;
        return;
    }
    // The deadline is absolute, so a sleep broken by a signal is simply started again without
    // drifting.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &nextDeadline, nullptr) == EINTR) {
    }
}

}  // namespace

namespace video {

void* allocate(int width, int height, int bytesPerPixel) {
    auto fb = std::make_unique<Framebuffer>();
    // The cast comes first so that the whole product is worked out in size_t.
    size_t size = (size_t)width * height * bytesPerPixel;
    // The size is rounded up to a multiple of the 32-byte alignment: 600 bytes become 608.
    fb->data = aligned_alloc(32, (size + 31) / 32 * 32);
    memset(fb->data, 0, size);
    fb->width = width;
    fb->height = height;
    fb->bytesPerPixel = bytesPerPixel;
    void* data = fb->data;
    buffers.push_back(std::move(fb));
    return data;
}

// Matches only the address allocate returned; one inside a buffer finds nothing.
const Framebuffer* find(const void* data) {
    if (!data) return nullptr;
    for (auto& fb : buffers) {
        if (fb->data == data) return fb.get();
    }
    return nullptr;
}

const Framebuffer* shown() { return find(onScreen); }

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
                // Holding the key toggles once. Its repeats are swallowed here too, and do not go
                // on to the remote's input.
                if (!event.key.repeat) toggleFullscreen();
                break;
            }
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
    // renderer pixels, which differ on high-density displays.
    int ww = 1, wh = 1, rw = 1, rh = 1;
    if (window) {
        SDL_GetWindowSize(window, &ww, &wh);
        SDL_GetRendererOutputSize(renderer, &rw, &rh);
    }
    // With a 640-point window on a 1280-pixel output, x = 320 becomes pixel 640, and at scale 2
    // that is frame x = 320. Positions over the bars come out below 0 or beyond the frame; nothing
    // is clamped.
    float px = (float)wx * rw / (ww > 0 ? ww : 1);
    float py = (float)wy * rh / (wh > 0 ? wh : 1);
    *fx = (px - picture.x) * SCREEN_W / (float)picture.w;
    *fy = (py - picture.y) * SCREEN_H / (float)picture.h;
}

void reset() {
    // The pixels are freed before the records that hold their addresses are dropped. The three
    // stages are then cleared too, as they would point to freed memory. The window stays open.
    for (auto& fb : buffers) free(fb->data);
    buffers.clear();
    nextBuffer = committed = onScreen = nullptr;
    retraceCount = 0;
}

}  // namespace video

namespace host {

long long retraces() { return retraceCount; }

// Gives the frame on screen as packed RGB, 3 bytes a pixel from the top left, whether or not there
// is a window. It is all black before a buffer has been shown.
std::vector<u8> screenPicture() {
    std::vector<u32> argb(SCREEN_W * SCREEN_H, 0xFF000000u);
    if (const video::Framebuffer* fb = video::shown()) convert(*fb, argb.data());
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
    // A second call keeps the open window. In headless mode window stays null, which is what the
    // other functions test to tell the sides apart.
    if (!host::config().headless && !window) openWindow();
}

void* SYS_AllocateFramebuffer(GXRModeObj* mode) {
    int w = mode ? mode->fbWidth : SCREEN_W;
    int h = mode ? mode->xfbHeight : SCREEN_H;
    return video::allocate(w, h, 2);
}

void VIDEO_SetNextFramebuffer(void* fb) {
    // An address not from allocate, null included, is ignored and the earlier choice stands.
    if (video::find(fb)) nextBuffer = fb;
}

void VIDEO_Flush(void) { committed = nextBuffer; }

void VIDEO_WaitVSync(void) {
    if (window) {
        waitRetrace();
        // Taken after the sleep, at the retrace itself, so drawing code sees the buffer change
        // only when the wait returns.
        onScreen = committed;
        presentWindow();
        video::pumpEvents();
    } else {
        onScreen = committed;
    }
    retraceCount++;
    long long limit = host::config().frames;
    // A negative limit means none. With 3, the program ends inside the third wait, after that
    // frame has been shown; 0 ends it at the first.
    if (limit >= 0 && retraceCount >= limit) exit(0);
}

}  // extern "C"
