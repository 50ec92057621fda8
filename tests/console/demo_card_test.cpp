// The demo card and a card of the player's own as they reach the console: a
// FAT image written by the card tool, booted as the console's SD card. The
// console lists the games in the order the tool wrote them, and the Lights
// puzzle is solved through the remote's buttons.
#include <bit>
#include <functional>

#include "card_image.h"
#include "lights_puzzle.h"
#include "fixture.h"

namespace {

// A card as a player's computer leaves it: games copied in no order, and a
// hidden file another system left beside one.
std::vector<std::pair<std::string, std::vector<unsigned char>>> copiedCard() {
    return {{"CHIP8/zebra.ch8", DIGIT}, {"CHIP8/._zebra.ch8", {0}}, {"CHIP8/mango.ch8", DIGIT},
            {"CHIP8/alpha.ch8", DIGIT}, {"SCHIP/wave.sc8", DIGIT}};
}

// Presses a button until what `view` reads of the picture changes: held a
// quarter of a second, and again where nothing changes within two seconds
// (on a loaded machine the emulator can miss a press that falls between
// two of its looks at the keyboard). False when three presses change
// nothing.
bool pressSeen(Emulator& emu, Button b, const std::function<std::string(const Picture&)>& view) {
    std::string before = view(emu.capture());
    for (int tries = 0; tries < 3; tries++) {
        emu.hold(b);
        sleepSeconds(0.25);
        emu.release(b);
        Picture p = emu.waitFor([&](const Picture& pic) { return view(pic) != before; }, 2);
        if (view(p) != before) return true;
    }
    return false;
}

// Reads the Load Game line through the whole ring, Right after Right, and
// back to where it started.
void expectRing(Wii& t, const std::vector<std::string>& ring) {
    auto text = [&](const Picture& p) { return screenText(p, t.font); };
    for (size_t i = 0; i <= ring.size(); i++) {
        const std::string& game = ring[i % ring.size()];
        std::string want = menuText(0, game, 1);
        ASSERT_EQ(t.waitForText(want), want) << "place " << i + 1 << " of the ring";
        if (i < ring.size()) {
            ASSERT_TRUE(pressSeen(t.emu, B::Right, text)) << "Right changes nothing";
        }
    }
}

TEST_F(Wii, CardToolImageIsListedInNameOrder) {
    std::string why;
    if (!fatToolsFound(why)) GTEST_SKIP() << why;
    std::string error;
    const std::string image = card.path("sd.raw");
    ASSERT_TRUE(makeFatImage(image, copiedCard(), 64, error)) << error;
    Card programs("console-programs");
    programs.add("a-very-long-program-name-indeed.ch8", DIGIT);
    programs.add("beta.sc8", DIGIT);
    ASSERT_TRUE(makeCardImage(image, {programs.root}, error)) << error;

    // Programs in name order, then what the console lists but cannot play.
    const std::vector<std::string> chip8 = {"a-very-long-program-name~.ch8", "alpha.ch8", "mango.ch8", "zebra.ch8",
                                            "._zebra.ch8"};
    const std::vector<std::string> schip = {"beta.sc8", "wave.sc8"};
    ASSERT_EQ(imageFolder(image, "CHIP8"), chip8) << error;
    ASSERT_EQ(imageFolder(image, "SCHIP"), schip);

    ::Setup s = NTSC_480I;
    s.sdImage = image;
    boot(s);
    std::vector<std::string> ring;
    for (const std::string& n : chip8) ring.push_back("CHIP8/" + n);
    for (const std::string& n : schip) ring.push_back("SCHIP/" + n);
    expectRing(*this, ring);
}

// Display pixel (x, y) of the low-resolution game screen lit, in a picture
// sent unfiltered.
LitPixel litOf(const Picture& p) {
    return [&p](int x, int y) { return p.pixel(60 + 8 * x + 4, 60 + 8 * y + 4) == 0xFF4444; };
}

Button buttonOf(const std::string& step) {
    return step == "UP" ? B::Up : step == "DOWN" ? B::Down : step == "LEFT" ? B::Left : B::Right;
}

TEST_F(Wii, LightsSolvedFromTheDemoCardImage) {
    std::string why;
    if (!fatToolsFound(why)) GTEST_SKIP() << why;
    std::string error;
    const std::string image = card.path("sd.raw");
    ASSERT_TRUE(makeCardImage(image, {DEMO.string()}, error)) << error;
    ::Setup s = NTSC_480P;
    s.sdImage = image;
    boot(s);
    expectRing(*this, {"CHIP8/keys.ch8", "CHIP8/lights.ch8", "CHIP8/mazehunt.ch8", "SCHIP/scroll.ch8"});
    auto text = [&](const Picture& p) { return screenText(p, font); };
    ASSERT_TRUE(pressSeen(emu, B::Right, text));
    ASSERT_EQ(waitForText(menuText(0, "CHIP8/lights.ch8", 1)), menuText(0, "CHIP8/lights.ch8", 1));
    emu.press(B::A);  // Lights, at speed 1
    auto display = [](const Picture& p) { return displayShown(p, false); };

    // The puzzle comes from the console's clock: read each from the screen
    // and solve it, until one has taken more than one flip, so that the
    // cursor has moved on after a flip.
    int count = 0;
    for (int puzzle = 1; puzzle <= 3 && count < 2; puzzle++) {
        SCOPED_TRACE("puzzle " + std::to_string(puzzle));
        Picture p = emu.waitFor([](const Picture& pic) {
            LightsShown l = readLights(litOf(pic));
            return l.boxes && l.cursor == 5;
        }, 20);
        LightsShown start = readLights(litOf(p));
        ASSERT_TRUE(start.boxes && start.cursor == 5) << displayShown(p, false);
        int flips = solveLights(start.on);
        ASSERT_GT(flips, 0) << displayShown(p, false);
        count = std::popcount((unsigned)flips);

        bool on[16];
        std::copy(start.on, start.on + 16, on);
        int cursor = 5, done = 0;
        for (int c = 0; c < 16; c++) {
            if (!(flips >> c & 1)) continue;
            for (const std::string& step : cursorSteps(cursor, c)) {
                int next = cursor + (step == "UP" ? -4 : step == "DOWN" ? 4 : step == "LEFT" ? -1 : 1);
                ASSERT_TRUE(pressSeen(emu, buttonOf(step), display)) << step << " changes nothing";
                Picture moved =
                    emu.waitFor([&](const Picture& pic) { return readLights(litOf(pic)).cursor == next; }, 5);
                ASSERT_EQ(readLights(litOf(moved)).cursor, next)
                    << step << " from cell " << cursor << "\n" << displayShown(moved, false);
                cursor = next;
            }
            ASSERT_TRUE(pressSeen(emu, B::One, display)) << "1 changes nothing";
            flipCell(on, c);
            if (++done == count) break;
            Picture flipped = emu.waitFor([&](const Picture& pic) {
                LightsShown l = readLights(litOf(pic));
                return l.cursor == c && std::equal(on, on + 16, l.on);
            }, 5);
            LightsShown l = readLights(litOf(flipped));
            ASSERT_TRUE(l.cursor == c && std::equal(on, on + 16, l.on))
                << "after flipping cell " << c << "\n" << displayShown(flipped, false);
        }
        Picture solved = emu.waitFor([&](const Picture& pic) { return solvedShown(litOf(pic), count); }, 10);
        ASSERT_TRUE(solvedShown(litOf(solved), count)) << count << " flips\n" << displayShown(solved, false);
        // The next puzzle, of one random flip more.
        if (count < 2) {
            ASSERT_TRUE(pressSeen(emu, B::Up, display)) << "Up changes nothing";
        }
    }
    EXPECT_GE(count, 2) << "three puzzles of a single flip";
}

}  // namespace
