// The card tool's rules, in process: card names, the names a FAT card
// holds, the console's listing of a folder, and the plan of a folder written
// anew (order, replacements, shortened names, the 40 entries).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "card_name.h"
#include "listing.h"
#include "plan.h"
#include "rules.h"

namespace {

using card::Entry;

TEST(CardNames, LongNamesShortenedToFreeOnes) {
    const std::string longName = "a-very-long-program-name-indeed.ch8";  // 35 bytes
    EXPECT_EQ(programCardName("games/" + longName), "a-very-long-program-name~.ch8");
    EXPECT_EQ(programCardName("pong.ch8"), "pong.ch8");
    struct Case {
        std::string name;
        std::set<std::string> taken;
        std::string expected;
    } cases[] = {
        {"pong.ch8", {"pong.ch8"}, "pong.ch8"},  // a short name is its own
        // 29 bytes, the longest the system lists, are kept whole; 30 are not.
        {std::string(25, 'a') + ".ch8", {}, std::string(25, 'a') + ".ch8"},
        {std::string(26, 'a') + ".ch8", {}, std::string(24, 'a') + "~.ch8"},
        {longName, {}, "a-very-long-program-name~.ch8"},
        {longName, {"a-very-long-program-name~.ch8"}, "a-very-long-program-nam~2.ch8"},
        {longName, {"a-very-long-program-name~.ch8", "a-very-long-program-nam~2.ch8"}, "a-very-long-program-nam~3.ch8"},
        // An extension of more than 7 bytes after the dot is not kept.
        {"a-program-with-a-long-extension.extension", {}, "a-program-with-a-long-extens~"},
        // Cut between characters: the cut after byte 24 falls inside the
        // first 'é' (bytes 24 and 25), which goes whole.
        {"aaaaaaaaaaaaaaaaaaaaaaa\xC3\xA9\xC3\xA9\xC3\xA9.ch8", {}, "aaaaaaaaaaaaaaaaaaaaaaa~.ch8"},
    };
    for (const Case& c : cases) {
        std::string got = uniqueCardName(c.name, [&](const std::string& n) { return c.taken.count(n) > 0; });
        EXPECT_EQ(got, c.expected) << c.name;
        EXPECT_LE(got.size(), LONGEST_NAME);
    }
    EXPECT_EQ(uniqueCardName(longName, [](const std::string&) { return true; }), "");
}

TEST(CardNames, WhatAFatCardHolds) {
    for (const char* good : {"pong.ch8", "Space Invaders [David Winter].ch8", "caf\xC3\xA9.ch8", "a.b.c", "x"})
        EXPECT_EQ(card::nameFault(good), "") << good;
    struct Case {
        std::string name, says;
    } bad[] = {
        {"bad\x01name.ch8", "control characters"},
        {"tab\tname.ch8", "control characters"},
        {"del\x7F.ch8", "control characters"},
        {"a:b.ch8", "':'"},
        {"what?.ch8", "'?'"},
        {"quote\".ch8", "'\"'"},
        {"pong.", "ends in a dot"},
        {"pong ", "ends in a dot or a space"},
        {"latin1-\xE9.ch8", "not UTF-8"},
        {"overlong-\xC0\xAF.ch8", "not UTF-8"},
        {"cut-\xC3", "not UTF-8"},
        {"", "not a name"},
    };
    for (const Case& c : bad) EXPECT_NE(card::nameFault(c.name).find(c.says), std::string::npos) << c.name;
    for (const char* other : {"._pong.ch8", ".DS_Store", ".Trashes", "System Volume Information", "THUMBS.DB", "desktop.ini"})
        EXPECT_TRUE(card::otherSystemsFile(other)) << other;
    for (const char* mine : {"pong.ch8", "System", "Thumbs.db.ch8"}) EXPECT_FALSE(card::otherSystemsFile(mine)) << mine;
}

// FAT's long names are one name whatever the case of any letter, as FAT
// systems fold it (mtools by the lower case, Windows by the upper): a name
// that one of them takes for another's is the same name.
TEST(CardNames, OneNameWhateverTheCaseOfAnyLetter) {
    struct Case {
        std::string a, b;
        bool same;
    } cases[] = {
        {"PONG.ch8", "pong.CH8", true},
        {"\xC3\xA9mile.ch8", "\xC3\x89mile.ch8", true},           // émile, Émile
        {"\xCE\xA9mega", "\xCF\x89MEGA", true},                   // Ωmega, ωMEGA
        {"stra\xC3\x9F" "e", "STRA\xE1\xBA\x9E" "E", true},        // straße, STRAẞE: lengths differ
        {"\xE2\x84\xAA.ch8", "k.ch8", true},                       // the Kelvin sign, k
        {"\xCF\x83", "\xCF\x82", true},                           // σ, ς: one capital
        {"\xEF\xBC\xA1", "\xEF\xBD\x81", true},                 // fullwidth A, a
        {"pong.ch8", "pong.ch9", false},
        {"\xC3\xA9", "e", false},
        {"a", "aa", false},
        {"\xE9.ch8", "\xC3\xA9.ch8", false},                       // a byte that is no UTF-8, é
        {"\xE9.ch8", "\xC9.ch8", false},                            // bytes, not Latin-1 letters
    };
    for (const Case& c : cases) {
        EXPECT_EQ(card::sameCardName(c.a, c.b), c.same) << c.a << " " << c.b;
        EXPECT_EQ(card::sameCardName(c.b, c.a), c.same) << c.b << " " << c.a;
    }
}

TEST(CardNames, DeviceNamesAreNoFileNames) {
    for (const char* device : {"con", "CON", "con.ch8", "Con.tar.gz", "aux .ch8", "nul", "PRN.sc8", "com1", "COM9.ch8",
                               "lpt1", "Lpt5.ch8", "com\xC2\xB9.ch8", "lpt\xC2\xB3"}) {
        EXPECT_NE(card::reservedNameFault(device), "") << device;
        EXPECT_NE(card::cardNameFault(device).find("a device's name to DOS and Windows"), std::string::npos) << device;
    }
    for (const char* file : {"com0", "lpt10.ch8", "console.ch8", "con-game.ch8", "icon.ch8", "xnul", ".con", "comx.ch8",
                             "com\xC2\xB4", "pong.ch8"})
        EXPECT_EQ(card::cardNameFault(file), "") << file;
}

Entry file(const std::string& name, long long size = 10) { return {name, Entry::FILE, size}; }
Entry folder(const std::string& name) { return {name, Entry::FOLDER, 0}; }

TEST(CardListing, TheConsolesListOfAFolder) {
    std::vector<Entry> entries = {
        file("zebra.ch8"),
        file("a-name-that-is-far-too-long-for-it.ch8"),
        folder("sub"),
        file("._zebra.ch8", 4096),
        file("huge.ch8", 3585),
        file("full.ch8", 3584),
        file("empty.ch8", 0),
        {"fifo", Entry::OTHER, 0},
        file("caf\xC3\xA9.ch8"),
    };
    std::vector<card::Listed> l = card::consoleListing(entries);
    ASSERT_EQ(l.size(), entries.size());
    struct Expect {
        int place;
        bool playable;
        std::string note;
    } expected[] = {
        {1, true, ""},
        {0, false, "not listed: its name is 38 bytes long, over 29"},  // takes no place
        {2, false, "a folder"},
        {3, false, "hidden file of another system"},
        {4, false, "3585 bytes, over the 3584"},
        {5, true, ""},
        {6, false, "empty"},
        {7, false, "neither a file nor a folder"},
        {8, true, "shown as \"caf\u251C\u2310.ch8\" (the console's code page 437)"},  // é is C3 A9
    };
    for (size_t i = 0; i < l.size(); i++) {
        EXPECT_EQ(l[i].place, expected[i].place) << entries[i].name;
        EXPECT_EQ(l[i].playable, expected[i].playable) << entries[i].name;
        if (expected[i].note.empty())
            EXPECT_EQ(l[i].note, "") << entries[i].name;
        else
            EXPECT_NE(l[i].note.find(expected[i].note), std::string::npos) << l[i].note;
    }

    // Forty listed; a long name between them takes no place; the 41st is
    // left out, whatever it is.
    std::vector<Entry> many;
    for (int i = 0; i < 41; i++) many.push_back(file("game" + std::to_string(100 + i)));
    many.insert(many.begin() + 5, file(std::string(30, 'x')));
    l = card::consoleListing(many);
    EXPECT_EQ(l[40].place, 40);
    EXPECT_EQ(l[41].place, 0);
    EXPECT_NE(l[41].note.find("past the 40 entries"), std::string::npos) << l[41].note;
}

struct Plan : ::testing::Test {
    std::vector<card::Program> given;
    std::vector<Entry> onCard;
    std::vector<std::vector<unsigned char>> onCardBytes;

