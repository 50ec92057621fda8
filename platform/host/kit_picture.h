// A picture: what a frame shows, kept as the shapes drawn rather than their
// pixels: a colour over the whole frame, then the shapes over it in order.
// Pictures are painted with the rasteriser, and two pictures compared give
// the part of the frame where their pixels may differ.
#ifndef POINTCHIP_PLATFORM_KIT_PICTURE_H
#define POINTCHIP_PLATFORM_KIT_PICTURE_H

#include <stddef.h>

#include <vector>

#include <gccore.h>

#include "kit_raster.h"
#include "kit_texture.h"

namespace kit {

enum class Shape : u8 { Rect, Outline, Line, Point, Text, Blend, Squares };

struct Shaped {
    Shape shape;
    u32 color;            // all but Squares
    f32 v[4];             // Rect, Outline: x, y, width, height; Line: x1, y1, x2, y2;
                          // Point: x, y; Text: x, y, zoom; unused ones 0
    int x, y, w, h;       // Squares: the first square
    u32 first, count;     // Squares: colours; Text: characters
    const Texture* font;  // Text
};

struct Picture {
    u32 base = 0xFF000000u;
    std::vector<Shaped> shapes;
    std::vector<u32> colors;  // of the squares: the first `used` are in use
    size_t used = 0;
    std::vector<char> chars;  // of the texts

    void clear(u32 color) {
        base = color;
        shapes.clear();
        used = 0;
        chars.clear();
    }
};

// Paints the picture's shapes with the rasteriser, begun on its base colour.
void paint(const Picture& picture);
// Adds to `area` every pixel where the two pictures may differ: outside it
// they are equal.
void difference(const Picture& a, const Picture& b, Area& area);

}  // namespace kit

#endif
