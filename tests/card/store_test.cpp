// A game folder written anew on a card folder, in process: the swap of the
// new folder for the old, the two renames where the file system cannot
// swap, failures of the card's calls on the way (a full card, a read-only
// one), and what the next run makes of what an interrupted one left.
#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "card_fixture.h"
#include "plan.h"
#include "rewrite.h"
#include "run_tool.h"
#include "store.h"

// Calls of the card's store, made to fail on demand.
namespace {
// Counts down with each write: 0 makes the first one fail, 2 lets two through and fails the third.
// The failing write brings it back to -1, so one write fails and those after it go through again.
int writesBeforeFull = -1;      // the write(2) that finds the card full
bool swapUnsupported = false;   // renameat2 with RENAME_EXCHANGE refused
bool readOnly = false;          // mkdirat finds a read-only card
}  // namespace

extern "C" {
ssize_t __real_write(int fd, const void* buffer, size_t size);
// The names follow the linker's --wrap option: calls to write land here, and __real_write is the
// system's own. The other two pairs work the same way.
ssize_t __wrap_write(int fd, const void* buffer, size_t size) {
    if (writesBeforeFull >= 0 && writesBeforeFull-- == 0) {
        errno = ENOSPC;
        return -1;
    }
    return __real_write(fd, buffer, size);
}
int __real_renameat2(int from, const char* a, int to, const char* b, unsigned flags);
int __wrap_renameat2(int from, const char* a, int to, const char* b, unsigned flags) {
    // Only an exchange is refused; plain renames pass, since the way with two renames is built on
    // them. EINVAL is what Linux gives for a flag the file system does not support.
    if (swapUnsupported && (flags & RENAME_EXCHANGE)) {
        errno = EINVAL;
        return -1;
    }
    return __real_renameat2(from, a, to, b, flags);
}
int __real_mkdirat(int dir, const char* path, mode_t mode);
int __wrap_mkdirat(int dir, const char* path, mode_t mode) {
    if (readOnly) {
        errno = EROFS;
        return -1;
    }
    return __real_mkdirat(dir, path, mode);
}
}

namespace {

namespace fs = std::filesystem;

struct Rewrite : ::testing::Test {
    Card card{"rewrite"};
    card::Program program{"in/new.ch8", "new.ch8", "CHIP8", {0x12, 0x00}};

    void SetUp() override {
        // The switches are globals shared by the tests of this process, so they are cleared before
        // the files are made and again in TearDown, which also runs after a failed ASSERT.
        writesBeforeFull = -1;
        swapUnsupported = readOnly = false;
        card.add("CHIP8/zebra.ch8", {1});
        card.add("CHIP8/alpha.ch8", {2, 2});
        card.add("CHIP8/Saves/slot1", {3});
        card.add("SCHIP/big.sc8", std::vector<unsigned char>(100000, 7));  // larger than a write
        ASSERT_EQ(symlink("alpha.ch8", card.path("CHIP8/link").c_str()), 0);
    }
    void TearDown() override { writesBeforeFull = -1, swapUnsupported = readOnly = false; }

