// The drawing kit, pixel for pixel: fixed and pseudo-random scenes are drawn
// through the kit, presented, and compared with a plain reference rasteriser
// (per-pixel centre test, ideal-line Bresenham, per-texel text) written here.
// Sequences of frames are compared too, the two frame buffers taking turns:
// several passes per presented frame, and frames that change a little.
#include <math.h>
#include <stdint.h>
#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <grrlib.h>

#include "host.h"
#include "kit_both.h"
#include "kit_reference.h"
#include "kit_scene.h"

namespace {

using kit_reference::Reference;
using kit_reference::W;
using kit_reference::H;
using kit_reference::BLACK;
using kit_reference::Random;

class KitPixels : public ::testing::Test {
protected:
    void SetUp() override {
        host::resetPlatform();
        host::config() = host::Config();
        VIDEO_Init();
        GRRLIB_InitVideo();
        GRRLIB_Start();
        both.font = GRRLIB_LoadTexture(GRRLIB_font1);
        both.ref.font = both.font;
    }
    void TearDown() override { host::resetPlatform(); }

    // Compares the picture on screen with `want`, pixel for pixel.
    void expectShown(const std::vector<u32>& want) {
        std::vector<u8> rgb = host::screenPicture();
        ASSERT_EQ(rgb.size(), (size_t)W * H * 3);
        std::vector<u32> shown(W * H);
        for (int i = 0; i < W * H; i++) shown[i] = (rgb[3 * i] << 16) | (rgb[3 * i + 1] << 8) | rgb[3 * i + 2];
        EXPECT_EQ(kit_reference::differences(shown, want), "");
    }

    // Presents the frame, compares it with the reference, and starts the
    // reference's next frame black, as the kit's is.
    void presentAndCompare() {
        GRRLIB_Render();
        expectShown(both.ref.px);
        both.ref.px.assign(W * H, BLACK);
    }

