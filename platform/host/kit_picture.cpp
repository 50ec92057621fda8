#include "kit_picture.h"

#include <math.h>
#include <string.h>

#include <utility>

namespace kit {
namespace {

bool same(const Picture& pa, const Shaped& a, const Picture& pb, const Shaped& b) {
    if (a.shape != b.shape) return false;
    if (a.shape == Shape::Squares)
        return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h && a.count == b.count &&
               !memcmp(&pa.colors[a.first], &pb.colors[b.first], sizeof(u32) * a.count);
    if (a.color != b.color || memcmp(a.v, b.v, sizeof a.v)) return false;
    if (a.shape == Shape::Text)
        return a.font == b.font && a.count == b.count && !memcmp(&pa.chars[a.first], &pb.chars[b.first], a.count);
    return true;
}

// Pixel bounds a little wider than a shape's own: from a coordinate's pixel
// less one to two past it. Kept within a few pixels of the frame; a NaN
// reaches to the frame's edge (NaN coordinates are drawn as far away).
long below(double v) {
    if (!(v >= -2)) return -2;
    if (v > FRAME_W + 2) return FRAME_W + 2;
    return (long)floor(v) - 1;
}
long above(double v) {
    if (!(v <= FRAME_W + 2)) return FRAME_W + 2;
    if (v < -2) return -2;
    return (long)ceil(v) + 2;
}
// The box of two corners in any order, NaN as the whole frame.
void box(Area& area, double x0, double y0, double x1, double y1) {
    if (x0 != x0 || x1 != x1 || y0 != y0 || y1 != y1) return area.all();
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    area.add(below(x0), below(y0), above(x1), above(y1));
}

// Every pixel the shape may change.
void cover(const Shaped& s, Area& area) {
    const f32* v = s.v;
    switch (s.shape) {
    case Shape::Rect: {
        double right = (double)v[0] + v[2], bottom = (double)v[1] + v[3];  // as the fill's edges are
        box(area, v[0], v[1], right, bottom);
        break;
    }
    case Shape::Outline: {
        f32 right = v[0] + v[2], bottom = v[1] + v[3];  // as the outline's corners are
        box(area, v[0], v[1], right, bottom);
        break;
    }
    case Shape::Line:
        box(area, v[0], v[1], v[2], v[3]);
        break;
    case Shape::Point:
        box(area, v[0], v[1], v[0], v[1]);
        break;
    case Shape::Text: {
        // A glyph grows about the centre of its unzoomed cell.
        double zoom = v[2], grow = 4 - 4 * zoom;
        box(area, v[0] + grow, v[1] + grow, v[0] + grow + 8 * zoom * s.count, v[1] + grow + 8 * zoom);
        break;
    }
    case Shape::Blend:
        area.all();
        break;
    case Shape::Squares:
        area.add(s.x, s.y, (long)s.x + (long)s.w * s.count, (long)s.y + s.h);
        break;
    }
}

// Two shapes in the same place of their pictures: where they differ.
void compare(const Picture& pa, const Shaped& a, const Picture& pb, const Shaped& b, Area& area) {
    if (same(pa, a, pb, b)) return;
    if (a.shape == Shape::Squares && b.shape == Shape::Squares && a.x == b.x && a.y == b.y && a.w == b.w &&
        a.h == b.h && a.count == b.count) {
        // The same squares, some in other colours: from the first of them to
        // the last.
        const u32* ca = &pa.colors[a.first];
        const u32* cb = &pb.colors[b.first];
        u32 first = 0, last = a.count - 1;
        while (ca[first] == cb[first]) first++;
        while (ca[last] == cb[last]) last--;
        area.add((long)a.x + (long)a.w * first, a.y, (long)a.x + (long)a.w * (last + 1), (long)a.y + a.h);
        return;
    }
    cover(a, area);
    cover(b, area);
}

}  // namespace

void paint(const Picture& picture) {
    for (const Shaped& s : picture.shapes) {
        const f32* v = s.v;
        switch (s.shape) {
        case Shape::Rect:
            raster::fillRect(v[0], v[1], v[2], v[3], s.color);
            break;
        case Shape::Outline:
            raster::outline(v[0], v[1], v[2], v[3], s.color);
            break;
        case Shape::Line:
            raster::line(v[0], v[1], v[2], v[3], s.color);
            break;
        case Shape::Point:
            raster::point(v[0], v[1], s.color);
            break;
        case Shape::Text:
            raster::text(*s.font, v[0], v[1], s.color, v[2], &picture.chars[s.first], s.count);
            break;
        case Shape::Blend:
            raster::blendAll(s.color);
            break;
        case Shape::Squares:
            raster::squares(s.x, s.y, s.w, s.h, &picture.colors[s.first], (int)s.count);
            break;
        }
    }
}

void difference(const Picture& a, const Picture& b, Area& area) {
    if (a.base != b.base) {
        area.all();
        return;
    }
    size_t n = a.shapes.size(), m = b.shapes.size();
    if (n == m) {
        // Shape for shape: outside the shapes that differ, every pixel is
        // painted the same way in both.
        for (size_t i = 0; i < n; i++) compare(a, a.shapes[i], b, b.shapes[i], area);
        return;
    }
    // Shapes added or taken away: the same first shapes, the same last
    // ones, and between them everything either picture has.
    size_t head = 0, tail = 0;
    while (head < n && head < m && same(a, a.shapes[head], b, b.shapes[head])) head++;
    while (tail < n - head && tail < m - head && same(a, a.shapes[n - 1 - tail], b, b.shapes[m - 1 - tail])) tail++;
    for (size_t i = head; i < n - tail; i++) cover(a.shapes[i], area);
    for (size_t i = head; i < m - tail; i++) cover(b.shapes[i], area);
}

}  // namespace kit
