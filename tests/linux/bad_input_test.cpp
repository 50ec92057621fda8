// Bad input end to end: cards, games, names, scripts and options that are
// wrong in some way, each run through the real binary with the outcome it
// must have. Nothing may crash, hang or reach outside the card.
#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <locale.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "card_fixture.h"
#include "deadline.h"
#include "run_app.h"

namespace {

const long WHITE = 0xFFFFFF, BLACK = 0x000000, LIT = 0xFF4444;

// Lights display pixels (0, 0) to (7, 0), then holds at 0x204.
const std::vector<unsigned char> LIGHTS_A_ROW = {0xA2, 0x06, 0xD0, 0x01, 0x12, 0x04, 0xFF, 0x00};

std::vector<std::string> times(int n, const std::string& button) { return std::vector<std::string>(n, button); }

// The colour of display pixel (x, y) in low resolution.
long cell(const AppRun& run, int x, int y) { return run.pixel(60 + 8 * x + 4, 60 + 8 * y + 4); }

// True when the game screen is shown with nothing lit on the display.
bool blackDisplay(const AppRun& run) {
    for (int y = 60; y < 316; y++)
        for (int x = 60; x < 572; x++)
            if (run.pixel(x, y) != BLACK) return false;
    return true;
}

// The pc and the word of every game pass of a trace.
std::vector<std::string> tracedWords(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string pass, pc, word;
        fields >> pass >> pc >> word;
        words.push_back(pc + " " + word);
    }
    return words;
}

// Loads the selected game with A after `moves` on the Load Game line and
// runs a few game passes. The machine idles when the game screen is shown,
// white with a black display, and every pass sits at 0x200 on the word
// 0000: the load failed or the image was empty.
void expectIdle(const Card& card, const std::vector<std::string>& moves, const std::string& what) {
    std::string trace = card.path("trace.txt");
    std::vector<std::string> all = moves;
    all.push_back("A");
    long frames = 1 + 2 * (long)all.size() + 4;
    AppRun run = runApp({"--card", card.root, "--trace", trace}, presses(1, all), frames);
    EXPECT_EQ(run.status, 0) << what << ": " << run.err;
    EXPECT_EQ(run.text, "") << what << ": the game screen is shown";
    EXPECT_EQ(run.pixel(30, 30), WHITE) << what;
    EXPECT_TRUE(blackDisplay(run)) << what;
    std::vector<unsigned char> bytes = readFile(trace);
    std::vector<std::string> words = tracedWords(std::string(bytes.begin(), bytes.end()));
    EXPECT_FALSE(words.empty()) << what;
    for (const std::string& w : words) EXPECT_EQ(w, "0200 0000") << what;
    std::filesystem::remove(trace);
}

std::string menuAfter(const Card& card, const std::vector<std::string>& moves) {
    AppRun run = runApp({"--card", card.root}, presses(1, moves), 1 + 2 * (long)moves.size() + 2);
    EXPECT_EQ(run.status, 0) << run.err;
    return run.text;
}

TEST(BadInput, NoCardFolder) {
    Deadline deadline(60);
    Card card("not-a-folder");
    card.add("game.ch8", {1});
    ASSERT_EQ(mkfifo(card.path("fifo").c_str(), 0644), 0);
    ASSERT_EQ(symlink("loop", card.path("loop").c_str()), 0);
    struct Case {
        std::string path, why;
    } cases[] = {
        {"/nonexistent/card", "No such file or directory"},
        {card.path("game.ch8"), "it is a file, not a folder (a program file is played without --card)"},
        {card.path("fifo"), "it is not a folder"},
        {card.path("loop"), "Too many levels of symbolic links"},
        {card.path("game.ch8/card"), "Not a directory"},
    };
    for (const Case& c : cases) {
        AppRun run = runRaw({"--headless", "--frames", "3", "--card", c.path});
        EXPECT_EQ(run.status, 2) << c.path;
        EXPECT_EQ(run.err, "pointchip: cannot open the card folder \"" + c.path + "\": " + c.why +
                               " (give one with --card DIR, holding CHIP8/ and SCHIP/)\n");
    }
}

TEST(BadInput, Chip8ThatIsAFileListsNoChip8Games) {
    Deadline deadline(60);
    Card card("chip8-file");
    card.add("CHIP8", LIGHTS_A_ROW);
    card.add("SCHIP/one", LIGHTS_A_ROW);
    EXPECT_EQ(menuAfter(card, {}), menuText(0, "CHIP8/", 1));
    EXPECT_EQ(menuAfter(card, {"A"}), menuText(0, "CHIP8/", 1));  // no game: A does nothing
    EXPECT_EQ(menuAfter(card, {"RIGHT"}), menuText(0, "SCHIP/one", 1));
    EXPECT_EQ(menuAfter(card, {"RIGHT", "RIGHT"}), menuText(0, "SCHIP/one", 1));
}

