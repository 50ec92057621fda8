#include "icon.h"

namespace {

// The game screen in small: the display with two paddles, a net and a
// ball lit, the crosshair and its dot, the keypad with one key held.
const char* const ART[ICON_SIZE] = {
    "................................",
    "................................",
    "..kkkkkkkkkkkkkkkkkkkkkkkkkkkk..",
    "..kkkkkkkkkkkkkkrkkkkkkkkkkkkk..",
    "..kkrkkkkkkkkkkkkkkkkkkkkkkkkk..",
    "..kkrkkkkkkkkkkkrkkkkkkkkkkkkk..",
    "..kkrkkkkkkkkkkkkkkkkkkkkkkkkk..",
    "..kkrkkkkkkkkkkkrkkkkrrkkkkkkk..",
    "..kkrkkkkkkkkkkkkkkkkrrkkkkkkk..",
    "..kkkkkkkkkkkkkkrkkkkkkkkkkrkk..",
    "..kkkkkkkkkkkkkkkkkkkkkkkkkrkk..",
    "..kkkkkkkkkkkkkkrkkkkkkkkkkrkk..",
    "..kkkkkkkkkkkkkkkkkkkkkkkkkrkk..",
    "..kkkkkkkkkkkkkkrkkkkkkkkkkrkk..",
    "..kkkkkkkkkkkkkkkkkkkkkkkkkkkk..",
    "..kkkkkkkkkkkkkkkkkkkkkkkkkkkk..",
    "................................",
    "...............ggg.ggg.ggg.ggg..",
    "...............ggg.ggg.ggg.ggg..",
    ".......k.......ggg.ggg.ggg.ggg..",
    ".......k........................",
    ".......k.......ggg.lll.ggg.ggg..",
    ".......k.......ggg.lll.ggg.ggg..",
    "...kkkkdkkkk...ggg.lll.ggg.ggg..",
    ".......k........................",
    ".......k.......ggg.ggg.ggg.ggg..",
    ".......k.......ggg.ggg.ggg.ggg..",
    ".......k.......ggg.ggg.ggg.ggg..",
    "................................",
    "...............ggg.ggg.ggg.ggg..",
    "...............ggg.ggg.ggg.ggg..",
    "...............ggg.ggg.ggg.ggg..",
};

u32 colour(char c) {
    switch (c) {
    case 'k': return 0xFF000000u;  // the display, the crosshair
    case 'r': return 0xFFFF4444u;  // lit display pixels
    case 'g': return 0xFF777777u;  // keypad squares
    case 'l': return 0xFFFF7777u;  // a held key
    case 'd': return 0xFFDD3333u;  // the pointer's dot
    default: return 0xFFFFFFFFu;   // the background
    }
}

}  // namespace

void iconPixels(u32 out[ICON_SIZE * ICON_SIZE]) {
    for (int y = 0; y < ICON_SIZE; y++)
        for (int x = 0; x < ICON_SIZE; x++) out[y * ICON_SIZE + x] = colour(ART[y][x]);
}
