// Where the card tool puts a program and under which name, by what its
// catalogue knows of the program's bytes: the rules in process, with ROMs
// made for the test, and whole runs of the tool knowing such a catalogue
// (a program for a machine pointchip does not have is left out, and the
// check says it will not play).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "card_fixture.h"
#include "catalogue.h"
#include "placement.h"
#include "test_catalogue.h"
#include "tool.h"

namespace {

const card::KnownRom CHIP8_GAME{"", "Pong", "", {card::ORIGINAL_CHIP8, card::SUPERCHIP}, 0, {}, {}};
const card::KnownRom SCHIP_GAME{"", "Octopeg", "", {card::XOCHIP, card::SUPERCHIP, card::MODERN_CHIP8}, 0, {}, {}};
const card::KnownRom CHIP48_GAME{"", "Syzygy", "", {card::CHIP48}, 0, {}, {}};
const card::KnownRom XO_GAME{"", "Super NeatBoy", "", {card::XOCHIP, card::MEGACHIP8}, 0, {}, {}};
const card::KnownRom VIP_GAME{"", "Clock Program", "", {card::HYBRID_VIP}, 0, {}, {}};
const card::KnownRom NO_PLATFORMS{"", "Horsey Jump", "", {}, 0, {}, {}};

TEST(CardPlacement, FolderByCatalogueThenCardFolderSchipOrName) {
    struct Case {
        const char* file;
        const char* cardFolder;
        const card::KnownRom* known;
        card::Placing placing;
        const char* folder;  // "" when left out
    } cases[] = {
        // The catalogue decides for the programs it knows, whatever the name,
        // --schip or the card folder they come from say.
        {"pong.ch8", "", &CHIP8_GAME, {}, "CHIP8"},
        {"pong.sc8", "", &CHIP8_GAME, {.schip = true}, "CHIP8"},
        {"pong.ch8", "SCHIP", &CHIP8_GAME, {}, "CHIP8"},
        {"octopeg.ch8", "", &SCHIP_GAME, {}, "SCHIP"},
        {"octopeg.ch8", "CHIP8", &SCHIP_GAME, {}, "SCHIP"},
        {"syzygy", "", &CHIP48_GAME, {}, "CHIP8"},
        // Programs for machines pointchip does not have are left out.
        {"neatboy.ch8", "", &XO_GAME, {}, ""},
        {"neatboy.sc8", "SCHIP", &XO_GAME, {.schip = true}, ""},
        {"clock.ch8", "", &VIP_GAME, {}, ""},
        // --chip8 overrides the catalogue.
        {"octopeg.ch8", "", &SCHIP_GAME, {.chip8 = true}, "CHIP8"},
        {"octopeg.sc8", "SCHIP", &SCHIP_GAME, {.chip8 = true}, "CHIP8"},
        {"neatboy.ch8", "", &XO_GAME, {.chip8 = true}, "CHIP8"},
        // Programs it does not know, or whose platforms it does not name.
        {"mine.ch8", "", nullptr, {}, "CHIP8"},
        {"mine.SC8", "", nullptr, {}, "SCHIP"},
        {"mine.ch8", "", nullptr, {.schip = true}, "SCHIP"},
        {"mine.ch8", "SCHIP", nullptr, {}, "SCHIP"},
        {"mine.sc8", "", nullptr, {.chip8 = true}, "CHIP8"},
        {"horsey.sc8", "", &NO_PLATFORMS, {}, "SCHIP"},
        {"horsey.ch8", "", &NO_PLATFORMS, {}, "CHIP8"},
    };
    for (const Case& c : cases) {
        card::Placed placed = card::placeProgram(c.file, c.cardFolder, c.known, c.placing);
        SCOPED_TRACE(std::string(c.file) + " from \"" + c.cardFolder + "\"" + (c.placing.schip ? " --schip" : "") +
                     (c.placing.chip8 ? " --chip8" : ""));
        EXPECT_EQ(placed.folder, c.folder);
        EXPECT_EQ(placed.name, *c.folder ? c.file : "");
        EXPECT_EQ(placed.why.empty(), *c.folder != 0) << placed.why;
    }
    // Left out, naming its title and the machines it needs.
    EXPECT_EQ(card::placeProgram("neatboy.ch8", "", &XO_GAME, {}).why,
              "\"Super NeatBoy\" is a program for XO-CHIP or MEGA-CHIP, which pointchip does not run (--chip8 puts "
              "it into CHIP8/ all the same)");
    EXPECT_NE(card::placeProgram("clock.ch8", "", &VIP_GAME, {}).why.find("the COSMAC VIP"), std::string::npos);
}

TEST(CardPlacement, TitlesMadeNamesACardHolds) {
    struct Case {
        const char* title;
        const char* folder;
        const char* name;  // "" when no name comes of it
    } cases[] = {
        {"Br8kout", "CHIP8", "Br8kout.ch8"},
        {"Octopeg", "SCHIP", "Octopeg.sc8"},
        // A series' part first where the name must be shortened, as it is
        // where it fits.
        {"CHIP-8 test suite: splash screen", "CHIP8", "splash screen - CHIP-8 test suite.ch8"},
        {"CHIP-8 test suite: IBM logo", "SCHIP", "IBM logo - CHIP-8 test suite.sc8"},
        {"Space Race: Part Two", "CHIP8", "Space Race - Part Two.ch8"},
        {"Twenty-four bytes before: A", "CHIP8", "A - Twenty-four bytes before.ch8"},
        {"A series: with: two colons in all", "CHIP8", "with - two colons in all - A series.ch8"},
        {"No part at all of a long series:", "CHIP8", "No part at all of a long series -.ch8"},
        {"Pumpkin \"Dreess\" Up", "CHIP8", "Pumpkin 'Dreess' Up.ch8"},
        {"A/B|C\\D", "CHIP8", "A-B-C-D.ch8"},
        {"What?*<> now\t", "CHIP8", "What now.ch8"},
        {"  Two  spaces  ", "CHIP8", "Two spaces.ch8"},
        {"Expedition.", "CHIP8", "Expedition..ch8"},
        {"\xC3\x89mile", "SCHIP", "\xC3\x89mile.sc8"},
        {"lpt1: printer", "CHIP8", "lpt1 - printer.ch8"},
        // No name a card holds: the device names, hidden files, nothing, not UTF-8.
        {"CON", "CHIP8", ""},
        {"lpt1", "CHIP8", ""},
        {".hidden", "CHIP8", ""},
        {"???", "CHIP8", ""},
        {"\xFF", "CHIP8", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(card::titleName(c.title, c.folder), c.name) << c.title;

    // --titles names the programs the catalogue knows; the others, and
    // those whose title gives no name, keep their files' names.
    card::KnownRom con{"", "CON", "", {card::ORIGINAL_CHIP8}, 0, {}, {}};
    struct Named {
        const char* file;
        const card::KnownRom* known;
        const char* name;
    } named[] = {
        {"7a4a89870f2ab23c28024dd1c3dd52cf1af1ad00", &SCHIP_GAME, "Octopeg.sc8"},
        {"pong.sc8", &CHIP8_GAME, "Pong.ch8"},
        {"horsey.sc8", &NO_PLATFORMS, "Horsey Jump.sc8"},
        {"mine.ch8", nullptr, "mine.ch8"},
        {"con.ch8.txt", &con, "con.ch8.txt"},
    };
    for (const Named& n : named)
        EXPECT_EQ(card::placeProgram(n.file, "", n.known, {.titles = true}).name, n.name) << n.file;
    EXPECT_EQ(card::placeProgram("pong.sc8", "", &CHIP8_GAME, {}).name, "pong.sc8");
}

std::vector<unsigned char> program(unsigned char tag) { return {0x12, 0x00, tag}; }

TEST(CardPlacement, AProgramForAnotherMachineIsLeftOutNamingIt) {
    TestCatalogue known({{program(1), XO_GAME}, {program(2), SCHIP_GAME}});
    Card sd("sd"), in("in");
    in.add("pack/NeatBoy [JohnEarnest].ch8", program(1));
    in.add("pack/octopeg.ch8", program(2));
    in.add("pack/mine.ch8", program(3));
    std::ostringstream out, err;
    int status = card::cardTool({sd.root, in.path("pack")}, out, err, known.catalogue());
    EXPECT_EQ(status, card::PARTLY) << err.str();
    EXPECT_NE(err.str().find("left out \"" + in.path("pack/NeatBoy [JohnEarnest].ch8") +
                             "\": \"Super NeatBoy\" is a program for XO-CHIP or MEGA-CHIP, which pointchip does not run"),
              std::string::npos)
        << err.str();
    EXPECT_EQ(readFile(sd.path("SCHIP/octopeg.ch8")), program(2));
    EXPECT_EQ(readFile(sd.path("CHIP8/mine.ch8")), program(3));
    EXPECT_TRUE(readFile(sd.path("CHIP8/NeatBoy [JohnEarnest].ch8")).empty());

    // Only programs for other machines: nothing done; with --chip8 it goes in.
    Card other("other");
    std::ostringstream out2, err2;
    EXPECT_EQ(card::cardTool({other.root, in.path("pack/NeatBoy [JohnEarnest].ch8")}, out2, err2, known.catalogue()),
              card::NOTHING);
    std::ostringstream out3, err3;
    EXPECT_EQ(card::cardTool({other.root, "--chip8", in.path("pack")}, out3, err3, known.catalogue()), card::DONE)
        << err3.str();
    EXPECT_EQ(readFile(other.path("CHIP8/NeatBoy [JohnEarnest].ch8")), program(1));
    EXPECT_EQ(readFile(other.path("CHIP8/octopeg.ch8")), program(2));

    // The check says it will not play (exit status 1).
    std::ostringstream out4, err4;
    EXPECT_EQ(card::cardTool({"--check", other.root}, out4, err4, known.catalogue()), card::PARTLY) << err4.str();
    EXPECT_NE(out4.str().find("  \"NeatBoy [JohnEarnest].ch8\"\n"
                              "        \"Super NeatBoy\", for XO-CHIP and MEGA-CHIP\n"
                              "        a program for XO-CHIP or MEGA-CHIP, which pointchip does not run: it will not play\n"),
              std::string::npos)
        << out4.str();
    std::ostringstream out5, err5;
    EXPECT_EQ(card::cardTool({"--check", sd.root}, out5, err5, known.catalogue()), card::DONE) << out5.str();
}

TEST(CardPlacement, ProgramsOfOneTitleAreLeftOutAsProgramsOfOneName) {
    card::KnownRom other = CHIP8_GAME;
    TestCatalogue known({{program(1), CHIP8_GAME}, {program(2), other}});
    Card sd("sd"), in("in");
    in.add("pack/pong-1.ch8", program(1));
    in.add("pack/pong-2.ch8", program(2));
    in.add("pack/pong-again.ch8", program(1));
    in.add("pack/mine.ch8", program(3));
    std::ostringstream out, err;
    EXPECT_EQ(card::cardTool({"--titles", sd.root, in.path("pack")}, out, err, known.catalogue()), card::PARTLY);
    for (const char* file : {"pong-1.ch8", "pong-2.ch8", "pong-again.ch8"})
        EXPECT_NE(err.str().find("left out \"" + in.path(std::string("pack/") + file) +
                                 "\": another program given would have its name, \"CHIP8/Pong.ch8\", too"),
                  std::string::npos)
            << file << ": " << err.str();
    EXPECT_FALSE(readFile(sd.path("CHIP8/mine.ch8")).empty());
    EXPECT_TRUE(readFile(sd.path("CHIP8/Pong.ch8")).empty());
    // One of them, given twice, goes in once.
    std::ostringstream out2, err2;
    EXPECT_EQ(card::cardTool({"--titles", sd.root, in.path("pack/pong-1.ch8"), in.path("pack/pong-again.ch8")}, out2,
                             err2, known.catalogue()),
              card::DONE)
        << err2.str();
    EXPECT_EQ(readFile(sd.path("CHIP8/Pong.ch8")), program(1));
}

}  // namespace
