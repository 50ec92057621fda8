// The console with its processor slowed, as a real Wii's is next to the
// emulator's (whose memory costs no time): the emulator then looks at the
// frame buffer on screen while a frame's work is still going on, as a
// television's scan does. Every look at a text screen shows it whole.
#include "fixture.h"

namespace {

struct Slowed : Wii, ::testing::WithParamInterface<double> {};

// The text on screen in `looks` looks a seventh of a second apart, each
// compared with `want`; how many showed something else, the first of them
// in `other`.
int looksOtherThan(Emulator& emu, const std::vector<unsigned char>& font, const std::string& want, int looks,
                   std::string& other) {
    int wrong = 0;
    for (int i = 0; i < looks; i++) {
        std::string t = screenText(emu.capture(), font);
        if (t != want && wrong++ == 0) other = t;
        sleepSeconds(1.0 / 7);
    }
    return wrong;
}

// The main menu and the key-mapping screen, 40 looks at each, every one the
// host's screen for the same presses; the cursor follows a press, so the
// picture is live.
TEST_P(Slowed, EveryLookShowsTheWholeTextScreen) {
    card.add("CHIP8/digit", DIGIT);
    ::Setup s = NTSC_480I;
    s.clock = GetParam();
    boot(s);
    const std::string menu = menuText(0, "CHIP8/digit", 1);
    ASSERT_EQ(waitForText(menu, 30), menu);
    std::string other;
    EXPECT_EQ(looksOtherThan(emu, font, menu, 40, other), 0) << "the main menu, once:\n" << other;

    emu.press({B::Down, B::Down, B::A});
    AppRun host = runApp({"--card", card.root}, presses(1, {"DOWN", "DOWN", "A"}), 9);
    ASSERT_EQ(host.status, 0) << host.err;
    ASSERT_EQ(waitForText(host.text, 30), host.text);
    EXPECT_EQ(looksOtherThan(emu, font, host.text, 40, other), 0) << "the key-mapping screen, once:\n" << other;
    emu.press(B::Down);
    EXPECT_TRUE(waitForTextHolding(" -> DOWN: 8", 30)) << text();
}

std::string clockName(const ::testing::TestParamInfo<double>& info) {
    return info.param == 0.1 ? "ATenthOfItsClock" : "ATwentyFifthOfItsClock";
}

INSTANTIATE_TEST_SUITE_P(Processor, Slowed, ::testing::Values(0.1, 0.04), clockName);

}  // namespace