    Both both;
};

TEST_F(KitPixels, RectanglesCoverThePixelCentresInside) {
    both.fill(0xFFFFFFFF);
    struct Case {
        f32 x, y, w, h;
        u32 color;
    };
    const Case cases[] = {
        {60, 60, 4, 4, 0xFFFF4444},       {64, 60, 4, 4, BLACK},            {100, 100, 8, 8, 0xFF00FF00},
        {10.5f, 20.5f, 3, 3, 0xFF0000FF},  {10.49f, 30.51f, 2, 2, 0xFF123456}, {30.25f, 40.75f, 0.5f, 0.5f, 0xFFAA0000},
        {50.6f, 50.6f, 0.8f, 0.8f, 0xFF00AA00}, {-5, -5, 10, 10, 0xFF333333}, {630, 470, 20, 20, 0xFF444444},
        {-20, 200, 700, 2, 0xFF555555},   {700, 100, 10, 10, 0xFF666666},   {100, -30, 10, 10, 0xFF777777},
        {200, 200, 0, 10, 0xFF888888},    {210, 200, 10, 0, 0xFF999999},    {220, 200, -5, 10, 0xFFAAAAAA},
        {230, 200, 10, -5, 0xFFBBBBBB},   {300, 300, 1, 1, 0xFFCCCCCC},     {639, 479, 1, 1, 0xFFDDDDDD},
        {400, 10, 50, 50, 0x80FF0000},    {420, 30, 50, 50, 0x4000FF00},    {440, 50, 50, 50, 0x00FFFFFF},
        {-1e9f, -1e9f, 2e9f, 1e9f + 5, 0xFF202020}, {0.5f, 470.5f, 639, 9, 0xFF0A0B0C},
    };
    for (const Case& c : cases) both.rect(c.x, c.y, c.w, c.h, c.color);
    const Case outlines[] = {
        {500, 330, 24, 24, BLACK}, {12.5f, 300.25f, 7.5f, 5, 0xFF00FFFF}, {-3, -3, 6, 6, 0xFFFF00FF},
        {630, 470, 20, 20, 0xFF00FF00}, {350, 350, 0, 0, 0xFFFFFF00}, {360, 350, -8, 6, 0x80000000},
    };
    for (const Case& c : outlines) both.rect(c.x, c.y, c.w, c.h, c.color, false);
    GRRLIB_Render();
    expectShown(both.ref.px);
}

TEST_F(KitPixels, LinesInEveryOctantPointsAndText) {
    both.fill(0xFFFFFFFF);
    // A star of lines from one centre, each drawn from its outer end inward
    // and from the centre outward, so both directions of every slope show.
    for (int dx = -13; dx <= 13; dx++) {
        for (int dy = -13; dy <= 13; dy++) {
            if (dx != -13 && dx != 13 && dy != -13 && dy != 13) continue;
            both.line(100 + dx, 100 + dy, 100, 100, 0xFF000000);
            both.line(200, 100, 200 + dx * 3, 100 + dy, 0xFF0000FF);
            both.line(300 + dx + 0.75f, 100 + dy + 0.25f, 300.5f, 100.9f, 0xFFFF0000);
        }
    }
    both.line(-50, -20, 700, 500, 0xFF00AA00);
    both.line(639, 0, 0, 479, 0x80AA00AA);
    both.line(400, 400, 400, 400, 0xFF112233);
    both.line(-10, 300, -1, 300, 0xFF112233);
    const f32 points[][2] = {{10, 10}, {10.99f, 11.5f}, {-0.5f, 5}, {639.9f, 479.9f}, {640, 10}, {5, 480}, {-1, -1}};
    for (auto& p : points) both.point(p[0], p[1], 0xFFDD3333);
    both.text(100, 440, BLACK, 1, "60 FPS");
    both.text(500, 338, BLACK, 1, " 1  2  3  C");
    both.text(10.5f, 200.25f, 0xFF2050A0, 1, "Fractional!");
    both.text(600, 470, 0xFFFF0000, 1, "Edge text");
    both.text(-12, -3, 0x80000000, 1, "Off the top-left");
    both.text(20, 250, 0xFF008000, 2, "Zoom 2 {|}~");
    both.text(20, 280, 0xFF800000, 1.5f, "Zoom 1.5");
    GRRLIB_Render();
    expectShown(both.ref.px);
}

TEST_F(KitPixels, PseudoRandomScenesMatchTheReference) {
    Random rnd;
    for (int scene = 0; scene < 3; scene++) {
        if (scene == 1) both.fill(rnd.color());
        drawRandomShapes(both, rnd, 400, Anywhere::Everything);
        presentAndCompare();
    }
}

TEST_F(KitPixels, RenderShowsWhatWasDrawnAndStartsTheNextFrameBlack) {
    // A game pass: white, the keypad, the display squares.
    both.fill(0xFFFFFFFF);
    for (int i = 0; i < 16; i++) both.rect(500 + 24 * (i % 4), 330 + 24 * (i / 4), 24, 24, 0xFF777777);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 128; x++) both.rect(60 + x * 4, 60 + y * 4, 4, 4, (x ^ y) & 1 ? 0xFFFF4444 : BLACK);
    GRRLIB_Render();
    std::vector<u32> first = both.ref.px;
    expectShown(first);

    // Drawing the next frame leaves the shown one alone until it is presented.
    Reference next;
    next.font = both.font;
    both.ref = next;
    both.rect(0, 0, 100, 100, 0x80FFFFFF);  // over the cleared frame: grey
    both.text(200, 200, 0xFFFFFFFF, 1, "next");
    expectShown(first);
    GRRLIB_Render();
    expectShown(both.ref.px);

    // A frame with nothing drawn is black.
    GRRLIB_Render();
    expectShown(std::vector<u32>(W * H, BLACK));
}

TEST_F(KitPixels, TranslucentFillsBlendOverTheFrame) {
    both.rect(0, 0, 320, 480, 0xFF2040FF);
    both.fill(0x80FFFFFF);
    both.fill(0x00FF0000);
    both.fill(0x01FF0000);
    GRRLIB_Render();
    expectShown(both.ref.px);
}

