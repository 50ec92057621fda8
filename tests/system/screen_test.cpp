// The game screen end to end: what the real binary shows, read from its
// screenshots, with the pointer and buttons driven by remote scripts.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grrlib.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "card_fixture.h"
#include "host.h"
#include "png_file.h"
#include "run_app.h"

namespace {

const long WHITE = 0xFFFFFF, BLACK = 0x000000, GREY = 0x777777, LIGHT_RED = 0xFF7777, LIT = 0xFF4444,
           DOT = 0xDD3333;

// Shows which machine keys are held: scans keys 0 to F once, lighting
// display pixel (2k, 0) for each key k held, then stays.
const std::vector<unsigned char> KEY_VIEWER = {
    0xA2, 0x14,  // 200: I = 0x214, a one-pixel sprite
    0x60, 0x00,  // 202: V0 = 0, the key
    0x61, 0x00,  // 204: V1 = 0, the column
    0xE0, 0xA1,  // 206: skip if key V0 is not held
    0xD1, 0x21,  // 208: light (V1, V2)
    0x71, 0x02,  // 20A: V1 += 2
    0x70, 0x01,  // 20C: V0 += 1
    0x30, 0x10,  // 20E: skip when V0 = 16
    0x12, 0x06,  // 210: next key
    0x12, 0x12,  // 212: stay
    0x80, 0x00,  // 214: sprite
};

// Lights display pixel (0, 0), then holds.
const std::vector<unsigned char> ONE_PIXEL = {0xA2, 0x06, 0xD0, 0x01, 0x12, 0x04, 0x80, 0x00};

// The glyphs of the kit's font, decoded here as the program decodes them.
struct Font {
    std::vector<u8> texture;
    Font() {
        host::resetPlatform();
        u8* t = GRRLIB_LoadTexture(GRRLIB_font1);
        texture.assign(t, t + 1024 * 8 * 4);
    }
    bool ink(unsigned char c, int x, int y) const { return texture[((size_t)y * 1024 + c * 8 + x) * 4 + 3] != 0; }
};

const Font& font() {
    static Font f;
    return f;
}

// True when the text is drawn at (x, y) in black on `paper`, cell by cell.
bool showsText(const AppRun& run, int x, int y, const std::string& text, long paper = WHITE) {
    for (size_t i = 0; i < text.size(); i++)
        for (int gy = 0; gy < 8; gy++)
            for (int gx = 0; gx < 8; gx++) {
                long want = font().ink((unsigned char)text[i], gx, gy) ? BLACK : paper;
                if (run.pixel(x + 8 * (int)i + gx, y + gy) != want) return false;
            }
    return true;
}

struct Game : ::testing::Test {
    Card card{"screen"};
    // Loads CHIP8/game with A at frame 1; game pass n then polls first after
    // retrace n + 1 and, at speed 1, is presented at retrace n + 2.
    AppRun play(const std::vector<unsigned char>& program, const std::string& lines, long frames,
                const std::string& menu = "") {
        card.add("CHIP8/game", program);
        std::string script = menu.empty() ? "1 A\n2 -\n" : menu;
        return runApp({"--card", card.root}, script + lines, frames);
    }
    // The colour of display pixel (x, y) in low resolution.
    static long cell(const AppRun& run, int x, int y, int size = 8) {
        return run.pixel(60 + x * size + size / 2, 60 + y * size + size / 2);
    }
    // The keys the key viewer shows held.
    static std::vector<int> keysShown(const AppRun& run) {
        std::vector<int> keys;
        for (int k = 0; k < 16; k++)
            if (cell(run, 2 * k, 0) == LIT) keys.push_back(k);
        return keys;
    }
};

TEST_F(Game, LayoutColoursAndStacking) {
    AppRun run = play(ONE_PIXEL, "2 - 300 400\n", 20);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.pixel(30, 30), WHITE);
    EXPECT_EQ(run.pixel(630, 470), WHITE);
    // The display from (60, 60) to (572, 316): black with pixel (0, 0) lit.
    EXPECT_EQ(run.pixel(60, 60), LIT);
    EXPECT_EQ(run.pixel(67, 67), LIT);
    EXPECT_EQ(run.pixel(68, 60), BLACK);
    EXPECT_EQ(run.pixel(571, 315), BLACK);
    EXPECT_EQ(run.pixel(572, 315), WHITE);
    EXPECT_EQ(run.pixel(571, 316), WHITE);
    EXPECT_EQ(run.pixel(59, 60), WHITE);
    // The keypad: grey squares, no outline, from (500, 330) to (596, 426).
    for (int i = 0; i < 16; i++) {
        int x = 500 + 24 * (i % 4), y = 330 + 24 * (i / 4);
        EXPECT_EQ(run.pixel(x, y), GREY) << i;
        EXPECT_EQ(run.pixel(x + 23, y + 1), GREY) << i;
    }
    EXPECT_EQ(run.pixel(596, 400), WHITE);
    EXPECT_EQ(run.pixel(550, 426), WHITE);
    // The labels: key characters centred on their squares.
    const char* rows[4] = {" 1  2  3  C", " 4  5  6  D", " 7  8  9  E", " A  0  B  F"};
    for (int r = 0; r < 4; r++) EXPECT_TRUE(showsText(run, 500, 338 + 24 * r, rows[r], GREY)) << rows[r];
    // Crosshair and dot below the display, over the background.
    for (int x = 290; x <= 297; x++) EXPECT_EQ(run.pixel(x, 400), BLACK) << x;
    for (int x = 303; x <= 310; x++) EXPECT_EQ(run.pixel(x, 400), BLACK) << x;
    for (int y = 390; y <= 397; y++) EXPECT_EQ(run.pixel(300, y), BLACK) << y;
    for (int y = 403; y <= 410; y++) EXPECT_EQ(run.pixel(300, y), BLACK) << y;
    EXPECT_EQ(run.pixel(300, 400), DOT);
    EXPECT_EQ(run.pixel(298, 400), WHITE);
    EXPECT_EQ(run.pixel(289, 400), WHITE);
}

