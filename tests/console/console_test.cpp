// The console program, booted in the console emulator with a card, driven
// through the emulated Wii Remote, and read back from the render window:
// its menus, the test-suite programs' pictures, its game screen against the
// host port's screenshot of the same state, the mapped buttons, HOME, the
// speed and the key-mapping screen, and the pointer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../card_fixture.h"
#include "../run_app.h"
#include "emulator.h"
#include "reading.h"

namespace {

namespace fs = std::filesystem;

const fs::path SUITE = fs::path(POINTCHIP_ROMS_DIR) / "test-suite";
const fs::path PICTURES = fs::path(POINTCHIP_SOURCE_DIR) / "tests" / "conformance";
const fs::path DEMO = POINTCHIP_DEMO_CARD;

using B = Button;

std::string readText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The console program driven through the emulator, read back as text and
// pictures.
struct Console : ::testing::Test {
    Emulator emu;
    std::vector<unsigned char> font, glyphs;
    Card card{"console-card"};

    void SetUp() override {
        std::string why = Emulator::unavailable();
        if (!why.empty()) GTEST_SKIP() << why;
        font = consoleFont(POINTCHIP_WII_ELF);
        ASSERT_FALSE(font.empty()) << "no console font in " << POINTCHIP_WII_ELF;
        glyphs = stripGlyphs(POINTCHIP_SOURCE_DIR "/platform/font/font1.png");
        ASSERT_FALSE(glyphs.empty());
    }

    void boot() { ASSERT_TRUE(emu.boot(card.root)) << emu.error; }

    std::string text() { return screenText(emu.capture(), font); }

    // Waits until the text screen holds `part`.
    bool waitForTextHolding(const std::string& part, double seconds = 10) {
        Picture p = emu.waitFor([&](const Picture& pic) { return screenText(pic, font).find(part) != std::string::npos; }, seconds);
        return screenText(p, font).find(part) != std::string::npos;
    }

    // Waits until the text screen shows `want`; the text last seen.
    std::string waitForText(const std::string& want, double seconds = 10) {
        Picture p = emu.waitFor([&](const Picture& pic) { return screenText(pic, font) == want; }, seconds);
        return screenText(p, font);
    }

    // The game screen once its display shows `want`.
    Picture waitForDisplay(const std::string& want, bool high, double seconds) {
        return emu.waitFor([&](const Picture& p) { return displayShown(p, high) == want; }, seconds);
    }

    // From the main menu's first line, Right until the Load Game line names
    // `game`; false when the ring comes round without it.
    bool select(const std::string& game) {
        for (int i = 0; i < 90; i++) {
            std::string t = text();
            if (t.find("'" + game + "'") != std::string::npos) return true;
            emu.press(B::Right);
        }
        return false;
    }

    // The pointer's dot once it has stopped moving.
    bool steadyPointer(int& x, int& y) {
        int lastX = -1, lastY = -1;
        for (int i = 0; i < 40; i++) {
            sleepSeconds(0.15);
            if (pointerAt(emu.capture(), x, y) && x == lastX && y == lastY) return true;
            lastX = x;
            lastY = y;
        }
        return false;
    }
};

std::string script(const std::string& lines, int x, int y) {
    return "1 - " + std::to_string(x) + " " + std::to_string(y) + "\n" + lines;
}

Picture hostPicture(const AppRun& run) {
    Picture p;
    p.width = run.width;
    p.height = run.height;
    p.rgb = run.rgb;
    return p;
}

TEST_F(Console, MainMenuNamesTheFirstGameAndMovesOnTheRing) {
    card.add("CHIP8/keys.ch8", readFile(DEMO / "CHIP8" / "keys.ch8"));
    card.add("SCHIP/scroll.ch8", readFile(DEMO / "SCHIP" / "scroll.ch8"));
    boot();
    // The same screens as the host port's for the same presses.
    const std::vector<std::vector<std::string>> steps = {{}, {"RIGHT"}, {"RIGHT"}, {"DOWN"}, {"RIGHT"}, {"RIGHT"}};
    std::vector<std::string> done;
    for (const auto& step : steps) {
        for (const std::string& b : step) {
            emu.press(b == "RIGHT" ? B::Right : B::Down);
            done.push_back(b);
        }
        AppRun host = runApp({"--card", card.root}, presses(1, done), 2 * (long)done.size() + 3);
        ASSERT_EQ(host.status, 0) << host.err;
        EXPECT_EQ(waitForText(host.text), host.text) << "after " << done.size() << " presses";
    }
    EXPECT_NE(text().find(" -> Speed: 3x"), std::string::npos);
}

// The test-suite programs on the console show the pictures the host port's
// conformance tests expect, chosen one after another in one run at speed 5.
TEST_F(Console, TestSuiteProgramsShowTheirPictures) {
    if (!fs::is_directory(SUITE)) GTEST_SKIP() << "no test programs at " << SUITE;
    const char* programs[] = {"1-chip8-logo.ch8", "2-ibm-logo.ch8", "3-corax+.ch8", "4-flags.ch8"};
    const char* pictures[] = {"chip8-logo.txt", "ibm-logo.txt", "corax-plus.txt", "flags.txt"};
    for (const char* p : programs) card.add(std::string("CHIP8/") + p, readFile(SUITE / p));
    card.add("CHIP8/5-quirks.ch8", readFile(SUITE / "5-quirks.ch8"));
    boot();
    ASSERT_TRUE(waitForTextHolding("-- Menu --")) << text();
    emu.press({B::Down, B::Right, B::Right, B::Right, B::Right, B::Up});
    for (int i = 0; i < 4; i++) {
        ASSERT_TRUE(select(std::string("CHIP8/") + programs[i])) << text();
        emu.press(B::A);
        std::string want = readText(PICTURES / pictures[i]);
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

// Pixel for pixel the host port's screenshot of the same state, but where
// the crosshair stands.
TEST_F(Console, GameScreenEqualsTheHostScreenshot) {
    if (!fs::is_directory(SUITE)) GTEST_SKIP() << "no test programs at " << SUITE;
    card.add("CHIP8/2-ibm-logo.ch8", readFile(SUITE / "2-ibm-logo.ch8"));
    boot();
    emu.press(B::A);
    std::string want = readText(PICTURES / "ibm-logo.txt");
    Picture shown = emu.waitFor([&](const Picture& p) {
        return displayShown(p, false) == want && counterShown(p, glyphs) == "60 FPS";
    }, 20);
    ASSERT_EQ(counterShown(shown, glyphs), "60 FPS");
    int x = -1, y = -1;
    ASSERT_TRUE(pointerAt(shown, x, y));
    AppRun host = runApp({"--card", card.root}, script(press(2, "A"), x, y), 200);
    ASSERT_EQ(host.status, 0) << host.err;
    std::string where;
    EXPECT_EQ(differences(shown, hostPicture(host), x, y, 11, where), 0) << where;
}

}  // namespace