TEST(BadInput, UnreadableGamesAreListedAndLoadNothing) {
    Deadline deadline(120);
    Card card("unreadable");
    Card outside("outside");
    outside.add("lights.ch8", LIGHTS_A_ROW);
    card.folder("CHIP8");
    card.add("SCHIP/control", LIGHTS_A_ROW);
    ASSERT_EQ(mkfifo(card.path("CHIP8/fifo").c_str(), 0644), 0);
    ASSERT_EQ(symlink("nowhere", card.path("CHIP8/dangling").c_str()), 0);
    // Links out of the card: the card's root is the root of every path.
    ASSERT_EQ(symlink(outside.path("lights.ch8").c_str(), card.path("CHIP8/outside").c_str()), 0);
    std::string up = "../../" + std::filesystem::path(outside.root).filename().string() + "/lights.ch8";
    ASSERT_EQ(symlink(up.c_str(), card.path("CHIP8/up").c_str()), 0);

    // Listed in byte order of their names, then the SUPER-CHIP game.
    const char* ring[] = {"CHIP8/dangling", "CHIP8/fifo", "CHIP8/outside", "CHIP8/up", "SCHIP/control"};
    for (int i = 0; i < 5; i++) EXPECT_EQ(menuAfter(card, times(i, "RIGHT")), menuText(0, ring[i], 1)) << i;
    for (int i = 0; i < 4; i++) expectIdle(card, times(i, "RIGHT"), ring[i]);

    // The same program read from the card itself runs.
    AppRun run = runApp({"--card", card.root}, presses(1, {"RIGHT", "RIGHT", "RIGHT", "RIGHT", "A"}), 16);
    EXPECT_EQ(cell(run, 0, 0), LIT);
}

TEST(BadInput, ImageSizes) {
    Deadline deadline(60);
    // I = 0xFFE and draw the last two bytes of memory as a sprite of two rows.
    std::vector<unsigned char> full(3584, 0);
    const unsigned char code[] = {0xAF, 0xFE, 0xD0, 0x02, 0x12, 0x04};
    std::copy(code, code + 6, full.begin());
    full[3582] = 0xF0;
    full[3583] = 0x0F;
    std::vector<unsigned char> tooLong = full;
    tooLong.push_back(0x00);

    Card card("sizes");
    card.add("CHIP8/full", full);
    AppRun run = runApp({"--card", card.root}, press(1, "A"), 8);
    EXPECT_EQ(run.status, 0) << run.err;
    for (int x = 0; x < 8; x++) {
        EXPECT_EQ(cell(run, x, 0), x < 4 ? LIT : BLACK) << x;  // 0xFFE: F0
        EXPECT_EQ(cell(run, x, 1), x < 4 ? BLACK : LIT) << x;  // 0xFFF: 0F
    }

    struct Case {
        const char* what;
        std::vector<unsigned char> image;
    } idle[] = {
        {"empty", {}},
        {"3585 bytes", tooLong},
    };
    for (const Case& c : idle) {
        Card one("size");
        one.add("CHIP8/game", c.image);
        expectIdle(one, {}, c.what);
    }
}

TEST(BadInput, GameRemovedAfterTheScanIdles) {
    Deadline deadline(180);
    Card card("removed");
    card.add("CHIP8/a", LIGHTS_A_ROW);
    card.add("CHIP8/b", LIGHTS_A_ROW);
    // The trace goes through a FIFO that this test reads: once its first
    // bytes arrive the program has started (and scanned the card). The
    // program then blocks on the trace until it is read on, so it cannot
    // reach the choice of b, some thousand passes later, before b is gone.
    std::string fifo = card.path("trace.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    fcntl(fd, F_SETPIPE_SZ, 4096);

    // a runs for 3000 passes, then HOME, Right to b, A.
    std::string script = press(1, "A") + press(3000, "HOME") + presses(3003, {"RIGHT", "A"});
    AppRun run;
    std::thread program([&] { run = runApp({"--card", card.root, "--trace", fifo}, script, 3012); });

    std::string trace;
    char buffer[4096];
    for (int i = 0; i < 6000 && trace.empty(); i++) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            trace.append(buffer, n);
        } else {
            usleep(10000);
        }
    }
    bool removed = std::filesystem::remove(card.path("CHIP8/b"));
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) trace.append(buffer, n);
    program.join();
    close(fd);

    ASSERT_TRUE(removed);
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> words = tracedWords(trace);
    ASSERT_GT(words.size(), 3000u);
    EXPECT_EQ(words[2000], "0204 1204");  // a ran
    EXPECT_EQ(words.back(), "0200 0000");
    EXPECT_EQ(run.text, "");
    EXPECT_EQ(run.pixel(30, 30), WHITE);
    EXPECT_TRUE(blackDisplay(run));  // a's lit row went with the reset
}

TEST(BadInput, NameLengths) {
    Deadline deadline(60);
    Card card("names");
    std::string name29(29, 'b'), name30(30, 'a');
    card.add("CHIP8/" + name30, LIGHTS_A_ROW);
    card.add("CHIP8/" + name29, LIGHTS_A_ROW);
    // The 30-character name is skipped: the 29-character one is alone.
    EXPECT_EQ(menuAfter(card, {}), menuText(0, "CHIP8/" + name29, 1));
    EXPECT_EQ(menuAfter(card, {"RIGHT"}), menuText(0, "CHIP8/" + name29, 1));
    EXPECT_EQ(menuAfter(card, {"LEFT"}), menuText(0, "CHIP8/" + name29, 1));
    AppRun run = runApp({"--card", card.root}, press(1, "A"), 8);
    EXPECT_EQ(cell(run, 0, 0), LIT);
}