// Rows of equal squares side by side, as the display is drawn, mixed with
// whatever may come next to them.
TEST_F(KitPixels, RowsOfSquaresKeepTheirOrderWithEverythingElse) {
    both.fill(0xFFFFFFFF);
    for (int x = 0; x < 8; x++) both.rect(100 + 4 * x, 100, 4, 4, x & 1 ? 0xFFFF4444 : BLACK);
    both.fill(0xFF00FF00);  // covers the squares before it
    for (int x = 8; x < 12; x++) both.rect(100 + 4 * x, 100, 4, 4, 0xFFFF4444);
    both.rect(148, 100, 4, 4, BLACK, false);   // an outline where the next square would be
    both.rect(152, 100, 4, 4, 0x80000000);     // a translucent one
    both.rect(156, 100, 4, 4, BLACK);
    both.rect(156, 100, 4, 4, 0xFF0000FF);     // the same place again
    both.rect(160, 100.5f, 4, 4, BLACK);       // half a pixel lower
    both.rect(164, 100, 4, 5, BLACK);          // taller
    both.rect(168, 100, 4, 4, BLACK);
    both.point(169, 101, 0xFFFFFF00);          // over the square before it
    both.rect(172, 100, 4, 4, 0xFF00FFFF);
    both.fill(0x40000000);                     // blends over all of it
    for (int x = -3; x < 3; x++) both.rect(4 * x, 470, 4, 20, 0xFF804020);  // across the corner
    for (int x = 0; x < 300; x++) both.rect(4 * x, 200, 4, 4, x % 3 ? BLACK : 0xFFFF4444);  // past the edge
    GRRLIB_Render();
    expectShown(both.ref.px);
}

// A rectangle in the place of a row's next square that is not quite that
// square is drawn where it is: moved by a fraction or an ulp, wider, taller,
// an outline, translucent, at minus zero, not a number, infinitely wide.
// Each case comes between the squares of a row and has pixels of its own
// were it drawn as one of the squares: in its own colour among squares of
// two others, and in the squares' colour (its own opacity kept) among
// squares all of one, as the display's runs of dark or lit squares are.
TEST_F(KitPixels, ARectangleAmongARowOfSquaresIsDrawnWhereItIs) {
    const f32 NaN = NAN, INF = INFINITY;
    struct Case {
        const char* what;
        f32 x, y, w, h;  // the row: squares from x, y, w by h; the case in place of its sixth
        f32 cx, cy, cw, ch;
        u32 color;
        bool filled;
        int before = 5;  // squares of the row before the case
    };
    const Case cases[] = {
        {"the next square", 100, 100, 4, 4, 120, 100, 4, 4, 0xFF00FF00, true},
        {"lower by three quarters", 100, 100, 4, 4, 120, 100.75f, 4, 4, 0xFF00FF00, true},
        {"higher by three quarters", 100, 100, 4, 4, 120, 99.25f, 4, 4, 0xFF00FF00, true},
        {"right by three quarters", 100, 100, 4, 4, 120.75f, 100, 4, 4, 0xFF00FF00, true},
        {"one ulp right", 100, 100, 4, 4, nextafterf(120, 200), 100, 4, 4, 0xFF00FF00, true},
        {"wider", 100, 100, 4, 4, 120, 100, 4.75f, 4, 0xFF00FF00, true},
        {"taller", 100, 100, 4, 4, 120, 100, 4, 4.75f, 0xFF00FF00, true},
        {"width and height swapped", 100, 100, 4, 8, 120, 100, 8, 4, 0xFF00FF00, true},
        {"y and height swapped", 100, 8, 4, 100, 120, 100, 4, 8, 0xFF00FF00, true},
        {"an outline", 100, 100, 4, 4, 120, 100, 4, 4, 0xFF00FF00, false},
        {"translucent", 100, 100, 4, 4, 120, 100, 4, 4, 0x8000FF00, true},
        {"at x -0 after squares left of the frame", -20, 100, 4, 4, -0.0f, 100, 4, 4, 0xFF00FF00, true},
        {"at y -0 in a row at the top", 100, 0, 4, 4, 120, -0.0f, 4, 4, 0xFF00FF00, true},
        {"x not a number", 100, 100, 4, 4, NaN, 100, 4, 4, 0xFF00FF00, true},
        {"y not a number", 100, 100, 4, 4, 120, NaN, 4, 4, 0xFF00FF00, true},
        {"infinitely wide", 100, 100, 4, 4, 120, 100, INF, 4, 0xFF00FF00, true},
        {"a negative width ending where the next square starts", 100, 100, 4, 4, 128, 100, -4, 4, 0xFF00FF00, true},
        {"a row far off the frame", 5000, 100, 4, 4, 5020, 100, 4, 4, 0xFF00FF00, true},
        // At sizes of thousands of pixels a float's fraction lies in its
        // lowest bits.
        {"from above the frame, lower by three quarters", 100, -4096, 4, 4096, 120, -4095.25f, 4, 4096, 0xFF00FF00, true},
        {"from above the frame, taller by three quarters", 100, -3896, 4, 4096, 120, -3896, 4, 4096.75f, 0xFF00FF00,
         true},
        {"from left of the frame, wider by three quarters", -3996, 100, 4096, 4, 100, 100, 4096.75f, 4, 0xFF00FF00,
         true, 1},
    };
    const u32 ONE = 0xFF204080;
    for (const Case& c : cases) {
        for (bool oneColour : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (oneColour ? ", in one colour" : ""));
            auto square = [&](int k, u32 other) { return oneColour ? ONE : k & 1 ? 0xFFFF4444 : other; };
            both.fill(0xFFFFFFFF);
            for (int k = 0; k < c.before; k++) both.rect(c.x + k * c.w, c.y, c.w, c.h, square(k, BLACK));
            both.rect(c.cx, c.cy, c.cw, c.ch, oneColour ? (c.color & 0xFF000000u) | (ONE & 0xFFFFFF) : c.color,
                      c.filled);
            for (int k = c.before + 1; k < 12; k++) both.rect(c.x + k * c.w, c.y, c.w, c.h, square(k, 0xFF0000FF));
            presentAndCompare();
        }
    }
}

