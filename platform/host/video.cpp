// Video interface: frame buffers, the one on screen and the vertical retrace.
// Headless, retraces are virtual; with a window (window.cpp) each waits for
// the next 60 Hz deadline and shows the frame buffer on screen.
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <vector>

#include <gccore.h>

#include "devices.h"
#include "host.h"

namespace {

const int SCREEN_W = 640;
const int SCREEN_H = 480;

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

// Fields in which the frame buffer on screen was written into, as the
// television scanned it.
long long writtenOnScreen = 0;
long long writtenAt = -1;  // the retrace the last of them followed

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

void toArgb(const Framebuffer& fb, u32* out) {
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


void beforeDrawing(const void* data) {
    if (!data || data != onScreen) return;
    if (writtenAt != retraceCount) {
        writtenOnScreen++;
        writtenAt = retraceCount;
    }
    if (keeping) return;
    const Framebuffer* fb = find(data);
    if (!fb) return;
    size_t size = (size_t)fb->width * fb->height * fb->bytesPerPixel;
    keptPixels.assign((const u8*)fb->data, (const u8*)fb->data + size);
    kept = *fb;
    kept.data = keptPixels.data();
    keeping = true;
}

void reset() {
    for (auto& fb : buffers) free(fb->data);
    buffers.clear();
    nextBuffer = committed = onScreen = nullptr;
    retraceCount = 0;
    keeping = false;
    writtenOnScreen = 0;
    writtenAt = -1;
}

}  // namespace video

namespace host {

long long retraces() { return retraceCount; }

long long fieldsWrittenOnScreen() { return writtenOnScreen; }

std::vector<u8> screenPicture() {
    std::vector<u32> argb(SCREEN_W * SCREEN_H, 0xFF000000u);
    if (keeping) video::toArgb(kept, argb.data());
    else if (const video::Framebuffer* fb = video::shown()) video::toArgb(*fb, argb.data());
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
    if (!host::config().headless && !window::isOpen()) window::open();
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
    if (window::isOpen()) window::waitRetrace();
    onScreen = committed;
    keeping = false;
    if (window::isOpen()) {
        window::present(video::shown());
        window::pumpEvents();
    }
    retraceCount++;
    long long limit = host::config().frames;
    if (limit >= 0 && retraceCount >= limit) exit(0);
}

}  // extern "C"
