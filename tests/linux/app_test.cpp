// End to end: the real binary, headless, driven by remote scripts; what it
// shows is read from its screenshot and its text screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "card_fixture.h"
#include "run_app.h"

namespace {

std::string keyMapText(int cursor, const std::string values[8]) {
    const char* names[8] = {"UP", "DOWN", "LEFT", "RIGHT", "1", "2", "PLUS", "MINUS"};
    std::string out = "\n\n\n      -- Map Buttons --\n";
    for (int i = 0; i < 8; i++) out += std::string(i == cursor ? " -> " : "    ") + names[i] + ": " + values[i] + "\n";
    out += std::string(cursor == 8 ? " -> " : "    ") + "Back\n";
    return out;
}

const std::string START_MAP[8] = {"2", "8", "4", "6", "5", "0", "F", "F"};

// A line of the trace: the pass's pc and its registers after it.
struct TracePass {
    unsigned pc = 0;
    unsigned v[16] = {};
};

std::vector<TracePass> tracePasses(const std::string& path) {
    std::vector<TracePass> passes;
    std::istringstream lines(readText(path));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        TracePass pass;
        unsigned number = 0, word = 0;
        fields >> std::dec >> number >> std::hex >> pass.pc >> word;
        for (unsigned& v : pass.v) fields >> v;
        passes.push_back(pass);
    }
    return passes;
}

struct Cards : ::testing::Test {
    Card card{"app"};
    void SetUp() override {
        card.add("CHIP8/alpha.ch8", {0x12, 0x00});  // jumps to itself
        card.add("CHIP8/beta.ch8", {0x12, 0x00});
        card.add("SCHIP/gamma.sc8", {0x12, 0x00});
    }
    std::vector<std::string> args() { return {"--card", card.root}; }
};

TEST(AppStart, EmptyCardShowsTheMenuWithNoGame) {
    Card empty("empty");
    AppRun run = runApp({"--card", empty.root}, "", 3);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.text, menuText(0, "CHIP8/", 1));
}

TEST(AppStart, CardWithoutGameFoldersShowsTheMenu) {
    Card bare("bare");
    bare.add("README", {'x'});
    AppRun run = runApp({"--card", bare.root}, presses(1, {"RIGHT", "LEFT", "A"}), 10);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.text, menuText(0, "CHIP8/", 1));  // A with no game does nothing
}

