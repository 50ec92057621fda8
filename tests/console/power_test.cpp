// The console's power button, as the emulator presses it when it is asked
// to stop (a signal, or its window closed): the program powers the console
// off within a frame on every screen, and the emulator ends by itself with
// status 0.
#include <signal.h>
#include <time.h>

#include <iostream>

#include "fixture.h"

namespace {

enum class Screen { Game, Menu, KeyMap };
enum class Request { Terminate, Interrupt, CloseWindow };

void PrintTo(Screen s, std::ostream* os) {
    const char* names[] = {"the game screen", "the main menu", "the key-mapping screen"};
    *os << names[(int)s];
}
void PrintTo(Request r, std::ostream* os) {
    const char* names[] = {"SIGTERM", "SIGINT", "the window closed"};
    *os << names[(int)r];
}

struct Stop : Wii, ::testing::WithParamInterface<std::tuple<Screen, Request>> {};

double now() {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

TEST_P(Stop, PowersTheConsoleOffWithinASecond) {
    auto [screen, request] = GetParam();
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
    if (request == Request::CloseWindow) emu.closeWindow();
    else emu.signalStop(request == Request::Terminate ? SIGTERM : SIGINT);
    int status = -1;
    ASSERT_TRUE(emu.ended(1, status)) << "the emulator still runs a second after the request";
    std::cout << "ended " << (int)((now() - start) * 1000) << " ms after the request\n";
    EXPECT_EQ(status, 0);
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<Screen, Request>>& info) {
    const char* screens[] = {"Game", "Menu", "KeyMap"};
    const char* requests[] = {"Terminated", "Interrupted", "WindowClosed"};
    return std::string(screens[(int)std::get<0>(info.param)]) + requests[(int)std::get<1>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Screens, Stop,
                         ::testing::Values(std::make_tuple(Screen::Game, Request::Terminate),
                                           std::make_tuple(Screen::Menu, Request::Terminate),
                                           std::make_tuple(Screen::KeyMap, Request::Terminate),
                                           std::make_tuple(Screen::Game, Request::CloseWindow),
                                           std::make_tuple(Screen::Menu, Request::CloseWindow),
                                           std::make_tuple(Screen::KeyMap, Request::CloseWindow),
                                           std::make_tuple(Screen::Game, Request::Interrupt)),
                         caseName);

}  // namespace
