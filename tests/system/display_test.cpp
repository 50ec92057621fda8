// The display instructions: sprites with their collision flag, clear, the
// three scrolls, the resolution switches and the restart. All of them work
// on the whole 128 by 64 array, the part hidden in low resolution included.
#include <gtest/gtest.h>
#include <string.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "cpu.h"
#include "library.h"
#include "machine.h"
#include "machine_fixture.h"

namespace {

constexpr u32 SPRITE = 0x400;  // where the tests keep sprite bytes

// One game pass running word at pCounter.
void run(u32 word) {
    MEM[pCounter % MEM_SIZE] = word >> 8;
    MEM[(pCounter + 1) % MEM_SIZE] = word & 0xFF;
    pass();
}

void sprite(std::initializer_list<u8> bytes) {
    I = SPRITE;
    u32 a = SPRITE;
    for (u8 b : bytes) MEM[a++] = b;
}

int litCount() {
    int n = 0;
    for (auto& column : DISP)
        for (wbool cell : column) n += cell != 0;
    return n;
}

// Rows of '#' and '.' for a rectangle of DISP, one line per row.
std::string picture(u32 x0, u32 y0, u32 w, u32 h) {
    std::string s;
    for (u32 y = y0; y < y0 + h; y++) {
        for (u32 x = x0; x < x0 + w; x++) s += DISP[x][y] ? '#' : '.';
        s += '\n';
    }
    return s;
}

class Display : public testing::Test {
protected:
    void SetUp() override { resetMachine(); }
};

// One 8-wide sprite drawn (twice where two results are given) over a few lit
// pixels: the flag and the lit count after each draw, and the part of the
// display shown. The sprite's address stays in I; each draw advances.
TEST_F(Display, SingleSprites) {
    struct Result {
        u8 vf;
        int lit;
    };
    struct Case {
        const char* what;
        std::vector<std::pair<u32, u32>> litBefore;
        std::vector<u8> bytes;
        std::vector<std::pair<int, u8>> registers;
        u32 word;
        std::vector<Result> after;
        u32 x, y, w, h;  // the part shown
        std::string shown;
    };
    const Case cases[] = {
        {"on dark: its set bits lit, no collision", {}, {0xA0, 0x41}, {{1, 10}, {2, 5}, {0xF, 7}}, 0xD122,
         {{0, 4}}, 10, 5, 8, 2, "#.#.....\n.#.....#\n"},
        {"the same sprite twice restores the display, with collision", {}, {0xFF, 0x81, 0xFF}, {{1, 3}, {2, 4}},
         0xD123, {{0, 18}, {1, 0}}, 3, 4, 8, 3, "........\n........\n........\n"},
        {"one lit pixel turned dark is a collision", {{12, 5}}, {0xF0}, {{1, 10}, {2, 5}}, 0xD121, {{1, 3}}, 10, 5,
         4, 1, "##.#\n"},
        {"an empty sprite changes nothing and clears VF", {{10, 5}}, {0x00, 0x00}, {{1, 10}, {2, 5}, {0xF, 9}},
         0xD122, {{0, 1}}, 10, 5, 2, 1, "#.\n"},
        {"VF as a coordinate is read before the flag", {}, {0x80, 0x80, 0x80, 0x80, 0x80}, {{0, 2}, {0xF, 7}},
         0xD0F5, {{0, 5}}, 2, 6, 1, 7, ".\n#\n#\n#\n#\n#\n.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetMachine();
        for (auto [x, y] : c.litBefore) DISP[x][y] = 1;
        I = SPRITE;
        for (u32 k = 0; k < c.bytes.size(); k++) MEM[SPRITE + k] = c.bytes[k];
        for (auto [r, value] : c.registers) V[r] = value;
        for (size_t draw = 0; draw < c.after.size(); draw++) {
            run(c.word);
            EXPECT_EQ(c.after[draw].vf, V[0xF]) << "draw " << draw + 1;
            EXPECT_EQ(c.after[draw].lit, litCount()) << "draw " << draw + 1;
        }
        EXPECT_EQ(c.shown, picture(c.x, c.y, c.w, c.h));
        EXPECT_EQ(SPRITE, I);
        EXPECT_EQ(PROGRAM_START + 2 * c.after.size(), pCounter);
    }
}

TEST_F(Display, D000DrawsSixteenBySixteenInLowResolution) {
    std::vector<u8> bytes;
    for (int j = 0; j < 16; j++) {
        bytes.push_back(j == 0 ? 0xFF : 0x80);  // left half: top row and left edge
        bytes.push_back(j == 15 ? 0xFF : 0x01);  // right half: right edge and bottom row
    }
    I = SPRITE;
    for (u32 k = 0; k < bytes.size(); k++) MEM[SPRITE + k] = bytes[k];
    DISP[20][2] = 1;
    ASSERT_FALSE(schip);
    V[3] = 20;
    V[4] = 2;
    run(0xD340);
    EXPECT_EQ(1, V[0xF]);
    EXPECT_EQ(
        ".#######.......#\n"
        "#..............#\n"
        "#..............#\n"
        "#..............#\n"
        "#..............#\n"
        "#..............#\n"
        "#..............#\n"
        "#..............#\n"
        "#..............#\n"
        "#..............#\n"
        "#..............#\n"
        "#..............#\n"
        "#..............#\n"
        "#..............#\n"
        "#..............#\n"
        "#.......########\n",
        picture(20, 2, 16, 16));  // (20, 2) was lit and turned dark
    EXPECT_EQ(45, litCount());
}

TEST_F(Display, LowResolutionSpritesLandInTheHiddenPart) {
    sprite({0xFF});
    V[1] = 60;
    V[2] = 31;
    run(0xD121);
    EXPECT_EQ(0, V[0xF]);
    EXPECT_EQ("########\n", picture(60, 31, 8, 1));  // columns 64 to 67 stored, not shown
    EXPECT_EQ(0, DISP[0][31]);  // no wrap to the left edge
    V[2] = 32;
    run(0xD121);  // row 32, hidden too
    EXPECT_EQ("########\n", picture(60, 32, 8, 1));
    run(0xD121);
    EXPECT_EQ(1, V[0xF]);  // hidden pixels collide like any other
    run(0x00FC);
    EXPECT_EQ("########\n", picture(56, 31, 8, 1));  // scrolled into view at 60 to 63
}

TEST_F(Display, PixelsPastTheArrayAreDroppedAndNeverCollide) {
    // (x, y) past row 63 would be element x * 64 + y, in the next column:
    // light the cells such pixels would reach.
    DISP[125][2] = 1;
    DISP[0][60] = 1;
    sprite({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    V[1] = 124;
    V[2] = 60;
    run(0xD128);  // rows 64 to 67 and columns 128 to 131 fall outside
    EXPECT_EQ(0, V[0xF]);
    EXPECT_EQ("####\n####\n####\n####\n", picture(124, 60, 4, 4));
    EXPECT_EQ(1, DISP[125][2]);
    EXPECT_EQ(1, DISP[0][60]);
    EXPECT_EQ(18, litCount());

    V[1] = 255;
    V[2] = 255;
    run(0xD120);  // wholly outside
    EXPECT_EQ(0, V[0xF]);
    EXPECT_EQ(18, litCount());
}

TEST_F(Display, SpriteBytesWrapAtTheEndOfMemory) {
    MEM[0xFFF] = 0x80;
    I = 0xFFF;
    run(0xD002);  // the second row from MEM[0], F0: the top of glyph 0
    EXPECT_EQ("#...\n####\n", picture(0, 0, 4, 2));
    EXPECT_EQ(0xFFFu, I);
}

// A picture over the whole array with no symmetry a wrong scroll could keep.
void fillPattern(wbool (&disp)[DISP_W][DISP_H]) {
    for (u32 x = 0; x < DISP_W; x++)
        for (u32 y = 0; y < DISP_H; y++) disp[x][y] = (x * 7 + y * 13 + x * y) % 5 < 2;
}

struct Scroll {
    const char* what;
    u32 word;
    int dx;  // pixel (x, y) afterwards shows (x - dx, y - dy) before, dark outside
    int dy;
};

std::ostream& operator<<(std::ostream& out, const Scroll& s) {
    return out << s.what;
}

class Scrolls : public testing::TestWithParam<Scroll> {};

TEST_P(Scrolls, MoveTheWholeArrayAndDarkenWhatComesIn) {
    const Scroll& s = GetParam();
    resetMachine();
    wbool before[DISP_W][DISP_H];
    fillPattern(before);
    for (wbool mode : {0u, 1u}) {
        memcpy(DISP, before, sizeof DISP);
        schip = mode;
        pCounter = 0x200;
        run(s.word);
        EXPECT_EQ(0x202u, pCounter);
        EXPECT_EQ(mode, schip);
        for (int x = 0; x < DISP_W; x++) {
            for (int y = 0; y < DISP_H; y++) {
                int fx = x - s.dx;
                int fy = y - s.dy;
                bool inside = fx >= 0 && fx < DISP_W && fy >= 0 && fy < DISP_H;
                wbool want = inside ? before[fx][fy] : 0;
                ASSERT_EQ(want, DISP[x][y]) << "pixel " << x << "," << y << " schip " << mode;
            }
        }
    }
}

const Scroll SCROLLS[] = {
    {"00C0 moves nothing", 0x00C0, 0, 0},
    {"00C1 down by one", 0x00C1, 0, 1},
    {"00CF down by fifteen", 0x00CF, 0, 15},
    {"03C4 down, the second nibble not examined", 0x03C4, 0, 4},
    {"00FB right by four", 0x00FB, 4, 0},
    {"00FC left by four", 0x00FC, -4, 0},
    {"0AFC left, the second nibble not examined", 0x0AFC, -4, 0},
};
INSTANTIATE_TEST_SUITE_P(EveryScroll, Scrolls, testing::ValuesIn(SCROLLS),
                         [](const testing::TestParamInfo<Scroll>& info) {
                             return std::string(info.param.what).substr(0, 4);
                         });

TEST_F(Display, RightThenLeftRestoresAllButTheLastFourColumns) {
    wbool before[DISP_W][DISP_H];
    fillPattern(before);
    memcpy(DISP, before, sizeof DISP);
    run(0x00FB);
    run(0x00FC);
    for (u32 x = 0; x < DISP_W; x++)
        for (u32 y = 0; y < DISP_H; y++)
            ASSERT_EQ(x < 124 ? before[x][y] : 0, DISP[x][y]) << x << "," << y;
}

TEST_F(Display, ClearDarkensTheHiddenPartToo) {
    fillPattern(DISP);
    run(0x00E0);
    EXPECT_EQ(0, litCount());
    EXPECT_EQ(0x202u, pCounter);
    fillPattern(DISP);
    run(0x01E0);
    EXPECT_EQ(0, litCount());
    run(0x00FF);
    EXPECT_EQ(0, litCount());
}

TEST_F(Display, ModeSwitchesKeepThePicture) {
    wbool before[DISP_W][DISP_H];
    fillPattern(before);
    memcpy(DISP, before, sizeof DISP);
    run(0x00FF);
    EXPECT_TRUE(schip);
    EXPECT_EQ(0x202u, pCounter);
    run(0x00FE);
    EXPECT_FALSE(schip);
    EXPECT_EQ(0x204u, pCounter);
    run(0x0AFF);  // the second nibble is not examined
    EXPECT_TRUE(schip);
    run(0x05FE);
    EXPECT_FALSE(schip);
    EXPECT_EQ(0, memcmp(before, DISP, sizeof DISP));
}

TEST_F(Display, SpritesIgnoreTheMode) {
    sprite({0xC0});
    V[1] = 100;
    V[2] = 50;
    run(0x00FF);
    run(0xD121);
    run(0x00FE);
    run(0xD121);
    EXPECT_EQ(1, V[0xF]);
    EXPECT_EQ(0, litCount());
}

TEST_F(Display, ExitRestartsAtAnEmptyProgramWithNoGame) {
    MEM[0x300] = 0x12;  // program bytes the restart must clear
    fillPattern(DISP);
    schip = 1;
    V[3] = 3;
    I = 0x345;
    stack[0] = 0x222;
    stackPtr = 1;
    delayTimer = 5;
    soundTimer = 1;
    pCounter = 0x280;
    run(0x00FD);
    EXPECT_EQ(0x200u, pCounter);
    EXPECT_EQ(0, litCount());
    EXPECT_FALSE(schip);
    EXPECT_EQ(0, V[3]);
    EXPECT_EQ(0u, I);
    EXPECT_EQ(0, stackPtr);
    EXPECT_EQ(4, delayTimer);  // not reset, counted once by the pass
    EXPECT_EQ(0, soundTimer);
    EXPECT_EQ(0, MEM[0x280]);
    EXPECT_EQ(0, MEM[0x300]);
    EXPECT_EQ(0xF0, MEM[0x000]);  // fonts installed again
    EXPECT_EQ(0x7C, MEM[0x050]);
    // The empty program idles on 0000.
    u32 opcode = fetchOpcode();
    cpuExecute(opcode);
    EXPECT_EQ(0x200u, pCounter);
}

TEST_F(Display, ExitIgnoresTheSecondNibble) {
    schip = 1;
    pCounter = 0x280;
    run(0x07FD);
    EXPECT_EQ(0x200u, pCounter);
    EXPECT_FALSE(schip);
}

}  // namespace
