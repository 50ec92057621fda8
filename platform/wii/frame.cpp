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

// The row of squares being gathered: its shape's count is brought up to
// date when it ends, as another shape is added or the frame is drawn. With
// no row, its x is NaN, which no square's x equals.
const FrameRow NO_ROW = {NAN, 0, 0, 0, nullptr, nullptr};

void endRow() {
    if (!frameRow.next) return;
    Shape& s = shapes[shapeCount - 1];
    s.count = (int)(frameRow.next - squares[s.at]);
    frameRow = NO_ROW;
}

// On a 16:9 television the frame is drawn 3/4 as wide, in the middle of the
// picture, so that it keeps its 4:3 shape: x becomes 80 + 3x/4.
bool wide = false;
const f32 WIDE_LEFT = 80, WIDE_SCALE = 0.75f;

f32 screenX(f32 x) {
    return wide ? WIDE_LEFT + WIDE_SCALE * x : x;
}

// The pixel a coordinate falls in, kept well inside the range of an int.
f32 pixelOf(f32 v) {
    if (!(v == v)) return -1000000.0f;
    if (v < -1000000.0f) return -1000000.0f;
    if (v > 1000000.0f) return 1000000.0f;
    return floorf(v);
}

// The screen's column that shows the frame's column `x` (a whole number): the
// one holding its middle. Every column of the frame shows in one, so that a
// line or point one pixel wide is never lost.
f32 screenColumn(f32 x) {
    return wide ? floorf(screenX(x + 0.5f)) : x;
}

bool whole(f32 v) {
    return v > -4096.0f && v < 4096.0f && floorf(v) == v;
}

void quad(f32 x, f32 y, f32 w, f32 h, u32 color) {
    f32 left = screenX(x);
    GRRLIB_Rectangle(left, y, screenX(x + w) - left, h, color, true);
}

// Whole pixels, from column `x1` to `x2` and row `y1` to `y2`, inclusive.
void pixels(f32 x1, f32 y1, f32 x2, f32 y2, u32 color) {
    f32 left = screenColumn(x1);
    GRRLIB_Rectangle(left, y1, screenColumn(x2) + 1 - left, y2 - y1 + 1, color, true);
}

// Every pixel from one end to the other, inclusive, for lines along an
// axis, which a line of the graphics processor does not give at whole
// coordinates; others as the processor draws them.
void drawLine(f32 x1, f32 y1, f32 x2, f32 y2, u32 color) {
    f32 ax = pixelOf(x1), ay = pixelOf(y1), bx = pixelOf(x2), by = pixelOf(y2);
    if (ay == by) {
        pixels(ax < bx ? ax : bx, ay, ax < bx ? bx : ax, ay, color);
    } else if (ax == bx) {
        pixels(ax, ay < by ? ay : by, ax, ay < by ? by : ay, color);
    } else {
        GRRLIB_Line(screenX(x1), y1, screenX(x2), y2, color);
    }
}

// Character i of the text is the glyph of its code in an 8 by 8 cell at
// x + 8 zoom i, scaled by zoom about the cell's middle. On 16:9 the cell is
// 3/4 as wide, and its glyph is drawn a third of a pixel to the right: the
// six columns of the screen then show the glyph's columns 0, 1, 2, 4, 5
// and 6, and the 8 by 8 glyphs of the font keep every stroke (column 7 is
// the gap between cells).
void drawText(const Shape& s) {
    const GRRLIB_texImg* font = s.font;
    if (!font || !font->data || !(font->tilew > 0)) return;
    f32 cell = font->tilew * s.zoom;
    f32 shift = wide ? 0.35f * s.zoom : 0;
    f32 scaleX = wide ? WIDE_SCALE * s.zoom : s.zoom;
    for (const char* c = texts + s.at; *c; c++) {
        f32 middle = screenX(s.x + cell * (c - (texts + s.at)) + font->tilew / 2.0f);
        GRRLIB_DrawTile(middle - font->tilew / 2.0f + shift, s.y, font, 0, scaleX, s.zoom, s.color,
                        (unsigned char)*c - font->tilestart);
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
    frameRow = NO_ROW;
    shapeCount = 0;
    rowCount = 0;
    textUsed = 0;
}

void drawShapes() {
    endRow();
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
        case PLOT: pixels(pixelOf(s.x), pixelOf(s.y), pixelOf(s.x), pixelOf(s.y), s.color); break;
        case TEXT: drawText(s); break;
        case ROW: i = drawRows(i); break;
        }
    }
    startEmpty();
}

// Room for one more shape: when the frame is full, what it holds is drawn
// now, and the frame goes on empty.
Shape& add(Kind kind) {
    endRow();
    if (shapeCount == SHAPES) drawShapes();
    Shape& s = shapes[shapeCount++];
    s.kind = kind;
    return s;
}

// A shape given by a box (or, for a line, its two ends) and a colour.
Shape& addBox(Kind kind, f32 x, f32 y, f32 w, f32 h, u32 color) {
    Shape& s = add(kind);
    s.x = x;
    s.y = y;
    s.w = w;
    s.h = h;
    s.color = color;
    return s;
}

}  // namespace

FrameRow frameRow = NO_ROW;

void frameWide(bool on) {
    wide = on;
    // Nothing is drawn beside the frame: the picture has black bars there,
    // as a 4:3 picture on a 16:9 television has.
    if (wide) GRRLIB_ClipDrawing((u32)WIDE_LEFT, 0, (u32)(WIDE_SCALE * 640), 480);
}

void frameDiscard() {
    startEmpty();
}

void frameFill(u32 color) {
    // An opaque fill covers everything drawn before it.
    if ((color & 0xFF) == 0xFF) startEmpty();
    add(FILL).color = color;
}

void frameRectangle(f32 x, f32 y, f32 w, f32 h, u32 color) {
    if (!(w > 0) || !(h > 0)) return;
    // Opaque squares at whole coordinates start a row; the squares that
    // follow it join it (frameJoin), so its place and size are whole
    // numbers, and so are theirs.
    if ((color & 0xFF) == 0xFF && whole(x) && whole(y) && whole(w) && whole(h)) {
        // The shape first: a full frame is drawn and emptied, its rows too.
        Shape& s = addBox(ROW, x, y, w, h, color);
        if (rowCount < ROWS) {
            s.at = rowCount++;
            s.count = 1;
            u32* colors = squares[s.at];
            colors[0] = color;
            frameRow = FrameRow{x + w, y, w, h, colors + 1, colors + ROW_SQUARES};
        } else {
            s.kind = RECTANGLE;
        }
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
