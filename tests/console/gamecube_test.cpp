// A GameCube controller in port 1 of the console in the emulator, as the
// first remote: the menus and the key-mapping screen driven from it show the
// host's screens after the remote's presses, its control stick counts only
// pushed well past halfway, its buttons of the key map hold their keys in
// the game, and Start opens the menu again.
#include "fixture.h"

namespace {

TEST_F(Wii, GameCubeControllerDrivesTheMenusAndHoldsMappedKeys) {
    card.add("CHIP8/digit", DIGIT);
    ::Setup s = NTSC_480P;
    s.gamecube = true;
    boot(s);
    ASSERT_TRUE(waitForTextHolding("-- Menu --")) << text();

    // The main menu's cursor and speed, from the D-pad and the stick.
    std::vector<std::string> done;
    auto step = [&](Pad p, const std::string& remote) {
        emu.press(p);
        if (!remote.empty()) done.push_back(remote);
        expectTextOfHost(done);
    };
    step(Pad::Down, "DOWN");
    step(Pad::Right, "RIGHT");
    step(Pad::StickUp, "UP");
    // Half way down is no press; all the way is.
    emu.hold(Pad::Half);
    step(Pad::StickDown, "");
    emu.release(Pad::Half);
    step(Pad::StickDown, "DOWN");
    // Map Buttons: 1 mapped to key 1, then Back.
    step(Pad::Down, "DOWN");
    step(Pad::A, "A");
    emu.press({Pad::Down, Pad::Down, Pad::Down, Pad::Down, Pad::Left, Pad::Left, Pad::Left, Pad::Left});
    ASSERT_TRUE(waitForTextHolding(" -> 1: 1")) << text();
    emu.press({Pad::Down, Pad::Down, Pad::Down, Pad::Down, Pad::A});
    ASSERT_TRUE(waitForTextHolding(" -> Load Game")) << text();

    // Load Game. X stands for 1, R for +, the stick for the D-pad.
    emu.press(Pad::A);
    emu.waitFor([](const Picture& p) { return p.pixel(504, 334) == 0x777777; }, 10);
    struct Held {
        Pad pad;
        const char* keys;
    } held[] = {{Pad::X, "1"}, {Pad::R, "F"}, {Pad::StickRight, "6"}};
    for (const Held& h : held) {
        SCOPED_TRACE(h.keys);
        emu.hold(h.pad);
        Picture lit = emu.waitFor([&](const Picture& p) { return keysLit(p) == h.keys; }, 10);
        emu.release(h.pad);
        EXPECT_EQ(keysLit(lit), h.keys);
        Picture released = emu.waitFor([](const Picture& p) { return keysLit(p).empty(); }, 10);
        EXPECT_EQ(keysLit(released), "");
    }

    emu.press(Pad::Start);
    EXPECT_EQ(waitForText(menuText(0, "CHIP8/digit", 2)), menuText(0, "CHIP8/digit", 2));
}

}  // namespace
