// The console's drawing kit (platform/wii/grrlib.cpp and frame.cpp), built on
// the host against a recording model of GRRLIB (grrlib_model/): what a
// frame's calls send to GRRLIB, painted as the graphics processor paints
// it, must be the reference's picture of those calls, pixel for pixel:
// game screens, pseudo-random scenes, frames that fill the kit's stores of
// shapes, rows and text, several passes per presented frame. Every copy
// uses the video mode's own filter and every glyph its texels; on a 16:9
// television the frame is drawn 3/4 as wide in the middle, keeping each
// line and point, black beside it.
#include <math.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/include/grrlib.h"
#include "kit_both.h"
#include "kit_reference.h"
#include "kit_scene.h"
#include "recorder.h"

namespace {

using kit_reference::BLACK;
using kit_reference::H;
using kit_reference::Random;
using kit_reference::Reference;
using kit_reference::W;

class ConsoleKit : public ::testing::Test {
protected:
    void start(bool wide) {
        recorder::reset(wide);
        GRRLIB_InitVideo();
        GRRLIB_Start();
        both = Both();
        both.font = GRRLIB_LoadTexture(GRRLIB_font1);
        both.ref.font = recorder::font();
    }
    void SetUp() override { start(false); }

    // `want` and the picture presented last, pixel for pixel.
    void expectShown(const std::vector<u32>& want) {
        EXPECT_EQ(kit_reference::differences(recorder::shown(), want), "");
    }

    // Presents the frame, compares it with the reference, and starts the
    // reference's next frame black, as the drawing frame is after a copy.
    void presentAndCompare() {
        GRRLIB_Render();
        expectShown(both.ref.px);
        both.ref.px.assign(W * H, BLACK);
    }

