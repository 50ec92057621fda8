// Reset and program loading.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <fat.h>

#include "card_fixture.h"
#include "host.h"
#include "library.h"
#include "machine.h"

// This test binary binds the system's fread here, so that a read can be
// made to deliver fewer bytes than asked for.
static size_t shortReadBy = 0;
// The wrapper calls through this name to reach the library's own fread, so the file is really read
// and only the reported count changes.
extern "C" size_t __real_fread(void* ptr, size_t size, size_t n, FILE* f);
extern "C" size_t __wrap_fread(void* ptr, size_t size, size_t n, FILE* f) {
    size_t got = __real_fread(ptr, size, n, f);
    // The comparison comes first because size_t is unsigned: 0 items less 1 would wrap to a huge
    // count. With shortReadBy at 1, a read of 64 items reports 63.
    return got > shortReadBy ? got - shortReadBy : 0;
}

namespace {

// Bytes wrap modulo 256, so image(10, 2) starts 3, 10, 17. Images with different seeds below 256
// differ at every position, which tells the tests which file was loaded.
std::vector<unsigned char> image(size_t n, unsigned char seed) {
    std::vector<unsigned char> v(n);
    for (size_t i = 0; i < n; i++) v[i] = (unsigned char)(seed + i * 7 + 1);
    return v;
}

// Each test starts with no game selected and with full reads. The selection and shortReadBy are
// globals, so a value left by one test would otherwise reach the next.
struct Machine : ::testing::Test {
    Card card{"machine"};
    void SetUp() override {
        host::resetPlatform();
        shortReadBy = 0;
        gameCount = sGameCount = 0;
        gameNum = -1;
        sGame = 0;
    }
    void TearDown() override { shortReadBy = 0; }
    // Makes name the only entry of its list without scanning the folder, so a test can also select
    // a file that is not on the card.
    void select(const char* name, bool super = false) {
        host::config().card = card.root;
        ASSERT_TRUE(fatInitDefault());
        char(*list)[NAME_SIZE] = super ? sGameList : gameList;
        snprintf(list[0], NAME_SIZE, "%s", name);
        (super ? sGameCount : gameCount) = 1;
        sGame = super;
        gameNum = 0;
    }
    // Compares the whole program area: past the end of bytes every cell must be 0, so
    // programIs({}) means an empty program.
    bool programIs(const std::vector<unsigned char>& bytes) {
        for (size_t i = 0; i < PROGRAM_SIZE; i++) {
            unsigned char want = i < bytes.size() ? bytes[i] : 0;
            if (MEM[PROGRAM_START + i] != want) return false;
        }
        return true;
    }
};

TEST_F(Machine, ResetInstallsBothFontsAndClearsTheRest) {
    memset(MEM, 0xAA, sizeof MEM);
    memset(V, 0x55, sizeof V);
    memset(DISP, 1, sizeof DISP);
    stack[3] = 0x345;
    stackPtr = 4;
    I = 0x999;
    pCounter = 0x700;
    schip = 1;
    delayTimer = 199;
    soundTimer = 7;
    KEYPAD[5] = 1;
    resetEmu();

    const unsigned char font0[] = {0xF0, 0x90, 0x90, 0x90, 0xF0};
    const unsigned char sfont0[] = {0x7C, 0xC6, 0xCE, 0xDE, 0xD6, 0xF6, 0xE6, 0xC6, 0x7C, 0x00};
    EXPECT_EQ(memcmp(MEM, font0, 5), 0);
    EXPECT_EQ(memcmp(MEM + 0x50, sfont0, 10), 0);
    EXPECT_EQ(memcmp(MEM, FONT, 80), 0);
    EXPECT_EQ(memcmp(MEM + 0x50, SFONT, 160), 0);
    // The fonts fill 80 + 160 = 240 bytes, so the rest starts at 0xF0. The program area is zero as
    // well because no game is selected.
    for (int a = 0xF0; a < MEM_SIZE; a++) ASSERT_EQ(MEM[a], 0) << a;
    for (int i = 0; i < 16; i++) EXPECT_EQ(V[i], 0);
    for (int i = 0; i < 16; i++) EXPECT_EQ(stack[i], 0u);
    for (int x = 0; x < DISP_W; x++)
        for (int y = 0; y < DISP_H; y++) ASSERT_EQ(DISP[x][y], 0u);
    EXPECT_EQ(pCounter, 0x200u);
    EXPECT_EQ(stackPtr, 0);
    EXPECT_EQ(I, 0u);
    EXPECT_EQ(schip, 0u);
    // The timers and the keypad are left as they were.
    EXPECT_EQ(delayTimer, 199);
    EXPECT_EQ(soundTimer, 7);
    EXPECT_EQ(KEYPAD[5], 1u);
    // The reset keeps the key held, so it is released here for the tests that follow.
    KEYPAD[5] = 0;
}

// Without clearing, bytes 10 to 999 of the long image would still follow the short one.
TEST_F(Machine, ShorterImageAfterALongerOneLeavesZeroBehindIt) {
    card.add("CHIP8/long", image(1000, 1));
    card.add("CHIP8/short", image(10, 2));
    select("long");
    resetEmu();
    ASSERT_TRUE(programIs(image(1000, 1)));
    select("short");
    resetEmu();
    EXPECT_TRUE(programIs(image(10, 2)));
}

TEST_F(Machine, ImageSizes) {
    struct Case {
        size_t size;
        int result;
        bool loaded;
    } cases[] = {
        {0, 0, true},        // an empty file loads: the program area stays zero
        {1, 0, true},
        {3584, 0, true},     // fills the program area up to 0xFFF
        {3585, -1, false},   // larger than the program area: refused whole
        {100000, -1, false},
    };
    for (const Case& c : cases) {
        card.add("CHIP8/game", image(c.size, 3));
        select("game");
        // The reset already loads the selected game, so an accepted image is loaded twice, while a
        // refused one leaves the freshly reset memory to compare with.
        resetEmu();
        std::vector<unsigned char> before(MEM, MEM + MEM_SIZE);
        EXPECT_EQ(loadGame(), c.result) << c.size;
        if (c.loaded) {
            EXPECT_TRUE(programIs(image(c.size, 3))) << c.size;
        } else {
            EXPECT_EQ(std::vector<unsigned char>(MEM, MEM + MEM_SIZE), before) << c.size;
        }
    }
}

TEST_F(Machine, ShortReadLeavesMemoryUntouched) {
    card.add("CHIP8/game", image(64, 4));
    select("game");
    resetEmu();
    std::vector<unsigned char> before(MEM, MEM + MEM_SIZE);
    // Set only now, so that the load inside resetEmu gets the whole file.
    shortReadBy = 1;
    EXPECT_EQ(loadGame(), -1);
    EXPECT_EQ(std::vector<unsigned char>(MEM, MEM + MEM_SIZE), before);
}

TEST_F(Machine, MissingFileOrNoSelectionLoadsNothing) {
    select("removed-after-the-scan");
    memset(MEM + PROGRAM_START, 0x77, 16);
    EXPECT_EQ(loadGame(), -1);
    resetEmu();
    EXPECT_TRUE(programIs({}));
    EXPECT_EQ(pCounter, 0x200u);

    // The list still has its entry; the index alone says that nothing is selected.
    gameNum = -1;
    EXPECT_EQ(loadGame(), -1);
}

// Both folders hold the same name, so only the first byte, 6 or 7, and those after it show which
// was read.
TEST_F(Machine, FolderFollowsTheSelectedList) {
    card.add("CHIP8/same", image(8, 5));
    card.add("SCHIP/same", image(8, 6));
    select("same", false);
    resetEmu();
    EXPECT_TRUE(programIs(image(8, 5)));
    select("same", true);
    resetEmu();
    EXPECT_TRUE(programIs(image(8, 6)));
}

// A folder scan lists subfolders as games, so one can be selected and its load has to fail.
TEST_F(Machine, SubfolderDoesNotLoad) {
    card.folder("CHIP8/folder");
    select("folder");
    EXPECT_EQ(loadGame(), -1);
}

}  // namespace
