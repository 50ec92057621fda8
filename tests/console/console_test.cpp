// The console program, booted in the console emulator with a card, driven
// through the emulated Wii Remote, and read back from the render window:
// its menus, the test-suite programs' pictures, its game screen against the
// host port's screenshot of the same state, the mapped buttons, HOME, the
// speed and the key-mapping screen, and the pointer.
#include <algorithm>
#include <iostream>

#include "fixture.h"

namespace {

TEST_F(Wii, MainMenuNamesTheFirstGameAndMovesOnTheRing) {
    card.add("CHIP8/keys.ch8", readFile(DEMO / "CHIP8" / "keys.ch8"));
    card.add("SCHIP/scroll.ch8", readFile(DEMO / "SCHIP" / "scroll.ch8"));
    boot(NTSC_480I);
    // The same screens as the host port's for the same presses.
    const std::vector<std::vector<std::string>> steps = {{}, {"RIGHT"}, {"RIGHT"}, {"DOWN"}, {"RIGHT"}, {"RIGHT"}};
    std::vector<std::string> done;
    for (const auto& step : steps) {
        for (const std::string& b : step) {
            emu.press(b == "RIGHT" ? B::Right : B::Down);
            done.push_back(b);
        }
        expectTextOfHost(done);
    }
    EXPECT_NE(text().find(" -> Speed: 3x"), std::string::npos);
}

// The test-suite programs on the console show the pictures the host port's
// conformance tests expect, chosen one after another in one run at speed 5.
TEST_F(Wii, TestSuiteProgramsShowTheirPictures) {
    if (!fs::is_directory(SUITE)) GTEST_SKIP() << "no test programs at " << SUITE;
    const char* programs[] = {"1-chip8-logo.ch8", "2-ibm-logo.ch8", "3-corax+.ch8", "4-flags.ch8"};
    const char* pictures[] = {"chip8-logo.txt", "ibm-logo.txt", "corax-plus.txt", "flags.txt"};
    for (const char* p : programs) card.add(std::string("CHIP8/") + p, readFile(SUITE / p));
    card.add("CHIP8/5-quirks.ch8", readFile(SUITE / "5-quirks.ch8"));
    boot(NTSC_480I);
    ASSERT_TRUE(waitForTextHolding("-- Menu --")) << text();
    emu.press({B::Down, B::Right, B::Right, B::Right, B::Right, B::Up});
    for (int i = 0; i < 4; i++) {
        ASSERT_TRUE(select(std::string("CHIP8/") + programs[i])) << text();
        emu.press(B::A);
        std::string want = readText(PICTURES / pictures[i]);
        ASSERT_FALSE(want.empty()) << "no picture at " << PICTURES / pictures[i];
        EXPECT_EQ(displayShown(waitForDisplay(want, false, 60), false), want) << programs[i];
        emu.press(B::Home);
        ASSERT_TRUE(waitForTextHolding("-- Menu --")) << text();
    }

    // The quirks program's SUPER-CHIP line (key 2), then modern (key 1):
    // Up holds key 2 and, mapped on the key-mapping screen, 1 holds key 1.
    emu.press({B::Down, B::Down, B::A});
    emu.press({B::Down, B::Down, B::Down, B::Down, B::Left, B::Left, B::Left, B::Left});
    EXPECT_NE(text().find(" -> 1: 1"), std::string::npos) << text();
    emu.press({B::Down, B::Down, B::Down, B::Down, B::A});
    ASSERT_TRUE(select("CHIP8/5-quirks.ch8")) << text();
    emu.press(B::A);
    const std::string want = readText(PICTURES / "quirks-superchip-modern.txt");
    ASSERT_FALSE(want.empty()) << "no picture at " << PICTURES / "quirks-superchip-modern.txt";
    for (B key : {B::Up, B::One}) {
        // Each of the program's menus polls the keys a while after it is
        // drawn; the key is held some 500 passes.
        sleepSeconds(2.5);
        emu.hold(key);
        sleepSeconds(1.7);
        emu.release(key);
    }
    EXPECT_EQ(displayShown(waitForDisplay(want, false, 60), false), want);
}


// Pixel for pixel the host port's screenshot of the same state, the
// crosshair included (the host's pointer put where the console's is): each
// resolution, at the slowest and fastest speed.
TEST_F(Wii, GameScreenEqualsTheHostScreenshot) {
    if (!fs::is_directory(SUITE)) GTEST_SKIP() << "no test programs at " << SUITE;
    card.add("CHIP8/2-ibm-logo.ch8", readFile(SUITE / "2-ibm-logo.ch8"));
    card.add("SCHIP/digits", BIG_DIGITS);
    Card one("console-host-card");
    boot(NTSC_480P);
    ASSERT_TRUE(waitForTextHolding("-- Menu --")) << text();
    struct Case {
        const char* game;
        bool high;
        int speed;
    } cases[] = {{"CHIP8/2-ibm-logo.ch8", false, 1}, {"SCHIP/digits", true, 1},
                 {"CHIP8/2-ibm-logo.ch8", false, 5}, {"SCHIP/digits", true, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.game) + " at speed " + std::to_string(c.speed));
        if (c.speed == 5) emu.press({B::Down, B::Right, B::Right, B::Right, B::Right, B::Up});
        ASSERT_TRUE(select(c.game)) << text();
        emu.press(B::A);
        // The state of the card the host runs: this game alone.
        std::string file = std::string(c.game).substr(6);
        fs::remove_all(one.root);
        one.add(std::string(c.game).substr(0, 6) + file, readFile(fs::path(card.root) / c.game));
        // With only a SUPER-CHIP game on the card, Right selects it.
        std::vector<std::string> choose;
        if (c.speed == 5) choose = {"DOWN", "RIGHT", "RIGHT", "RIGHT", "RIGHT", "UP"};
        if (std::string(c.game).rfind("SCHIP", 0) == 0) choose.push_back("RIGHT");
        choose.push_back("A");
        // The picture the display comes to, from the host.
        AppRun host = runApp({"--card", one.root}, presses(2, choose), 300);
        ASSERT_EQ(host.status, 0) << host.err;
        std::string want = displayShown(pictureOf(host), c.high);
        Picture shown = emu.waitFor([&](const Picture& p) {
            return displayShown(p, c.high) == want && counterShown(p, glyphs) == "60 FPS";
        }, 20);
        EXPECT_EQ(counterShown(shown, glyphs), "60 FPS");
        expectPictureOfHost(shown, one.root, presses(2, choose), 300);
        emu.press(B::Home);
        ASSERT_TRUE(waitForTextHolding("-- Menu --")) << text();
    }
}


