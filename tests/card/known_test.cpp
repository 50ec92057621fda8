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

// Set at build time by a macro, which must expand to something a path can be made from, such as a
// quoted string. The paths given to game() are relative to it.
const fs::path ROMS = POINTCHIP_ROMS_DIR;

// A test program's bytes.
std::vector<unsigned char> game(const std::string& path) { return readFile((ROMS / path).string()); }

// A macro and not a function, because GTEST_SKIP returns from the function it stands in: inside a
// helper it would end the helper alone and the test would run on. It goes first in a test, before
// game() reads anything. One folder missing of the two is enough to skip.
#define NEEDS_TEST_PROGRAMS() \
    if (!fs::exists(ROMS / "archive") || !fs::exists(ROMS / "test-suite")) GTEST_SKIP() << "no test programs at " << ROMS

// LD V0, 7, then a jump to 0x202. Programs load at 0x200, so the second instruction is at 0x202
// and jumps to itself.
const std::vector<unsigned char> MINE = {0x60, 0x07, 0x12, 0x02};  // unknown to any database

// A program the catalogue knows goes by its bytes, whatever its name ends in: Octopeg given as
// .ch8 lands in SCHIP, br8kout given as .sc8 in CHIP8. One it does not know goes by its ending.
TEST(CardKnown, ProgramsGoWhereTheirPlatformsDo) {
    NEEDS_TEST_PROGRAMS();
    std::vector<unsigned char> octopeg = game("archive/octopeg.ch8"), br8kout = game("archive/br8kout.ch8"),
                               copter = game("archive/sweetcopter.ch8");
    Card sd("sd"), in("in");
    // Names that say nothing, or the wrong thing.
    in.add("pack/Octopeg [Chromatophore].ch8", octopeg);
    in.add("pack/br8kout.sc8", br8kout);
    // No ending at all: the bytes alone must lead to SCHIP, and the name is kept as it is.
    in.add("pack/7a4a89870f2ab23c2802", copter);
    in.add("pack/mine.ch8", MINE);
    // The same bytes as mine.ch8, so that only the ending can account for the different folder.
    in.add("pack/mine2.sc8", MINE);
    // The card comes first, then what to put on it. A folder given stands for the programs in it,
    // and its own name, pack, is not carried over to the card.
    ProgramRun run = runTool({sd.root, in.path("pack")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(sd.path("SCHIP/Octopeg [Chromatophore].ch8")), octopeg);
    EXPECT_EQ(readFile(sd.path("CHIP8/br8kout.sc8")), br8kout);
    EXPECT_EQ(readFile(sd.path("SCHIP/7a4a89870f2ab23c2802")), copter);
    EXPECT_EQ(readFile(sd.path("CHIP8/mine.ch8")), MINE);
    EXPECT_EQ(readFile(sd.path("SCHIP/mine2.sc8")), MINE);

    // --schip decides for the programs it does not know alone; --chip8 for all.
    Card schip("schip"), chip8("chip8");
    // A new card for each option, so that nothing left by the run above can satisfy these checks.
    run = runTool({schip.root, "--schip", in.path("pack/br8kout.sc8"), in.path("pack/mine.ch8")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(schip.path("CHIP8/br8kout.sc8")), br8kout);
    EXPECT_EQ(readFile(schip.path("SCHIP/mine.ch8")), MINE);
    run = runTool({chip8.root, "--chip8", in.path("pack/Octopeg [Chromatophore].ch8"), in.path("pack/mine2.sc8")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(chip8.path("CHIP8/Octopeg [Chromatophore].ch8")), octopeg);
    EXPECT_EQ(readFile(chip8.path("CHIP8/mine2.sc8")), MINE);
    // With both programs sent to CHIP8, the other folder must not even be made.
    EXPECT_FALSE(fs::exists(chip8.path("SCHIP")));

    run = runTool({chip8.root, "--chip8", "--schip", in.path("pack/mine.ch8")});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("--schip and --chip8 say two folders"), std::string::npos) << run.err;
}

TEST(CardKnown, TheCheckSaysWhatItKnowsOfEachProgram) {
    NEEDS_TEST_PROGRAMS();
    Card sd("sd");
    sd.add("CHIP8/br8kout.ch8", game("archive/br8kout.ch8"));
    sd.add("CHIP8/logo.ch8", game("test-suite/1-chip8-logo.ch8"));
    sd.add("CHIP8/mine.ch8", MINE);
    // LD V0, 7; SKNP V0; LD V0, 9; SKNP V0.
    sd.add("CHIP8/paddle.ch8", {0x60, 0x07, 0xE0, 0xA1, 0x60, 0x09, 0xE0, 0xA1});
    sd.add("SCHIP/snake.ch8", game("archive/snake.ch8"));
    ProgramRun check = runTool({"--check", sd.root});
    EXPECT_EQ(check.status, 0) << check.err;
    // Each block is looked for whole, so its lines must follow one another exactly, but the order
    // of the programs is left open. The pace is the speed over what the program wants: 5 against 7
    // gives 5/7, and where the pace is not known 15 is taken, giving 5/15.
    for (const char* block : {
             "  \"br8kout.ch8\"\n"
             "        \"Br8kout\" by SharpenedSpoon, for CHIP-8\n"
             "        wants 7 instructions a frame: plays at about 5/7 of its pace at speed 5\n"
             "        suggested map (Map Buttons) of keys 7 and 9, read from its code: LEFT: 7, RIGHT: 9\n"
             "        expects 8XY6 and 8XYE to shift VY into VX: pointchip shifts VX itself\n"
             "        expects FX55 and FX65 to leave I past the last register (I + X + 1): pointchip leaves I as it is\n",
             "  \"logo.ch8\"\n"
             "        \"CHIP-8 test suite: splash screen\" by Timendus, for CHIP-8, SUPER-CHIP and XO-CHIP\n"
             "        its pace is not known; CHIP-8 programs usually want 15 instructions a frame: plays at about 5/15 "
             "of that at speed 5\n",
             "  \"mine.ch8\"\n"
             "        unknown: not a program of the CHIP-8 database\n",
             "  \"paddle.ch8\"\n"
             "        unknown: not a program of the CHIP-8 database\n"
             "        suggested map (Map Buttons) of keys 7 and 9, read from its code: LEFT: 7, RIGHT: 9\n",
             "  \"snake.ch8\"\n"
             "        \"Snake\" by TimoTriisa, for SUPER-CHIP\n"
             "        wants 15 instructions a frame: plays at about 5/15 of its pace at speed 5\n"
             "        suggested map (Map Buttons): UP: 5, DOWN: 8, LEFT: 7, RIGHT: 9\n"
             "        expects BXNN to jump to XNN + VX: pointchip jumps to NNN + V0\n",
         })
        EXPECT_NE(check.out.find(block), std::string::npos) << block << "\nnot in:\n" << check.out;
    EXPECT_TRUE(printable(check.out));
}

TEST(CardKnown, TitlesNameTheProgramsItKnows) {
    NEEDS_TEST_PROGRAMS();
    Card sd("sd"), in("in");
    in.add("pack/31fc1c53cc610a9f4b9c5705c5a0f33fc028d123", game("archive/br8kout.ch8"));
    in.add("pack/x.ch8", game("archive/octopeg.ch8"));
    in.add("pack/1-chip8-logo.ch8", game("test-suite/1-chip8-logo.ch8"));
    in.add("pack/2-ibm-logo.ch8", game("test-suite/2-ibm-logo.ch8"));
    in.add("pack/3-corax+.ch8", game("test-suite/3-corax+.ch8"));
    in.add("pack/4-flags.ch8", game("test-suite/4-flags.ch8"));
    in.add("pack/mine.ch8", MINE);
    ProgramRun run = runTool({"--titles", sd.root, in.path("pack")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(sd.path("CHIP8/Br8kout.ch8")), game("archive/br8kout.ch8"));
    // Under --titles the ending follows the folder too: x.ch8 goes to SCHIP and becomes .sc8.
    EXPECT_EQ(readFile(sd.path("SCHIP/Octopeg.sc8")), game("archive/octopeg.ch8"));
    // Shortened to 29 bytes as any name is, a series' part first: each
    // program of the test suite told apart.
    struct Titled {
        // "CHIP-8 test suite: splash screen" is turned round to "splash screen - CHIP-8 test
        // suite", cut to 24 bytes, then given "~" and ".ch8": 24 + 1 + 4 = 29.
        const char* name;
        // Its last part must also be the program's name in pack, since the second run's messages
        // are built from it.
        const char* file;
    } titled[] = {{"splash screen - CHIP-8 t~.ch8", "test-suite/1-chip8-logo.ch8"},
                  {"IBM logo - CHIP-8 test s~.ch8", "test-suite/2-ibm-logo.ch8"},
                  {"Corax+ opcode test - CHI~.ch8", "test-suite/3-corax+.ch8"},
                  {"Flags test - CHIP-8 test~.ch8", "test-suite/4-flags.ch8"}};
    for (const Titled& t : titled) EXPECT_EQ(readFile(sd.path(std::string("CHIP8/") + t.name)), game(t.file)) << t.name;
    EXPECT_EQ(readFile(sd.path("CHIP8/mine.ch8")), MINE);
    EXPECT_NE(run.out.find("CHIP8/: adds \"" + in.path("pack/31fc1c53cc610a9f4b9c5705c5a0f33fc028d123") +
                           "\" as \"CHIP8/Br8kout.ch8\"\n"),
              std::string::npos)
        << run.out;
    // Br8kout, the four of the test suite and mine.ch8; Octopeg is in SCHIP.
    EXPECT_EQ(snapshot(sd.path("CHIP8")).size(), 6u);

    // Run again, each is found there already, under its title, by its
    // bytes. (The folder may be put in order again: on a host folder the
    // order listed is the file system's.)
    ProgramRun again = runTool({"--titles", sd.root, in.path("pack")});
    EXPECT_EQ(again.status, 0) << again.err;
    for (const Titled& t : titled)
        EXPECT_NE(again.out.find(std::string("CHIP8/: \"CHIP8/") + t.name + "\" is \"" +
                                 in.path(std::string("pack/") + fs::path(t.file).filename().string()) + "\" already\n"),
                  std::string::npos)
            << again.out;
    // Searched for in the whole output, quoted paths included, so no program in pack may have
    // "adds" in its name.
    EXPECT_EQ(again.out.find("adds"), std::string::npos) << again.out;
    EXPECT_EQ(snapshot(sd.path("CHIP8")).size(), 6u);
    // One program alone has no order to put right, so this message can be expected here but not
    // for CHIP8.
    EXPECT_NE(again.out.find("SCHIP/: nothing to change"), std::string::npos) << again.out;
    // Without --titles, by the files' names.
    ProgramRun plain = runTool({sd.root, in.path("pack/x.ch8")});
    EXPECT_EQ(plain.status, 0) << plain.err;
    // The card has these bytes already as Octopeg.sc8, yet x.ch8 must be there under its own name,
    // its ending unchanged.
    EXPECT_EQ(readFile(sd.path("SCHIP/x.ch8")), game("archive/octopeg.ch8"));
}

}  // namespace