TEST_F(Game, PointerInsideTheDisplayIsHidden) {
    AppRun run = play(ONE_PIXEL, "2 - 300 200\n", 20);
    for (int x = 285; x <= 315; x++)
        for (int y = 185; y <= 215; y++) ASSERT_EQ(run.pixel(x, y), BLACK) << x << "," << y;

    // At (62, 100) only the left arm shows, left of the display.
    run = play(ONE_PIXEL, "2 - 62 100\n", 20);
    for (int x = 52; x <= 59; x++) EXPECT_EQ(run.pixel(x, 100), BLACK) << x;
    EXPECT_EQ(run.pixel(51, 100), WHITE);
    EXPECT_EQ(run.pixel(62, 100), BLACK);  // the dot is under the display
    EXPECT_EQ(run.pixel(62, 90), BLACK);
}

TEST_F(Game, HoveredSquareAloneIsOutlined) {
    struct Case {
        int x, y;
        int square;  // -1: none
    } cases[] = {
        {512, 342, 0},
        {590, 420, 15},
        {524, 342, -1},  // on the border of two columns
        {512, 330, -1},  // on the top edge
        {596, 420, -1},
        {450, 342, -1},
    };
    for (const Case& c : cases) {
        AppRun run = play(ONE_PIXEL, "2 - " + std::to_string(c.x) + " " + std::to_string(c.y) + "\n", 20);
        for (int i = 0; i < 16; i++) {
            int x = 500 + 24 * (i % 4), y = 330 + 24 * (i / 4);
            // The outline's top and left edges (later squares cover the
            // others), where the crosshair does not lie over them.
            long want = i == c.square ? BLACK : GREY;
            const int probes[4][2] = {{x + 3, y}, {x + 20, y}, {x, y + 3}, {x, y + 20}};
            int checked = 0;
            for (const auto& p : probes) {
                bool onCrosshair = (p[1] == c.y && abs(p[0] - c.x) <= 10) || (p[0] == c.x && abs(p[1] - c.y) <= 10);
                if (onCrosshair) continue;
                EXPECT_EQ(run.pixel(p[0], p[1]), want) << c.x << "," << c.y << " square " << i;
                checked++;
            }
            EXPECT_GE(checked, 2);
        }
    }
}

TEST_F(Game, HeldKeyIsLightRedFromThePassAfter) {
    // Pointer on square 0 (key 1) with A from retrace 5: game pass 4 polls
    // it and is presented at retrace 6, still grey; pass 5 draws it red.
    const std::string hold = "5 A 512 342\n";
    EXPECT_EQ(play(KEY_VIEWER, hold, 6).pixel(505, 350), GREY);
    EXPECT_EQ(play(KEY_VIEWER, hold, 7).pixel(505, 350), LIGHT_RED);
    EXPECT_EQ(play(KEY_VIEWER, hold, 7).pixel(529, 350), GREY);
}