// Names are printed as data, never as formats or terminal controls: spaces
// and percent signs as they are, control characters as '?', and bytes from
// 128 on as the console's code page 437 characters (the text of the menu
// has them in UTF-8, whatever encoding the name was meant in). Each game
// still loads under its own name.
TEST(BadInput, NamesShowAsTheConsoleShowsThemAndLoad) {
    Deadline deadline(60);
    Card card("odd-names");
    struct Case {
        std::string name, shown;
    } cases[] = {
        {" lead  two  spaces", " lead  two  spaces"},
        {"%d%s%n%%", "%d%s%n%%"},
        {".dot %x", ".dot %x"},
        {"my game 100%", "my game 100%"},
        {std::string(29, '\n'), std::string(29, '?')},  // would scroll the title away
        {"\x1b[2J\x1b[Hgone", "?[2J?[Hgone"},           // escape sequences of a terminal
        {"tab\there\x7f", "tab?here?"},
        {"x\rQuit", "x?Quit"},                          // would print over the line
        {"caf\xC3\xA9", "caf\u251C\u2310"},              // UTF-8: 0xC3 0xA9
        {"caf\xE9", "caf\u0398"},                        // Latin-1: 0xE9
    };
    for (const Case& c : cases) card.add("CHIP8/" + c.name, LIGHTS_A_ROW);
    // The card lists them in byte order of their names.
    std::sort(std::begin(cases), std::end(cases), [](const Case& a, const Case& b) { return a.name < b.name; });
    for (int i = 0; i < (int)std::size(cases); i++) {
        const Case& c = cases[i];
        EXPECT_EQ(menuAfter(card, times(i, "RIGHT")), menuText(0, "CHIP8/" + c.shown, 1)) << c.shown;
        std::vector<std::string> moves = times(i, "RIGHT");
        moves.push_back("A");
        AppRun run = runApp({"--card", card.root}, presses(1, moves), 1 + 2 * (long)moves.size() + 4);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(cell(run, 0, 0), LIT) << c.shown << " loads under its own name";
    }
}

TEST(BadInput, FortyEntriesAreKept) {
    Deadline deadline(120);
    for (int entries : {41, 100}) {
        Card card("many");
        char name[16];
        for (int i = 0; i < entries; i++) {
            snprintf(name, sizeof name, "g%02d", i);
            card.add(std::string("CHIP8/") + name, {0x12, 0x00});
        }
        // Byte order keeps g00 to g39; the ring has 40 games.
        EXPECT_EQ(menuAfter(card, times(39, "RIGHT")), menuText(0, "CHIP8/g39", 1)) << entries;
        EXPECT_EQ(menuAfter(card, times(40, "RIGHT")), menuText(0, "CHIP8/g00", 1)) << entries;
        EXPECT_EQ(menuAfter(card, {"LEFT"}), menuText(0, "CHIP8/g39", 1)) << entries;
    }
}

TEST(BadInput, SubfolderIsListedAndLoadsNothing) {
    Deadline deadline(60);
    Card card("subfolder");
    card.add("CHIP8/sub/inside.ch8", LIGHTS_A_ROW);
    EXPECT_EQ(menuAfter(card, {}), menuText(0, "CHIP8/sub", 1));
    expectIdle(card, {}, "subfolder");
}