    void program(const std::string& name, std::vector<unsigned char> bytes = {0x12, 0x00}) {
        given.push_back({"in/" + name, name, "CHIP8", bytes});
    }
    void entry(const Entry& e, std::vector<unsigned char> bytes = {0x12, 0x00}) {
        onCard.push_back(e);
        onCardBytes.push_back(bytes);
    }
    card::FolderPlan plan(bool tidy = false) {
        std::vector<const card::Program*> programs;
        for (const card::Program& p : given) programs.push_back(&p);
        return card::planFolder("CHIP8", true, onCard, programs, tidy, [&](const std::string& name, const card::Program& p) {
            for (size_t i = 0; i < onCard.size(); i++)
                if (onCard[i].name == name) return onCardBytes[i] == p.bytes;
            return false;
        });
    }
    static std::vector<std::string> names(const card::FolderPlan& p) {
        std::vector<std::string> n;
        for (const card::Planned& e : p.entries) n.push_back(e.name);
        return n;
    }
};

TEST_F(Plan, ProgramsFirstInNameOrderThenWhatTheConsoleCannotPlay) {
    entry(file("zebra.ch8"));
    entry(folder("Saves"));
    entry(file(".DS_Store", 6148));
    entry(file("a-name-that-is-far-too-long-for-it.ch8"));
    entry(file("Mango.ch8"));
    entry(file("big.ch8", 5000));
    program("apple.ch8");
    program("Banana.ch8");
    card::FolderPlan p = plan();
    EXPECT_TRUE(p.changed);
    EXPECT_EQ(names(p), (std::vector<std::string>{"Banana.ch8", "Mango.ch8", "apple.ch8", "zebra.ch8", ".DS_Store",
                                                  "Saves", "big.ch8", "a-name-that-is-far-too-long-for-it.ch8"}));
    EXPECT_TRUE(p.leftOut.empty());
    // Every entry of the card is kept, under its own name.
    for (const Entry& e : onCard) {
        bool kept = false;
        for (const card::Planned& q : p.entries) kept = kept || (q.from == e.name && q.name == e.name);
        EXPECT_TRUE(kept) << e.name;
    }
    // Tidy leaves out the hidden file of another system, saying so.
    card::FolderPlan tidy = plan(true);
    EXPECT_EQ(names(tidy).size(), names(p).size() - 1);
    EXPECT_NE(tidy.said[0].find("removes \"CHIP8/.DS_Store\""), std::string::npos) << tidy.said[0];
}

TEST_F(Plan, ReplacedRenamedOrAlreadyThere) {
    const std::string longName = "a-very-long-program-name-indeed.ch8";
    entry(file("PONG.CH8"), {1, 2, 3});
    entry(file("a-very-long-program-name~.ch8"), {9, 9});  // another program's shortened name
    entry(file("tetris.ch8"), {7});
    program("pong.ch8", {4, 5});   // replaces PONG.CH8, FAT names having no case
    program(longName, {8, 8});     // takes the next shortened name
    program("tetris.ch8", {7});    // already there
    card::FolderPlan p = plan();
    EXPECT_EQ(names(p), (std::vector<std::string>{"a-very-long-program-name~.ch8", "a-very-long-program-nam~2.ch8",
                                                  "pong.ch8", "tetris.ch8"}));
    EXPECT_EQ(p.entries[2].program, &given[0]);
    EXPECT_EQ(p.entries[3].from, "tetris.ch8");  // copied, not written again
    std::string said;
    for (const std::string& s : p.said) said += s + "\n";
    EXPECT_NE(said.find("replaces \"CHIP8/PONG.CH8\" with \"in/pong.ch8\""), std::string::npos) << said;
    EXPECT_NE(said.find("\"CHIP8/tetris.ch8\" is \"in/tetris.ch8\" already"), std::string::npos) << said;
    EXPECT_NE(said.find("as \"CHIP8/a-very-long-program-nam~2.ch8\""), std::string::npos) << said;

    // The same long program again finds itself under its shortened name,
    // and a folder already in order is not written again.
    onCard.clear();
    onCardBytes.clear();
    given.clear();
    entry(file("a-very-long-program-name~.ch8", 2), {8, 8});
    program(longName, {8, 8});
    card::FolderPlan again = plan();
    EXPECT_EQ(names(again), std::vector<std::string>{"a-very-long-program-name~.ch8"});
    EXPECT_FALSE(again.changed);
}

// A program never takes the place of a folder (or of anything but a file):
// it is left out, naming what is on the card.
TEST_F(Plan, AProgramNamedAsAFolderIsLeftOut) {
    entry(folder("Pong.ch8"));
    entry({"fifo.ch8", Entry::OTHER, 0});
    entry(file("zebra.ch8"));
    program("pong.ch8");
    program("FIFO.ch8");
    program("apple.ch8");
    card::FolderPlan p = plan();
    EXPECT_EQ(names(p), (std::vector<std::string>{"apple.ch8", "zebra.ch8", "Pong.ch8", "fifo.ch8"}));
    ASSERT_EQ(p.leftOut.size(), 2u);
    EXPECT_EQ(p.leftOut[0].what, "in/FIFO.ch8");
    EXPECT_NE(p.leftOut[0].why.find("\"CHIP8/fifo.ch8\" on the card is not a file"), std::string::npos) << p.leftOut[0].why;
    EXPECT_EQ(p.leftOut[1].what, "in/pong.ch8");
    EXPECT_NE(p.leftOut[1].why.find("\"CHIP8/Pong.ch8\" on the card is a folder"), std::string::npos) << p.leftOut[1].why;
    for (const card::Planned& e : p.entries) EXPECT_TRUE(e.name == "apple.ch8" || !e.from.empty()) << e.name;
}

TEST_F(Plan, PastFortyTheProgramsLastInNameOrderAreLeftOut) {
    for (int i = 0; i < 37; i++) entry(file("old" + std::to_string(10 + i) + ".ch8"));
    entry(file(std::string(35, 'l') + ".ch8"));  // not listed: takes no place
    for (const char* name : {"zz.ch8", "aa.ch8", "mm.ch8", "bb.ch8", "old99.ch8"}) program(name);
    card::FolderPlan p = plan();
    ASSERT_EQ(p.leftOut.size(), 2u);
    EXPECT_EQ(p.leftOut[0].what, "in/zz.ch8");
    EXPECT_EQ(p.leftOut[1].what, "in/old99.ch8");
    EXPECT_NE(p.leftOut[0].why.find("past the 40 entries CHIP8/ lists"), std::string::npos);
    EXPECT_EQ(p.entries.size(), 41u);
    for (const card::Refusal& r : p.leftOut)
        for (const std::string& s : p.said) EXPECT_EQ(s.find(r.what), std::string::npos) << s;

    // A folder over 40 already loses nothing; it says what the console lists.
    onCard.clear();
    given.clear();
    for (int i = 0; i < 42; i++) entry(file("old" + std::to_string(10 + i) + ".ch8"));
    program("new.ch8");
    card::FolderPlan over = plan();
    EXPECT_EQ(over.entries.size(), 42u);
    EXPECT_EQ(over.leftOut.size(), 1u);
    EXPECT_NE(over.said.back().find("holds 42 entries the console would list; it lists the first 40"), std::string::npos);

    // There, a program that replaces an entry takes its place: neither is
    // lost for the room that the folder does not have.
    given.clear();
    program("old10.ch8", {0x12, 0x7E});
    card::FolderPlan replacing = plan();
    EXPECT_EQ(replacing.entries.size(), 42u);
    EXPECT_TRUE(replacing.leftOut.empty());
    auto old10 = std::find_if(replacing.entries.begin(), replacing.entries.end(),
                              [](const card::Planned& e) { return e.name == "old10.ch8"; });
    ASSERT_NE(old10, replacing.entries.end());
    EXPECT_EQ(old10->program, &given[0]);
}

}  // namespace