TEST_F(Game, KeysFromThePointerAndTheMappedButtons) {
    struct Case {
        std::string held;  // from the first game pass on
        std::vector<int> keys;
    } cases[] = {
        {"A 512 342", {0x1}},        // pointer on square 1 with A
        {"- 512 342", {}},           // the same without A
        {"A 450 342", {}},           // pointer off the keypad
        {"A 590 420", {0xF}},
        {"2", {0x0}},                // start-up map
        {"PLUS+MINUS", {0xF}},
        {"RIGHT+A 560 366", {0x6}},  // square of 6 and Right, mapped to 6
        {"UP+DOWN+LEFT+1", {0x2, 0x4, 0x5, 0x8}},
        {"B+HOME", {}},
    };
    for (const Case& c : cases) {
        AppRun run = play(KEY_VIEWER, "2 " + c.held + "\n", 120);
        EXPECT_EQ(keysShown(run), c.keys) << c.held;
    }
}

TEST_F(Game, ChangedKeyMapApplies) {
    // Map Buttons; UP from 2 to 3; Back; Load Game with the new map.
    std::string menu =
        "1 DOWN\n2 -\n3 DOWN\n4 -\n5 A\n6 -\n7 RIGHT\n8 -\n"
        "9 UP\n10 -\n";  // (Up on line 0 does nothing)
    for (int i = 0; i < 8; i++) menu += std::to_string(11 + 2 * i) + " DOWN\n" + std::to_string(12 + 2 * i) + " -\n";
    menu += "27 A\n28 -\n29 A\n30 -\n";
    AppRun run = play(KEY_VIEWER, "31 UP\n", 150, menu);
    EXPECT_EQ(keysShown(run), std::vector<int>{0x3});
}

TEST_F(Game, DisplaySquaresFollowTheResolution) {
    // High resolution, pixels (0, 0) and (127, 63), then low resolution.
    const std::vector<unsigned char> program = {
        0x00, 0xFF,  // 200: high resolution
        0xA2, 0x14,  // 202: I = sprite
        0xD0, 0x01,  // 204: (0, 0)
        0x60, 0x7F,  // 206: V0 = 127
        0x61, 0x3F,  // 208: V1 = 63
        0xD0, 0x11,  // 20A: (127, 63)
        0x12, 0x0C,  // 20C: stay (pass 7 on)
        0x00, 0x00, 0x00, 0x00,
        0x00, 0x00,
        0x80, 0x00,  // 214
    };
    AppRun high = play(program, "", 12);
    EXPECT_EQ(high.pixel(60, 60), LIT);
    EXPECT_EQ(high.pixel(63, 63), LIT);
    EXPECT_EQ(high.pixel(64, 60), BLACK);
    EXPECT_EQ(high.pixel(60, 64), BLACK);
    EXPECT_EQ(high.pixel(568, 312), LIT);
    EXPECT_EQ(high.pixel(571, 315), LIT);
    EXPECT_EQ(high.pixel(567, 315), BLACK);

    std::vector<unsigned char> low = program;
    low[0x0C] = 0x00;  // 20C: low resolution, then stay
    low[0x0D] = 0xFE;
    low[0x0E] = 0x12;
    low[0x0F] = 0x0E;
    AppRun quarter = play(low, "", 14);
    EXPECT_EQ(quarter.pixel(60, 60), LIT);
    EXPECT_EQ(quarter.pixel(67, 67), LIT);
    EXPECT_EQ(quarter.pixel(68, 68), BLACK);
    EXPECT_EQ(quarter.pixel(571, 315), BLACK);  // (127, 63) is hidden
}

TEST_F(Game, SpeedThreeShowsTheThirdInstruction) {
    const std::vector<unsigned char> program = {
        0xA2, 0x0C,  // 200: I = sprite
        0xD0, 0x11,  // 202: (V0, V1) = (0, 0)
        0x70, 0x08,  // 204: V0 += 8
        0xD0, 0x11,  // 206: (8, 0)
        0x70, 0x08,  // 208
        0x12, 0x0A,  // 20A: stay
        0x80, 0x00,  // 20C
    };
    // Speed 3, then Load Game: passes 1 to 3 are presented at retrace 11.
    std::string menu = "1 DOWN\n2 -\n3 RIGHT\n4 -\n5 RIGHT\n6 -\n7 UP\n8 -\n9 A\n10 -\n";
    AppRun run = play(program, "", 11, menu);
    EXPECT_EQ(cell(run, 0, 0), LIT);
    EXPECT_EQ(cell(run, 8, 0), BLACK);  // drawn by the fourth instruction
    run = play(program, "", 12, menu);
    EXPECT_EQ(cell(run, 8, 0), LIT);
}

