// The card tool with the programs its catalogue knows: the CC0 games of the
// test programs (skipped where they are not there) and programs made here,
// which it does not know. Where each goes, what --check says of each, and
// --titles' names.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "card_fixture.h"
#include "run_tool.h"

namespace {

namespace fs = std::filesystem;

const fs::path ROMS = POINTCHIP_ROMS_DIR;

// A test program's bytes.
std::vector<unsigned char> game(const std::string& path) { return readFile((ROMS / path).string()); }

#define NEEDS_TEST_PROGRAMS() \
    if (!fs::exists(ROMS / "archive") || !fs::exists(ROMS / "test-suite")) GTEST_SKIP() << "no test programs at " << ROMS

const std::vector<unsigned char> MINE = {0x60, 0x07, 0x12, 0x02};  // unknown to any database

TEST(CardKnown, ProgramsGoWhereTheirPlatformsDo) {
    NEEDS_TEST_PROGRAMS();
    std::vector<unsigned char> octopeg = game("archive/octopeg.ch8"), br8kout = game("archive/br8kout.ch8"),
                               copter = game("archive/sweetcopter.ch8");
    Card sd("sd"), in("in");
    // Names that say nothing, or the wrong thing.
    in.add("pack/Octopeg [Chromatophore].ch8", octopeg);
    in.add("pack/br8kout.sc8", br8kout);
    in.add("pack/7a4a89870f2ab23c2802", copter);
    in.add("pack/mine.ch8", MINE);
    in.add("pack/mine2.sc8", MINE);
    ToolRun run = runTool({sd.root, in.path("pack")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(sd.path("SCHIP/Octopeg [Chromatophore].ch8")), octopeg);
    EXPECT_EQ(readFile(sd.path("CHIP8/br8kout.sc8")), br8kout);
    EXPECT_EQ(readFile(sd.path("SCHIP/7a4a89870f2ab23c2802")), copter);
    EXPECT_EQ(readFile(sd.path("CHIP8/mine.ch8")), MINE);
    EXPECT_EQ(readFile(sd.path("SCHIP/mine2.sc8")), MINE);

    // --schip decides for the programs it does not know alone; --chip8 for all.
    Card schip("schip"), chip8("chip8");
    run = runTool({schip.root, "--schip", in.path("pack/br8kout.sc8"), in.path("pack/mine.ch8")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(schip.path("CHIP8/br8kout.sc8")), br8kout);
    EXPECT_EQ(readFile(schip.path("SCHIP/mine.ch8")), MINE);
    run = runTool({chip8.root, "--chip8", in.path("pack/Octopeg [Chromatophore].ch8"), in.path("pack/mine2.sc8")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(chip8.path("CHIP8/Octopeg [Chromatophore].ch8")), octopeg);
    EXPECT_EQ(readFile(chip8.path("CHIP8/mine2.sc8")), MINE);
    EXPECT_FALSE(fs::exists(chip8.path("SCHIP")));

    run = runTool({chip8.root, "--chip8", "--schip", in.path("pack/mine.ch8")});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("--schip and --chip8 say two folders"), std::string::npos) << run.err;
}

}  // namespace