TEST(BadInput, ScriptWithABadLine) {
    Deadline deadline(60);
    Card card("bad-script");
    struct Case {
        std::string script;
        std::string says;
    } cases[] = {
        {"1 A\n2 -\n3 FLY\n", "line 3: unknown button \"FLY\""},
        {"1 A+\n", "line 1: unknown button \"\""},
        {"# x y\n\n1 A 100001 0\n", "line 3: X and Y must be numbers"},
        {"1 A nan 0\n", "line 1: X and Y must be numbers"},
        {"\x01\x02\xff\n", "line 1: expected FRAME BUTTONS [X Y]"},
        {"2 A\n1 -\n", "line 2: lines must come in order"},
        {"1:3 A\n1:2 -\n", "line 2: lines must come in order of FRAME and SCAN"},
        {"0 A\n# fine\n5 JUMP\n", "line 3: unknown button \"JUMP\""},
        {"0 A 10\n", "line 1: expected FRAME BUTTONS [X Y]"},
        {"x A\n", "line 1: FRAME must be a whole number"},
        {"1 A 10 ten\n", "line 1: X and Y must be numbers"},
        {std::string("1 A 10\0 20\n", 11), "line 1: a NUL byte in the line: \"1 A 10\""},
        // Every number out of its range names the range it must lie in.
        {"1000000000001 A\n",
         "line 1: FRAME must be a whole number of retraces from 0 to 1000000000000: \"1000000000001 A\"\n"},
        {"99999999999999999999 A\n",
         "line 1: FRAME must be a whole number of retraces from 0 to 1000000000000: \"99999999999999999999 A\"\n"},
        {"1:0 A\n", "line 1: SCAN after ':' must be a whole number from 1 to 1000000: \"1:0 A\"\n"},
        {"1:1000001 A\n", "line 1: SCAN after ':' must be a whole number from 1 to 1000000: \"1:1000001 A\"\n"},
        {"1 A 100001 0\n", "line 1: X and Y must be numbers from -100000 to 100000: \"1 A 100001 0\"\n"},
        {"1 A 0 -100000.5\n", "line 1: X and Y must be numbers from -100000 to 100000: \"1 A 0 -100000.5\"\n"},
        // Quoted escaped, and cut short: nothing reaches the terminal as it is.
        {"1 A\x1b[2J\n", "line 1: unknown button \"A\\x1B[2J\""},
        {"1 - \x1b]0;title\x07 \x9b" + std::string(100, 'x') + "\n",
         "line 1: X and Y must be numbers from -100000 to 100000: \"1 - \\x1B]0;title\\x07 \\x9B" + std::string(24, 'x') + "\"...\n"},
    };
    for (const Case& c : cases) {
        std::string path = card.path("script.txt");
        writeFile(path, c.script);
        AppRun run = runRaw({"--headless", "--frames", "3", "--card", card.root, "--input", path});
        EXPECT_EQ(run.status, 2) << c.says;
        EXPECT_EQ(run.err.rfind("pointchip: \"" + path + "\": " + c.says, 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        for (char ch : run.err) EXPECT_TRUE(ch == '\n' || (ch >= 0x20 && ch < 0x7F)) << run.err;
    }
}

// Every option's number out of its range is refused with the range it must
// lie in (a script's: ScriptWithABadLine).
TEST(BadInput, NumbersOutOfRangeNameTheRange) {
    Deadline deadline(60);
    Card card("ranges");
    const std::string help = "\nTry 'pointchip --help'.\n";
    struct Option {
        std::vector<std::string> args;
        std::string says;
    } options[] = {
        {{"--frames", "0"}, "--frames needs a whole number from 1 to 1000000000000, not \"0\"" + help},
        {{"--frames", "999999999999999999"},
         "--frames needs a whole number from 1 to 1000000000000, not \"999999999999999999\"" + help},
        {{"--frames", "1000000000001"}, "--frames needs a whole number from 1 to 1000000000000, not \"1000000000001\"" + help},
        {{"--frames", "123456789012345678901234567890"},
         "--frames needs a whole number from 1 to 1000000000000, not \"123456789012345678901234567890\"" + help},
        {{"--scale", "17"}, "--scale needs a whole number from 1 to 16, not \"17\"" + help},
        {{"--clock", "-1"},
         "--clock needs a whole number of seconds from 0 to 2147483647 (the system keeps the second in 32 bits), "
         "not \"-1\"" + help},
    };
    for (const Option& o : options) {
        std::vector<std::string> args = {"--headless", "--card", card.root};
        args.insert(args.end(), o.args.begin(), o.args.end());
        AppRun run = runRaw(args);
        EXPECT_EQ(run.status, 2) << o.says;
        EXPECT_EQ(run.err, "pointchip: " + o.says);
    }
    // The ends of each range, an option's or a script's, are numbers in it.
    std::string path = card.path("script.txt");
    writeFile(path, "1000000000000:1000000 A -100000 100000\n");
    AppRun run = runRaw({"--headless", "--frames", "3", "--card", card.root, "--input", path});
    EXPECT_EQ(run.status, 0) << run.err;
    run = runRaw({"--frames", "1000000000000", "--scale", "16", "--clock", "2147483647", "--help"});
    EXPECT_EQ(run.status, 0) << run.err;
}

// Scripts are read with a bound on the memory they take: lines of at most
// 4096 bytes, at most 64 MiB in all.
TEST(BadInput, ScriptSizes) {
    Deadline deadline(120);
    Card card("script-sizes");
    std::string path = card.path("script.txt");
    auto run = [&](const std::string& input) {
        return runRaw({"--headless", "--frames", "3", "--card", card.root, "--input", input});
    };

    writeFile(path, std::string(4096, '#') + "\n1 A\n");
    EXPECT_EQ(run(path).status, 0) << "a line of 4096 bytes";

    writeFile(path, "1 A\n" + std::string(5000, '#') + "\n");
    AppRun r = run(path);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "pointchip: \"" + path + "\": line 2: the line is longer than 4096 bytes: \"" +
                         std::string(40, '#') + "\"...\n");

    r = run("/dev/zero");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "pointchip: \"/dev/zero\": line 1: a NUL byte in the line: \"\"\n");

    // 64 MiB of comment lines, and one byte more.
    const size_t LINE = 4001, LIMIT = 64u << 20;
    std::string big;
    big.reserve(LIMIT + LINE);
    while (big.size() <= LIMIT) big += std::string(LINE - 1, '#') + "\n";
    writeFile(path, big.substr(0, LIMIT));
    EXPECT_EQ(run(path).status, 0) << "64 MiB";
    writeFile(path, big.substr(0, LIMIT + 1));
    r = run(path);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("pointchip: \"" + path + "\": line " + std::to_string(LIMIT / LINE + 1) +
                              ": the script goes past 64 MiB: ", 0), 0u) << r.err;
}