TEST_F(Game, CounterReadsZeroThenTheFrameRate) {
    // Frames are counted from start-up; the first update is at the frame
    // presented with the clock at second 1, drawn from the pass after.
    EXPECT_TRUE(showsText(play(ONE_PIXEL, "", 61), 100, 440, "0 FPS "));
    EXPECT_TRUE(showsText(play(ONE_PIXEL, "", 62), 100, 440, "59 FPS"));
    EXPECT_TRUE(showsText(play(ONE_PIXEL, "", 122), 100, 440, "60 FPS"));
}

// Frames are counted on the game screen only, and the menus leave the
// second of the last update alone. Passes 1 to 19 are presented, HOME at
// retrace 20 opening the menu after pass 19; the menu is shown through
// second 1 (retrace 60) until HOME at 100. Pass 20, polling after retrace
// 101, is the first in second 1: it counts its frame with the 19 before the
// menu, and the counter reads 20 from the pass after it. Had the menu
// counted its 80 frames it would read 100; had it moved the second, 0.
TEST_F(Game, FramesAreCountedOnlyOnTheGameScreen) {
    AppRun run = play(ONE_PIXEL, press(20, "HOME") + press(100, "HOME"), 110);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.text, "");
    EXPECT_TRUE(showsText(run, 100, 440, "20 FPS"));
}

// Past the last second the system holds, the clock stays on it: the counter
// keeps the 60 of the update at that second, where a second that does not
// fit would make it read 1 at every frame, and a clock that never moved, 0.
// The run is stopped once its trace shows the 200 passes (over three
// seconds) that take the clock past that second: the trace goes through a
// descriptor the program is given, written as the run goes where a file it
// names would be written only at the end.
TEST_F(Game, ClockStopsAtTheLastSecondTheSystemHolds) {
    card.add("CHIP8/game", ONE_PIXEL);
    std::string script = card.path("play.txt");
    writeFile(script, "1 A\n2 -\n");
    std::string shot = card.path("shot.png"), trace = card.path("trace.txt");
    int fd = open(trace.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);  // the program's too
    ASSERT_GE(fd, 0);
    auto passes = [&] {
        std::string written = readText(trace);
        return std::count(written.begin(), written.end(), '\n');
    };
    AppRun run = runWhile({"--headless", "--card", card.root, "--clock", "2147483645", "--input", script,
                           "--screenshot", shot, "--trace", "/dev/fd/" + std::to_string(fd)},
                          [&](pid_t pid) {
                              // A minute only a hang takes.
                              if (awaitHandler(pid, SIGINT))
                                  for (int i = 0; i < 6000 && passes() < 200; i++) usleep(10000);
                              kill(pid, SIGINT);
                          });
    close(fd);
    EXPECT_EQ(run.status, 128 + SIGINT) << run.err;
    EXPECT_GE(passes(), 200);
    readPngFile(shot, run.rgb, run.width, run.height);
    EXPECT_TRUE(showsText(run, 100, 440, "60 FPS"));
}

TEST_F(Game, CounterAtTheLastSecondsTheClockHolds) {
    // The clock reaches 2147483647, the last second the system holds, at
    // the end of the run.
    card.add("CHIP8/game", ONE_PIXEL);
    AppRun run = runApp({"--card", card.root, "--clock", "2147483645"}, "1 A\n2 -\n", 122);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(showsText(run, 100, 440, "60 FPS"));
}

// A HOME newly pressed at either poll of a game pass opens the main menu
// once the pass is done. Game pass 10 polls first after retrace 11 and again
// in its input step (11:2); a HOME held from 11 to 12 is new at its first
// poll only. The pass runs its instruction all the same: the trace holds
// passes 1 to 10. HOME on the menu returns to the game, and the next HOME opens the
// menu again, whichever poll took in the first.
TEST_F(Game, HomeAtEitherPollOpensTheMenuAfterThePass) {
    for (const std::string moment : {"11", "11:2"}) {
        SCOPED_TRACE("HOME at " + moment);
        card.add("CHIP8/game", KEY_VIEWER);
        std::string trace = card.path("trace.txt");
        std::string home = moment + " HOME\n12 -\n";
        AppRun run = runApp({"--card", card.root, "--trace", trace}, "1 A\n2 -\n" + home, 20);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.text, menuText(0, "CHIP8/game", 1));
        std::string passes = readText(trace);
        EXPECT_EQ(std::count(passes.begin(), passes.end(), '\n'), 10) << passes;

        run = play(KEY_VIEWER, home + press(30, "HOME") + press(40, "HOME"), 50);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.text, menuText(0, "CHIP8/game", 1));
    }
}

}  // namespace
