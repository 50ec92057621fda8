// The ways out of the console program, told apart by the emulator's log of
// the console's system calls. The power button, as the emulator presses it
// when it is asked to stop (a signal, or its window closed), turns the
// console off on every screen; Quit returns to the loader. Either way the
// emulator then ends by itself with status 0.
#include <signal.h>
#include <time.h>

#include <iostream>

#include "fixture.h"

namespace {

// A bound that only a hang exceeds: the emulator ends about half a second
// after the request, later on a loaded machine.
const double ENDS_WITHIN = 15;

enum class Screen { Game, Menu, KeyMap };

void PrintTo(Screen s, std::ostream* os) {
    const char* names[] = {"the game screen", "the main menu", "the key-mapping screen"};
    *os << names[(int)s];
}

double now() {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

struct Stop : Wii, ::testing::WithParamInterface<Screen> {};

// Each screen with one of the emulator's requests: the window closed on
// the game screen, SIGTERM on the main menu, SIGINT on the key-mapping
// screen.
TEST_P(Stop, ThePowerButtonTurnsTheConsoleOff) {
    Screen screen = GetParam();
    card.add("CHIP8/digit", DIGIT);
    boot(NTSC_480I);
    ASSERT_TRUE(waitForTextHolding("-- Menu --")) << text();
    if (screen == Screen::Game) {
        emu.press(B::A);
        Picture p = emu.waitFor([](const Picture& pic) { return keysLit(pic).empty(); }, 10);
        ASSERT_EQ(keysLit(p), "");
    } else if (screen == Screen::KeyMap) {
        emu.press({B::Down, B::Down, B::A});
        ASSERT_TRUE(waitForTextHolding("-- Map Buttons --")) << text();
    }
    double start = now();
    if (screen == Screen::Game) emu.closeWindow();
    else emu.signalStop(screen == Screen::Menu ? SIGTERM : SIGINT);
    int status = -1;
    ASSERT_TRUE(emu.ended(ENDS_WITHIN, status)) << "the emulator still runs " << ENDS_WITHIN << " s after the request";
    std::cout << "ended " << (int)((now() - start) * 1000) << " ms after the request\n";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(emu.ending(), Ending::PowerOff) << "the program did not turn the console off";
}

std::string screenName(const ::testing::TestParamInfo<Screen>& info) {
    const char* names[] = {"GameWindowClosed", "MenuTerminated", "KeyMapInterrupted"};
    return names[(int)info.param];
}

INSTANTIATE_TEST_SUITE_P(Screens, Stop, ::testing::Values(Screen::Game, Screen::Menu, Screen::KeyMap), screenName);

// Quit ends the program, back to the loader; with no loader behind it, the
// emulator stops. The console is not turned off.
TEST_F(Wii, QuitEndsTheProgram) {
    card.add("CHIP8/keys.ch8", readFile(DEMO / "CHIP8" / "keys.ch8"));
    boot(NTSC_480I);
    ASSERT_TRUE(waitForTextHolding("-- Menu --")) << text();
    emu.press({B::Down, B::Down, B::Down, B::Down});
    EXPECT_EQ(waitForText(menuText(4, "CHIP8/keys.ch8", 1)), menuText(4, "CHIP8/keys.ch8", 1));
    emu.press(B::A);
    int status = -1;
    ASSERT_TRUE(emu.ended(ENDS_WITHIN, status));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(emu.ending(), Ending::Return) << "the program did not return to the loader";
}

}  // namespace
