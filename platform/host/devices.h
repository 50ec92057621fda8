// Internal connections between the host devices.
#ifndef POINTCHIP_PLATFORM_DEVICES_H
#define POINTCHIP_PLATFORM_DEVICES_H

#include <SDL.h>

#include <string>

#include <gccore.h>

namespace video {
// A frame buffer known to the video interface.
struct Framebuffer {
    void* data = nullptr;
    int width = 0, height = 0;
    int bytesPerPixel = 0;  // 2: 5-6-5 RGB, 4: 0xAARRGGBB words
};
void* allocate(int width, int height, int bytesPerPixel);
const Framebuffer* find(const void* data);
const Framebuffer* shown();
// Called before drawing into a frame buffer. When it is the one on screen,
// the television is scanning it as it changes: the field is counted as
// scanned half written (host::fieldsWrittenOnScreen), and the picture as of
// the last retrace is kept as the picture on screen.
void beforeDrawing(const void* data);
// A frame buffer's top left 640 by 480 pixels as 0xAARRGGBB words.
void toArgb(const Framebuffer& fb, u32* out);
void reset();
}  // namespace video

namespace window {
// Opens the window, or ends the program saying why it cannot.
void open();
bool isOpen();
void waitRetrace();
// Shows the frame buffer (none: black).
void present(const video::Framebuffer* fb);
// Handles window events, hands input events to the remote.
void pumpEvents();
// Window point to frame coordinates.
void toFrame(int wx, int wy, float* fx, float* fy);
// Names the game loaded in the title; empty: none.
void setTitle(const std::string& game);
}  // namespace window

namespace wpad {
void windowEvent(const SDL_Event& event);
void reset();
}  // namespace wpad

namespace console {
// Whether the console has been put on the frame buffer: it holds a text
// screen.
bool drawsOn(const void* framebuffer);
void reset();
}  // namespace console

namespace kit {
void reset();
}

namespace fat {
void reset();
}

// The console's 8 by 8 glyphs, row bytes with bit 7 the leftmost pixel.
extern const unsigned char consoleGlyphs[128][8];
extern "C" const unsigned int GRRLIB_font1_size;

#endif