// Rows from many places and of many sizes, one after another and again;
// some longer than the display's rows; some of squares overlapping or
// apart; and squares scattered along a line.
TEST_F(KitPixels, RowsFromManyPlacesAndOfManySizes) {
    struct Row {
        int x, y, side, n;
        int step = 0;  // from one square to the next: the side unless given
    };
    const Row rows[] = {{10, 10, 2, 30},   {30, 20, 3, 20},    {50, 40, 5, 12},    {70, 60, 6, 9},
                        {90, 80, 7, 8},    {10, 100, 2, 30},   {-7, 120, 1, 300},  {30, 140, 3, 200},
                        {500, 160, 24, 4}, {524, 184, 24, 3},  {50, 200, 5, 150},  {10, 300, 2, 129},
                        {10, 302, 2, 128}, {10, 304, 2, 127},  {10, 320, 3, 50},   {10, 330, 3, 50, 2},
                        {10, 340, 2, 50, 3}, {10, 350, 2, 50}};
    for (int frame = 0; frame < 3; frame++) {
        both.fill(0xFFFFFFFF);
        for (int pass = 0; pass < 2; pass++)
            for (const Row& r : rows)
                for (int k = 0; k < r.n; k++)
                    both.rect(r.x + k * (r.step ? r.step : r.side), r.y + pass * 200, r.side, r.side,
                              (k + frame) % 3 ? 0xFF000000 | (0x10203 * (k + r.x)) : BLACK);
        Random rnd;
        for (int k = 0; k < 300; k++) both.rect(2 * rnd.range(0, 40), 460, 2, 2, rnd.color() | 0xFF000000u);
        presentAndCompare();
    }
}

// Several passes per presented frame, as the game draws at speeds above 1:
// each opaque whole-frame fill covers what came before it.
TEST_F(KitPixels, PassesBeforeAPresentationShowWhatFollowsTheLastOpaqueFill) {
    // Before any fill the frame is black; a translucent fill blends over
    // what is there and keeps it.
    both.rect(10, 10, 50, 50, 0xFFFF0000);
    both.text(20, 100, 0xFFFFFFFF, 1, "before the fill");
    both.fill(0x80FFFFFF);
    both.line(0, 0, 639, 479, 0x8000FF00);
    presentAndCompare();

    // Three passes: only the last one's drawing shows.
    for (int pass = 0; pass < 3; pass++) {
        both.fill(0xFFFFFFFF);
        for (int i = 0; i < 16; i++) both.rect(500 + 24 * (i % 4), 330 + 24 * (i / 4), 24, 24, 0xFF777777);
        both.rect(500 + 24 * pass, 330, 24, 24, BLACK, false);
        both.text(100, 440, BLACK, 1, std::to_string(pass) + " FPS");
        both.point(300 + pass, 400, 0xFFDD3333);
        for (int y = 0; y < 64; y++)
            for (int x = 0; x < 128; x++)
                both.rect(60 + x * 4, 60 + y * 4, 4, 4, ((x + pass) ^ y) & 1 ? 0xFFFF4444 : BLACK);
        both.rect(200, 200, 100, 50, 0x40000000);  // translucent over the squares
    }
    presentAndCompare();

    // Passes whose fills are not all opaque: a translucent one keeps the
    // pass before it underneath, the opaque one after it covers both.
    both.fill(0xFF0000FF);
    both.rect(0, 0, 320, 240, 0xFFFFFF00);
    both.fill(0x80000000);
    both.rect(100, 100, 20, 20, 0x80FF00FF);
    presentAndCompare();
    both.fill(0xFF0000FF);
    both.rect(0, 0, 320, 240, 0xFFFFFF00);
    both.fill(0x80000000);
    both.fill(0xFF00FF00);
    both.rect(100, 100, 20, 20, 0x80FF00FF);
    presentAndCompare();

    // A frame that only blends over the black it starts as.
    both.fill(0x80FF0000);
    presentAndCompare();
}