    std::unique_ptr<card::Store> store() {
        std::string error;
        // EXPECT, not ASSERT, because gtest's fatal checks can only be used in functions that
        // return void.
        std::unique_ptr<card::Store> s = card::openFolder(card.root, error);
        EXPECT_TRUE(s) << error;
        return s;
    }
    // Plans from the folder's entries as they are at the call, so the files a test wants kept must
    // be there first.
    card::FolderPlan plan(card::Store& s, const std::string& folder, std::vector<const card::Program*> programs) {
        std::vector<card::Entry> entries;
        std::string error;
        EXPECT_TRUE(s.list(folder, entries, error)) << error;
        return card::planFolder(folder, true, entries, programs, false,
                                [](const std::string&, const card::Program&) { return false; });
    }
    std::map<std::string, std::string> expectedAfter(const std::map<std::string, std::string>& before) {
        std::map<std::string, std::string> after = before;
        // The length is given because the second byte is zero: built from the literal alone, the
        // string would end after 0x12.
        after["CHIP8/new.ch8"] = std::string("\x12\x00", 2);
        return after;
    }
};

TEST_F(Rewrite, TheNewFolderTakesTheOldOnesPlaceLosingNothing) {
    for (bool unsupported : {false, true}) {
        SCOPED_TRACE(unsupported ? "two renames" : "one swap");
        swapUnsupported = unsupported;
        std::map<std::string, std::string> before = snapshot(card.root);
        auto s = store();
        card::FolderPlan p = plan(*s, "CHIP8", {&program});
        bool written = false;
        std::string error;
        ASSERT_TRUE(card::rewriteFolder(*s, p, written, error)) << error;
        EXPECT_TRUE(written);
        EXPECT_EQ(snapshot(card.root), expectedAfter(before));
        // Reads the link itself, not the file behind it: it must still be a link with the same
        // relative target.
        EXPECT_EQ(fs::read_symlink(card.path("CHIP8/link")), "alpha.ch8");
        EXPECT_EQ(card::leftoverOf(*s, "CHIP8"), card::Leftover::NONE);
        // Takes the program out again so that the second round also starts from a folder without
        // it.
        fs::remove(card.path("CHIP8/new.ch8"));
    }
    // A large file is copied whole.
    auto s = store();
    bool written = false;
    std::string error;
    // No program is added here, so the check is that the 100000 bytes are all there after the
    // call.
    ASSERT_TRUE(card::rewriteFolder(*s, plan(*s, "SCHIP", {}), written, error)) << error;
    EXPECT_EQ(readFile(card.path("SCHIP/big.sc8")), std::vector<unsigned char>(100000, 7));
}

TEST_F(Rewrite, AFailureOnTheWayLeavesTheFolderAsItWas) {
    struct Case {
        int writes;
        bool readOnly;
        std::string says;
    } cases[] = {
        {0, false, "the card is full; make room on it, then run this again"},  // the first file
        {2, false, "the card is full"},                                       // the big file, part written
        {-1, true, "the card is read-only (is the SD card's lock switch on"},
    };
    // The rows share one card, so each failure must also leave it fit for the next row.
    for (const Case& c : cases) {
        std::map<std::string, std::string> before = snapshot(card.root);
        auto s = store();
        card::Program bigToo{"in/more.sc8", "more.sc8", "SCHIP", {1}};
        card::FolderPlan p = plan(*s, "SCHIP", {&bigToo});
        // Armed after the store is opened and the plan made, so that the count starts with the
        // rewrite's own writes.
        writesBeforeFull = c.writes;
        readOnly = c.readOnly;
        // Starts as true so that the false expected below must have been set by the call.
        bool written = true;
        std::string error;
        EXPECT_FALSE(card::rewriteFolder(*s, p, written, error));
        writesBeforeFull = -1;
        readOnly = false;
        EXPECT_FALSE(written);
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_NE(error.find(card.root), std::string::npos) << error;
        EXPECT_EQ(snapshot(card.root), before) << c.says;
    }
}

// A run cut off leaves one of these; the next one finishes it or undoes it.
TEST_F(Rewrite, WhatAnInterruptedRunLeftIsFinishedOrUndone) {
    // The flags say which of CHIP8/, CHIP8.pointchip-new/ and CHIP8.pointchip-old/ exist. While
    // CHIP8/ is there it wins. Without it, new and old together mean the new one takes its place,
    // old alone is put back, and new alone is dropped, which leaves the card empty.
    struct Case {
        bool now, made, old;
        card::Leftover leftover;
        std::string chip8;  // what CHIP8/ then holds: "now", "made" or "old"
    } cases[] = {
        {true, true, false, card::Leftover::NEW, "now"},
        {true, false, true, card::Leftover::OLD, "now"},
        {false, true, true, card::Leftover::HALFWAY, "made"},
        {false, true, false, card::Leftover::NEW_ALONE, ""},
        {false, false, true, card::Leftover::OLD_ALONE, "old"},
    };
    for (const Case& c : cases) {
        Card k("leftover");
        // Each folder gets its own file name and byte, so the snapshot shows which of them became
        // CHIP8/.
        if (c.now) k.add("CHIP8/now.ch8", {1});
        if (c.made) k.add("CHIP8.pointchip-new/made.ch8", {2});
        if (c.old) k.add("CHIP8.pointchip-old/old.ch8", {3});
        std::string error, said;
        std::unique_ptr<card::Store> s = card::openFolder(k.root, error);
        ASSERT_TRUE(s) << error;
        EXPECT_EQ(card::leftoverOf(*s, "CHIP8"), c.leftover);
        EXPECT_NE(card::leftoverText("CHIP8", c.leftover), "");
        ASSERT_TRUE(card::recover(*s, "CHIP8", said, error)) << error;
        EXPECT_NE(said, "");
        std::map<std::string, std::string> expected;
        if (!c.chip8.empty()) {
            expected["CHIP8"] = "<folder>";
            // The byte is the one written above for that folder: for "made", CHIP8/made.ch8 must
            // hold a single 2.
            expected["CHIP8/" + c.chip8 + ".ch8"] = std::string(1, c.chip8 == "now" ? 1 : c.chip8 == "made" ? 2 : 3);
        }
        EXPECT_EQ(snapshot(k.root), expected) << said;
        EXPECT_EQ(card::leftoverOf(*s, "CHIP8"), card::Leftover::NONE);
    }

    // All three: cut off inside a rename, which needs a person.
    Card torn("torn");
    for (const char* f : {"CHIP8/a", "CHIP8.pointchip-new/a", "CHIP8.pointchip-old/a"}) torn.add(f, {1});
    std::map<std::string, std::string> before = snapshot(torn.root);
    std::string error, said;
    std::unique_ptr<card::Store> s = card::openFolder(torn.root, error);
    EXPECT_FALSE(card::recover(*s, "CHIP8", said, error));
    EXPECT_NE(error.find("fsck.fat"), std::string::npos) << error;
    // A refusal must leave the three folders as they are, since the person who sorts them out
    // needs them all.
    EXPECT_EQ(snapshot(torn.root), before);
}

}  // namespace
