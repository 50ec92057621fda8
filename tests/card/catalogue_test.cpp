// The card tool's catalogue of programs: the SHA-1 it knows them by, the
// database's ROMs as compiled in (sorted, whole), the CC0 games of the test
// programs found by their bytes, and what pointchip makes of each platform.
#include <gtest/gtest.h>

#include <string.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "catalogue.h"
#include "sha1.h"

namespace {

namespace fs = std::filesystem;

std::vector<unsigned char> bytesOf(const std::string& text) { return std::vector<unsigned char>(text.begin(), text.end()); }

// A file that cannot be opened gives no bytes rather than an error, so a caller has to notice that
// itself.
std::vector<unsigned char> fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// The lengths are chosen around SHA-1's blocks of 64 bytes. No bytes at all still makes one block
// of padding; 64 bytes fill a block exactly, so the padding needs a second; a million bytes are
// 15625 full blocks, which tests that the state carries over from one to the next.
TEST(CardCatalogue, Sha1OfBytes) {
    struct Case {
        std::string text;
        const char* sha1;
    } cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        // 56 bytes: the length goes into a block of its own.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(64, 'a'), "0098ba824b5c16427bd7a1122a5a442a25ec644d"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const Case& c : cases) EXPECT_EQ(card::sha1Hex(bytesOf(c.text)), c.sha1) << c.text.size() << " bytes";
}

// Looks at each entry by itself and against the one before it, so a fault anywhere in the table is
// reported with the SHA-1 where it shows.
TEST(CardCatalogue, TheDatabasesRomsSortedAndWhole) {
    const card::Catalogue& known = card::builtInCatalogue();
    ASSERT_GT(known.roms.size(), 500u);
    std::string before;
    for (const card::KnownRom& rom : known.roms) {
        std::string sha1 = rom.sha1;
        EXPECT_EQ(sha1.size(), 40u);
        // With 40 lowercase digits in each, comparing the strings gives the same order as
        // comparing the numbers; a capital letter would sort before the small ones and break that.
        EXPECT_EQ(sha1.find_first_not_of("0123456789abcdef"), std::string::npos) << sha1;
        // Strictly less, so an entry repeated next to itself fails as well as one out of order.
        // The empty string `before` starts with is less than any SHA-1, which lets the first entry
        // through.
        EXPECT_LT(before, sha1) << "not sorted, or twice";
        before = sha1;
        EXPECT_NE(strlen(rom.title), 0u) << sha1;
        // A list of platforms ends at the first NO_PLATFORM.
        bool ended = false;
        // XOCHIP, NO_PLATFORM, SUPERCHIP would fail at the third, because a platform after the end
        // mark would be missed by a reader that stops there.
        for (card::Platform p : rom.platforms) {
            if (p == card::NO_PLATFORM) ended = true;
            EXPECT_TRUE(p == card::NO_PLATFORM || !ended) << sha1;
        }
    }
    // Every platform a ROM names has its facts.
    for (int p = card::ORIGINAL_CHIP8; p <= card::XOCHIP; p++)
        EXPECT_GT(card::usualTickrate((card::Platform)p), 0u) << p;
}

TEST(CardCatalogue, FindsTheTestProgramsByTheirBytes) {
    fs::path roms = POINTCHIP_ROMS_DIR;
    // Without the programs the test counts as skipped, not failed, and returns here before any
    // file is read.
    if (!fs::exists(roms / "archive")) GTEST_SKIP() << "no test programs at " << roms;
    struct Case {
        const char* file;
        const char* title;
        const char* folder;  // of its first platform pointchip runs
        unsigned tickrate;
        card::Keys keys;
    } cases[] = {
        {"archive/br8kout.ch8", "Br8kout", "CHIP8", 7, {}},
        {"archive/caveexplorer.ch8", "Cave Explorer", "CHIP8", 20, {}},
        {"archive/octopeg.ch8", "Octopeg", "SCHIP", 200, {}},
        {"archive/snake.ch8", "Snake", "SCHIP", 15, {.up = 5, .down = 8, .left = 7, .right = 9}},
        // SUPER-CHIP first, XO-CHIP after it.
        {"archive/sweetcopter.ch8", "Sw8 Copter", "SCHIP", 100, {}},
        {"test-suite/1-chip8-logo.ch8", "CHIP-8 test suite: splash screen", "CHIP8", 0, {}},
        {"test-suite/8-scrolling.ch8", "CHIP-8 test suite: Scrolling test", "SCHIP", 0, {.up = 14, .down = 15, .a = 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const card::KnownRom* rom = card::builtInCatalogue().find(fileBytes(roms / c.file));
        // An ASSERT, not an EXPECT, because the lines below read through the pointer; it ends the
        // whole test, so the cases after a missing program are not run.
        ASSERT_NE(rom, nullptr);
        EXPECT_STREQ(rom->title, c.title);
        EXPECT_EQ(card::gameFolderOf(card::firstPlayable(*rom)), c.folder);
        EXPECT_EQ(rom->tickrate, c.tickrate);
        // Six keys are compared at once, player 2's left out. Keys a case does not name keep their
        // default, so for Snake the test also demands that the ROM has nothing set for A and B.
        const signed char got[] = {rom->keys.up, rom->keys.down, rom->keys.left, rom->keys.right, rom->keys.a, rom->keys.b};
        const signed char want[] = {c.keys.up, c.keys.down, c.keys.left, c.keys.right, c.keys.a, c.keys.b};
        EXPECT_EQ(memcmp(got, want, sizeof got), 0);
    }
    // A program that is not known gives a null pointer, not the nearest entry.
    EXPECT_EQ(card::builtInCatalogue().find(bytesOf("\x12\x00")), nullptr);
}

// An empty folder name stands for a platform pointchip does not run, and that is what choosing a
// playable platform turns on. Two pairs of platforms share a name, so a list of names has to drop
// repeats by name and not only by platform.
TEST(CardCatalogue, WhatPointchipMakesOfEachPlatform) {
    struct Case {
        card::Platform platform;
        const char* name;
        const char* folder;
    } cases[] = {
        {card::ORIGINAL_CHIP8, "CHIP-8", "CHIP8"},
        {card::MODERN_CHIP8, "CHIP-8", "CHIP8"},
        {card::CHIP48, "CHIP-48", "CHIP8"},
        {card::SUPERCHIP1, "SUPER-CHIP", "SCHIP"},
        {card::SUPERCHIP, "SUPER-CHIP", "SCHIP"},
        {card::HYBRID_VIP, "the COSMAC VIP (CHIP-8 with the VIP's machine code)", ""},
        {card::CHIP8X, "CHIP-8X", ""},
        {card::MEGACHIP8, "MEGA-CHIP", ""},
        {card::XOCHIP, "XO-CHIP", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(card::platformName(c.platform), c.name);
        EXPECT_EQ(card::gameFolderOf(c.platform), c.folder) << c.name;
    }
    // The first one pointchip runs, in the database's order; each name once.
    card::KnownRom rom{"", "", "", {card::XOCHIP, card::MEGACHIP8, card::XOCHIP, card::SUPERCHIP, card::MODERN_CHIP8}, 0, {}, {}};
    // XO-CHIP and MEGA-CHIP are passed over since they have no folder, and SUPER-CHIP wins over
    // CHIP-8 only because it stands earlier in the list.
    EXPECT_EQ(card::firstPlayable(rom), card::SUPERCHIP);
    // The second XO-CHIP is dropped, and the joining word goes before the last name alone, with
    // commas between the others.
    EXPECT_EQ(card::platformList(rom, "or"), "XO-CHIP, MEGA-CHIP, SUPER-CHIP or CHIP-8");
    card::KnownRom none{"", "", "", {card::XOCHIP, card::CHIP8X}, 0, {}, {}};
    EXPECT_EQ(card::firstPlayable(none), card::NO_PLATFORM);
    EXPECT_EQ(card::platformList(none, "or"), "XO-CHIP or CHIP-8X");
    card::KnownRom unnamed{"", "", "", {}, 0, {}, {}};
    // A ROM that names no platform and one whose platforms cannot be played both give NO_PLATFORM
    // as the first playable; this call is what tells them apart.
    EXPECT_FALSE(card::namesPlatforms(unnamed));
    EXPECT_EQ(card::firstPlayable(unnamed), card::NO_PLATFORM);

    // A ROM's quirks are its platform's, with those it changes.
    EXPECT_EQ(card::quirksOn(rom, card::SUPERCHIP), card::SHIFT | card::MEMORY_LEAVE_I_UNCHANGED | card::JUMP);
    card::KnownRom quirky{"", "", "", {card::SUPERCHIP}, 0, {}, {card::SUPERCHIP, card::SHIFT | card::WRAP, card::WRAP}};
    // The second field says which quirks the ROM changes and the third which of those are on.
    // SHIFT is in the second only, so it goes off; WRAP is in both, so it comes on; the platform's
    // other two stay.
    EXPECT_EQ(card::quirksOn(quirky, card::SUPERCHIP), card::MEMORY_LEAVE_I_UNCHANGED | card::JUMP | card::WRAP);
    // The change belongs to SUPER-CHIP, so on another platform the same ROM gets that platform's
    // quirks as they are.
    EXPECT_EQ(card::quirksOn(quirky, card::ORIGINAL_CHIP8), card::VBLANK | card::LOGIC);
    // The two platforms named "CHIP-8" differ in pace: the advice for the original one speaks of
    // 15 instructions a frame.
    EXPECT_EQ(card::usualTickrate(card::MODERN_CHIP8), 12u);
}

}  // namespace