    Both both;
};

// A game pass as the system draws it: white, the keypad with a square lit
// and the pointer's square outlined, the labels, the counter, the crosshair
// and dot, the display's squares.
void gamePass(Both& b, bool high, int px, int py, int frame) {
    b.fill(0xFFFFFFFF);
    for (int i = 0; i < 16; i++) {
        int x = 500 + 24 * (i % 4), y = 330 + 24 * (i / 4);
        b.rect(x, y, 24, 24, i == frame % 16 ? 0xFFFF7777 : 0xFF777777);
        if (x < px && px < x + 24 && y < py && py < y + 24) b.rect(x, y, 24, 24, BLACK, false);
    }
    const char* labels[] = {" 1  2  3  C", " 4  5  6  D", " 7  8  9  E", " A  0  B  F"};
    for (int row = 0; row < 4; row++) b.text(500, 338 + 24 * row, BLACK, 1, labels[row]);
    b.text(100, 440, BLACK, 1, std::to_string(60 - frame) + " FPS");
    b.line(px - 10, py, px - 3, py, BLACK);
    b.line(px + 10, py, px + 3, py, BLACK);
    b.line(px, py - 10, px, py - 3, BLACK);
    b.line(px, py + 10, px, py + 3, BLACK);
    b.point(px, py, 0xFFDD3333);
    int side = high ? 4 : 8, w = high ? 128 : 64, h = high ? 64 : 32;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            b.rect(60 + x * side, 60 + y * side, side, side, ((x / 3 + frame) ^ (y / 2)) & 1 ? 0xFFFF4444 : BLACK);
}

TEST_F(ConsoleKit, GameScreensAreTheReferences) {
    const int pointer[][2] = {{512, 342}, {300, 400}, {62, 100}, {-5, 479}, {700, 900}, {536, 366}};
    for (int frame = 0; frame < 6; frame++) {
        SCOPED_TRACE(frame);
        gamePass(both, frame % 2, pointer[frame][0], pointer[frame][1], frame);
        presentAndCompare();
    }
}

TEST_F(ConsoleKit, PseudoRandomScenesAreTheReferences) {
    Random rnd;
    for (int scene = 0; scene < 3; scene++) {
        if (scene == 1) both.fill(rnd.color());
        drawRandomShapes(both, rnd, 400, Anywhere::FilledShapesOnly);
        presentAndCompare();
    }
}

// Frames that fill the kit's stores: 1024 shapes, 128 rows of 128 squares,
// 4096 bytes of text. What a full store holds is drawn before it goes on
// empty; nothing drawn is lost or painted in another's colours.
TEST_F(ConsoleKit, FramesBeyondTheStoresAreTheReferences) {
    struct Case {
        const char* what;
        void (*draw)(Both& b);
    };
    const Case cases[] = {
        {"a row starts as the shape store fills",
         [](Both& b) {
             for (int i = 0; i < 1023; i++) b.point(i % 640, 10 + i / 640, 0xFF000000 | (0x10101u * (i % 200)));
             for (int row = 0; row < 4; row++)
                 for (int k = 0; k < 8; k++) b.rect(100 + 8 * k, 100 + 8 * row, 8, 8, 0xFF000000u | (0x3F1F07u * (row + 1) * (k + 1)));
         }},
        {"text starts as the shape store fills",
         [](Both& b) {
             for (int i = 0; i < 1023; i++) b.point(i % 640, 10 + i / 640, 0xFF00FF00);
             b.text(100, 100, 0xFF0000FF, 1, "after the store");
             b.rect(100, 120, 8, 8, 0xFFFF0000);
         }},
        {"more rows than the row store holds",
         [](Both& b) {
             for (int row = 0; row < 300; row++)
                 for (int k = 0; k < 10; k++)
                     b.rect(20 + 12 * k + (row / 150) * 300, row % 150 * 3, 12, 3, 0xFF000000u | (0x050301u * (row + k)));
         }},
        {"rows longer than a row",
         [](Both& b) {
             for (int row = 0; row < 3; row++)
                 for (int k = 0; k < 300; k++) b.rect(-20 + 2 * k, 200 + 4 * row, 2, 4, k % 3 ? 0xFFFF4444 : BLACK);
         }},
        {"text beyond the text store",
         [](Both& b) {
             for (int i = 0; i < 700; i++)
                 b.text(8 * (i % 70), 8 * (i / 70) + 100, 0xFF000000u | (0x010203u * i), 1, std::string(1, (char)(33 + i % 90)) + "123456789");
             b.rect(300, 300, 10, 10, 0xFF00FF00);
         }},
        {"a frame of many stores",
         [](Both& b) {
             Random rnd;
             for (int i = 0; i < 6000; i++) {
                 switch (i % 4) {
                 case 0: b.point(rnd.range(0, 639), rnd.range(0, 479), rnd.color()); break;
                 case 1: b.line(rnd.range(0, 639), rnd.range(0, 479), rnd.range(0, 639), rnd.range(0, 479), rnd.color()); break;
                 case 2: b.text(rnd.range(0, 600), rnd.range(0, 470), rnd.color(), 1, "abc"); break;
                 default:
                     for (int k = 0; k < 5; k++) b.rect(rnd.range(0, 100) * 4 + 4 * k, rnd.range(0, 100) * 4, 4, 4, rnd.color());
                 }
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        both.fill(0xFFFFFFFF);
        c.draw(both);
        presentAndCompare();
    }
}

// Several passes per presented frame, as the game draws at speeds above 1:
// an opaque fill covers what came before it, a translucent one keeps it;
// started again, the kit drops what was drawn.
TEST_F(ConsoleKit, PassesBeforeAPresentationShowWhatFollowsTheLastOpaqueFill) {
    for (int pass = 0; pass < 5; pass++) gamePass(both, true, 300 + pass, 400, pass);
    presentAndCompare();

    both.fill(0xFF0000FF);
    both.rect(0, 0, 320, 240, 0xFFFFFF00);
    both.fill(0x80000000);
    both.rect(100, 100, 20, 20, 0x80FF00FF);
    presentAndCompare();

    both.fill(0xFF00FF00);
    both.text(10, 10, BLACK, 1, "dropped");
    GRRLIB_Start();
    both.ref.px.assign(W * H, BLACK);
    both.rect(300, 300, 10, 10, 0xFFFF0000);
    presentAndCompare();

    // A frame with nothing drawn is black.
    presentAndCompare();
}

// Started before the video, as the host's kit may be: the start reads no
// video mode, and what is drawn after the video's start is presented.
TEST_F(ConsoleKit, AKitStartedBeforeTheVideoDrawsAsOne) {
    recorder::reset(false);
    GRRLIB_Start();
    both = Both();
    both.font = GRRLIB_LoadTexture(GRRLIB_font1);
    both.ref.font = recorder::font();
    GRRLIB_InitVideo();
    for (int frame = 0; frame < 2; frame++) {
        gamePass(both, frame, 300, 400, frame);
        presentAndCompare();
    }
}

// Each copy uses the video mode's own vertical filter, though drawing
// glyphs with anti-aliasing off turns it off; the glyphs are drawn texel
// for texel.
TEST_F(ConsoleKit, CopiesUseTheModesFilterAndGlyphsTheirTexels) {
    for (int frame = 0; frame < 3; frame++) {
        gamePass(both, false, 200, 400, frame);
        presentAndCompare();
    }
    EXPECT_EQ(recorder::counts().copies, 3);
    EXPECT_EQ(recorder::counts().tiles, 3 * 50);
    EXPECT_EQ(recorder::counts().smoothTiles, 0);
    EXPECT_EQ(recorder::counts().unfilteredCopies, 0);
    EXPECT_EQ(recorder::counts().outlines, 0);
}

// A 16:9 television: the screen's column X shows the frame's column under
// its middle, (X + 1/2 - 80) / (3/4), for every square and fill at the
// system's places (multiples of 4); lines and points one pixel wide keep a
// column each; nothing beside the frame.
TEST_F(ConsoleKit, WideTelevisionsSeeTheFrameThreeQuartersAsWide) {
    start(true);
    both.fill(0xFFFFFFFF);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 128; x++) both.rect(60 + 4 * x, 60 + 4 * y, 4, 4, (x ^ y) % 3 ? 0xFFFF4444 : BLACK);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++) both.rect(500 + 24 * x, 330 + 24 * y, 24, 24, 0xFF777777);
    for (int x = 0; x < 64; x++) both.rect(-4 + 8 * x, 440, 8, 8, x % 2 ? 0xFF00FF00 : 0xFF0000FF);
    GRRLIB_Render();
    std::vector<u32> want(W * H, BLACK);
    for (int y = 0; y < H; y++)
        for (int X = 80; X < 560; X++) want[y * W + X] = both.ref.px[y * W + (int)floor((X + 0.5 - 80) / 0.75)];
    expectShown(want);

    // Vertical and horizontal lines of one pixel, and points, at each of
    // four columns in a row: each shows in one column (two of them may
    // share one), in the columns' order.
    both.fill(0xFFFFFFFF);
    for (int k = 0; k < 8; k++) {
        GRRLIB_Line(100 + k, 100, 100 + k, 120, BLACK);
        GRRLIB_Plot(200 + k, 300, BLACK);
    }
    GRRLIB_Line(300, 200, 303, 200, BLACK);
    GRRLIB_Render();
    const std::vector<u32>& got = recorder::shown();
    auto columns = [&](int y, int from, int to) {
        std::vector<int> dark;
        for (int X = from; X < to; X++)
            if (got[y * W + X] == BLACK) dark.push_back(X);
        return dark;
    };
    EXPECT_EQ(columns(110, 80, 560), (std::vector<int>{155, 156, 157, 158, 159, 160}));
    EXPECT_EQ(columns(300, 80, 560), (std::vector<int>{230, 231, 232, 233, 234, 235}));
    EXPECT_EQ(columns(200, 80, 560), (std::vector<int>{305, 306, 307}));
    for (int y = 0; y < H; y++) {
        ASSERT_EQ(got[y * W + 79], BLACK) << y;
        ASSERT_EQ(got[y * W + 560], BLACK) << y;
    }

    // A glyph's cell is 6 columns, showing its columns 0, 1, 2, 4, 5 and 6.
    both.fill(0xFFFFFFFF);
    const char code = 'A';
    GRRLIB_Printf(100, 200, both.font, BLACK, 1, "%c", code);
    GRRLIB_Render();
    const u8* texels = recorder::font();
    const int shownColumn[6] = {0, 1, 2, 4, 5, 6};
    for (int row = 0; row < 8; row++)
        for (int k = 0; k < 6; k++) {
            bool ink = texels[((size_t)row * 1024 + code * 8 + shownColumn[k]) * 4 + 3] != 0;
            EXPECT_EQ(got[(200 + row) * W + 155 + k], ink ? BLACK : 0xFFFFFFFF) << "row " << row << ", column " << k;
        }
    EXPECT_EQ(got[200 * W + 154], 0xFFFFFFFFu);
    EXPECT_EQ(got[200 * W + 161], 0xFFFFFFFFu);
}

// The console's buttons are heard from before GRRLIB's start, which mounts
// the card and starts its font engine and can take long; the way out is
// ready once the kit has started.
TEST_F(ConsoleKit, TheButtonsAreHeardFromBeforeGrrlibStarts) {
    EXPECT_EQ(recorder::startUp(), "buttons GRRLIB mode ready");
}

}  // namespace