// A button of the key map holds its key: the square lights up, and the
// game screen is the host's with the same button held. HOME opens the menu,
// and Return to Game comes back to the game as it was.
TEST_F(Wii, MappedButtonLightsItsSquareAndHomeOpensTheMenu) {
    card.add("CHIP8/digit", DIGIT);
    boot(NTSC_480P);
    ASSERT_TRUE(waitForTextHolding("-- Menu --")) << text();
    emu.press(B::A);
    emu.hold(B::Up);
    Picture held = keysShown("2");
    emu.release(B::Up);
    expectPictureOfHost(held, card.root, press(2, "A") + "10 UP\n", 200);

    Picture released = emu.waitFor([](const Picture& p) { return keysLit(p).empty(); }, 10);
    EXPECT_EQ(keysLit(released), "");
    emu.press(B::Home);
    EXPECT_EQ(waitForText(menuText(0, "CHIP8/digit", 1)), menuText(0, "CHIP8/digit", 1));
    emu.press({B::Down, B::Down, B::Down});
    EXPECT_EQ(waitForText(menuText(3, "CHIP8/digit", 1)), menuText(3, "CHIP8/digit", 1));
    emu.press(B::A);
    Picture back = emu.waitFor([](const Picture& p) { return p.pixel(504, 334) == 0x777777; }, 10);
    EXPECT_EQ(displayShown(back, false), displayShown(held, false));
    emu.hold(B::Right);
    Picture six = emu.waitFor([](const Picture& p) { return keysLit(p) == "6"; }, 10);
    EXPECT_EQ(keysLit(six), "6");
    emu.release(B::Right);
}

