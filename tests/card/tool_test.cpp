// The card tool end to end on card folders: the real pointchip-card with
// programs, folders and cards given; what it leaves on the card, what it
// says, bad input that must change nothing, the check, and runs stopped
// after each of their changes.
#include <gtest/gtest.h>

#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "card_fixture.h"
#include "deadline.h"
#include "run_tool.h"

namespace {

namespace fs = std::filesystem;

// A two-byte program: CHIP-8 reads 1200 as a jump to 0x200, where programs are loaded, so it loops
// on itself.
const std::vector<unsigned char> JUMP = {0x12, 0x00};

// The entries of one folder of a snapshot, by their paths inside it.
std::map<std::string, std::string> inside(const std::map<std::string, std::string>& all, const std::string& folder) {
    std::map<std::string, std::string> part;
    // The slash in the prefix keeps "CHIP8.pointchip-new/a.ch8" and the entry "CHIP8" itself out
    // of CHIP8's part. "CHIP8/Saves/slot1" becomes "Saves/slot1", so the same folder can be
    // compared between cards.
    for (const auto& [path, what] : all)
        if (path.rfind(folder + "/", 0) == 0) part[path.substr(folder.size() + 1)] = what;
    return part;
}

// The names the tool says it wrote, in the order the console lists them.
std::vector<std::string> listed(const std::string& out, const std::string& folder) {
    std::vector<std::string> names;
    size_t at = out.find(folder + "/, written in the order the console lists it:\n");
    // No heading means the run did not write that folder; callers rely on the empty list to show
    // it was left alone.
    if (at == std::string::npos) return names;
    at = out.find('\n', at) + 1;
    // An entry's line starts with a space but not with six of them. A line indented by six or
    // more, or not indented at all, ends the list.
    while (at < out.size() && out.compare(at, 6, "      ") != 0 && out[at] == ' ') {
        size_t end = out.find('\n', at);
        std::string line = out.substr(at, end - at);
        // The name is what stands between the first two quotes, so a name with a quote in it could
        // not be read back here.
        size_t open = line.find('"'), close = line.find('"', open + 1);
        names.push_back(line.substr(open + 1, close - open - 1));
        at = end + 1;
    }
    return names;
}

TEST(CardTool, HelpAndUsage) {
    ProgramRun help = runTool({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* word : {"CARD", "PROGRAM", "--schip", "--chip8", "--titles", "--check", "--tidy", "--image", "--wait", "--version", "40",
                             "29 bytes", "3584", "XO-CHIP", "end of the options"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
    // Each case pairs arguments with a piece of the message they must give on stderr; the exit
    // status is 2 for all of them.
    struct Case {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{}, "no card given"},
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"--image"}, "--image needs a file"},
        {{"--wait", "soon", "card"}, "--wait needs a number of seconds"},
        {{"--wait"}, "--wait needs a number of seconds"},
        {{"--check", "card", "pong.ch8"}, "--check changes nothing"},
        // After "--", a word that looks like an option is the card.
        {{"--", "--check"}, "cannot open the card \"--check\""},
    };
    for (const Case& c : cases) {
        ProgramRun run = runTool(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
}

// --version says the project's version and touches no card.
TEST(CardTool, VersionIsTheProjects) {
    Card card("version");
    // The first list spells out its type because the loop deduces its element type from it, and a
    // bare brace list gives it nothing to deduce from. The option must win wherever it stands:
    // first, before a card, or after --image with a file name.
    for (std::vector<std::string> args : {std::vector<std::string>{"--version"}, {"--version", card.root, card.root},
                                          {"--image", card.path("sd.raw"), "--version"}}) {
        ProgramRun run = runTool(args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "pointchip-card " POINTCHIP_VERSION "\n");
        EXPECT_EQ(run.err, "");
    }
    // A run that began its work before it saw --version would have left an image or a game folder
    // here.
    EXPECT_FALSE(std::filesystem::exists(card.path("sd.raw")));
    EXPECT_FALSE(std::filesystem::exists(card.path("CHIP8")));
}

TEST(CardTool, ProgramsGoIntoTheirFoldersInNameOrderLosingNothing) {
    Card sd("sd"), in("in");
    sd.add("CHIP8/zebra.ch8", {1});
    sd.add("CHIP8/Saves/slot1", {2});
    sd.add("README.txt", {3});
    std::map<std::string, std::string> before = snapshot(sd.root);
    in.add("files/Pong.ch8", JUMP);
    // Exactly the most a program can have, so it must be taken; the test of bad input gives one
    // byte more and expects a refusal.
    in.add("files/full.ch8", std::vector<unsigned char>(3584, 0x12));
    in.add("files/same.ch8", JUMP);
    in.add("copy/same.ch8", JUMP);  // the same program twice: taken once
    in.add("files/a very long name of a program indeed.ch8", JUMP);
    // The .sc8 ending alone sends this one to SCHIP/, without --schip.
    in.add("files/rocket.sc8", JUMP);
    in.add("files/._Pong.ch8", {0});  // skipped
    in.add("plain", JUMP);            // with --schip, to SCHIP/
    in.add("card/CHIP8/keys.ch8", JUMP);
    in.add("card/SCHIP/scroll.ch8", JUMP);  // a card: stays in SCHIP/

    ProgramRun run = runTool({sd.root, in.path("files"), in.path("copy/same.ch8"), in.path("card")});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    // Names go in byte order, so "Pong.ch8" (P is 0x50) comes before "a very..." (a is 0x61).
    // "Saves" is a folder and comes after the programs, though S sorts before a. The 40-byte name
    // is cut to fit 29: 24 bytes kept, a tilde, and the four of ".ch8".
    EXPECT_EQ(listed(run.out, "CHIP8"), (std::vector<std::string>{"Pong.ch8", "a very long name of a pr~.ch8",
                                                                  "full.ch8", "keys.ch8", "same.ch8", "zebra.ch8",
                                                                  "Saves"}));
    EXPECT_EQ(listed(run.out, "SCHIP"), (std::vector<std::string>{"rocket.sc8", "scroll.ch8"}));
    EXPECT_NE(run.out.find("skipped \"" + in.path("files/._Pong.ch8") + "\": a hidden file of another system"),
              std::string::npos)
        << run.out;
    std::map<std::string, std::string> after = snapshot(sd.root);
    for (const auto& [path, what] : before) EXPECT_EQ(after[path], what) << path;
    // The length is passed because the second byte is zero, which would end a plain C string after
    // one byte.
    EXPECT_EQ(after["CHIP8/a very long name of a pr~.ch8"], std::string("\x12\x00", 2));
    EXPECT_EQ(after.size(), before.size() + 8);  // five in CHIP8/, SCHIP/ and two in it
    EXPECT_EQ(after.count("CHIP8.pointchip-new") + after.count("CHIP8.pointchip-old"), 0u);

    ProgramRun schip = runTool({"--schip", sd.root, in.path("plain")});
    ASSERT_EQ(schip.status, 0) << schip.err;
    EXPECT_EQ(listed(schip.out, "SCHIP"), (std::vector<std::string>{"plain", "rocket.sc8", "scroll.ch8"}));
    EXPECT_EQ(listed(schip.out, "CHIP8"), std::vector<std::string>{});  // untouched

    // Again: the card as it is.
    std::map<std::string, std::string> now = snapshot(sd.root);
    ProgramRun again = runTool({sd.root, in.path("files")});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("\"CHIP8/Pong.ch8\" is \"" + in.path("files/Pong.ch8") + "\" already"), std::string::npos)
        << again.out;
    // The long name is given again too: the tool must match it to the shortened one from the first
    // run, or a second copy would show up here.
    EXPECT_EQ(snapshot(sd.root), now);
}

// 38 games on the card and 4 given make 42, two over the limit. What is on the card stays, the
// given programs fill the two free places in name order, and the rest are reported. The run still
// writes what fits, so its status is 1 and not the 2 of a refused run.
TEST(CardTool, PastFortyItStopsAndNamesWhatWasLeftOut) {
    Card sd("sd"), in("in");
    for (int i = 0; i < 38; i++) sd.add("CHIP8/game" + std::to_string(10 + i) + ".ch8", JUMP);
    for (const char* name : {"a.ch8", "b.ch8", "c.ch8", "d.ch8"}) in.add(name, JUMP);
    ProgramRun run = runTool({sd.root, in.root});
    EXPECT_EQ(run.status, 1) << run.err;
    std::vector<std::string> names = listed(run.out, "CHIP8");
    ASSERT_EQ(names.size(), 40u);
    EXPECT_EQ(names[0], "a.ch8");
    EXPECT_EQ(names[1], "b.ch8");
    for (const char* out : {"c.ch8", "d.ch8"}) {
        EXPECT_NE(run.err.find("left out \"" + in.path(out) + "\": past the 40 entries CHIP8/ lists"), std::string::npos)
            << run.err;
        EXPECT_FALSE(fs::exists(sd.path(std::string("CHIP8/") + out)));
    }
}

// Each run must end with its error and leave the card as it was.
TEST(CardTool, BadInputSaysWhatFailedAndChangesNothing) {
    Deadline deadline(120);
    Card sd("sd"), in("in");
    sd.add("CHIP8/zebra.ch8", {1});
    sd.add("SCHIP/alpha.sc8", {2});
    in.add("good.ch8", JUMP);
    // One byte over the 3584 allowed.
    in.add("large.ch8", std::vector<unsigned char>(3585, 0));
    in.add("empty.ch8", {});
    in.add("nested/deeper/x.ch8", JUMP);
    // The two names differ only in case, which FAT does not tell apart, and the bytes differ, so
    // this is a clash and not one program given twice.
    in.add("a/pong.ch8", {1});
    in.add("b/PONG.ch8", {2});
    in.add("bad\x01name.ch8", JUMP);
    in.add("colon:name.ch8", JUMP);
    in.add("secret.ch8", JUMP);
    // Opening a FIFO for reading waits for a writer, and there is none: a tool that opened it
    // without a look at its type first would hang here.
    ASSERT_EQ(mkfifo(in.path("fifo.ch8").c_str(), 0644), 0);
    // Mode 0 does not stop root from reading, so the case for this file sets `unprivileged`.
    ASSERT_EQ(chmod(in.path("secret.ch8").c_str(), 0), 0);
    in.add("file-card", {0});
    Card torn("torn");
    // All three folders at once. The tool must not pick one of them: it changes nothing, and its
    // message names fsck.fat.
    for (const char* f : {"CHIP8/a.ch8", "CHIP8.pointchip-new/a.ch8", "CHIP8.pointchip-old/a.ch8"}) torn.add(f, JUMP);
    // Folders nested past the depth the tool reads, the last of an odd name.
    Card deep("deep");
    std::string nested = "CHIP8";
    // 64 folders "d" below CHIP8 put the last folder past the depth allowed. Its name is ESC [2J,
    // which clears a terminal, so the message must show it as \x1B[2J.
    for (int i = 0; i < 64; i++) nested += "/d";
    deep.folder(nested + "/\x1b[2J");
    // A FIFO on the card, which no copy takes, of an odd name.
    Card fifoGame("fifo-game");
    fifoGame.folder("CHIP8");
    ASSERT_EQ(mkfifo(fifoGame.path("CHIP8/p\x1b[2J").c_str(), 0644), 0);
    Card fileGames("file-games"), linkGames("link-games");
    fileGames.add("CHIP8", {1});
    linkGames.add("games/pong.ch8", JUMP);
    // The link leads to a real folder with a game in it, so a tool that followed it would find
    // nothing wrong; the refusal has to come from looking at the link itself.
    ASSERT_EQ(symlink("games", linkGames.path("CHIP8").c_str()), 0);

    // `says` is a piece of stderr. `unprivileged` is for the cases that depend on file modes,
    // which do not hold root back.
    struct Case {
        std::vector<std::string> args;
        std::string says;
        int status = 2;
        bool unprivileged = false;
    } cases[] = {
        {{"/nonexistent/card", in.path("good.ch8")},
         "cannot open the card \"/nonexistent/card\": No such file or directory (give the root of a mounted SD card"},
        {{in.path("file-card"), in.path("good.ch8")}, "Not a directory"},
        {{sd.root, in.path("large.ch8")}, "\"" + in.path("large.ch8") + "\": 3585 bytes, over the 3584 a program can have"},
        {{sd.root, in.path("empty.ch8")}, "empty: there is nothing to play"},
        {{sd.root, in.path("nested")}, "\"" + in.path("nested/deeper") + "\": a folder inside the folder given"},
        {{sd.root, in.path("fifo.ch8")}, "a FIFO, not a program file"},
        {{sd.root, in.path("missing.ch8")}, "\"" + in.path("missing.ch8") + "\": not found"},
        {{sd.root, in.path("a/pong.ch8"), in.path("b/PONG.ch8")},
         "another program given would have its name, \"CHIP8/PONG.ch8\", too (a FAT card holds a name once"},
        {{sd.root, in.path("bad\x01name.ch8")},
         "\"" + in.path("bad\\x01name.ch8") + "\": its name has control characters"},
        {{sd.root, in.path("colon:name.ch8")}, "its name has ':', which a FAT card cannot hold"},
        {{sd.root, in.path("secret.ch8")}, "cannot be read: Permission denied", 2, true},
        {{sd.root, in.path("good.ch8")}, "Permission denied", 2, true},  // the card, read-only to this user
        {{torn.root, in.path("good.ch8")}, "fsck.fat"},
        {{fileGames.root, in.path("good.ch8")},
         "CHIP8 on \"" + fileGames.root + "\" is a file, not a folder: the console finds its CHIP-8 games in a folder "
         "CHIP8/ at the card's root; move it away (or rename it)"},
        {{linkGames.root, in.path("good.ch8")}, "CHIP8 on \"" + linkGames.root + "\" is a link, not a folder"},
        {{deep.root, in.path("good.ch8")}, "/d/\\x1B[2J\": folders nested over 64 deep"},
        {{fifoGame.root, in.path("good.ch8")}, "cannot copy \"" + fifoGame.path("CHIP8/p\\x1B[2J") + "\": it is not a file"},
        // The check makes no image where there is none.
        {{"--check", "--image", sd.path("missing.raw")},
         "cannot open the image \"" + sd.path("missing.raw") + "\": No such file or directory"},
    };
    // A plain user can no longer write to the card, which the "Permission denied" case for
    // good.ch8 needs. It is put back after the loop so that the last run can write.
    ASSERT_EQ(chmod(sd.root.c_str(), 0555), 0);
    for (const Case& c : cases) {
        // Taken anew for each case, so that a change is charged to the run that made it and not to
        // the cases after it.
        std::map<std::string, std::string> before = snapshot(sd.root), tornBefore = snapshot(torn.root),
                                           fileBefore = snapshot(fileGames.root), linkBefore = snapshot(linkGames.root);
        ProgramRun run = runTool(c.args, {}, c.unprivileged);
        EXPECT_EQ(run.status, c.status) << c.says << "\n" << run.out << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        // Covers both streams: the odd names above must come out escaped wherever the tool prints
        // them.
        EXPECT_TRUE(printable(run.out + run.err)) << run.err;
        EXPECT_EQ(snapshot(sd.root), before) << c.says;
        EXPECT_EQ(snapshot(torn.root), tornBefore) << c.says;
        EXPECT_EQ(snapshot(fileGames.root), fileBefore) << c.says;
        EXPECT_EQ(snapshot(linkGames.root), linkBefore) << c.says;
    }
    chmod(sd.root.c_str(), 0755);
    // As root the card is writable: the unprivileged run above was refused
    // for the card, not for the program.
    ProgramRun good = runTool({sd.root, in.path("good.ch8")});
    EXPECT_EQ(good.status, 0) << good.err;
}

TEST(CardTool, CheckSaysWhatTheConsoleListsAndChangesNothing) {
    Card sd("sd");
    sd.add("CHIP8/pong.ch8", JUMP);
    // 38 bytes, nine over the 29 a listed name can have. The check reports it and does not shorten
    // it, as it changes nothing.
    sd.add("CHIP8/a-name-that-is-far-too-long-for-it.ch8", JUMP);
    sd.add("CHIP8/huge.ch8", std::vector<unsigned char>(4000, 0));
    sd.add("CHIP8/._pong.ch8", {0});
    sd.add("CHIP8/.DS_Store", {0});
    sd.folder("CHIP8/.Trashes");
    sd.folder("CHIP8/System Volume Information");
    sd.folder("CHIP8/Saves");
    sd.add("CHIP8/tab\there.ch8", JUMP);
    // The nine entries above and these 30 make 39, so CHIP8/ stays within 40 whatever order the
    // folder gives. The "past the 40" lines counted below can then come only from SCHIP/.
    for (int i = 0; i < 30; i++) sd.add("CHIP8/game" + std::to_string(10 + i) + ".ch8", JUMP);
    for (int i = 0; i < 42; i++) sd.add("SCHIP/game" + std::to_string(10 + i) + ".sc8", JUMP);
    sd.add("CHIP8.pointchip-new/pong.ch8", JUMP);
    std::map<std::string, std::string> before = snapshot(sd.root);

    ProgramRun run = runTool({"--check", sd.root});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_TRUE(printable(run.out)) << run.out;
    EXPECT_EQ(snapshot(sd.root), before);
    // The tests' folders are not on FAT: their order is not a card's.
    EXPECT_NE(run.out.find("CHIP8/, in this folder's order:"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("This folder is not on a FAT file system"), std::string::npos) << run.out;
    // Returns the listing's line from the quoted name to its end, or an empty string where the
    // name is not listed. With both quotes in the search, "pong.ch8" does not match the line of
    // "._pong.ch8".
    auto line = [&](const std::string& name) {
        size_t at = run.out.find("  \"" + name + "\"");
        return at == std::string::npos ? std::string() : run.out.substr(at, run.out.find('\n', at) - at);
    };
    struct Case {
        std::string name, note;
    } cases[] = {
        {"pong.ch8", ""},
        {"a-name-that-is-far-too-long-for-it.ch8", "not listed: its name is 38 bytes long, over 29"},
        {"huge.ch8", "4000 bytes, over the 3584 a program can have: listed, but it loads nothing"},
        {"._pong.ch8", "a hidden file of another system: listed as a game"},
        {".DS_Store", "a hidden file of another system"},
        {".Trashes", "a hidden folder of another system"},
        {"System Volume Information", "a hidden folder of another system"},
        {"Saves", "a folder: listed, but it cannot be played"},
        {"tab\\x09here.ch8", "its name has control characters"},
    };
    for (const Case& c : cases) {
        std::string l = line(c.name);
        EXPECT_NE(l, "") << c.name << "\n" << run.out;
        // A colon after the name starts a note, so a game with nothing to report must have none.
        if (c.note.empty())
            EXPECT_EQ(l.find(':'), std::string::npos) << l;
        else
            EXPECT_NE(l.find(c.note), std::string::npos) << l;
    }
    // SCHIP/: 42 entries, 40 listed, 2 past them.
    EXPECT_NE(run.out.find("\n    40  \"game"), std::string::npos) << run.out;
    // Which two games fall past the limit depends on the folder's own order, so they are counted
    // and not named. Each search starts one character after the last match, or it would find the
    // same one forever.
    size_t past = 0;
    for (size_t at = 0; (at = run.out.find("not listed: past the 40 entries a folder lists", at)) != std::string::npos; at++) past++;
    EXPECT_EQ(past, 2u);
    EXPECT_NE(run.out.find("CHIP8.pointchip-new/ is left by a run that was cut off"), std::string::npos);
    // CHIP8 itself is given as the card here. Having no game folders is no problem to report, so
    // the status is 0, where the full card above gave 1.
    ProgramRun bare = runTool({"--check", sd.path("CHIP8")});  // a folder with no game folders
    EXPECT_EQ(bare.status, 0);
    EXPECT_NE(bare.out.find("SCHIP/: not on the card; the console lists no SUPER-CHIP games"), std::string::npos);
}

// Names in what the tool says, the check's listing too: where the locale's
// character set is UTF-8, their characters as they are but for those that
// act on a terminal or hide (a right-to-left override); in any other
// locale every byte past ASCII escaped.
TEST(CardTool, NamesShowTheirCharactersAsTheLocaleAllows) {
    // The second literal is split before "c" because c is a hex digit: unsplit, \xAEc would be
    // read as one escape. The bytes E2 80 AE are U+202E, the right-to-left override; C3 A9 is the
    // letter é.
    const std::string emile = "\xC3\xA9mile.ch8", turned = "ab\xE2\x80\xAE" "c.ch8";
    struct Case {
        const char* locale;
        std::string emile, turned;
    } cases[] = {
        {"C.UTF-8", "\"\xC3\xA9mile.ch8\"", "\"ab\\xE2\\x80\\xAE" "c.ch8\""},
        {"C", "\"\\xC3\\xA9mile.ch8\"", "\"ab\\xE2\\x80\\xAE" "c.ch8\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        // Only asks whether the machine has the locale; the test's own locale is not changed.
        // Without this, a missing locale would look like wrong escaping by the tool.
        locale_t known = newlocale(LC_CTYPE_MASK, c.locale, (locale_t)0);
        if (!known) {
            std::cout << "no locale " << c.locale << " on this machine: its case skipped\n";
            continue;
        }
        freelocale(known);
        Card in("in"), sd("sd");
        in.add(emile, JUMP);
        in.add(turned, {0x12, 0x02});
        // LC_ALL overrides LC_CTYPE and LANG, so what the machine sets for those does not matter.
        const std::vector<std::string> env = {std::string("LC_ALL=") + c.locale};
        ProgramRun run = runTool({sd.root, in.path(emile), in.path(turned)}, env);
        EXPECT_EQ(run.status, 0) << run.err;
        // The expected names begin with a quote, but the message quotes the whole path. substr(1)
        // drops that quote, and the one before the folder takes its place.
        for (const std::string& name : {c.emile, c.turned})
            EXPECT_NE(run.out.find("CHIP8/: adds \"" + in.root + "/" + name.substr(1)), std::string::npos) << run.out;
        ProgramRun check = runTool({"--check", sd.root}, env);
        for (const std::string& name : {c.emile, c.turned})
            EXPECT_NE(check.out.find("  " + name + ": shown as"), std::string::npos) << check.out;
    }
}

// Stopped after each of its changes to the card, a run leaves CHIP8/ as it
// was or as it is to be, and the next run ends with it as it is to be.
TEST(CardTool, AnInterruptedRunLeavesTheOldFolderOrTheNew) {
    Card in("in");
    in.add("new.ch8", JUMP);
    in.add("a very long name of a program indeed.ch8", {1, 2});
    // Puts the same games on each card, so that the runs of the loop differ only in where they are
    // stopped.
    auto fresh = [](Card& sd) {
        sd.add("CHIP8/zebra.ch8", {1});
        sd.add("CHIP8/alpha.ch8", {2});
        sd.add("CHIP8/Saves/slot1", {3});
    };
    Card whole("whole");
    fresh(whole);
    std::map<std::string, std::string> old = inside(snapshot(whole.root), "CHIP8");
    // One run without a stop gives the state all the others are measured by: `wanted` is its
    // CHIP8/, `made` the whole card.
    ASSERT_EQ(runTool({whole.root, in.root}).status, 0);
    std::map<std::string, std::string> made = snapshot(whole.root);
    std::map<std::string, std::string> wanted = inside(made, "CHIP8");

    int stops = 0;
    // Each turn stops one change later. Status 0 means n is past the last change and the run
    // finished; the bound of 50 only keeps the loop from going on if that never comes.
    for (int n = 1; n < 50; n++) {
        Card sd("stopped");
        fresh(sd);
        ProgramRun run = runTool({sd.root, in.root}, {"POINTCHIP_CARD_STOP_AFTER=" + std::to_string(n)});
        if (run.status == 0) break;
        stops++;
        // 137, the way a shell reports a process ended by signal 9. Any other status means the run
        // failed by itself and was not stopped.
        ASSERT_EQ(run.status, 128 + 9) << n << ": " << run.err;
        std::map<std::string, std::string> after = snapshot(sd.root);
        std::map<std::string, std::string> chip8 = inside(after, "CHIP8");
        // Neither map is empty or a mix, so this also fails if CHIP8/ is missing for a moment or
        // half filled. The new folder must therefore be built under another name and put in place
        // in one change.
        EXPECT_TRUE(chip8 == old || chip8 == wanted) << "stopped after change " << n;
        // The check must speak of a cut-off run exactly when one of the working folders is there,
        // and stay silent when the stop left neither.
        bool leftover = after.count("CHIP8.pointchip-new") || after.count("CHIP8.pointchip-old");
        ProgramRun check = runTool({"--check", sd.root});
        EXPECT_EQ(check.out.find("cut off") != std::string::npos, leftover) << n << check.out;
        ProgramRun next = runTool({sd.root, in.root});
        EXPECT_EQ(next.status, 0) << n << ": " << next.err;
        // Compares the whole card and not just CHIP8/, so a working folder the next run did not
        // clear away fails here.
        EXPECT_EQ(snapshot(sd.root), made) << "after change " << n << " and the next run";
    }
    // The folder made, its five entries (a folder copied whole is one), the
    // swap and the removal of the old.
    EXPECT_EQ(stops, 8);
}

}  // namespace