// A program given on the command line must be one readable file, alone,
// that fits the program area; the message says why it cannot be played.
TEST(BadInput, ProgramThatCannotBePlayed) {
    Deadline deadline(60);
    Card card("bad-program");
    card.add("a.ch8", LIGHTS_A_ROW);
    card.add("b.ch8", LIGHTS_A_ROW);
    card.add("large.ch8", std::vector<unsigned char>(3585, 0x12));
    card.add("empty.ch8", {});
    card.folder("folder.ch8");
    ASSERT_EQ(mkfifo(card.path("fifo.ch8").c_str(), 0644), 0);
    ASSERT_EQ(symlink("nowhere.ch8", card.path("dangling.ch8").c_str()), 0);
    ASSERT_EQ(symlink("loop.ch8", card.path("loop.ch8").c_str()), 0);
    int fd = open(card.path("huge.ch8").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 100000000), 0);
    close(fd);
    std::string longName = card.path(std::string(300, 'n') + ".ch8");
    auto cannotRead = [](const std::string& path, const std::string& why) {
        return "cannot read the program \"" + path + "\": " + why + "\n";
    };
    auto tooLarge = [](const std::string& path, const std::string& bytes) {
        return "cannot play the program \"" + path + "\": it has " + bytes +
               " bytes, and a program has at most 3584 bytes\n";
    };
    struct Case {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{card.path("missing.ch8")}, cannotRead(card.path("missing.ch8"), "No such file or directory")},
        {{card.path("folder.ch8")}, cannotRead(card.path("folder.ch8"), "it is a folder")},
        {{card.path("fifo.ch8")}, cannotRead(card.path("fifo.ch8"), "it is a FIFO")},
        {{"/dev/null"}, cannotRead("/dev/null", "it is a device")},
        {{card.path("dangling.ch8")},
         cannotRead(card.path("dangling.ch8"), "it is a link to a file that does not exist")},
        {{card.path("loop.ch8")}, cannotRead(card.path("loop.ch8"), "Too many levels of symbolic links")},
        {{card.path("a.ch8/b.ch8")}, cannotRead(card.path("a.ch8/b.ch8"), "Not a directory")},
        {{longName}, cannotRead(longName, "File name too long")},
        {{card.path("empty.ch8")},
         "cannot play the program \"" + card.path("empty.ch8") + "\": it is empty, there is nothing to play\n"},
        {{card.path("large.ch8")}, tooLarge(card.path("large.ch8"), "3585")},
        {{card.path("huge.ch8")}, tooLarge(card.path("huge.ch8"), "100000000")},
        {{card.path("a.ch8"), card.path("b.ch8")},
         "one program at a time, not \"" + card.path("a.ch8") + "\" and \"" + card.path("b.ch8") + "\"\n"},
        {{card.path("a.ch8"), "--card", card.root}, "a program or --card, not both\n"},
        {{"--schip", "--card", card.root}, "--schip is for a program given on the command line\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--headless", "--frames", "3"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        AppRun run = runRaw(args);
        EXPECT_EQ(run.status, 2) << c.says;
        std::string hint = c.says.rfind("one program", 0) == 0 ? "Try 'pointchip --help'.\n" : "";
        EXPECT_EQ(run.err, "pointchip: " + c.says + hint);
    }

    // Without permission to read it (as a user whom permissions bind).
    card.add("locked.ch8", LIGHTS_A_ROW);
    chmod(card.path("locked.ch8").c_str(), 0);
    AppRun run = runUnprivileged({"--headless", "--frames", "3", card.path("locked.ch8")});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "pointchip: " + cannotRead(card.path("locked.ch8"), "Permission denied"));

    // 3584 bytes fill the program area and play.
    card.add("full.ch8", std::vector<unsigned char>(3584, 0x12));
    run = runApp({card.path("full.ch8")}, "", 3);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.text, menuText(0, "CHIP8/full.ch8", 1));
}

// A card folder, or a game folder of it, that is there but cannot be read
// lists no games, as the system has it; the run says so and goes on. A
// game folder that is not there says nothing.
TEST(BadInput, GameFoldersThatCannotBeReadAreSaid) {
    Deadline deadline(60);
    Card card("unreadable-folders");
    card.add("CHIP8", LIGHTS_A_ROW);
    ASSERT_EQ(symlink("SCHIP", card.path("SCHIP").c_str()), 0);
    AppRun run = runApp({"--card", card.root}, "", 3);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.text, menuText(0, "CHIP8/", 1));
    EXPECT_EQ(run.err, "pointchip: the card's CHIP8/ lists no games: cannot read \"" + card.path("CHIP8") +
                           "\": it is not a folder\n"
                           "pointchip: the card's SCHIP/ lists no games: cannot read \"" + card.path("SCHIP") +
                           "\": Too many levels of symbolic links\n");

    Card empty("no-game-folders");
    EXPECT_EQ(runApp({"--card", empty.root}, "", 3).err, "");

    // Without permission to read them (as a user whom permissions bind).
    Card locked("locked-folders");
    locked.add("CHIP8/game.ch8", LIGHTS_A_ROW);
    locked.add("SCHIP/game.sc8", LIGHTS_A_ROW);
    chmod(locked.path("CHIP8").c_str(), 0);
    run = runUnprivileged({"--headless", "--frames", "3", "--card", locked.root});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "pointchip: the card's CHIP8/ lists no games: cannot read \"" + locked.path("CHIP8") +
                           "\": Permission denied\n");
    chmod(locked.path("CHIP8").c_str(), 0755);
    chmod(locked.root.c_str(), 0600);
    run = runUnprivileged({"--headless", "--frames", "3", "--card", locked.root});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "pointchip: the card lists no games: cannot read the card folder \"" + locked.root +
                           "\": Permission denied\n");
    chmod(locked.root.c_str(), 0755);
}