// The key-mapping screen shows and changes the map as the host's does, Back
// returns to the main menu with its cursor on the first line, and the
// changed entry holds its new key in the game.
TEST_F(Wii, KeyMappingScreenOpensChangesTheMapAndReturns) {
    card.add("CHIP8/digit", DIGIT);
    boot(NTSC_480I);
    ASSERT_TRUE(waitForTextHolding("-- Menu --")) << text();
    std::vector<std::string> done;
    auto step = [&](const std::vector<std::pair<B, std::string>>& presses_) {
        for (const auto& p : presses_) {
            emu.press(p.first);
            done.push_back(p.second);
        }
        expectTextOfHost(done);
    };
    step({{B::Down, "DOWN"}, {B::Down, "DOWN"}, {B::A, "A"}});
    step({{B::Right, "RIGHT"}});
    step({{B::Down, "DOWN"}, {B::Left, "LEFT"}, {B::Left, "LEFT"}});
    std::vector<std::pair<B, std::string>> toBack(7, {B::Down, "DOWN"});
    step(toBack);
    step({{B::A, "A"}});
    EXPECT_NE(text().find(" -> Load Game"), std::string::npos) << text();
    emu.press(B::A);
    emu.hold(B::Up);
    Picture held = emu.waitFor([](const Picture& p) { return keysLit(p) == "3"; }, 10);
    emu.release(B::Up);
    EXPECT_EQ(keysLit(held), "3");
    emu.hold(B::Down);
    held = emu.waitFor([](const Picture& p) { return keysLit(p) == "6"; }, 10);
    emu.release(B::Down);
    EXPECT_EQ(keysLit(held), "6");
}

// The speed is the number of instructions between presented frames. The
// program toggles a pixel every second instruction, so its state repeats
// every four: at speed 4 every frame shows the same state, at speed 1 and
// at speed 5 the frames show both. While the frames are sampled the mouse
// moves between two places, and the crosshair must be seen at both: the
// picture is live, not one that stands still.
TEST_F(Wii, SpeedSetsTheInstructionsPerFrame) {
    // A206: I = the sprite; D011: the pixel at (V0, V1) = (0, 0); 1202.
    card.add("CHIP8/toggle", {0xA2, 0x06, 0xD0, 0x11, 0x12, 0x02, 0x80, 0x00});
    boot(NTSC_480I);
    ASSERT_TRUE(waitForTextHolding("-- Menu --")) << text();
    // The pixel's states seen, sorted ('L' lit, 'D' dark, '?' neither), and
    // whether the crosshair was seen in two places.
    auto states = [&](bool& live) {
        std::string seen;
        std::vector<std::pair<int, int>> places;
        for (int i = 0; i < 24; i++) {
            emu.movePointer(i % 2 ? 40 : 220, i % 2 ? 150 : 200);
            // Uneven intervals, so that they cannot keep step with the
            // frames' states.
            sleepSeconds(0.05 + 0.01 * (i % 7));
            Picture p = emu.capture();
            char state = p.pixel(64, 64) == 0xFF4444 ? 'L' : p.pixel(64, 64) == 0 ? 'D' : '?';
            if (seen.find(state) == std::string::npos) seen += state;
            int x, y;
            if (crosshairAt(p, x, y) && std::find(places.begin(), places.end(), std::make_pair(x, y)) == places.end())
                places.push_back({x, y});
        }
        std::sort(seen.begin(), seen.end());
        live = places.size() >= 2;
        return seen;
    };
    emu.press(B::A);
    emu.waitFor([](const Picture& p) { return p.pixel(504, 334) == 0x777777; }, 10);
    bool live = false;
    EXPECT_EQ(states(live), "DL") << "speed 1";
    EXPECT_TRUE(live) << "speed 1";
    int speed = 1;
    for (int want : {4, 5}) {
        emu.press(B::Home);
        ASSERT_TRUE(waitForTextHolding("-- Menu --")) << text();
        emu.press(B::Down);
        for (; speed < want; speed++) emu.press(B::Right);
        EXPECT_NE(text().find(" -> Speed: " + std::to_string(want) + "x"), std::string::npos) << text();
        emu.press({B::Down, B::Down, B::A});
        emu.waitFor([](const Picture& p) { return p.pixel(504, 334) == 0x777777; }, 10);
        std::string seen = states(live);
        if (want == 4) EXPECT_TRUE(seen == "D" || seen == "L") << "speed 4: " << seen;
        else EXPECT_EQ(seen, "DL") << "speed 5";
        EXPECT_TRUE(live) << "speed " << want;
    }
}

