// A frame's calls sent both to the drawing kit under test and to the
// reference rasteriser, so that their pictures can be compared. Included
// after the kit's own header, whichever build of the kit the test links.
#ifndef POINTCHIP_TESTS_KIT_BOTH_H
#define POINTCHIP_TESTS_KIT_BOTH_H

#include <string>

#include "kit_reference.h"

struct Both {
    kit_reference::Reference ref;
    u8* font = nullptr;

    void fill(u32 c) {
        GRRLIB_FillScreen(c);
        ref.fill(c);
    }
    void rect(f32 x, f32 y, f32 w, f32 h, u32 c, bool filled = true) {
        GRRLIB_Rectangle(x, y, w, h, c, filled ? 1 : 0);
        ref.rect(x, y, w, h, c, filled);
    }
    void line(f32 x1, f32 y1, f32 x2, f32 y2, u32 c) {
        GRRLIB_Line(x1, y1, x2, y2, c);
        ref.line(x1, y1, x2, y2, c);
    }
    void point(f32 x, f32 y, u32 c) {
        GRRLIB_Plot(x, y, c);
        ref.point(x, y, c);
    }
    void text(f32 x, f32 y, u32 c, f32 zoom, const std::string& s) {
        GRRLIB_Printf(x, y, font, c, zoom, "%s", s.c_str());
        ref.text(x, y, c, zoom, s);
    }
};

#endif
