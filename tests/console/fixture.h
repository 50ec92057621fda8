// The console program driven through the emulator and read back as text and
// pictures: what the console tests share.
#ifndef POINTCHIP_TESTS_CONSOLE_FIXTURE_H
#define POINTCHIP_TESTS_CONSOLE_FIXTURE_H

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "card_fixture.h"
#include "run_app.h"
#include "emulator.h"
#include "programs.h"
#include "reading.h"

namespace fs = std::filesystem;

extern const fs::path SUITE, PICTURES, DEMO;

using B = Button;

// A set-up in test names and messages.
inline void PrintTo(const ::Setup& s, std::ostream* os) {
    *os << s.describe();
}

// The top left corner of the keypad square of a machine key, in frame
// coordinates.
void squareOf(int key, int& x, int& y);

// Where the frame's column x is on the screen: the frame itself, or on a
// 16:9 television 3/4 as wide in the middle of it.
int screenX(double x, bool wide);

// The keys whose squares are light red: a point inside each square away
// from its edges and from the lines through its centre. "?" when a square
// is neither light red nor grey: no keypad in sight.
std::string keysLit(const Picture& p, bool wide = false);

// The host's screenshot as a picture.
Picture pictureOf(const AppRun& run);

struct Wii : ::testing::Test {
    Emulator emu;
    std::vector<unsigned char> font, glyphs;
    Card card{"console-card"};
    std::string setup;  // the set-up booted, for messages

    void SetUp() override;
    // Every run ends as a player's would: the power button ends the
    // emulator by itself, and a run that needs killing fails.
    void TearDown() override;

    void boot(const ::Setup& s);

    std::string text();
    // Waits until the text screen holds `part`.
    bool waitForTextHolding(const std::string& part, double seconds = 10);
    // Waits until the text screen shows `want`; the text last seen.
    std::string waitForText(const std::string& want, double seconds = 10);
    // The game screen once its display shows `want`.
    Picture waitForDisplay(const std::string& want, bool high, double seconds);
    // From the main menu's first line, Right until the Load Game line names
    // `game`; false when the ring comes round without it.
    bool select(const std::string& game);
    // The text screen shows what the host's shows after the same presses.
    void expectTextOfHost(const std::vector<std::string>& done);
    // The game screen with the keys `keys` held, the display drawn and the
    // counter past its first, short second.
    Picture keysShown(const std::string& keys);
    // The host's screenshot of the card after `lines`, with its pointer
    // where the console's crosshair is in `shown` (false when it is not in
    // sight).
    bool hostPicture(const Picture& shown, const std::string& cardRoot, const std::string& lines, long frames,
                     Picture& host);
    // The picture is, pixel for pixel, the host's screenshot after `lines`
    // with the pointer where the console has it.
    void expectPictureOfHost(const Picture& shown, const std::string& cardRoot, const std::string& lines,
                             long frames);
    // The pointer's dot once it has stopped moving.
    bool steadyPointer(int& x, int& y);
};

#endif
