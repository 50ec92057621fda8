// What the check says of a program the catalogue knows: the pace it wants
// against pointchip's, the buttons to map, what it expects that pointchip's
// machine does otherwise; and that pointchip's machine does what the check
// says it does, run on the machine itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "advice.h"
#include "catalogue.h"
#include "machine_fixture.h"
#include "quote.h"

namespace {

using Lines = std::vector<std::string>;

TEST(CardAdvice, PaceKeysAndWhatItExpectsOfTheMachine) {
    struct Case {
        card::KnownRom rom;
        Lines lines;
    } cases[] = {
        {{"", "Br8kout", "SharpenedSpoon", {card::MODERN_CHIP8}, 7, {}, {}},
         {"\"Br8kout\" by SharpenedSpoon, for CHIP-8", "wants 7 instructions a frame: plays at about 5/7 of its pace at speed 5",
          "expects 8XY6 and 8XYE to shift VY into VX: pointchip shifts VX itself",
          "expects FX55 and FX65 to leave I past the last register (I + X + 1): pointchip leaves I as it is"}},
        // Slow enough for pointchip; its quirks are pointchip's but the jump.
        {{"", "Slow", "", {card::SUPERCHIP, card::XOCHIP}, 3, {.up = 5, .down = 8, .left = 7, .right = 9, .a = 10, .b = 11}, {}},
         {"\"Slow\", for SUPER-CHIP and XO-CHIP", "wants 3 instructions a frame: plays at its pace at speed 3",
          "suggested map (Map Buttons): UP: 5, DOWN: 8, LEFT: 7, RIGHT: 9, 1: A, 2: B",
          "expects BXNN to jump to XNN + VX: pointchip jumps to NNN + V0"}},
        // No pace of its own: its platform's; player 2 on PLUS and MINUS.
        {{"", "Pong", "Paul Vervalin", {card::ORIGINAL_CHIP8}, 0, {.up = 1, .down = 4, .up2 = 12, .down2 = 13}, {}},
         {"\"Pong\" by Paul Vervalin, for CHIP-8",
          "its pace is not known; CHIP-8 programs usually want 15 instructions a frame: plays at about 5/15 of that at speed 5",
          "suggested map (Map Buttons): UP: 1, DOWN: 4, PLUS: C, MINUS: D (PLUS and MINUS: player 2)",
          "expects 8XY6 and 8XYE to shift VY into VX: pointchip shifts VX itself",
          "expects FX55 and FX65 to leave I past the last register (I + X + 1): pointchip leaves I as it is",
          "expects each sprite to wait for the display's next frame: pointchip draws it at once",
          "expects 8XY1, 8XY2 and 8XY3 to clear VF: pointchip leaves VF as it is"}},
        // The quirks it changes on its platform count; non-ASCII shown as the
        // locale allows.
        {{"", "Wrapped", "Bj\xC3\xB6rn", {card::SUPERCHIP}, 5, {}, {card::SUPERCHIP, card::JUMP | card::WRAP, card::WRAP}},
         {std::string("\"Wrapped\" by Bj") + (utf8Messages() ? "\xC3\xB6" : "\\xC3\\xB6") + "rn, for SUPER-CHIP",
          "wants 5 instructions a frame: plays at its pace at speed 5",
          "expects sprites to wrap around the edges: pointchip clips them"}},
        {{"", "HP48", "", {card::CHIP48}, 0, {}, {}},
         {"\"HP48\", for CHIP-48",
          "its pace is not known; CHIP-48 programs usually want 30 instructions a frame: plays at about 5/30 of that at speed 5",
          "expects FX55 and FX65 to add X to I: pointchip leaves I as it is",
          "expects BXNN to jump to XNN + VX: pointchip jumps to NNN + V0"}},
        // Not for pointchip.
        {{"", "Super NeatBoy", "JohnEarnest", {card::XOCHIP}, 1000, {.a = 6}, {}},
         {"\"Super NeatBoy\" by JohnEarnest, for XO-CHIP",
          "a program for XO-CHIP, which pointchip does not run: it will not play"}},
        // Platforms not named: what is known.
        {{"", "Horsey Jump", "", {}, 20, {}, {}},
         {"\"Horsey Jump\" (the database names no platform for it)",
          "wants 20 instructions a frame: plays at about 5/20 of its pace at speed 5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rom.title);
        EXPECT_EQ(card::adviceFor(c.rom, {}), c.lines);
    }
    EXPECT_FALSE(card::runsOnPointchip(cases[5].rom));
    EXPECT_TRUE(card::runsOnPointchip(cases[6].rom));
}

// One word run where the machine stands after a reset with no game.
void run(std::vector<u32> words) {
    u32 at = pCounter;
    for (u32 w : words) {
        MEM[at] = (u8)(w >> 8);
        MEM[at + 1] = (u8)w;
        at += 2;
    }
    for (size_t i = 0; i < words.size(); i++) pass();
}

TEST(CardAdvice, PointchipsMachineDoesWhatTheCheckSays) {
    using card::POINTCHIP_QUIRKS;
    // 8XY6 shifts VX itself, whatever VY holds.
    resetMachine();
    run({0x6102, 0x6208, 0x8126});
    EXPECT_EQ(V[1], 1);
    EXPECT_TRUE(POINTCHIP_QUIRKS & card::SHIFT);
    // FX55 and FX65 leave I as it is.
    resetMachine();
    run({0xA400, 0xF255, 0xF265});
    EXPECT_EQ(I, 0x400u);
    EXPECT_TRUE(POINTCHIP_QUIRKS & card::MEMORY_LEAVE_I_UNCHANGED);
    EXPECT_FALSE(POINTCHIP_QUIRKS & card::MEMORY_INCREMENT_BY_X);
    // BNNN adds V0, not the VX of its second nibble.
    resetMachine();
    run({0x6004, 0x6108, 0xB320});
    EXPECT_EQ(pCounter, 0x324u);
    EXPECT_FALSE(POINTCHIP_QUIRKS & card::JUMP);
    // 8XY1, 8XY2 and 8XY3 leave VF alone.
    resetMachine();
    run({0x6F05, 0x8121, 0x8122, 0x8123});
    EXPECT_EQ(V[15], 5);
    EXPECT_FALSE(POINTCHIP_QUIRKS & card::LOGIC);
    // A sprite at the right edge is clipped, not wrapped to the left; and it
    // is drawn in the pass it is met, a second one in the next.
    resetMachine();
    MEM[0x600] = 0xFF;
    run({0xA600, 0x617C, 0x6200, 0xD121});
    EXPECT_TRUE(DISP[127][0]);
    EXPECT_FALSE(DISP[0][0]);
    EXPECT_FALSE(POINTCHIP_QUIRKS & card::WRAP);
    u32 before = pCounter;
    run({0xD121, 0xD121});
    EXPECT_EQ(pCounter, before + 4);
    EXPECT_TRUE(DISP[127][0]);
    EXPECT_FALSE(POINTCHIP_QUIRKS & card::VBLANK);
}

}  // namespace