// No output may overwrite what the run reads, or another output, or become
// a game of the card: refused before anything is opened for writing, with
// a message naming both, and every file left as it was.
TEST(BadInput, OutputsThatWouldOverwriteAnInput) {
    Deadline deadline(120);
    Card card("overwrites");
    card.add("CHIP8/game.ch8", LIGHTS_A_ROW);
    card.add("SCHIP/game.sc8", LIGHTS_A_ROW);
    Card files("overwrite-files");
    files.add("g.ch8", LIGHTS_A_ROW);
    files.add("s.txt", {'1', ' ', 'A', '\n'});
    files.add("F", {'k'});
    std::string g = files.path("g.ch8"), s = files.path("s.txt"), f = files.path("F");
    std::string game = card.path("CHIP8/game.ch8");
    ASSERT_EQ(symlink(g.c_str(), files.path("link").c_str()), 0);
    ASSERT_EQ(link(g.c_str(), files.path("hard").c_str()), 0);
    ASSERT_EQ(link(game.c_str(), files.path("hard-game").c_str()), 0);
    ASSERT_EQ(symlink("made.png", files.path("dangling").c_str()), 0);
    std::string folderName = std::filesystem::path(files.root).filename().string();
    auto q = [](const std::string& path) { return "\"" + path + "\""; };
    auto ofCard = [&](const std::string& name) { return q(name) + " of the card " + q(card.root); };
    const std::vector<std::string> run = {"--headless", "--frames", "3"};
    std::string link = files.path("link"), hard = files.path("hard"), hardGame = files.path("hard-game");
    std::string made = files.path("new"), sameMade = files.path("../" + folderName + "/new");
    std::string dangling = files.path("dangling"), target = files.path("made.png");
    std::string inChip8 = card.path("CHIP8/new.png"), inSchip = card.path("SCHIP/../SCHIP/new.txt");
    std::string noSchip = files.path("SCHIP");
    auto output = [&](const char* what, const std::string& path) { return std::string("the ") + what + " " + q(path); };
    struct Case {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"--trace", g, g}, output("trace", g) + " would overwrite the program " + q(g)},
        {{"--screenshot", g, g}, output("screenshot", g) + " would overwrite the program " + q(g)},
        {{"--text", link, g}, output("text", link) + " would overwrite the program " + q(g)},
        {{g, "--trace", hard}, output("trace", hard) + " would overwrite the program " + q(g)},
        {{"--card", card.root, "--input", s, "--text", s}, output("text", s) + " would overwrite the script " + q(s)},
        {{"--card", card.root, "--screenshot", f, "--text", f},
         output("text", f) + " is the same file as " + output("screenshot", f)},
        {{"--card", card.root, "--trace", made, "--text", sameMade},
         output("trace", made) + " is the same file as " + output("text", sameMade)},
        {{"--card", card.root, "--screenshot", dangling, "--trace", target},
         output("trace", target) + " is the same file as " + output("screenshot", dangling)},
        {{"--card", card.root, "--trace", game},
         output("trace", game) + " would overwrite the game " + ofCard("CHIP8/game.ch8")},
        {{"--card", card.root, "--text", hardGame},
         output("text", hardGame) + " would overwrite the game " + ofCard("CHIP8/game.ch8")},
        {{"--card", card.root, "--screenshot", inChip8},
         output("screenshot", inChip8) + " would become a game in CHIP8/ of the card " + q(card.root)},
        {{"--card", card.root, "--text", inSchip},
         output("text", inSchip) + " would become a game in SCHIP/ of the card " + q(card.root)},
        {{"--card", files.root, "--trace", noSchip},
         output("trace", noSchip) + " would take the place of SCHIP/ of the card " + q(files.root)},
        // The program's name forgotten after --trace.
        {{"--card", card.root, "--trace", g},
         output("trace", g) + " would overwrite a program file (its name ends in .ch8); name another file"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = run;
        args.insert(args.end(), c.args.begin(), c.args.end());
        AppRun r = runRaw(args);
        EXPECT_EQ(r.status, 2) << c.says;
        EXPECT_EQ(r.err, "pointchip: " + c.says + "\n");
        EXPECT_EQ(readFile(g), LIGHTS_A_ROW) << c.says;
        EXPECT_EQ(readFile(game), LIGHTS_A_ROW) << c.says;
        EXPECT_EQ(readText(s), "1 A\n") << c.says;
        EXPECT_EQ(readText(f), "k") << c.says;
        for (const std::string& path : {made, target, inChip8, inSchip, noSchip})
            EXPECT_FALSE(std::filesystem::exists(path)) << path << " after " << c.says;
    }

    // Streams are written, never overwritten: outputs may share one, a
    // device or the pipe of standard output.
    std::vector<std::string> args = run;
    args.insert(args.end(), {"--card", card.root, "--screenshot", "/dev/null", "--text", "/dev/null", "--trace",
                             "/dev/null"});
    AppRun r = runRaw(args);
    EXPECT_EQ(r.status, 0) << r.err;
    std::string command = std::string(POINTCHIP_BINARY) + " --headless --frames 3 --card '" + card.root +
                          "' --text /dev/stdout --trace /dev/stdout 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0) << out;
    EXPECT_EQ(out, menuText(0, "CHIP8/game.ch8", 1));
}

// Every name in every message is quoted and escaped alike: nothing of a
// name reaches the terminal as it is.
TEST(BadInput, NamesInMessagesAreEscaped) {
    Deadline deadline(60);
    Card card("escaped-names");
    const std::string odd = "\x1b[2J\n\x07\xff", shown = "\\x1B[2J\\x0A\\x07\\xFF";
    card.add(odd + ".ch8", LIGHTS_A_ROW);
    std::string program = card.path(odd + ".ch8");
    const std::vector<std::vector<std::string>> cases = {
        {card.path(odd + "missing")},
        {"--card", card.path(odd)},
        {"--card", card.root, "--input", card.path(odd)},
        {"--card", card.root, "--screenshot", card.path(odd + "/shot.png")},
        {"--card", card.root, "--" + odd},
        {"--card", card.root, "--frames", odd},
        {program, program},
        {"--trace", program, program},
    };
    for (const std::vector<std::string>& c : cases) {
        std::vector<std::string> args = {"--headless", "--frames", "3"};
        args.insert(args.end(), c.begin(), c.end());
        AppRun run = runRaw(args);
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_NE(run.err.find(shown), std::string::npos) << run.err;
        for (char ch : run.err) EXPECT_TRUE(ch == '\n' || (ch >= 0x20 && ch < 0x7F)) << run.err;
    }
}