// The emulator points the remote where the mouse is over the render window:
// the crosshair follows the mouse along a straight line on each axis, and a
// keypad square pressed with the pointer and A holds its key, as on the host
// with the pointer at the same place.
TEST_F(Wii, PointerFollowsTheMouseAndPressesASquare) {
    card.add("CHIP8/digit", DIGIT);
    boot(NTSC_480P);
    ASSERT_TRUE(waitForTextHolding("-- Menu --")) << text();
    emu.press(B::A);
    emu.waitFor([](const Picture& p) { return p.pixel(504, 334) == 0x777777; }, 10);
    // Mouse positions whose pointer falls below the display, where the
    // crosshair is in sight.
    const int MOUSE[3][2] = {{40, 150}, {400, 250}, {220, 200}};
    int seen[3][2];
    for (int i = 0; i < 3; i++) {
        emu.movePointer(MOUSE[i][0], MOUSE[i][1]);
        ASSERT_TRUE(steadyPointer(seen[i][0], seen[i][1])) << "mouse at " << MOUSE[i][0] << " " << MOUSE[i][1];
        std::cout << "mouse (" << MOUSE[i][0] << ", " << MOUSE[i][1] << ") points at (" << seen[i][0] << ", "
                  << seen[i][1] << ")\n";
    }
    // The first two give each axis's line; the third lies on it.
    double ax = double(seen[1][0] - seen[0][0]) / (MOUSE[1][0] - MOUSE[0][0]);
    double ay = double(seen[1][1] - seen[0][1]) / (MOUSE[1][1] - MOUSE[0][1]);
    EXPECT_GT(ax, 0.5);
    EXPECT_GT(ay, 0.5);
    EXPECT_NEAR(seen[0][0] + ax * (MOUSE[2][0] - MOUSE[0][0]), seen[2][0], 8);
    EXPECT_NEAR(seen[0][1] + ay * (MOUSE[2][1] - MOUSE[0][1]), seen[2][1], 8);

    // The middle of key 5's square.
    int sx, sy;
    squareOf(5, sx, sy);
    int mx = MOUSE[0][0] + (int)((sx + 12 - seen[0][0]) / ax + 0.5);
    int my = MOUSE[0][1] + (int)((sy + 12 - seen[0][1]) / ay + 0.5);
    emu.movePointer(mx, my);
    int x = -1, y = -1;
    ASSERT_TRUE(steadyPointer(x, y));
    ASSERT_TRUE(x > sx && x < sx + 24 && y > sy && y < sy + 24) << "pointer at " << x << " " << y;
    emu.hold(B::A);
    Picture pressed = keysShown("5");
    emu.release(B::A);
    expectPictureOfHost(pressed, card.root, press(2, "A") + "10 A\n", 200);
}

}  // namespace