TEST(AppStart, MissingCardIsAnError) {
    AppRun run = runRaw({"--headless", "--card", "/nonexistent/card"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("/nonexistent/card"), std::string::npos) << run.err;
}

// A program given on the command line is the only game of a card of its
// own: in CHIP8/, selected at start-up; in SCHIP/ (--schip, or a .sc8 file),
// chosen with Right as on any card without CHIP-8 games.
TEST(AppProgram, TheProgramIsTheOnlyGameOfItsCard) {
    Card files("programs");
    const std::vector<unsigned char> onePixel = {0xA2, 0x06, 0xD0, 0x01, 0x12, 0x04, 0x80, 0x00};
    const std::string longName = "a program with a rather long name.ch8";  // 37 characters
    for (const char* name : {"lights.ch8", "scroll.SC8", "plain"}) files.add(name, onePixel);
    files.add(longName, onePixel);
    struct Case {
        std::vector<std::string> args;
        std::string atStart, afterRight;
    } cases[] = {
        {{files.path("lights.ch8")}, "CHIP8/lights.ch8", "CHIP8/lights.ch8"},
        {{"--schip", files.path("plain")}, "CHIP8/", "SCHIP/plain"},
        {{files.path("scroll.SC8")}, "CHIP8/", "SCHIP/scroll.SC8"},
        {{files.path(longName)}, "CHIP8/a program with a rather ~.ch8", "CHIP8/a program with a rather ~.ch8"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(runApp(c.args, "", 3).text, menuText(0, c.atStart, 1)) << c.atStart;
        EXPECT_EQ(runApp(c.args, press(1, "RIGHT"), 4).text, menuText(0, c.afterRight, 1)) << c.afterRight;
        AppRun run = runApp(c.args, presses(1, {"RIGHT", "A"}), 10);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.pixel(64, 64), 0xFF4444) << c.afterRight << " plays";
    }
}

TEST(AppStart, OnlySuperChipGamesSelectsNone) {
    Card card("schip-only");
    card.add("SCHIP/one", {0x12, 0x00});
    card.add("SCHIP/two", {0x12, 0x00});
    EXPECT_EQ(runApp({"--card", card.root}, "", 2).text, menuText(0, "CHIP8/", 1));
    EXPECT_EQ(runApp({"--card", card.root}, press(1, "RIGHT"), 4).text, menuText(0, "SCHIP/one", 1));
    EXPECT_EQ(runApp({"--card", card.root}, press(1, "LEFT"), 4).text, menuText(0, "SCHIP/two", 1));
}

TEST_F(Cards, GameSelectionRing) {
    struct Case {
        std::vector<std::string> moves;
        std::string shown;
    } cases[] = {
        {{}, "CHIP8/alpha.ch8"},
        {{"RIGHT"}, "CHIP8/beta.ch8"},
        {{"RIGHT", "RIGHT"}, "SCHIP/gamma.sc8"},
        {{"RIGHT", "RIGHT", "RIGHT"}, "CHIP8/alpha.ch8"},
        {{"LEFT"}, "SCHIP/gamma.sc8"},
        {{"LEFT", "LEFT"}, "CHIP8/beta.ch8"},
    };
    for (const Case& c : cases) {
        AppRun run = runApp(args(), presses(1, c.moves), 2 + 2 * (long)c.moves.size() + 1);
        EXPECT_EQ(run.text, menuText(0, c.shown, 1)) << c.moves.size() << " moves";
    }
}

TEST_F(Cards, MenuCursorMovesAndClamps) {
    struct Case {
        std::vector<std::string> moves;
        int cursor;
    } cases[] = {
        {{"DOWN"}, 1},
        {{"DOWN", "DOWN", "DOWN", "DOWN"}, 4},
        {{"DOWN", "DOWN", "DOWN", "DOWN", "DOWN", "DOWN"}, 4},
        {{"UP"}, 0},
        {{"DOWN", "DOWN", "UP"}, 1},
        {{"UP+DOWN"}, 1},              // on line 0: up first, then down
        {{"DOWN", "DOWN", "UP+DOWN"}, 2},  // elsewhere the cursor stays
    };
    for (const Case& c : cases) {
        AppRun run = runApp(args(), presses(1, c.moves), 2 + 2 * (long)c.moves.size() + 1);
        EXPECT_EQ(run.text, menuText(c.cursor, "CHIP8/alpha.ch8", 1)) << c.moves.back();
    }
}

TEST_F(Cards, ArrowFollowsAPressInTheSameFrame) {
    // The press is seen at the first scan after retrace 4: the frame shown at
    // retrace 5 already has the cursor on line 1.
    AppRun run = runApp(args(), "4 DOWN\n", 5);
    EXPECT_EQ(run.text, menuText(1, "CHIP8/alpha.ch8", 1));
}

TEST_F(Cards, SpeedStaysWithinOneToFive) {
    struct Case {
        std::vector<std::string> moves;
        int speed;
    } cases[] = {
        {{"RIGHT"}, 2},
        {{"RIGHT", "RIGHT", "RIGHT", "RIGHT", "RIGHT", "RIGHT"}, 5},
        {{"LEFT"}, 1},
        {{"RIGHT", "RIGHT", "LEFT"}, 2},
        {{"LEFT+RIGHT"}, 2},  // at 1: left does nothing, right raises it
        {{"RIGHT", "LEFT+RIGHT"}, 2},
    };
    for (const Case& c : cases) {
        std::vector<std::string> moves = {"DOWN"};
        moves.insert(moves.end(), c.moves.begin(), c.moves.end());
        // The value is printed before the press acts: one more frame shows it.
        AppRun run = runApp(args(), presses(1, moves), 2 + 2 * (long)moves.size() + 1);
        EXPECT_EQ(run.text, menuText(1, "CHIP8/alpha.ch8", c.speed)) << c.moves.size();
    }
}

TEST_F(Cards, KeyMapEntriesStayWithinZeroToF) {
    std::string map[8];
    std::copy(START_MAP, START_MAP + 8, map);

    // Map Buttons, then on UP (2): Left three times gives 0.
    AppRun run = runApp(args(), presses(1, {"DOWN", "DOWN", "A", "LEFT", "LEFT", "LEFT"}), 14);
    map[0] = "0";
    EXPECT_EQ(run.text, keyMapText(0, map));

    // PLUS (F) ignores Right; MINUS (F) goes down with Left.
    run = runApp(args(), presses(1, {"DOWN", "DOWN", "A", "DOWN", "DOWN", "DOWN", "DOWN", "DOWN", "DOWN",
                                     "RIGHT", "DOWN", "LEFT"}), 26);
    map[0] = "2";
    map[7] = "E";
    EXPECT_EQ(run.text, keyMapText(7, map));

    // 2 (0): Left+Right in one frame gives 1; the cursor stops at Back.
    run = runApp(args(), presses(1, {"DOWN", "DOWN", "A", "DOWN", "DOWN", "DOWN", "DOWN", "DOWN",
                                     "LEFT+RIGHT", "DOWN", "DOWN", "DOWN", "DOWN", "DOWN"}), 30);
    map[7] = "F";
    map[5] = "1";
    EXPECT_EQ(run.text, keyMapText(8, map));
}

TEST_F(Cards, KeyMapBackReturnsToTheMenuOnItsFirstLine) {
    std::vector<std::string> moves = {"DOWN", "DOWN", "A"};
    for (int i = 0; i < 8; i++) moves.push_back("DOWN");
    moves.push_back("A");
    AppRun run = runApp(args(), presses(1, moves), 2 + 2 * (long)moves.size() + 1);
    EXPECT_EQ(run.text, menuText(0, "CHIP8/alpha.ch8", 1));
}

TEST_F(Cards, HomeHasNoEffectOnTheKeyMap) {
    AppRun run = runApp(args(), presses(1, {"DOWN", "DOWN", "A", "HOME"}), 12);
    EXPECT_EQ(run.text, keyMapText(0, START_MAP));
}

TEST_F(Cards, HomeAndAOnMapButtonsOpenTheKeyMap) {
    AppRun run = runApp(args(), presses(1, {"DOWN", "DOWN", "HOME+A"}), 10);
    EXPECT_EQ(run.text, keyMapText(0, START_MAP));
}

TEST_F(Cards, LoadGameShowsTheGameScreen) {
    AppRun run = runApp(args(), press(1, "A"), 6);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.text, "");  // the text screen is no longer shown
    ASSERT_EQ(run.width, 640);
    EXPECT_EQ(run.pixel(30, 30), 0xFFFFFF);
    EXPECT_EQ(run.pixel(639, 479), 0xFFFFFF);
}

