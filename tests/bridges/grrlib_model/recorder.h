// What the console's drawing kit sends to the stand-in of GRRLIB, painted as
// the graphics processor paints it, and presented with each frame.
#ifndef POINTCHIP_TESTS_GRRLIB_MODEL_RECORDER_H
#define POINTCHIP_TESTS_GRRLIB_MODEL_RECORDER_H

#include <string>
#include <vector>

#include <gccore.h>

namespace recorder {

// Starts afresh: a 4:3 television unless `wide`, nothing drawn or shown.
void reset(bool wide);

// The picture presented last, 0xAARRGGBB words.
const std::vector<u32>& shown();
// The font's texels, 1024 by 8 RGBA: glyph n at x = 8n, each texel opaque
// or clear in a pattern of its own.
const u8* font();

struct Counts {
    int quads = 0;           // filled rectangles
    int outlines = 0;        // the processor's own line strips
    int lines = 0;           // the processor's own lines
    int tiles = 0;           // glyphs
    int smoothTiles = 0;     // glyphs drawn with anti-aliasing on (filtered texels)
    int copies = 0;          // presentations
    int unfilteredCopies = 0;  // copies without the video mode's own vertical filter
};
const Counts& counts();
// The steps of the kit's video start-up, in order: "buttons" (their
// callbacks set), "GRRLIB" (its start, which mounts the card), "mode" (the
// television's), "ready" (the way out ready).
std::string startUp();

}  // namespace recorder

#endif