// A scene for sequences of frames: a list of shapes, changed a little from
// frame to frame, drawn after a fill (or none) as a game pass draws.
struct Shape {
    int kind;  // 0 rectangle, 1 outline, 2 line, 3 point, 4 text, 5 row of squares, 6 translucent fill
    f32 a, b, c, d;
    u32 color;
    std::string text;
    std::vector<u32> colors;  // the row's squares
};

Shape randomShape(Random& rnd) {
    Shape s;
    s.kind = (int)(rnd.next() % 12);
    if (s.kind > 5) s.kind = 5;  // rows of squares most often, as the display is drawn
    s.a = rnd.coord(-30, 650);
    s.b = rnd.coord(-30, 500);
    s.c = rnd.coord(-4, 60);
    s.d = rnd.coord(-4, 60);
    s.color = rnd.color();
    if (s.kind == 2) {
        s.c = rnd.coord(-30, 650);
        s.d = rnd.coord(-30, 500);
    }
    if (s.kind == 4) {
        for (int n = rnd.range(1, 10); n > 0; n--) s.text += (char)rnd.range(32, 126);
        s.c = rnd.next() % 4 ? 1 : 1.5f;
    }
    if (s.kind == 5) {
        s.a = (f32)rnd.range(-20, 620);
        s.b = (f32)rnd.range(-10, 470);
        s.c = (f32)rnd.range(1, 8);
        for (int n = rnd.range(1, 140); n > 0; n--) s.colors.push_back(rnd.next() % 2 ? 0xFFFF4444 : BLACK);
    }
    return s;
}

void drawShape(Both& both, const Shape& s) {
    switch (s.kind) {
    case 0: both.rect(s.a, s.b, s.c, s.d, s.color); break;
    case 1: both.rect(s.a, s.b, s.c, s.d, s.color, false); break;
    case 2: both.line(s.a, s.b, s.c, s.d, s.color); break;
    case 3: both.point(s.a, s.b, s.color); break;
    case 4: both.text(s.a, s.b, s.color, s.c, s.text); break;
    case 5:
        for (size_t i = 0; i < s.colors.size(); i++) both.rect(s.a + i * s.c, s.b, s.c, s.c, s.colors[i]);
        break;
    default: both.fill(s.color);
    }
}

// Frames that change a little from one to the next, each drawn into a frame
// buffer that shows the picture of two presentations before: shapes
// recoloured, moved, added and taken away, squares of a row changed, the
// fill changed or left out, must all leave exactly the reference's picture.
// Every fourth frame brings a few changes of all kinds; two frames after
// it, one row of squares alone is taken away or added.
TEST_F(KitPixels, FramesThatChangeALittleStayExact) {
    Random rnd;
    std::vector<Shape> scene;
    for (int i = 0; i < 40; i++) scene.push_back(randomShape(rnd));
    Shape blend = scene[0];
    blend.kind = 6;
    blend.color = 0x60204080;
    scene.insert(scene.begin() + 20, blend);  // a translucent fill among them
    u32 fill = 0xFFFFFFFF;
    for (int frame = 0; frame < 16; frame++) {
        if (frame % 4 == 0) {  // a dropped pass first
            both.fill(0xFF00FF00);
            for (int i = 0; i < 10; i++) drawShape(both, randomShape(rnd));
        }
        if (frame != 12) both.fill(fill);  // else a frame on its black
        for (const Shape& s : scene) drawShape(both, s);
        presentAndCompare();

        if (frame % 4 == 2) {
            auto row = std::find_if(scene.begin() + frame, scene.end(), [](const Shape& s) { return s.kind == 5; });
            if (frame % 8 == 2 && row != scene.end()) {
                scene.erase(row);
            } else {
                Shape added = randomShape(rnd);
                added.kind = 5;
                added.colors.assign(40, 0xFF00FFFF);
                scene.insert(row, added);
            }
        }
        if (frame % 4 != 0) continue;
        for (int changes = rnd.range(1, 5); changes > 0; changes--) {
            Shape& s = scene[rnd.next() % scene.size()];
            switch (rnd.next() % 6) {
            case 0: s.color = rnd.color(); break;
            case 1:
                s.a += rnd.range(-3, 3);
                s.b += rnd.range(-3, 3);
                break;
            case 2: scene.insert(scene.begin() + rnd.next() % scene.size(), randomShape(rnd)); break;
            case 3: scene.erase(scene.begin() + rnd.next() % scene.size()); break;
            case 4:
                if (!s.colors.empty()) s.colors[rnd.next() % s.colors.size()] ^= 0x00FF4444;
                break;
            default: s.text += 'x';
            }
        }
        if (frame % 8 == 4) fill = rnd.color() | 0xFF000000u;
    }
}