TEST_F(Cards, HomeFromTheGameOpensTheMenuOnItsFirstLine) {
    // Load, play, HOME back; the cursor starts again on line 0.
    AppRun run = runApp(args(), press(1, "A") + press(5, "HOME"), 9);
    EXPECT_EQ(run.text, menuText(0, "CHIP8/alpha.ch8", 1));
}

TEST_F(Cards, HomeOnTheMenuReturnsToTheGame) {
    AppRun run = runApp(args(), press(1, "A") + press(5, "HOME") + press(8, "HOME"), 12);
    EXPECT_EQ(run.text, "");
    EXPECT_EQ(run.pixel(30, 30), 0xFFFFFF);
}

TEST_F(Cards, ReturnToGame) {
    AppRun run = runApp(args(), presses(1, {"DOWN", "DOWN", "DOWN", "A"}), 12);
    EXPECT_EQ(run.text, "");
    EXPECT_EQ(run.pixel(30, 30), 0xFFFFFF);
}

// Return to Game, and HOME, go on with the game where it was. The game
// counts in V0, two instructions a round; played from retrace 1, its menu
// opened with HOME at 10 and left at 19, every pass of the trace follows the
// one before it, before the menu and after it alike.
TEST(AppMenu, LeavingTheMenuGoesOnWhereTheGameWas) {
    struct Case {
        const char* way;
        std::string presses;
    } cases[] = {
        {"Return to Game", presses(13, {"DOWN", "DOWN", "DOWN", "A"})},
        {"HOME", press(19, "HOME")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        Card card("return");
        card.add("CHIP8/count", {0x70, 0x01,    // 200: V0 += 1
                                 0x12, 0x00});  // 202: again
        std::string trace = card.path("trace.txt");
        AppRun run = runApp({"--card", card.root, "--trace", trace}, press(1, "A") + press(10, "HOME") + c.presses, 40);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.text, "");
        EXPECT_EQ(run.pixel(30, 30), 0xFFFFFF);
        std::vector<TracePass> passes = tracePasses(trace);
        // Passes before the menu and after it, and none while it was shown.
        ASSERT_GT(passes.size(), 20u);
        ASSERT_LT(passes.size(), 30u);
        for (size_t i = 0; i < passes.size(); i++) {
            SCOPED_TRACE("pass " + std::to_string(i + 1));
            EXPECT_EQ(passes[i].pc, i % 2 ? 0x202u : 0x200u);
            EXPECT_EQ(passes[i].v[0], (i + 2) / 2);
        }
    }
}

