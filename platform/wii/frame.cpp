#include "frame.h"

#include <math.h>
#include <string.h>

namespace {

enum Kind { FILL, RECTANGLE, OUTLINE, LINE, PLOT, TEXT, ROW };

struct Shape {
    Kind kind;
    f32 x, y, w, h;  // LINE: the two ends; ROW: the first square
    u32 color;
    const GRRLIB_texImg* font;
    f32 zoom;
    int at, count;  // TEXT: place in the text store; ROW: its row of squares, and their number
};

const int SHAPES = 1024;
const int ROW_SQUARES = 128;
const int ROWS = 128;
const int TEXT_BYTES = 4096;

Shape shapes[SHAPES];
int shapeCount = 0;
u32 squares[ROWS][ROW_SQUARES];
int rowCount = 0;
char texts[TEXT_BYTES];
int textUsed = 0;

// The pixel a coordinate falls in, kept well inside the range of an int.
f32 pixelOf(f32 v) {
    if (!(v == v)) return -1000000.0f;
    if (v < -1000000.0f) return -1000000.0f;
    if (v > 1000000.0f) return 1000000.0f;
    return floorf(v);
}

bool whole(f32 v) {
    return v > -4096.0f && v < 4096.0f && floorf(v) == v;
}

void quad(f32 x, f32 y, f32 w, f32 h, u32 color) {
    GRRLIB_Rectangle(x, y, w, h, color, true);
}

// Every pixel from one end to the other, inclusive, for lines along an
// axis, which a line of the graphics processor does not give at whole
// coordinates; others as the processor draws them.
void drawLine(f32 x1, f32 y1, f32 x2, f32 y2, u32 color) {
    f32 ax = pixelOf(x1), ay = pixelOf(y1), bx = pixelOf(x2), by = pixelOf(y2);
    if (ay == by) {
        f32 lo = ax < bx ? ax : bx, hi = ax < bx ? bx : ax;
        quad(lo, ay, hi - lo + 1, 1, color);
    } else if (ax == bx) {
        f32 lo = ay < by ? ay : by, hi = ay < by ? by : ay;
        quad(ax, lo, 1, hi - lo + 1, color);
    } else {
        GRRLIB_Line(x1, y1, x2, y2, color);
    }
}

// Rows of squares drawn as few quads as their colours allow: rows that
// continue one another downwards with the same squares are drawn as one, and
// squares of one colour side by side as one quad. Shape `first` and the ROW
// shapes after it; the index of the last one drawn.
int drawRows(int first) {
    const Shape& s = shapes[first];
    int last = first;
    f32 height = s.h;
    while (last + 1 < shapeCount) {
        const Shape& n = shapes[last + 1];
        if (n.kind != ROW || n.x != s.x || n.w != s.w || n.h != s.h || n.count != s.count || n.y != s.y + height ||
            memcmp(squares[n.at], squares[s.at], sizeof(u32) * s.count) != 0)
            break;
        height += n.h;
        last++;
    }
    const u32* colors = squares[s.at];
    for (int i = 0; i < s.count;) {
        int j = i + 1;
        while (j < s.count && colors[j] == colors[i]) j++;
        quad(s.x + i * s.w, s.y, (j - i) * s.w, height, colors[i]);
        i = j;
    }
    return last;
}

void startEmpty() {
    shapeCount = 0;
    rowCount = 0;
    textUsed = 0;
}

void drawShapes() {
    for (int i = 0; i < shapeCount; i++) {
        const Shape& s = shapes[i];
        switch (s.kind) {
        case FILL: GRRLIB_FillScreen(s.color); break;
        case RECTANGLE: quad(s.x, s.y, s.w, s.h, s.color); break;
        case OUTLINE:
            drawLine(s.x, s.y, s.x + s.w, s.y, s.color);
            drawLine(s.x + s.w, s.y, s.x + s.w, s.y + s.h, s.color);
            drawLine(s.x + s.w, s.y + s.h, s.x, s.y + s.h, s.color);
            drawLine(s.x, s.y + s.h, s.x, s.y, s.color);
            break;
        case LINE: drawLine(s.x, s.y, s.w, s.h, s.color); break;
        case PLOT: quad(pixelOf(s.x), pixelOf(s.y), 1, 1, s.color); break;
        case TEXT: GRRLIB_Printf(s.x, s.y, s.font, s.color, s.zoom, "%s", texts + s.at); break;
        case ROW: i = drawRows(i); break;
        }
    }
    startEmpty();
}

// Room for one more shape: when the frame is full, what it holds is drawn
// now.
Shape& add(Kind kind) {
    if (shapeCount == SHAPES) drawShapes();
    Shape& s = shapes[shapeCount++];
    s.kind = kind;
    return s;
}

// A shape given by a box (or, for a line, its two ends) and a colour.
void addBox(Kind kind, f32 x, f32 y, f32 w, f32 h, u32 color) {
    Shape& s = add(kind);
    s.x = x;
    s.y = y;
    s.w = w;
    s.h = h;
    s.color = color;
}

}  // namespace

void frameFill(u32 color) {
    // An opaque fill covers everything drawn before it.
    if ((color & 0xFF) == 0xFF) startEmpty();
    add(FILL).color = color;
}

void frameRectangle(f32 x, f32 y, f32 w, f32 h, u32 color) {
    if (!(w > 0) || !(h > 0)) return;
    bool opaque = (color & 0xFF) == 0xFF;
    // A square that continues the last row joins it: the row's place and
    // size are whole numbers, so then are the square's.
    if (opaque && shapeCount > 0) {
        Shape& last = shapes[shapeCount - 1];
        if (last.kind == ROW && last.y == y && last.w == w && last.h == h && last.x + last.count * w == x &&
            last.count < ROW_SQUARES) {
            squares[last.at][last.count++] = color;
            return;
        }
    }
    if (opaque && rowCount < ROWS && whole(x) && whole(y) && whole(w) && whole(h)) {
        int row = rowCount++;
        Shape& s = add(ROW);
        s.x = x;
        s.y = y;
        s.w = w;
        s.h = h;
        s.at = row;
        s.count = 1;
        squares[row][0] = color;
        return;
    }
    addBox(RECTANGLE, x, y, w, h, color);
}

void frameOutline(f32 x, f32 y, f32 w, f32 h, u32 color) {
    addBox(OUTLINE, x, y, w, h, color);
}

void frameLine(f32 x1, f32 y1, f32 x2, f32 y2, u32 color) {
    addBox(LINE, x1, y1, x2, y2, color);
}

void framePlot(f32 x, f32 y, u32 color) {
    addBox(PLOT, x, y, 0, 0, color);
}

void frameText(f32 x, f32 y, const GRRLIB_texImg* font, u32 color, f32 zoom, const char* text) {
    int length = (int)strlen(text);
    if (length >= TEXT_BYTES) length = TEXT_BYTES - 1;
    if (textUsed + length + 1 > TEXT_BYTES) drawShapes();
    Shape& s = add(TEXT);
    s.x = x;
    s.y = y;
    s.font = font;
    s.color = color;
    s.zoom = zoom;
    s.at = textUsed;
    memcpy(texts + textUsed, text, length);
    texts[textUsed + length] = 0;
    textUsed += length + 1;
}

void frameDraw() {
    drawShapes();
}
