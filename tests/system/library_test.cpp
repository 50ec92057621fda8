// The game library: folder scans and the ring of both lists.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <fat.h>
#include <set>
#include <string>

#include "card_fixture.h"
#include "host.h"
#include "library.h"

namespace {

void setLists(int chip8, int schip) {
    gameCount = chip8;
    sGameCount = schip;
}

struct Move {
    int count, sCount;
    bool sGameBefore;
    int numBefore;
    bool sGameAfter;
    int numAfter;
};

template <size_t N>
void checkMoves(const Move (&cases)[N], void (*move)()) {
    for (const Move& m : cases) {
        setLists(m.count, m.sCount);
        sGame = m.sGameBefore;
        gameNum = m.numBefore;
        move();
        EXPECT_EQ((bool)sGame, m.sGameAfter) << m.count << " " << m.sCount << " " << m.numBefore;
        EXPECT_EQ(gameNum, m.numAfter) << m.count << " " << m.sCount << " " << m.numBefore;
    }
}

TEST(Library, PrevGameEveryRow) {
    const Move cases[] = {
        {3, 2, false, 2, false, 1},   // back within CHIP-8
        {3, 2, false, 0, true, 1},    // from the first CHIP-8 game to the last SUPER-CHIP one
        {0, 2, false, -1, true, 1},   // none selected: the last game of the ring
        {3, 0, false, 0, false, 2},   // CHIP-8 only: wraps within it
        {0, 0, false, -1, false, -1}, // both empty: stays none
        {1, 0, false, 0, false, 0},   // one game in all
        {3, 2, true, 1, true, 0},     // back within SUPER-CHIP
        {3, 2, true, 0, false, 2},    // from the first SUPER-CHIP game to the last CHIP-8 one
        {0, 2, true, 0, true, 1},     // SUPER-CHIP only: wraps within it
        {0, 1, true, 0, true, 0},
    };
    checkMoves(cases, prevGame);
}

TEST(Library, NextGameEveryRow) {
    const Move cases[] = {
        {3, 2, false, 0, false, 1},   // forward within CHIP-8
        {3, 2, false, 2, true, 0},    // from the last CHIP-8 game to the first SUPER-CHIP one
        {0, 2, false, -1, true, 0},   // none selected: the first game of the ring
        {3, 0, false, 2, false, 0},   // CHIP-8 only: wraps within it
        {0, 0, false, -1, false, -1}, // both empty: stays none
        {1, 0, false, 0, false, 0},
        {3, 2, true, 0, true, 1},     // forward within SUPER-CHIP
        {3, 2, true, 1, false, 0},    // from the last SUPER-CHIP game to the first CHIP-8 one
        {0, 2, true, 1, true, 0},     // SUPER-CHIP only: wraps within it
        {0, 1, true, 0, true, 0},
    };
    checkMoves(cases, nextGame);
}

TEST(Library, RingVisitsEveryGameOnceEachWay) {
    setLists(40, 40);
    sGame = false;
    gameNum = 0;
    std::set<std::pair<bool, int>> seen;
    for (int i = 0; i < 80; i++) {
        seen.insert({(bool)sGame, gameNum});
        nextGame();
    }
    EXPECT_EQ(seen.size(), 80u);
    EXPECT_FALSE(sGame);
    EXPECT_EQ(gameNum, 0);
    for (int i = 0; i < 80; i++) prevGame();
    EXPECT_FALSE(sGame);
    EXPECT_EQ(gameNum, 0);
}

struct Scan : ::testing::Test {
    Card card{"scan"};
    char list[MAX_GAMES][NAME_SIZE];
    int count = 0;
    void SetUp() override {
        host::resetPlatform();
        memset(list, 0, sizeof list);
    }
    void scan(const char* folder) {
        host::config().card = card.root;
        ASSERT_TRUE(fatInitDefault());
        scanFolder(folder, list, &count);
    }
};

TEST_F(Scan, FilesAndSubfoldersAreGamesDotEntriesAreNot) {
    card.add("CHIP8/pong", {1});
    card.add("CHIP8/.hidden", {1});
    card.folder("CHIP8/subfolder");
    scan("/CHIP8");
    std::set<std::string> got(list, list + count);
    EXPECT_EQ(got, (std::set<std::string>{"pong", ".hidden", "subfolder"}));
}

TEST_F(Scan, FortyOneEntriesKeepForty) {
    for (int i = 0; i < 41; i++) card.add("CHIP8/game" + std::to_string(100 + i), {1});
    scan("/CHIP8");
    EXPECT_EQ(count, 40);
    std::set<std::string> got(list, list + count);
    EXPECT_EQ(got.size(), 40u);
}

TEST_F(Scan, NamesLongerThanASlotAreSkipped) {
    std::string name29(29, 'a'), name30(30, 'b'), name200(200, 'c');
    card.add("CHIP8/" + name29, {1});
    card.add("CHIP8/" + name30, {1});
    card.add("CHIP8/" + name200, {1});
    scan("/CHIP8");
    ASSERT_EQ(count, 1);
    EXPECT_EQ(std::string(list[0]), name29);
}

TEST_F(Scan, MissingFolderGivesAnEmptyList) {
    scan("/SCHIP");
    EXPECT_EQ(count, 0);
}

TEST_F(Scan, PathsCannotLeaveTheCard) {
    card.add("CHIP8/inside", {1});
    scan("/../../CHIP8/../CHIP8");
    EXPECT_EQ(count, 1);
}

}  // namespace