TEST_F(Cards, QuitEndsTheRunWithStatusZero) {
    AppRun run = runApp(args(), presses(1, {"DOWN", "DOWN", "DOWN", "DOWN", "A"}), 1000);
    EXPECT_EQ(run.status, 0) << run.err;
    // The Quit frame is still shown before the program ends.
    EXPECT_EQ(run.text, menuText(4, "CHIP8/alpha.ch8", 1));
}

TEST(AppOptions, BadOptionsAreErrors) {
    Card card("opts");
    struct Case {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"--bogus"}, "unknown option"},
        {{"--frames"}, "needs a value"},
        {{"--frames", "0"}, "--frames"},
        {{"--frames", "ten"}, "--frames"},
        {{"--scale", "0"}, "--scale"},
        {{"--clock", "-1"}, "--clock"},
        {{"--clock", "2147483648"}, "from 0 to 2147483647"},
        {{"--clock", "99999999999999"}, "from 0 to 2147483647"},
        {{"--clock", "2147483640", "--frames", "600"}, "takes the clock past 2147483647"},
        {{"--input", "/nonexistent/script"}, "/nonexistent/script"},
        {{"--screenshot", "/nonexistent/dir/shot.png"}, "/nonexistent/dir/shot.png"},
        // An empty name is no name, not the option left out.
        {{"--card", ""}, "--card needs a folder"},
        {{"--frames", "3", "--input", ""}, "--input needs a file name"},
        {{"--frames", "3", "--screenshot", ""}, "--screenshot needs a file name"},
        {{"--frames", "3", "--text", ""}, "--text needs a file name"},
        {{"--frames", "3", "--trace", ""}, "--trace needs a file name"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> a = {"--headless", "--card", card.root};
        a.insert(a.end(), c.args.begin(), c.args.end());
        AppRun run = runRaw(a);
        EXPECT_EQ(run.status, 2) << c.says;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
}

// "--" ends the options: what follows is the program, whatever its name.
TEST(AppOptions, DoubleDashEndsTheOptions) {
    Card files("dash");
    files.add("-dash.ch8", {0x12, 0x00});
    std::filesystem::path was = std::filesystem::current_path();
    std::filesystem::current_path(files.root);
    AppRun run = runApp({"--", "-dash.ch8"}, "", 3);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.text, menuText(0, "CHIP8/-dash.ch8", 1));
    run = runRaw({"--headless", "--frames", "3", "--", "--card"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "pointchip: cannot read the program \"--card\": No such file or directory\n");
    run = runRaw({"--headless", "--frames", "3", "--", "-dash.ch8", "--"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.rfind("pointchip: one program at a time, not \"-dash.ch8\" and \"--\"\n", 0), 0u) << run.err;
    std::filesystem::current_path(was);
}

TEST(AppOptions, HelpListsOptionsAndControls) {
    AppRun run = runRaw({"--help"});
    EXPECT_EQ(run.status, 0);
    for (const char* word : {"PROGRAM", "--card", "--schip", "--headless", "--frames", "--input", "--screenshot",
                             "--text", "--trace", "--clock", "--scale", "--fullscreen", "--version", "--  ", "Escape", "F11",
                             "1 2 3 4 / Q W E R", "A S D F / Z X C V", "N M + -", "game controller"})
        EXPECT_NE(run.out.find(word), std::string::npos) << word;
}

// --version says the project's version and starts nothing, whatever
// options come with it; --help before it still shows the options.
TEST(AppOptions, VersionIsTheProjects) {
    Card card("version");
    for (std::vector<std::string> args : {std::vector<std::string>{"--version"},
                                          {"--headless", "--frames", "3", "--card", card.root, "--version"},
                                          {"--version", "--text", card.path("text.txt"), "--card", "no such folder"}}) {
        AppRun run = runRaw(args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "pointchip " POINTCHIP_VERSION "\n");
        EXPECT_EQ(run.err, "");
    }
    EXPECT_FALSE(std::filesystem::exists(card.path("text.txt")));
    AppRun run = runRaw({"--help", "--version"});
    EXPECT_EQ(run.out.rfind("usage: pointchip", 0), 0u) << run.out;
}

TEST(AppOptions, NoDisplayNamesTheHeadlessMode) {
    Card card("nodisplay");
    AppRun run = runRaw({"--card", card.root}, true);
    EXPECT_EQ(run.status, 1);
    // Our message alone, nothing of the libraries under the window's.
    EXPECT_EQ(run.err,
              "pointchip: cannot open a window: no display: no display found (DISPLAY and WAYLAND_DISPLAY are not set)\n"
              "pointchip: to run without a display, use the headless mode: pointchip --headless\n");
}

// A display named that cannot be opened is named in the message, by the
// variable that names it.
TEST(AppOptions, ADisplayThatCannotBeOpenedIsNamed) {
    Card card("lost-display");
    int n = 149;
    while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)) ||
           std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock"))
        n++;
    const std::string display = ":" + std::to_string(n);
    const char* was = getenv("DISPLAY");
    std::string saved = was ? was : "";
    struct Case {
        const char* wayland;  // or null: not set
        std::string says;
    } cases[] = {
        {nullptr, "cannot open the display \"" + display + "\" named by DISPLAY"},  // WAYLAND_DISPLAY not set
        {"no-such-wayland-\x1b", "cannot open the display \"" + display +
                                     "\" named by DISPLAY, nor the display \"no-such-wayland-\\x1B\" named by "
                                     "WAYLAND_DISPLAY"},
    };
    unsetenv("SDL_VIDEODRIVER");  // SDL chooses, as for a user
    // With a display named and no session bus, the D-Bus library under SDL
    // tries to start one and leaks what it read when that fails: a bus
    // address that leads nowhere starts none.
    if (!getenv("DBUS_SESSION_BUS_ADDRESS"))
        setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + card.path("no-session-bus")).c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    for (const Case& c : cases) {
        setenv("DISPLAY", display.c_str(), 1);
        if (c.wayland) setenv("WAYLAND_DISPLAY", c.wayland, 1);
        AppRun run = runRaw({"--card", card.root});
        unsetenv("WAYLAND_DISPLAY");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "pointchip: cannot open a window: no display: " + c.says +
                               "\npointchip: to run without a display, use the headless mode: pointchip --headless\n");
    }
    if (was) setenv("DISPLAY", saved.c_str(), 1);
    else unsetenv("DISPLAY");
}