// One shape changed between two frames on the same background: each frame
// buffer, holding the old picture, shows the shape where it is and nothing
// of it where it was.
TEST_F(KitPixels, AChangedShapeIsRepaintedWhereItWasAndWhereItIs) {
    struct Case {
        const char* what;
        void (*draw)(Both& both, bool changed);
    };
    const Case cases[] = {
        {"point moved", [](Both& b, bool c) { b.point(c ? 103 : 100, c ? 101 : 100, 0xFFDD3333); }},
        {"point recoloured", [](Both& b, bool c) { b.point(100, 100, c ? 0xFF00DD33 : 0xFFDD3333); }},
        {"line moved", [](Both& b, bool c) { b.line(10, c ? 14 : 10, 50, c ? 34 : 30, BLACK); }},
        {"outline moved", [](Both& b, bool c) { b.rect(c ? 201.75f : 200.5f, 100.25f, 20, 10, BLACK, false); }},
        {"rectangle moved", [](Both& b, bool c) { b.rect(c ? 299.6f : 300.4f, 50.6f, 10.5f, 8, 0xFF0000FF); }},
        {"translucent rectangle", [](Both& b, bool c) { b.rect(70, 70, 30, 30, c ? 0x8000FF00 : 0x80FF0000); }},
        {"counter text", [](Both& b, bool c) { b.text(100, 440, BLACK, 1, c ? "9 FPS" : "12 FPS"); }},
        {"text at a fraction", [](Both& b, bool c) { b.text(10.5f, 200.25f, BLACK, 1, c ? "abc" : "abd"); }},
        {"zoomed text moved", [](Both& b, bool c) { b.text(c ? 21 : 20, 280, 0xFF800000, 1.5f, "Zoom"); }},
        {"zoomed text changed", [](Both& b, bool c) { b.text(20, 250, 0xFF008000, 2, c ? "AC" : "AB"); }},
        {"squares recoloured",
         [](Both& b, bool c) {
             for (int x = 0; x < 128; x++) b.rect(60 + 4 * x, 60, 4, 4, c && x == 64 ? 0xFFFF4444 : BLACK);
         }},
        {"one square fewer",
         [](Both& b, bool c) {
             for (int x = 0; x < (c ? 127 : 128); x++) b.rect(60 + 4 * x, 60, 4, 4, BLACK);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        for (int frame = 0; frame < 3; frame++) {
            both.fill(0xFFFFFFFF);
            for (int y = 0; y < 480; y += 40) both.rect(0, y, 640, 20, 0xFFC0C0C0);
            k.draw(both, frame == 2);
            presentAndCompare();
        }
    }
}

// The same game screen presented again and again, with the pointer's lines,
// the counter and a few squares changing: each frame is the reference's.
TEST_F(KitPixels, AGameScreenPresentedAgainChangesOnlyWhatChanged) {
    for (int frame = 0; frame < 8; frame++) {
        int px = 100 + 40 * frame, py = frame < 4 ? 342 : 300;
        both.fill(0xFFFFFFFF);
        for (int i = 0; i < 16; i++) {
            int x = 500 + 24 * (i % 4), y = 330 + 24 * (i / 4);
            both.rect(x, y, 24, 24, i == frame ? 0xFFFF7777 : 0xFF777777);
            if (x < px && px < x + 24 && y < py && py < y + 24) both.rect(x, y, 24, 24, BLACK, false);
        }
        both.text(500, 338, BLACK, 1, " 1  2  3  C");
        both.text(100, 440, BLACK, 1, std::to_string(frame / 3) + " FPS");
        both.line(px - 10, py, px - 3, py, BLACK);
        both.line(px + 10, py, px + 3, py, BLACK);
        both.line(px, py - 10, px, py - 3, BLACK);
        both.line(px, py + 10, px, py + 3, BLACK);
        both.point(px, py, 0xFFDD3333);
        for (int y = 0; y < 64; y++)
            for (int x = 0; x < 128; x++) {
                bool lit = ((x / 3) ^ (y / 2)) & 1;
                if (x == 10 * frame && y > 20 && y < 30) lit = !lit;
                both.rect(60 + x * 4, 60 + y * 4, 4, 4, lit ? 0xFFFF4444 : BLACK);
            }
        presentAndCompare();
    }
}

// A frame drawn without a fill for very long is painted as it goes: beyond
// the kit's room for calls and for text. The frame buffer it was painted
// into is whole again in the frames after it, also when they are the same
// as the frame before it; an opaque fill at the end of such a frame still
// covers all of it, and so does starting afresh.
TEST_F(KitPixels, VeryLongFramesArePaintedAsTheyGo) {
    Random rnd;
    auto small = [&](int k) {
        both.fill(0xFFFFFFFF);
        both.rect(60 + k, 60, 100, 100, 0xFF0000FF);
        presentAndCompare();
    };
    auto longDrawing = [&]() {
        both.fill(0xFF204060);
        for (int i = 0; i < 70000; i++)  // points, more than the room for calls
            both.point(rnd.coord(-5, 645), rnd.coord(-5, 485), rnd.color());
        both.rect(100, 100, 200, 100, 0x80FFFFFF);
        for (int row = 0; row < 4200; row++)  // rows of 256 squares
            for (int x = 0; x < 256; x++)
                both.rect(x + 200, row % 400, 1, 1, ((x + row) & 3) ? 0xFF000000 | (rnd.next() & 0xFFFFFF) : BLACK);
        // Text far above the frame shows nothing; more of it than the room
        // for characters. Drawn through the kit only.
        std::string line(1000, 'W');
        for (int i = 0; i < 1100; i++) GRRLIB_Printf(0, -100, both.font, BLACK, 1, "%s", line.c_str());
        both.text(10, 450, 0xFFFFFF00, 1, "after all that");
        both.rect(0, 0, 640, 480, 0x20FF0000);
    };
    small(0);
    small(0);
    longDrawing();
    presentAndCompare();
    small(0);
    small(0);
    small(0);

    longDrawing();
    both.fill(0xFF808080);
    both.rect(300, 300, 10, 10, 0xFF00FF00);
    presentAndCompare();
    small(1);
    small(1);
    small(1);

    // Started afresh, the frame is black again.
    longDrawing();
    GRRLIB_Start();
    both.ref.px.assign(W * H, BLACK);
    both.rect(300, 300, 10, 10, 0xFF00FF00);
    presentAndCompare();
    small(1);
}

// Started before the video, the kit draws into a frame of its own and copies
// it into the frame buffer at every presentation; started again, it draws
// into the frame buffers, whatever the copies left in them.
TEST_F(KitPixels, AKitStartedBeforeTheVideoCopiesItsOwnFrame) {
    host::resetPlatform();
    host::config() = host::Config();
    VIDEO_Init();
    GRRLIB_Start();
    both.font = GRRLIB_LoadTexture(GRRLIB_font1);
    both.ref.font = both.font;
    GRRLIB_InitVideo();
    for (int frame = 0; frame < 3; frame++) {
        both.fill(0xFFFFFFFF);
        both.rect(10 + frame, 10, 50, 50, 0xFFFF0000);
        presentAndCompare();
    }
    GRRLIB_Start();
    presentAndCompare();  // black
    presentAndCompare();
    both.fill(0xFFFFFFFF);
    both.rect(12, 10, 50, 50, 0xFFFF0000);
    presentAndCompare();
}

}  // namespace
