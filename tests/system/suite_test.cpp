// The test-suite's keypad and quirks programs played end to end through the
// real binary: keys pressed on the on-screen keypad with the pointer and A,
// and with mapped buttons; the results read from the screenshot's display.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "card_fixture.h"
#include "run_app.h"

namespace {

namespace fs = std::filesystem;

const fs::path SUITE = fs::path(POINTCHIP_ROMS_DIR) / "test-suite";
const fs::path PICTURES = fs::path(__FILE__).parent_path() / "conformance";

// Speed 5, then Load Game: the game's first pass polls after retrace 14, and
// pass p after retrace 14 + (p - 1) / 5.
const std::string SPEED_FIVE_AND_LOAD =
    "1 DOWN\n2 -\n3 RIGHT\n4 -\n5 RIGHT\n6 -\n7 RIGHT\n8 -\n9 RIGHT\n10 -\n11 UP\n12 -\n13 A\n14 -\n";

long frameOfPass(long pass) { return 14 + (pass - 1) / 5; }

// The centre of a keypad square of a machine key.
std::string square(int key) {
    const int GRID[16] = {13, 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 14, 3, 7, 11, 15};
    int i = GRID[key];
    return std::to_string(512 + 24 * (i % 4)) + " " + std::to_string(342 + 24 * (i / 4));
}

// The visible display in the screenshot, one line per row, '#' lit.
std::string displayShown(const AppRun& run) {
    std::string s;
    for (int y = 0; y < 32; y++) {
        for (int x = 0; x < 64; x++) s += run.pixel(60 + 8 * x + 4, 60 + 8 * y + 4) == 0xFF4444 ? '#' : '.';
        s += '\n';
    }
    return s;
}

struct Suite : ::testing::Test {
    Card card{"suite"};
    AppRun play(const char* program, const std::string& script, long frames) {
        if (!fs::is_directory(SUITE)) return AppRun();
        card.add(std::string("CHIP8/") + program, readFile(SUITE / program));
        return runApp({"--card", card.root}, SPEED_FIVE_AND_LOAD + script, frames);
    }
    void SetUp() override {
        if (!fs::is_directory(SUITE)) GTEST_SKIP() << "no test programs at " << SUITE;
    }
};

TEST_F(Suite, QuirksChosenOnTheKeypad) {
    // Key 2 (SUPER-CHIP), then key 1 (modern), each pressed with the pointer
    // and A for 500 passes after the menu has had 2000 to start polling.
    std::string script = std::to_string(frameOfPass(2000)) + " A " + square(2) + "\n" +
                         std::to_string(frameOfPass(2500)) + " - 300 400\n" +
                         std::to_string(frameOfPass(4500)) + " A " + square(1) + "\n" +
                         std::to_string(frameOfPass(5000)) + " - 300 400\n";
    AppRun run = play("5-quirks.ch8", script, frameOfPass(15000));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(displayShown(run), readText(PICTURES / "quirks-superchip-modern.txt"));
}

TEST_F(Suite, KeypadHeldKeysLightUpFromMappedButtons) {
    // Key 1 on the keypad chooses EX9E; then Up, Right and 2 hold keys 2, 6
    // and 0 through the start-up map.
    std::string script = std::to_string(frameOfPass(2000)) + " A " + square(1) + "\n" +
                         std::to_string(frameOfPass(2500)) + " - 300 400\n" +
                         std::to_string(frameOfPass(5000)) + " UP+RIGHT+2\n";
    AppRun run = play("6-keypad.ch8", script, frameOfPass(8000));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(displayShown(run), readText(PICTURES / "keypad-ex9e-held-2-6-0.txt"));
    // The keypad shows the same keys held, in light red.
    for (int key = 0; key < 16; key++) {
        std::string centre = square(key);
        int x = std::stoi(centre.substr(0, centre.find(' '))) - 8;
        int y = std::stoi(centre.substr(centre.find(' ') + 1)) - 8;
        bool held = key == 2 || key == 6 || key == 0;
        EXPECT_EQ(run.pixel(x, y), held ? 0xFF7777 : 0x777777) << key;
    }
}

}  // namespace
