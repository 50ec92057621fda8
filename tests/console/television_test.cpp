// The console program on the televisions a console is set up for: each
// boot states its region, scan, EuRGB60 and shape, with the emulator
// showing the copy filter as a television is sent it. Interlaced modes send
// the frame through their vertical filter, the software renderer shows it
// as the console's memory holds it (YUV), a 50 Hz PAL television shows the
// whole frame, and a 16:9 one keeps the game screen's 4:3 shape.
#include <math.h>

#include <iostream>

#include "fixture.h"

namespace {

// A pixel's place, for messages: "(x, y)".
std::string place(int x, int y) {
    return std::string("(").append(std::to_string(x)) + ", " + std::to_string(y) + ")";
}

// What the console sends of a frame in a set-up.
Picture asSent(const Picture& frame, const ::Setup& s) {
    Picture p = s.progressive ? frame : interlaced(frame);
    return s.renderer == "Software Renderer" ? throughYuv(p) : p;
}

struct Sent : Wii, ::testing::WithParamInterface<::Setup> {};

// The game screen in high resolution, the crosshair in sight below the
// display, equals the host's screenshot of the same state as the console
// sends it: through the mode's filter when interlaced, through the frame
// buffer's YUV in the software renderer. Not a pixel differs.
TEST_P(Sent, GameScreenIsTheHostsAsTheTelevisionIsSentIt) {
    card.add("SCHIP/digits", BIG_DIGITS);
    boot(GetParam());
    ASSERT_TRUE(waitForTextHolding("-- Menu --")) << text();
    // A pointer below the display, on the white background.
    emu.movePointer(40, 150);
    // With only a SUPER-CHIP game on the card, Right selects it.
    emu.press({B::Right, B::A});
    const std::string lines = presses(2, {"RIGHT", "A"});
    AppRun plain = runApp({"--card", card.root}, lines, 300);
    ASSERT_EQ(plain.status, 0) << plain.err;
    std::string want = displayShown(pictureOf(plain), true);
    Picture shown = waitForDisplay(want, true, 20);
    ASSERT_EQ(displayShown(shown, true), want);
    // The host's picture of the same state, the crosshair where the console
    // shows it, as the television is sent it.
    Picture host;
    ASSERT_TRUE(hostPicture(shown, card.root, lines, 300, host)) << "no crosshair in sight";
    const Picture sent = asSent(host, GetParam());
    // The host's counter reads 60 from its first full second on. An NTSC
    // console's reads 59 in about one second of 17, its television showing
    // 59.94 frames a second, and fewer when the emulator is starved of
    // processor time (its drawing thread then falls behind the console's
    // clock): the console's picture is taken from a second of 60 frames.
    shown = emu.waitFor([&](const Picture& p) {
        std::string where;
        return differences(p, sent, where) == 0;
    }, 20);
    std::string where;
    EXPECT_EQ(differences(shown, sent, where), 0)
        << where << "; the console's counter: \"" << counterShown(shown, glyphs) << "\"";
}

std::string modeName(const ::testing::TestParamInfo<::Setup>& info) {
    const char* names[] = {"Ntsc480i", "EuRgb60Interlaced", "SoftwareRenderer480p"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Modes, Sent, ::testing::Values(NTSC_480I, EURGB60_480I, SOFTWARE_480P), modeName);

// Where brightness crosses half along a column (or a row) from `from`
// towards `to`: the first pixel past it.
int edge(const Picture& p, int fixed, int from, int to, bool alongColumn) {
    auto dark = [&](int at) {
        long v = alongColumn ? p.pixel(fixed, at) : p.pixel(at, fixed);
        return v >= 0 && ((v >> 16) & 255) + ((v >> 8) & 255) + (v & 255) < 3 * 128;
    };
    bool start = dark(from);
    int step = from < to ? 1 : -1;
    for (int at = from; at != to; at += step)
        if (dark(at) != start) return at;
    return -1;
}

// A 50 Hz PAL television: the 640 by 480 frame is scaled to all 576 lines,
// so the emulator's window (which shows those lines in its 480) shows the
// whole frame in its place: the display's and the keypad's edges where the
// frame has them, within the line that two scalings blur, and the
// background in the window's first and last lines. The pace is one frame
// per retrace: the console's counter, which counts by the console's own
// clock, reads 50. The emulator draws nothing of its own over the picture
// (it would, for a few seconds after boot, unless told not to).
TEST_F(Wii, Pal50HzTelevisionShowsTheWholeFrameInPlace) {
    card.add("CHIP8/digits", SMALL_DIGITS);
    boot(PAL_50);
    // The menu's text is 576 lines high, scaled into the window's 480 too:
    // the first game is chosen blind. Until then, nothing above the menu's
    // title and nothing in colour.
    for (int look = 0; look < 10; look++) {
        Picture menu = emu.capture();
        std::string where;
        for (int y = 0; y < 480 && where.empty(); y++)
            for (int x = 0; x < 640 && where.empty(); x++) {
                long v = menu.pixel(x, y);
                int r = (v >> 16) & 255, g = (v >> 8) & 255, b = v & 255;
                if ((y < 48 && r + g + b > 0) || abs(r - g) > 16 || abs(g - b) > 16)
                    where = place(x, y);
            }
        ASSERT_EQ(where, "") << "the emulator's own drawing over the menu, look " << look;
        sleepSeconds(0.1);
    }
    emu.press(B::A);
    Picture p = emu.waitFor([](const Picture& pic) { return edge(pic, 300, 20, 200, true) > 0; }, 10);
    struct Edge {
        const char* what;
        int fixed, from, to;
        bool alongColumn;
        int want;
    } edges[] = {
        {"display top", 300, 20, 200, true, 60},         {"display bottom", 300, 460, 200, true, 315},
        {"display left", 100, 20, 300, false, 60},       {"display right", 100, 620, 300, false, 571},
        {"keypad top", 503, 320, 380, true, 330},        {"keypad bottom", 503, 470, 380, true, 425},
        {"keypad left", 378, 400, 550, false, 500},      {"keypad right", 378, 630, 550, false, 595},
    };
    for (const Edge& e : edges) {
        int at = edge(p, e.fixed, e.from, e.to, e.alongColumn);
        if (e.alongColumn) EXPECT_NEAR(at, e.want, 1) << e.what;
        else EXPECT_EQ(at, e.want) << e.what;
    }
    for (int y : {0, 479})
        for (int x = 0; x < 640; x += 8) ASSERT_EQ(p.pixel(x, y), 0xFFFFFF) << "line " << y << ", x " << x;
    Picture counted = emu.waitFor([&](const Picture& pic) { return counterShownAt50Hz(pic, glyphs) == "50 FPS"; }, 20);
    EXPECT_EQ(counterShownAt50Hz(counted, glyphs), "50 FPS");
}

// A 16:9 television: the text screens are the host's; the game screen is
// drawn 3/4 as wide in the middle of the picture, black beside it, so that
// it keeps its shape (a square of 8 pixels 6 wide, one of 4 pixels 3 wide):
// the display and the keypad are the host's, each column of the screen
// showing the frame's column under its middle. The pointer stays in the
// frame's coordinates, so the square it is drawn on is the one it presses.
TEST_F(Wii, WideTelevisionKeepsTheGameScreensShape) {
    card.add("CHIP8/digits", SMALL_DIGITS);
    card.add("SCHIP/digits", BIG_DIGITS);
    boot(NTSC_480P_WIDE);
    ASSERT_TRUE(waitForTextHolding("-- Menu --")) << text();
    expectTextOfHost({});
    // The pointer below the display, out of the way.
    emu.movePointer(40, 150);

    struct Case {
        const char* game;
        std::vector<std::string> choose;
        bool high;
    } cases[] = {{"CHIP8/digits", {"A"}, false}, {"SCHIP/digits", {"RIGHT", "A"}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.game);
        ASSERT_TRUE(select(c.game)) << text();
        emu.press(B::A);
        AppRun host = runApp({"--card", card.root}, presses(2, c.choose), 300);
        ASSERT_EQ(host.status, 0) << host.err;
        Picture want = pictureOf(host);
        // The screen's column X shows the frame's column under its middle.
        auto frameX = [](int X) { return (int)floor((X + 0.5 - 80) / 0.75); };
        auto sameAsHost = [&](const Picture& p, int x0, int x1, int y0, int y1, std::string& where) {
            for (int y = y0; y < y1; y++)
                for (int X = x0; X < x1; X++)
                    if (p.pixel(X, y) != want.pixel(frameX(X), y)) {
                        where = place(X, y);
                        return false;
                    }
            return true;
        };
        std::string where;
        // The display, a column of the background on each side of it.
        Picture p = emu.waitFor([&](const Picture& pic) { return sameAsHost(pic, 124, 510, 56, 320, where); }, 20);
        EXPECT_TRUE(sameAsHost(p, 124, 510, 56, 320, where)) << "display at " << where;
        // A lit square of the display, as the host's, 3/4 as wide.
        int side = c.high ? 4 : 8;
        int lit = 0;
        int row = c.high ? 60 + 4 * 8 + 2 : 60 + 8 + 4;  // the digits' first row
        for (int X = 125; X < 509; X++) lit += p.pixel(X, row) == 0xFF4444;
        int litHost = 0;
        for (int x = 60; x < 572; x++) litHost += want.pixel(x, row) == 0xFF4444;
        EXPECT_GT(litHost, 0);
        EXPECT_EQ(lit * 4, litHost * 3) << "squares of " << side << " pixels";
        // The keypad's squares, between its labels' lines.
        for (int row = 0; row < 4; row++) {
            int y = 330 + 24 * row;
            EXPECT_TRUE(sameAsHost(p, 454, 528, y, y + 8, where)) << "keypad at " << where;
            EXPECT_TRUE(sameAsHost(p, 454, 528, y + 16, y + 24, where)) << "keypad at " << where;
        }
        // Black beside the frame, the whole height.
        for (int y = 0; y < 480; y += 4)
            for (int X : {0, 40, 79, 560, 600, 639}) ASSERT_EQ(p.pixel(X, y), 0) << "(" << X << ", " << y << ")";
        emu.press(B::Home);
        ASSERT_TRUE(waitForTextHolding("-- Menu --")) << text();
    }

    // The pointer on key 5's square as it is drawn: the frame's square from
    // (524, 354) to (548, 378), on the screen from x 473 to 491.
    ASSERT_TRUE(select("CHIP8/digits")) << text();
    emu.press(B::A);
    const int MOUSE[2][2] = {{40, 150}, {400, 250}};
    int seen[2][2];
    for (int i = 0; i < 2; i++) {
        emu.movePointer(MOUSE[i][0], MOUSE[i][1]);
        ASSERT_TRUE(steadyPointer(seen[i][0], seen[i][1])) << "mouse at " << MOUSE[i][0] << " " << MOUSE[i][1];
    }
    double ax = double(seen[1][0] - seen[0][0]) / (MOUSE[1][0] - MOUSE[0][0]);
    double ay = double(seen[1][1] - seen[0][1]) / (MOUSE[1][1] - MOUSE[0][1]);
    ASSERT_GT(ax, 0.3);
    ASSERT_GT(ay, 0.3);
    emu.movePointer(MOUSE[0][0] + (int)lround((482 - seen[0][0]) / ax), MOUSE[0][1] + (int)lround((366 - seen[0][1]) / ay));
    int x = -1, y = -1;
    ASSERT_TRUE(steadyPointer(x, y));
    ASSERT_TRUE(x >= 474 && x <= 490 && y > 354 && y < 378) << "pointer drawn at " << x << " " << y;
    emu.hold(B::A);
    Picture pressed = emu.waitFor([](const Picture& pic) { return keysLit(pic, true) == "5"; }, 10);
    emu.release(B::A);
    EXPECT_EQ(keysLit(pressed, true), "5");
    // The square's outline, where the pointer is, drawn around it (its
    // right and bottom lines lie under the next squares, drawn after it).
    EXPECT_EQ(pressed.pixel(473, 366), 0);
    EXPECT_EQ(pressed.pixel(482, 354), 0);
    EXPECT_EQ(pressed.pixel(490, 366), 0xFF7777);
}

}  // namespace
