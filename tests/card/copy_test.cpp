// Copies on a FAT image, end to end: nothing of the card goes through the
// temporary folder (a large file among small ones stays whole however full
// that folder is), and no command's status is taken for its work: a copy
// that mtools says it made, short or not at all, stops the run with the
// image as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "card_fixture.h"
#include "card_image.h"
#include "fat_fixture.h"
#include "run_tool.h"

namespace {

const std::vector<unsigned char> JUMP = {0x12, 0x00};

// A card holding b.ch8, a.ch8 and a film of 3,000,000 bytes, copied in that
// order.
std::string filmCard(FatImage& t, const std::string& name) {
    std::string img = t.image(name, 16384);
    std::vector<unsigned char> film(3000000);
    unsigned x = 12345;
    for (unsigned char& b : film) b = (unsigned char)((x = x * 1103515245 + 12345) >> 16);
    t.mtools({"mmd", "-i", img, "::/CHIP8"});
    for (auto [name, bytes] : {std::pair{"b.ch8", std::vector<unsigned char>{0x12, 0x02}},
                               std::pair{"a.ch8", JUMP}, std::pair{"movie.bin", film}}) {
        t.dir.add("source", bytes);
        t.mtools({"mcopy", "-i", img, t.dir.path("source"), std::string("::/CHIP8/") + name});
    }
    return img;
}

TEST_F(FatImage, NothingOfTheCardGoesThroughTheTemporaryFolder) {
    std::string img = filmCard(*this, "film.raw");
    std::map<std::string, std::string> before = imageSnapshot(img);
    ASSERT_EQ(before["CHIP8/movie.bin"].size(), 3000000u);
    dir.add("in/c.ch8", {0x12, 0x04});
    // A temporary folder that cannot be used at all: a file.
    dir.add("tmp", {'x'});
    ProgramRun run = runTool({"--image", img, dir.path("in")}, {"TMPDIR=" + dir.path("tmp")});
    EXPECT_EQ(run.status, 0) << run.err;
    std::map<std::string, std::string> after = imageSnapshot(img);
    EXPECT_EQ(after["CHIP8/c.ch8"], std::string("\x12\x04", 2));
    after.erase("CHIP8/c.ch8");
    EXPECT_EQ(after, before);
    EXPECT_EQ(imageFolder(img, "CHIP8"), (std::vector<std::string>{"a.ch8", "b.ch8", "c.ch8", "movie.bin"}));
    EXPECT_EQ(readText(dir.path("tmp")), "x");
    std::string report;
    EXPECT_TRUE(fsckClean(img, report)) << report;
}

TEST_F(FatImage, ACopyThatIsNotWholeStopsTheRunWithTheImageAsItWas) {
    // An mcopy that says it copied the film (status 0) but wrote it short,
    // as a full disk makes mtools do, or not at all.
    std::string real = card::findProgram("mcopy"), shims = dir.path("shims");
    dir.folder("shims");
    writeFile(shims + "/mcopy",
              "#!/bin/sh\n"
              "for last in \"$@\"; do :; done\n"
              "case \"$last\" in */movie.bin)\n"
              "  if [ \"$SHIM\" = nothing ]; then exit 0; fi\n"
              "  head -c 1040384 /dev/zero > \"$SHIM_DIR/short\"\n"
              "  exec " + real + " \"$SHIM_DIR/short\" \"$last\";;\n"
              "esac\n"
              "exec " + real + " \"$@\"\n");
    chmod((shims + "/mcopy").c_str(), 0755);
    dir.add("in/c.ch8", {0x12, 0x04});
    for (const char* mode : {"short", "nothing"}) {
        SCOPED_TRACE(mode);
        std::string img = filmCard(*this, std::string(mode) + ".raw");
        std::map<std::string, std::string> before = imageSnapshot(img);
        ProgramRun run = runTool({"--image", img, dir.path("in")},
                              {"PATH=" + shims + ":" + getenv("PATH"), std::string("SHIM=") + mode, "SHIM_DIR=" + dir.root});
        EXPECT_EQ(run.status, 2) << run.out << run.err;
        EXPECT_NE(run.err.find("the folder written anew is not what was to be written"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("movie.bin"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("CHIP8/ is as it was"), std::string::npos) << run.err;
        EXPECT_EQ(imageSnapshot(img), before);
        EXPECT_EQ(imageFolder(img, ""), std::vector<std::string>{"CHIP8/"});
        std::string report;
        EXPECT_TRUE(fsckClean(img, report)) << report;
    }
}

}  // namespace
