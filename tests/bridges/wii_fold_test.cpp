// The other controllers folded into the first remote's buttons
// (platform/wii/fold.h), scan by scan: the sticks' marks, and the newly
// pressed buttons of the fold when two controllers press the same button.
// Which button each stands for is the README's table, read through the
// bridge in wii_bridge_test.cpp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <gccore.h>
#include <wiiuse/wpad.h>

#include "fold.h"

namespace {

const unsigned REMOTE_BUTTONS = 0xFFFF;

// A stick at rest with a Nunchuk's calibration as the emulator gives it
// (0x20 to 0xE0 about 0x80: a reach of 96 each way).
FoldStick nunchukAt(int x, int y) {
    return FoldStick{{x, 0x20, 0x80, 0xE0}, {y, 0x20, 0x80, 0xE0}};
}

FoldInput remote(unsigned held) {
    FoldInput in = {};
    in.remote = held;
    in.expansion = FOLD_NO_EXPANSION;
    return in;
}

FoldInput classic(unsigned held, FoldStick stick = nunchukAt(0x80, 0x80)) {
    FoldInput in = remote(held);
    in.expansion = FOLD_CLASSIC;
    in.stick = stick;
    return in;
}

FoldInput nunchuk(unsigned held, FoldStick stick = nunchukAt(0x80, 0x80)) {
    FoldInput in = remote(held);
    in.expansion = FOLD_NUNCHUK;
    in.stick = stick;
    return in;
}

FoldInput gamecube(unsigned buttons, int x = 0, int y = 0, unsigned held = 0) {
    FoldInput in = remote(held);
    in.gamecubeButtons = buttons;
    in.gamecubeX = x;
    in.gamecubeY = y;
    return in;
}

// A stick counts as a direction from 7/10 of its reach on, and lets go only
// below half of it; a side without reach in its calibration never counts.
// Each case is a run of scans, with what the D-pad holds after each.
TEST(Fold, SticksCountWellPastHalfway) {
    const unsigned U = WPAD_BUTTON_UP, D = WPAD_BUTTON_DOWN, L = WPAD_BUTTON_LEFT, R = WPAD_BUTTON_RIGHT;
    struct Case {
        const char* what;
        std::vector<FoldInput> scans;
        std::vector<unsigned> holds;
    } cases[] = {
        {"GameCube stick right: 69 is not yet, 70 is, down to 50 it holds, at 49 it lets go",
         {gamecube(0, 69), gamecube(0, 70), gamecube(0, 50), gamecube(0, 49), gamecube(0, 69)},
         {0, R, R, 0, 0}},
        {"GameCube stick all the way each way, and a diagonal",
         {gamecube(0, -127), gamecube(0, 0, 127), gamecube(0, 0, -128), gamecube(0, 90, 90)},
         {L, U, D, R | U}},
        {"GameCube stick half way (its modifier's throw) is nothing", {gamecube(0, 63, -63)}, {0}},
        {"Nunchuk stick with its calibration: 67 of 96 is not yet, 68 is",
         {nunchuk(0, nunchukAt(0x80 + 67, 0x80)), nunchuk(0, nunchukAt(0x80 + 68, 0x80)),
          nunchuk(0, nunchukAt(0x80 - 68, 0x80)), nunchuk(0, nunchukAt(0x80, 0x80 + 68)),
          nunchuk(0, nunchukAt(0x80, 0x80 - 68))},
         {0, R, L, U, D}},
        {"Classic left stick (six bits, 0 to 64 about 32)",
         {classic(0, FoldStick{{55, 0, 32, 64}, {32, 0, 32, 64}}), classic(0, FoldStick{{32, 0, 32, 64}, {5, 0, 32, 64}})},
         {R, D}},
        {"a calibration without reach", {nunchuk(0, FoldStick{{255, 0x80, 0x80, 0x80}, {0, 0x80, 0x80, 0x80}})}, {0}},
        {"the stick's hold ends with its extension", {nunchuk(0, nunchukAt(0xFF, 0x80)), remote(0)}, {R, 0}},
        {"a held stick pulled out and another plugged in starts afresh",
         {nunchuk(0, nunchukAt(0x80 + 60, 0x80)), nunchuk(0, nunchukAt(0x80 + 68, 0x80)),
          classic(0, nunchukAt(0x80 + 60, 0x80))},
         {0, R, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fold fold = {};
        for (size_t i = 0; i < c.scans.size(); i++) {
            foldScan(fold, c.scans[i]);
            EXPECT_EQ(fold.held, c.holds[i]) << "scan " << i;
        }
    }
}

// Newly pressed is the fold's: a button pressed on two controllers is
// pressed once, and held until the last lets it go; a button held on
// without change is not pressed again.
TEST(Fold, PressesAreTheFoldsOwn) {
    struct Step {
        FoldInput in;
        unsigned held, down;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"the remote alone: pressed, held, let go",
         {{remote(WPAD_BUTTON_A), WPAD_BUTTON_A, WPAD_BUTTON_A},
          {remote(WPAD_BUTTON_A), WPAD_BUTTON_A, 0},
          {remote(0), 0, 0}}},
        {"the remote, then a GameCube controller, on the same button",
         {{remote(WPAD_BUTTON_A), WPAD_BUTTON_A, WPAD_BUTTON_A},
          {gamecube(PAD_BUTTON_A, 0, 0, WPAD_BUTTON_A), WPAD_BUTTON_A, 0},
          {gamecube(PAD_BUTTON_A), WPAD_BUTTON_A, 0},
          {gamecube(0), 0, 0}}},
        {"a GameCube controller pressing and letting go of a button the remote holds",
         {{remote(WPAD_BUTTON_A), WPAD_BUTTON_A, WPAD_BUTTON_A},
          {gamecube(PAD_BUTTON_A, 0, 0, WPAD_BUTTON_A), WPAD_BUTTON_A, 0},
          {gamecube(0, 0, 0, WPAD_BUTTON_A), WPAD_BUTTON_A, 0},
          {remote(WPAD_BUTTON_A), WPAD_BUTTON_A, 0},
          {remote(0), 0, 0}}},
        {"both at the same scan: one press",
         {{classic(WPAD_BUTTON_HOME | WPAD_CLASSIC_BUTTON_HOME), WPAD_BUTTON_HOME, WPAD_BUTTON_HOME},
          {classic(0), 0, 0}}},
        {"the stick and the D-pad for the same direction",
         {{gamecube(PAD_BUTTON_DOWN), WPAD_BUTTON_DOWN, WPAD_BUTTON_DOWN},
          {gamecube(PAD_BUTTON_DOWN, 0, -100), WPAD_BUTTON_DOWN, 0},
          {gamecube(0, 0, -100), WPAD_BUTTON_DOWN, 0},
          {gamecube(0, 0, -60), WPAD_BUTTON_DOWN, 0},
          {gamecube(0, 0, -40), 0, 0},
          {gamecube(0, 0, -100), WPAD_BUTTON_DOWN, WPAD_BUTTON_DOWN}}},
        {"a second controller's press after the first let go is a new press",
         {{nunchuk(WPAD_NUNCHUK_BUTTON_C), WPAD_BUTTON_1, WPAD_BUTTON_1},
          {nunchuk(0), 0, 0},
          {nunchuk(WPAD_BUTTON_1), WPAD_BUTTON_1, WPAD_BUTTON_1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fold fold = {};
        for (size_t i = 0; i < c.steps.size(); i++) {
            const Step& s = c.steps[i];
            foldScan(fold, s.in);
            EXPECT_EQ(fold.held & REMOTE_BUTTONS, s.held) << "scan " << i;
            EXPECT_EQ(fold.down & REMOTE_BUTTONS, s.down) << "scan " << i;
        }
    }
}

}  // namespace
