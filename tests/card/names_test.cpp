// The card tool and the names of programs, end to end: names past ASCII on
// a FAT image come back byte for byte and are one name whatever their case;
// a program that cannot go in (a device's name, a name a FAT image does not
// take as it is, the name of a folder on the card) is left out alone, before
// anything is written, and the others go in, on a card folder and on an
// image alike.
#include <gtest/gtest.h>

#include <stdio.h>

#include <map>
#include <string>
#include <vector>

#include "card_fixture.h"
#include "card_image.h"
#include "fat_fixture.h"
#include "quote.h"
#include "run_tool.h"

namespace {

const std::vector<unsigned char> JUMP = {0x12, 0x00};

// The start of a quoted name, as a message quotes it.
std::string opening(const std::string& name) {
    std::string q = quotedName(name);
    return q.substr(0, q.size() - 1);
}

std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

TEST_F(FatImage, NamesComeBackAsTheyWereGiven) {
    const std::vector<std::string> exact = {"\xC3\xA9mile.ch8",      // émile
                                            "\xCE\xA9mega.ch8",      // Ωmega
                                            "caf\xC3\xA9 [v2].ch8",  // a '[', which mtools takes for a pattern
                                            "\xE6\x97\xA5\xE6\x9C\xAC.ch8", "alpha.ch8", "MiXeD.ch8", "PONG.CH8"};
    // mtools writes some names past ASCII otherwise (it spells the sharp s
    // "ss" and drops the rest): such a name is written as it is or refused.
    const std::string sharp = "stra\xC3\x9F" "e.ch8";
    std::vector<unsigned char> bytes = {0x12, 0x00};
    for (const std::string& name : exact) {
        dir.add("in/" + name, bytes);
        bytes[1] += 2;
    }
    dir.add("in/" + sharp, {0x12, 0x40});
    std::string img = dir.path("names.raw");
    ProgramRun run = runTool({"--image", img, dir.path("in")});
    std::vector<std::string> onCard = imageFolder(img, "CHIP8");
    bool sharpThere = std::find(onCard.begin(), onCard.end(), sharp) != onCard.end();
    EXPECT_EQ(run.status, sharpThere ? 0 : 1) << run.err;
    if (!sharpThere) {
        EXPECT_NE(run.err.find("mtools writes this name on a FAT image otherwise"), std::string::npos) << run.err;
    }
    std::vector<std::string> expected = exact;
    if (sharpThere) expected.push_back(sharp);
    EXPECT_EQ(sorted(onCard), sorted(expected));
    EXPECT_EQ(imageFile(img, "CHIP8/\xC3\xA9mile.ch8"), std::string("\x12\x00", 2));
    std::string report;
    EXPECT_TRUE(fsckClean(img, report)) << report;

    // The same again finds every one of them there already.
    std::map<std::string, std::string> before = imageSnapshot(img);
    ProgramRun again = runTool({"--image", img, dir.path("in")});
    EXPECT_EQ(again.status, run.status) << again.err;
    EXPECT_NE(again.out.find(quotedName("CHIP8/\xC3\xA9mile.ch8") + " is " + quotedName(dir.path("in/\xC3\xA9mile.ch8")) +
                             " already"),
              std::string::npos)
        << again.out;
    EXPECT_NE(again.out.find("CHIP8/: nothing to change"), std::string::npos) << again.out;
    EXPECT_EQ(imageSnapshot(img), before);

    // Émile and émile are one name: given together, neither goes in; alone,
    // Émile replaces émile.
    dir.add("upper/\xC3\x89mile.ch8", {0x12, 0x20});
    dir.add("lower/\xC3\xA9mile.ch8", {0x12, 0x22});
    ProgramRun both = runTool({"--image", img, dir.path("upper"), dir.path("lower")});
    EXPECT_EQ(both.status, 2) << both.err;
    EXPECT_NE(both.err.find("another program given would have its name"), std::string::npos) << both.err;
    EXPECT_EQ(imageSnapshot(img), before);
    ProgramRun upper = runTool({"--image", img, dir.path("upper")});
    EXPECT_EQ(upper.status, 0) << upper.err;
    EXPECT_NE(upper.out.find("replaces " + quotedName("CHIP8/\xC3\xA9mile.ch8")), std::string::npos) << upper.out;
    std::map<std::string, std::string> now = imageSnapshot(img);
    EXPECT_EQ(now.count("CHIP8/\xC3\xA9mile.ch8"), 0u);
    EXPECT_EQ(now["CHIP8/\xC3\x89mile.ch8"], std::string("\x12\x20", 2));
}

// Entries of an image that mtools would not copy as they are: a name over
// the 255 bytes it reads (as long names go up to 255 characters) and a
// short name alone in a DOS code page (as older writers left "émile.ch8",
// which mtools with its ASCII code page does not see at all). The folder is
// refused before anything is written, the reason first, and the image stays
// as it was.
TEST_F(FatImage, EntriesMtoolsCannotCopyStopTheFolderBeforeAnything) {
    std::string longName;
    for (int i = 0; i < 128; i++) longName += "\xC3\xA9";
    longName += ".ch8";  // 260 bytes: mtools keeps it badly, and cannot read back what it kept
    struct Case {
        std::string name, says;
    } cases[] = {
        {longName, "mtools would not copy the name of one of its entries as it is: " + opening("CHIP8/\xC3\xA9")},
        {"\xC3\xA9mile.ch8", "the name of an entry is a DOS short name alone, in a code page"},
    };
    dir.add("in/pong.ch8", JUMP);
    dir.add("f", JUMP);
    for (const Case& c : cases) {
        std::string img = image("entries.raw");
        // mtools' own default code page makes "émile.ch8" a short name alone.
        mtools({"mmd", "-i", img, "::/CHIP8"});
        mtools({"mcopy", "-i", img, dir.path("f"), "::/CHIP8/" + c.name});
        mtools({"mcopy", "-i", img, dir.path("f"), "::/CHIP8/zebra.ch8"});
        std::vector<std::string> made = imageFolder(img, "CHIP8");
        if (std::find(made.begin(), made.end(), c.name) != made.end() && c.name != longName) {
            std::cout << "this mtools gives \"\xC3\xA9mile.ch8\" a long name: nothing to try\n";
            continue;
        }
        std::vector<unsigned char> before = readFile(img);
        ProgramRun run = runTool({"--image", img, dir.path("in")});
        if (run.status == 0 && c.name == longName) {
            // An mtools that copies such names: then it is copied as it is.
            EXPECT_EQ(imageFolder(img, "CHIP8"), (std::vector<std::string>{"pong.ch8", "zebra.ch8", longName}));
            continue;
        }
        EXPECT_EQ(run.status, 2) << run.out << run.err;
        EXPECT_NE(run.err.find("CHIP8/ cannot be written anew on this card, as " + c.says), std::string::npos) << run.err;
        // The whole message, not cut off.
        EXPECT_NE(run.err.find(". Rename it or move it away on a computer, then run this again. Nothing was changed.\n"),
                  std::string::npos)
            << run.err;
        EXPECT_TRUE(readFile(img) == before);
        std::remove(img.c_str());
    }
}

TEST(CardPrograms, OneThatCannotGoInIsLeftOutAloneTheOthersGoIn) {
    std::string why;
    Card in("in");
    in.add("good.ch8", JUMP);
    in.add("pong.ch8", {0x12, 0x02});
    in.add("con", {0x12, 0x04});
    in.add("LPT1.ch8", {0x12, 0x06});
    in.add("nul.tar.gz", {0x12, 0x08});
    in.add("game \xF0\x9F\x8E\xAE.ch8", {0x12, 0x0A});
    struct Case {
        std::string program, says;
        bool imageOnly;
    } cases[] = {
        {"pong.ch8", "\"CHIP8/Pong.ch8\" on the card is a folder of that name, and a program never replaces one", false},
        {"con", "its name begins with \"con\", a device's name to DOS and Windows", false},
        {"LPT1.ch8", "its name begins with \"LPT1\", a device's name", false},
        {"nul.tar.gz", "its name begins with \"nul\"", false},
        {"game \xF0\x9F\x8E\xAE.ch8",
         "its name has " + quotedName("\xF0\x9F\x8E\xAE") + ", a character beyond Unicode's basic plane, which mtools cannot write",
         true},
    };
    for (bool image : {false, true}) {
        if (image && !fatToolsFound(why)) {
            std::cout << "the image's cases skipped: " << why << "\n";
            continue;
        }
        for (const Case& c : cases) {
            if (c.imageOnly && !image) continue;
            SCOPED_TRACE((image ? "image: " : "folder: ") + c.program);
            TestCard sd(image);
            sd.folder("CHIP8");
            sd.folder("CHIP8/Pong.ch8");
            sd.add("CHIP8/Pong.ch8/notes.txt", {'n'});
            sd.add("CHIP8/zebra.ch8", {0x12, 0x0C});
            std::map<std::string, std::string> before = sd.entries();
            std::vector<std::string> args = sd.args();
            args.push_back(in.path(c.program));
            args.push_back(in.path("good.ch8"));
            ProgramRun run = runTool(args);
            EXPECT_EQ(run.status, 1) << run.out << run.err;
            EXPECT_NE(run.err.find("left out " + quotedName(in.path(c.program))), std::string::npos) << run.err;
            EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
            std::map<std::string, std::string> after = sd.entries();
            before["CHIP8/good.ch8"] = std::string("\x12\x00", 2);
            EXPECT_EQ(after, before);
        }
    }
}

}  // namespace
