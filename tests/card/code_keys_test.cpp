// The keys the check reads from a program's code where the database gives
// none, and the buttons it suggests for them: small programs made here, the
// public programs of the test programs (skipped where they are not there),
// whose keys read so agree with the database's where it has them, and the
// check's lines of both.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "advice.h"
#include "card_fixture.h"
#include "catalogue.h"
#include "code_keys.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

const fs::path ROMS = POINTCHIP_ROMS_DIR;

// A program of instruction words from 0x200, after `lead` bytes before them.
Bytes program(std::vector<unsigned> words, Bytes lead = {}) {
    Bytes bytes = lead;
    for (unsigned w : words) {
        bytes.push_back((unsigned char)(w >> 8));
        bytes.push_back((unsigned char)w);
    }
    return bytes;
}

TEST(CardCodeKeys, KeysTestedAsConstants) {
    struct Case {
        const char* what;
        Bytes code;
        std::vector<int> keys;
    } cases[] = {
        {"a register set to a key, then tested held or not held",
         program({0x6007, 0xE0A1, 0x7AFF, 0x6009, 0xE09E, 0x7A01}), {7, 9}},
        {"each test of its own register, with instructions between",
         program({0x6305, 0xA300, 0xD011, 0xE3A1, 0x6808, 0x8AB4, 0xE89E}), {5, 8}},
        {"a skip and the jump it makes conditional before the test",
         program({0x6F05, 0x4C02, 0x1230, 0xEFA1}), {5}},
        {"a call before the test", program({0x6006, 0x2300, 0xE09E}), {6}},
        {"at an odd address, after a byte of data", program({0x6007, 0xE0A1}, {0x12}), {7}},
        {"a key waited for and compared with keys, calls and jumps between",
         program({0xFB0A, 0x4B05, 0x1300, 0x2310, 0x4B02, 0x1320, 0x3B08, 0x1330, 0x4B04, 0x1340, 0x4B06}),
         {2, 4, 5, 6, 8}},
        // Not constants, or not tested.
        {"a loop over every key", program({0x6000, 0xE0A1, 0x1202, 0x7001, 0x4010, 0x00EE}), {}},
        {"the register written before the test", program({0x6005, 0x8014, 0xE09E}), {}},
        {"the register loaded from memory before the test", program({0x6005, 0xF265, 0xE09E}), {}},
        {"the flag written by a sprite before its test", program({0x6F05, 0xD011, 0xEF9E}), {}},
        {"a return between", program({0x6005, 0x00EE, 0xE09E}), {}},
        {"a jump between", program({0x6005, 0x1208, 0xE09E}), {}},
        {"the test too far on", program({0x6005, 0x6101, 0x6101, 0x6101, 0x6101, 0x6101, 0x6101, 0xE09E}), {}},
        {"another register tested", program({0x6005, 0xE19E}), {}},
        {"a number past the keys", program({0x6017, 0xE09E}), {}},
        {"a comparison after the waited key is written", program({0xF00A, 0x7001, 0x3005}), {}},
        {"a comparison of another register", program({0xF00A, 0x3105}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(card::keysInCode(c.code), c.keys);
    }
}

TEST(CardCodeKeys, ButtonsForTheKeys) {
    struct Case {
        std::vector<int> keys;
        card::Keys buttons;
    } cases[] = {
        // A cross, as a plus or with the key under up as down.
        {{2, 4, 6, 8}, {.up = 2, .down = 8, .left = 4, .right = 6}},
        {{5, 7, 8, 9}, {.up = 5, .down = 8, .left = 7, .right = 9}},
        // Its middle besides, on 1.
        {{2, 4, 5, 6, 8}, {.up = 2, .down = 8, .left = 4, .right = 6, .a = 5}},
        // Part of one: across, or down.
        {{7, 9}, {.left = 7, .right = 9}},
        {{2, 8}, {.up = 2, .down = 8}},
        {{1, 2, 3}, {.left = 1, .right = 3, .a = 2}},
        // The cross taking the most keys; the others after, in order.
        {{4, 5, 6, 7, 8, 9}, {.up = 5, .down = 8, .left = 7, .right = 9, .a = 4, .b = 6}},
        // No cross: the other buttons, then the directions.
        {{6}, {.a = 6}},
        {{1, 6, 0xA, 0xC, 0xF}, {.up = 0xF, .a = 1, .b = 6, .up2 = 0xA, .down2 = 0xC}},
        // Nine keys for eight buttons: the last is left out.
        {{0, 1, 2, 3, 4, 5, 6, 7, 8}, {.up = 2, .down = 8, .left = 4, .right = 6, .a = 0, .b = 1, .up2 = 3, .down2 = 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(card::keyList(c.keys));
        card::Keys b = card::buttonsForKeys(c.keys);
        EXPECT_EQ(std::vector<int>({b.up, b.down, b.left, b.right, b.a, b.b, b.up2, b.down2}),
                  std::vector<int>({c.buttons.up, c.buttons.down, c.buttons.left, c.buttons.right, c.buttons.a,
                                    c.buttons.b, c.buttons.up2, c.buttons.down2}));
    }
    EXPECT_EQ(card::keyList({6}), "key 6");
    EXPECT_EQ(card::keyList({7, 9}), "keys 7 and 9");
    EXPECT_EQ(card::keyList({5, 7, 8, 0xA}), "keys 5, 7, 8 and A");
}

// The check's line of a program the database knows without keys, and of one
// it does not know; the database's keys where it has them.
TEST(CardCodeKeys, TheCheckSuggestsTheKeysReadFromTheCode) {
    Bytes code = program({0x6007, 0xE0A1, 0x6009, 0xE0A1});
    card::KnownRom keyless{"", "Paddle", "", {card::MODERN_CHIP8}, 5, {}, {}};
    std::vector<std::string> lines = card::adviceFor(keyless, code);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[2], "suggested map (Map Buttons) of keys 7 and 9, read from its code: LEFT: 7, RIGHT: 9");
    card::KnownRom keyed = keyless;
    keyed.keys = {.left = 4, .right = 6};
    EXPECT_EQ(card::adviceFor(keyed, code)[2], "suggested map (Map Buttons): LEFT: 4, RIGHT: 6");
    EXPECT_EQ(card::unknownAdvice(code),
              (std::vector<std::string>{"unknown: not a program of the CHIP-8 database",
                                        "suggested map (Map Buttons) of keys 7 and 9, read from its code: LEFT: 7, RIGHT: 9"}));
    EXPECT_EQ(card::unknownAdvice(program({0x6007, 0x1200})),
              std::vector<std::string>{"unknown: not a program of the CHIP-8 database"});
    Bytes many;
    for (unsigned k = 0; k < 10; k++) many = program({0x6000 | k, 0xE09E}, many);
    EXPECT_EQ(card::unknownAdvice(many).at(1),
              "suggested map (Map Buttons) of keys 0, 1, 2, 3, 4, 5, 6, 7, 8 and 9, read from its code: UP: 2, "
              "DOWN: 8, LEFT: 4, RIGHT: 6, 1: 0, 2: 1, PLUS: 3, MINUS: 5 (no button left for keys 7 and 9)");
}

// The public programs: the keys read from their code, which are the
// database's keys where it has them.
TEST(CardCodeKeys, ThePublicProgramsKeys) {
    if (!fs::is_directory(ROMS / "archive") || !fs::is_directory(ROMS / "test-suite"))
        GTEST_SKIP() << "no test programs at " << ROMS;
    struct Case {
        const char* file;
        std::vector<int> keys;
    } cases[] = {
        {"archive/br8kout.ch8", {7, 9}},
        {"archive/flightrunner.ch8", {5, 7, 8, 9}},
        {"archive/caveexplorer.ch8", {4, 6, 7, 9}},
        {"archive/octopeg.ch8", {4, 5, 6, 7, 8, 9}},
        {"archive/sweetcopter.ch8", {6}},
        {"archive/snake.ch8", {5, 7, 8, 9}},
        {"test-suite/1-chip8-logo.ch8", {}},
        {"test-suite/2-ibm-logo.ch8", {}},
        {"test-suite/3-corax+.ch8", {}},
        {"test-suite/4-flags.ch8", {}},
        {"test-suite/5-quirks.ch8", {0xA, 0xE, 0xF}},
        {"test-suite/6-keypad.ch8", {0xA, 0xE, 0xF}},
        {"test-suite/7-beep.ch8", {0xB}},
        {"test-suite/8-scrolling.ch8", {0xA, 0xE, 0xF}},
    };
    int agreeing = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Bytes bytes = readFile((ROMS / c.file).string());
        ASSERT_FALSE(bytes.empty());
        std::vector<int> keys = card::keysInCode(bytes);
        EXPECT_EQ(keys, c.keys);
        const card::KnownRom* rom = card::builtInCatalogue().find(bytes);
        ASSERT_NE(rom, nullptr);
        const card::Keys& k = rom->keys;
        std::vector<int> known;
        for (int key = 0; key < 16; key++)
            for (signed char b : {k.up, k.down, k.left, k.right, k.a, k.b, k.up2, k.down2})
                if (b == key) {
                    known.push_back(key);
                    break;
                }
        if (known.empty()) continue;
        EXPECT_EQ(keys, known) << "the database's keys";
        agreeing++;
    }
    EXPECT_EQ(agreeing, 5) << "programs whose keys the database has";
    // The suggestions for two of them.
    EXPECT_EQ(card::adviceFor(*card::builtInCatalogue().find(readFile((ROMS / "archive/flightrunner.ch8").string())),
                              readFile((ROMS / "archive/flightrunner.ch8").string()))[2],
              "suggested map (Map Buttons) of keys 5, 7, 8 and 9, read from its code: UP: 5, DOWN: 8, LEFT: 7, RIGHT: 9");
    EXPECT_EQ(card::adviceFor(*card::builtInCatalogue().find(readFile((ROMS / "archive/octopeg.ch8").string())),
                              readFile((ROMS / "archive/octopeg.ch8").string()))[2],
              "suggested map (Map Buttons) of keys 4, 5, 6, 7, 8 and 9, read from its code: UP: 5, DOWN: 8, LEFT: 7, "
              "RIGHT: 9, 1: 4, 2: 6");
}

}  // namespace
