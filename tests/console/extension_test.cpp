// A Classic Controller and a Nunchuk on the first remote of the console in
// the emulator, as the remote's own buttons: plugged in once the menu shows,
// their buttons and sticks drive the menus and the key-mapping screen to the
// host's screens after the remote's presses, a stick counting only pushed
// well past halfway, and they hold the mapped keys in the game. Attached
// before start-up, the extension is seen as well, while the remote still
// reports its buttons and its pointer.
#include "fixture.h"

namespace {

::Setup withExtension(Extension extension, bool attachedAtStart) {
    ::Setup s = NTSC_480P;
    s.extension = extension;
    s.attachedAtStart = attachedAtStart;
    return s;
}

// The extension's presses, each with the remote's button it stands for ("" for
// none), one after another; then the text screen is the host's after the
// remote's.
struct Steps {
    explicit Steps(Wii& wii) : wii(wii) {}
    Wii& wii;
    std::vector<std::string> done;
    void operator()(const std::vector<std::pair<Ext, std::string>>& presses) {
        for (const auto& p : presses) {
            wii.emu.press(p.first);
            if (!p.second.empty()) done.push_back(p.second);
        }
        wii.expectTextOfHost(done);
    }
    // The first press, held until the console has the extension: the
    // menu's cursor then moves once.
    void first(Ext e, const std::string& remote) {
        wii.emu.hold(e);
        done.push_back(remote);
        wii.expectTextOfHost(done);
        wii.emu.release(e);
    }
};

// The game screen once it has lit `keys` while `e` is held, then none once
// it is let go.
void expectHolds(Wii& wii, Ext e, const std::string& keys) {
    SCOPED_TRACE(keys);
    wii.emu.hold(e);
    Picture lit = wii.emu.waitFor([&](const Picture& p) { return keysLit(p) == keys; }, 10);
    wii.emu.release(e);
    EXPECT_EQ(keysLit(lit), keys);
    Picture released = wii.emu.waitFor([](const Picture& p) { return keysLit(p).empty(); }, 10);
    EXPECT_EQ(keysLit(released), "");
}

bool gameScreen(const Picture& p) { return p.pixel(504, 334) == 0x777777; }

TEST_F(Wii, ClassicControllerPluggedInDrivesTheMenusAndHoldsMappedKeys) {
    card.add("CHIP8/digit", DIGIT);
    boot(withExtension(Extension::Classic, false));
    ASSERT_TRUE(waitForTextHolding("-- Menu --")) << text();
    emu.plugIn();
    Steps step(*this);
    step.first(Ext::Down, "DOWN");
    ASSERT_FALSE(HasFailure()) << "the Classic Controller plugged in is not seen";
    // The D-pad and the left stick, pushed half way (no press) and all the way.
    step({{Ext::Right, "RIGHT"}, {Ext::StickUp, "UP"}});
    emu.hold(Ext::Half);
    step({{Ext::StickDown, ""}});
    emu.release(Ext::Half);
    step({{Ext::StickDown, "DOWN"}, {Ext::Down, "DOWN"}, {Ext::A, "A"}});
    // Map Buttons: 1 mapped to key 1, then Back.
    step({{Ext::Down, "DOWN"}, {Ext::Down, "DOWN"}, {Ext::StickDown, "DOWN"}, {Ext::StickDown, "DOWN"},
          {Ext::Left, "LEFT"}, {Ext::Left, "LEFT"}, {Ext::StickLeft, "LEFT"}, {Ext::StickLeft, "LEFT"}});
    ASSERT_NE(text().find(" -> 1: 1"), std::string::npos) << text();
    step({{Ext::Down, "DOWN"}, {Ext::Down, "DOWN"}, {Ext::Down, "DOWN"}, {Ext::Down, "DOWN"}, {Ext::A, "A"}});
    ASSERT_NE(text().find(" -> Load Game"), std::string::npos) << text();

    // Load Game. x stands for 1, y for 2, + for +, the stick for the D-pad.
    emu.press(Ext::A);
    emu.waitFor(gameScreen, 10);
    expectHolds(*this, Ext::X, "1");
    expectHolds(*this, Ext::Y, "0");
    expectHolds(*this, Ext::Plus, "F");
    expectHolds(*this, Ext::StickRight, "6");
    emu.press(Ext::Home);
    EXPECT_EQ(waitForText(menuText(0, "CHIP8/digit", 2)), menuText(0, "CHIP8/digit", 2));
}

TEST_F(Wii, NunchukPluggedInDrivesTheMenusAndHoldsMappedKeys) {
    card.add("CHIP8/digit", DIGIT);
    boot(withExtension(Extension::Nunchuk, false));
    ASSERT_TRUE(waitForTextHolding("-- Menu --")) << text();
    emu.plugIn();
    Steps step(*this);
    step.first(Ext::StickDown, "DOWN");
    ASSERT_FALSE(HasFailure()) << "the Nunchuk plugged in is not seen";
    step({{Ext::StickRight, "RIGHT"}, {Ext::StickUp, "UP"}});
    emu.hold(Ext::Half);
    step({{Ext::StickDown, ""}});
    emu.release(Ext::Half);
    step({{Ext::StickDown, "DOWN"}, {Ext::StickDown, "DOWN"}});
    // Map Buttons with the remote's A: 1 mapped to key 3, then Back.
    emu.press(B::A);
    step.done.push_back("A");
    step({{Ext::StickDown, "DOWN"}, {Ext::StickDown, "DOWN"}, {Ext::StickDown, "DOWN"}, {Ext::StickDown, "DOWN"},
          {Ext::StickLeft, "LEFT"}, {Ext::StickLeft, "LEFT"}});
    ASSERT_NE(text().find(" -> 1: 3"), std::string::npos) << text();
    step({{Ext::StickDown, "DOWN"}, {Ext::StickDown, "DOWN"}, {Ext::StickDown, "DOWN"}, {Ext::StickDown, "DOWN"}});
    emu.press(B::A);
    ASSERT_TRUE(waitForTextHolding(" -> Load Game")) << text();

    // C stands for 1, Z for 2, the stick for the D-pad.
    emu.press(B::A);
    emu.waitFor(gameScreen, 10);
    expectHolds(*this, Ext::C, "3");
    expectHolds(*this, Ext::Z, "0");
    expectHolds(*this, Ext::StickUp, "2");
}

// Attached before start-up, the Classic Controller moves the menu and holds
// its keys, and the game screen is the host's, pointer and all, with the
// remote's 2 held.
TEST_F(Wii, ClassicControllerAttachedBeforeStartUpIsSeen) {
    card.add("CHIP8/digit", DIGIT);
    boot(withExtension(Extension::Classic, true));
    ASSERT_TRUE(waitForTextHolding("-- Menu --")) << text();
    Steps step(*this);
    step.first(Ext::Down, "DOWN");
    ASSERT_FALSE(HasFailure()) << "the Classic Controller attached before start-up is not seen";
    step({{Ext::Up, "UP"}});
    emu.press(Ext::A);
    emu.waitFor(gameScreen, 10);
    emu.movePointer(220, 200);
    emu.hold(Ext::Y);
    Picture held = keysShown("0");
    emu.release(Ext::Y);
    expectPictureOfHost(held, card.root, presses(2, {"DOWN", "UP", "A"}) + "20 2\n", 200);
}

}  // namespace