// Where the locale's character set is UTF-8, a name's characters are shown
// as they are, but for those that act on a terminal or hide (here a
// right-to-left override); in any other locale every byte past ASCII is
// escaped. The locale is the one the run is started in.
TEST(BadInput, NamesInMessagesShowTheirCharactersAsTheLocaleAllows) {
    Deadline deadline(60);
    Card card("shown-names");
    const std::string program = card.path("nosuch-\xC3\xA9mile\xE2\x80\xAE.ch8");
    struct Case {
        const char* locale;
        std::string shown;
    } cases[] = {
        {"C.UTF-8", "nosuch-\xC3\xA9mile\\xE2\\x80\\xAE.ch8"},
        {"C", "nosuch-\\xC3\\xA9mile\\xE2\\x80\\xAE.ch8"},
    };
    const char* was = getenv("LC_ALL");
    std::string before = was ? was : "";
    for (const Case& c : cases) {
        locale_t known = newlocale(LC_CTYPE_MASK, c.locale, (locale_t)0);
        if (!known) {
            std::cout << "no locale " << c.locale << " on this machine: its case skipped\n";
            continue;
        }
        freelocale(known);
        setenv("LC_ALL", c.locale, 1);
        AppRun run = runRaw({"--headless", "--frames", "3", program});
        EXPECT_EQ(run.status, 2) << c.locale;
        EXPECT_EQ(run.err, "pointchip: cannot read the program \"" + card.root + "/" + c.shown +
                               "\": No such file or directory\n");
    }
    if (was) setenv("LC_ALL", before.c_str(), 1);
    else unsetenv("LC_ALL");
}

TEST(BadInput, UnknownOption) {
    Deadline deadline(60);
    Card card("options");
    for (const std::string& option : std::vector<std::string>{"--bogus", "-x", "--card=" + card.root, "---"}) {
        AppRun run = runRaw({"--headless", "--frames", "3", "--card", card.root, option});
        EXPECT_EQ(run.status, 2) << option;
        EXPECT_EQ(run.err, "pointchip: unknown option \"" + option + "\"\nTry 'pointchip --help'.\n");
    }
}

// The run never starts: the other output, which a run writes at its end,
// is not there.
void expectRefusedBeforeStart(const std::string& option, const std::string& path, const std::string& what,
                              const std::string& says = "") {
    Card card("unwritable");
    bool text = option == "--text";
    std::string other = card.path(text ? "shot.png" : "text.txt");
    AppRun run = runRaw({"--headless", "--frames", "3", "--card", card.root, text ? "--screenshot" : "--text",
                         other, option, path});
    EXPECT_EQ(run.status, 2) << what;
    EXPECT_EQ(run.err.rfind("pointchip: cannot write the", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(path), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(says), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(other)) << what;
}

TEST(BadInput, OutputInAMissingFolder) {
    Deadline deadline(60);
    expectRefusedBeforeStart("--screenshot", "/nonexistent/folder/shot.png", "screenshot");
    expectRefusedBeforeStart("--text", "/nonexistent/folder/text.txt", "text");
}

// Paths that are folders, or lie inside a file. Root may write into any
// folder, so write permission alone does not tell these apart; a folder
// given as the script opens like a file that holds nothing.
TEST(BadInput, FoldersAndFilesInPlaceOfEachOther) {
    Deadline deadline(60);
    Card card("unwritable-paths");
    card.add("file", {1});
    card.folder("folder");
    expectRefusedBeforeStart("--screenshot", card.path("file/shot.png"), "screenshot inside a file");
    expectRefusedBeforeStart("--screenshot", card.path("folder"), "screenshot over a folder");
    expectRefusedBeforeStart("--text", card.path("folder"), "text over a folder");
    AppRun run = runRaw({"--headless", "--frames", "3", "--card", card.root, "--input", card.path("folder")});
    EXPECT_EQ(run.status, 2) << "script that is a folder";
    EXPECT_NE(run.err.find(card.path("folder")), std::string::npos) << run.err;
}

// A FIFO with no reader would hold the run up for good, at its end or, for
// the trace, before it starts.
TEST(BadInput, OutputFifoWithNoReader) {
    Deadline deadline(60);
    Card card("fifo-outputs");
    std::string fifo = card.path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    for (const char* option : {"--screenshot", "--text", "--trace"})
        expectRefusedBeforeStart(option, fifo, option, "\"" + fifo + "\": it is a FIFO with no reader\n");
}

// An existing file that cannot be opened for writing is found before the run.
TEST(BadInput, OutputThatCannotBeOpenedForWriting) {
    Deadline deadline(60);
    Card card("read-only");
    std::vector<std::string> paths;
    // Read-only even for root: sysfs refuses writers of its read-only files.
    const char* sysfs = "/sys/kernel/uevent_seqnum";
    int fd = open(sysfs, O_WRONLY);
    if (fd >= 0) {
        close(fd);
    } else if (errno == EACCES) {
        paths.push_back(sysfs);
    }
    if (geteuid() != 0) {
        card.add("kept.txt", {'k'});
        chmod(card.path("kept.txt").c_str(), 0444);
        paths.push_back(card.path("kept.txt"));
    }
    if (paths.empty()) GTEST_SKIP() << "running as root and without " << sysfs << ": no file here refuses writing";
    for (const std::string& path : paths)
        for (const char* option : {"--screenshot", "--text", "--trace"})
            expectRefusedBeforeStart(option, path, option, "Permission denied");
    if (geteuid() != 0) {
        EXPECT_EQ(readFile(card.path("kept.txt")), std::vector<unsigned char>{'k'});
    }
}

// A file is replaced by a new one written beside it: its folder must be
// one that can be written, for a file there already as for a new one (as
// a user whom permissions bind).
TEST(BadInput, OutputInAFolderThatCannotBeWritten) {
    Deadline deadline(60);
    Card card("read-only-folder");
    card.add("out/shot.png", {'k'});
    chmod(card.path("out/shot.png").c_str(), 0666);
    chmod(card.path("out").c_str(), 0555);
    AppRun run = runUnprivileged({"--headless", "--frames", "3", "--card", card.root, "--screenshot",
                                  card.path("out/shot.png")});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "pointchip: cannot write the screenshot \"" + card.path("out/shot.png") +
                           "\": Permission denied in its folder \"" + card.path("out") +
                           "\" (it is replaced by a new file written beside it)\n");
    run = runUnprivileged({"--headless", "--frames", "3", "--card", card.root, "--text", card.path("out/new.txt")});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "pointchip: cannot write the text \"" + card.path("out/new.txt") + "\": Permission denied\n");
    chmod(card.path("out").c_str(), 0755);
    EXPECT_EQ(readFile(card.path("out/shot.png")), std::vector<unsigned char>{'k'});
    EXPECT_FALSE(std::filesystem::exists(card.path("out/new.txt")));
}