TEST(AppTrace, OneLinePerGamePassAfterItsTimerStep) {
    Card card("trace");
    card.add("CHIP8/game", {0x63, 0x2A,    // 200: V3 = 0x2A
                            0xF3, 0x15,    // 202: delay timer = 0x2A
                            0xA4, 0x56,    // 204: I = 0x456
                            0x22, 0x0A,    // 206: call 20A
                            0x00, 0x00,    // 208
                            0x8F, 0x34,    // 20A: V15 = V15 + V3, flag 0
                            0x12, 0x0C});  // 20C: stay
    std::string trace = card.path("trace.txt");
    AppRun run = runApp({"--card", card.root, "--trace", trace}, "1 A\n2 -\n", 9);
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<unsigned char> bytes = readFile(trace);
    std::string got(bytes.begin(), bytes.end());
    const std::string z = " 00 00 00 00 00 00 00 00 00 00 00";
    EXPECT_EQ(got,
              "1 0200 632A 00 00 00 2A" + z + " 00 0000 0 00 00\n"
              "2 0202 F315 00 00 00 2A" + z + " 00 0000 0 29 00\n"
              "3 0204 A456 00 00 00 2A" + z + " 00 0456 0 28 00\n"
              "4 0206 220A 00 00 00 2A" + z + " 00 0456 1 27 00\n"
              "5 020A 8F34 00 00 00 2A" + z + " 00 0456 1 26 00\n"
              "6 020C 120C 00 00 00 2A" + z + " 00 0456 1 25 00\n"
              "7 020C 120C 00 00 00 2A" + z + " 00 0456 1 24 00\n");
}

// The random generator is seeded once: successive CXNN within one second of
// the clock draw successive values, not the same value again.
TEST(AppRandom, DrawsWithinOneSecondDiffer) {
    Card card("random");
    std::vector<unsigned char> program;
    for (unsigned char x = 0; x < 8; x++) program.insert(program.end(), {(unsigned char)(0xC0 | x), 0xFF});  // VX = random
    program.insert(program.end(), {0x12, 0x10});  // 210: stay
    card.add("CHIP8/random", program);
    std::string trace = card.path("trace.txt");
    AppRun run = runApp({"--card", card.root, "--trace", trace}, "1 A\n2 -\n", 14);  // all in second 0
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<TracePass> passes = tracePasses(trace);
    ASSERT_GE(passes.size(), 8u);
    std::set<unsigned> drawn(passes[7].v, passes[7].v + 8);  // after the eighth
    EXPECT_GT(drawn.size(), 1u) << "every draw gave " << passes[7].v[0];
}

}  // namespace