// A file of another user, writable by all, in a folder writable by all with
// the sticky bit (as /tmp is): it opens for writing, but only its owner may
// replace it, so the run would fail at its end. Refused before it starts;
// the run's own file in that folder is written. Giving a file to another
// user needs root.
TEST(BadInput, AnotherUsersFileInAStickyFolder) {
    if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    Deadline deadline(60);
    Card card("sticky");
    const uid_t OTHER = 4242, NOBODY = 65534;  // runUnprivileged runs as nobody
    card.add("tmp/theirs.txt", {'k'});
    card.add("tmp/mine.txt", {'k'});
    std::string folder = card.path("tmp"), theirs = card.path("tmp/theirs.txt"), mine = card.path("tmp/mine.txt");
    ASSERT_EQ(chmod(folder.c_str(), 01777), 0);
    for (const auto& [path, owner] : {std::pair{theirs, OTHER}, std::pair{mine, NOBODY}}) {
        ASSERT_EQ(chmod(path.c_str(), 0666), 0);
        ASSERT_EQ(chown(path.c_str(), owner, owner), 0);
    }
    AppRun run = runUnprivileged({"--headless", "--frames", "3", "--card", card.root, "--text", theirs});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "pointchip: cannot write the text \"" + theirs + "\": it is another user's file in the sticky "
                       "folder \"" + folder + "\", where only its owner may replace it (it is replaced by a new file "
                       "written beside it); name another file\n");
    EXPECT_EQ(readText(theirs), "k");
    run = runUnprivileged({"--headless", "--frames", "3", "--card", card.root, "--text", mine});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(readText(mine).find("-- Menu --"), std::string::npos) << readText(mine);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2);
}

// Names under /dev/fd/ and /proc/self/fd/ are descriptors': one with no
// descriptor's number in it, or the number of one not open, names nothing
// a run could write, and no file can be made there.
TEST(BadInput, OutputNamingNoDescriptorGiven) {
    Deadline deadline(60);
    for (const char* path : {"/dev/fd/-1", "/dev/fd/1a", "/dev/fd/4294967297", "/proc/self/fd/07", "/dev/fd/3/x"})
        for (const char* option : {"--screenshot", "--text", "--trace"})
            expectRefusedBeforeStart(option, path, std::string(option) + " " + path, "it names no descriptor");
    for (const char* path : {"/dev/fd/1000000000", "/proc/self/fd/999999"})
        expectRefusedBeforeStart("--text", path, path, "is not open");
}

// A run refused before it starts, for any reason, leaves the files it was
// to write as they were.
TEST(BadInput, ARefusedRunTruncatesNothing) {
    Deadline deadline(60);
    Card card("refused");
    card.add("shot.png", {'k'});
    card.add("text.txt", {'k'});
    card.add("trace.txt", {'k'});
    card.add("bad.txt", {'x', '\n'});
    std::string fifo = card.path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    std::vector<std::string> outputs = {"--screenshot", card.path("shot.png"), "--text", card.path("text.txt")};
    std::vector<std::vector<std::string>> refused = {
        {"--input", card.path("bad.txt"), "--trace", card.path("trace.txt")},
        {"--trace", fifo},
    };
    for (std::vector<std::string> args : refused) {
        args.insert(args.end(), outputs.begin(), outputs.end());
        args.insert(args.end(), {"--headless", "--frames", "3", "--card", card.root});
        EXPECT_EQ(runRaw(args).status, 2) << args[1];
        for (const char* file : {"shot.png", "text.txt", "trace.txt"})
            EXPECT_EQ(readFile(card.path(file)), std::vector<unsigned char>{'k'}) << file << " after " << args[1];
    }
}

// Every write and close of an output is checked: a full disk is an error
// with status 1, said once, naming the file.
TEST(BadInput, OutputOnAFullDisk) {
    Deadline deadline(60);
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
    Card card("full");
    card.add("CHIP8/game", LIGHTS_A_ROW);
    std::string play = card.path("play.txt");
    writeFile(play, press(1, "A"));
    struct Case {
        const char* option;
        const char* frames;
        bool playing;  // else the menu is shown
    } cases[] = {
        {"--screenshot", "10", true},
        {"--text", "10", false},
        {"--trace", "10", true},    // the trace fails when it is closed
        {"--trace", "3000", true},  // the trace fails during the run, which goes on
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--headless", "--frames", c.frames, "--card", card.root, c.option,
                                         "/dev/full"};
        if (c.playing) args.insert(args.end(), {"--input", play});
        AppRun run = runRaw(args);
        std::string what = std::string(c.option).substr(2);
        EXPECT_EQ(run.status, 1) << what << " " << c.frames;
        EXPECT_EQ(run.err, "pointchip: cannot write the " + what + " \"/dev/full\": No space left on device\n");
    }
}

}  // namespace
