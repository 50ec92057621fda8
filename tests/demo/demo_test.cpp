// The demo card's programs played to their goals through the real binary,
// headless, with scripted remote input: the puzzle and the maze read from a
// first run's screenshot, solved, and played again with the moves that solve
// them (a headless run is the same every time); the key viewer shown every
// key; the scroller followed through its whole show by its trace.
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <queue>
#include <sstream>
#include <string>
#include <vector>

#include "card_fixture.h"
#include "lights_puzzle.h"
#include "run_app.h"

namespace {

namespace fs = std::filesystem;

const std::string DEMO_CARD = POINTCHIP_DEMO_CARD;
const fs::path PICTURES = fs::path(__FILE__).parent_path();
const long LIT = 0xFF4444;

// Display pixel (x, y) lit, in low resolution (squares of 8 from (60, 60)).
bool lit(const AppRun& run, int x, int y) { return run.pixel(60 + 8 * x + 4, 60 + 8 * y + 4) == LIT; }

// The visible display, one line per row, '#' lit.
std::string displayShown(const AppRun& run, bool high) {
    int size = high ? 4 : 8, width = high ? 128 : 64, height = high ? 64 : 32;
    std::string s;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) s += run.pixel(60 + size * x + size / 2, 60 + size * y + size / 2) == LIT ? '#' : '.';
        s += '\n';
    }
    return s;
}

LitPixel litOf(const AppRun& run) {
    return [&run](int x, int y) { return lit(run, x, y); };
}

std::vector<int> glyphAt(const AppRun& run, int x, int y) { return glyphRows(litOf(run), x, y); }

// A remote script built action by action, from a frame on.
struct Script {
    std::string text;
    long frame = 1;
    // Holds the buttons for `hold` frames, then lets go for `gap`.
    void press(const std::string& buttons, long hold = 2, long gap = 8) {
        text += std::to_string(frame) + " " + buttons + "\n" + std::to_string(frame + hold) + " -\n";
        frame += hold + gap;
    }
    // The pointer on the keypad square of a machine key, with A (and the
    // other buttons) held.
    void point(int key, long hold, long gap, const std::string& with = "") {
        const int GRID[16] = {13, 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 14, 3, 7, 11, 15};
        int i = GRID[key];
        text += std::to_string(frame) + " A" + with + " " + std::to_string(512 + 24 * (i % 4)) + " " +
                std::to_string(342 + 24 * (i / 4)) + "\n" + std::to_string(frame + hold) + " - 300 400\n";
        frame += hold + gap;
    }
};

// The menu at speed 5, then Load Game `rights` places to the right of the
// first game (keys, lights, mazehunt, then SCHIP/scroll).
Script speedFiveAndLoad(int rights) {
    Script s;
    for (const char* b : {"DOWN", "RIGHT", "RIGHT", "RIGHT", "RIGHT", "UP"}) s.press(b, 1, 1);
    for (int i = 0; i < rights; i++) s.press("RIGHT", 1, 1);
    s.press("A", 1, 1);
    return s;
}

AppRun play(const Script& s, long frames, const std::vector<std::string>& more = {}) {
    std::vector<std::string> args = {"--card", DEMO_CARD};
    args.insert(args.end(), more.begin(), more.end());
    return runApp(args, s.text, frames);
}

struct Demo : ::testing::Test {
    void SetUp() override {
        if (!fs::is_directory(DEMO_CARD)) GTEST_SKIP() << "no demo card at " << DEMO_CARD;
    }
};

TEST_F(Demo, LightsSolvedByMovesAndFlips) {
    Script s = speedFiveAndLoad(1);
    s.frame += 100;  // the boxes drawn and the puzzle made: it waits for a key
    AppRun puzzle = play(s, s.frame);
    ASSERT_EQ(puzzle.status, 0) << puzzle.err;
    LightsShown start = readLights(litOf(puzzle));
    ASSERT_TRUE(start.boxes) << displayShown(puzzle, false);
    EXPECT_EQ(start.cursor, 5) << "the cursor starts on row 1, column 1";
    int flips = solveLights(start.on);
    ASSERT_GE(flips, 0) << "the puzzle cannot be solved:\n" << displayShown(puzzle, false);
    int count = std::popcount((unsigned)flips);
    // More than one flip, so that the cursor moves again after a flip.
    ASSERT_GE(count, 2) << displayShown(puzzle, false);

    int cursor = 5;
    for (int c = 0; c < 16; c++) {
        if (!(flips >> c & 1)) continue;
        for (const std::string& step : cursorSteps(cursor, c)) s.press(step);
        cursor = c;
        s.press("1", 2, 18);  // one flip a press
    }
    AppRun solved = play(s, s.frame + 40);
    ASSERT_EQ(solved.status, 0) << solved.err;
    EXPECT_TRUE(solvedShown(litOf(solved), count)) << count << " flips\n" << displayShown(solved, false);
}

// The way out of the maze on screen, found from the walls drawn: the
// buttons of its steps, none when there is none. Cells 6 pixels apart, 10
// across and 5 down; a wall's middle pixel lies on the line between two
// cells.
std::vector<const char*> wayOut(const AppRun& maze) {
    auto open = [&](int cx, int cy, int dx, int dy) {
        int x = 6 * cx + 3 + 3 * dx, y = 6 * cy + 3 + 3 * dy;
        return !lit(maze, x, y);
    };
    struct Step {
        int dx, dy;
        const char* button;
    };
    const Step STEPS[4] = {{0, -1, "UP"}, {0, 1, "DOWN"}, {-1, 0, "LEFT"}, {1, 0, "RIGHT"}};
    int from[50];
    std::fill(from, from + 50, -1);
    std::queue<int> next;
    next.push(0);
    from[0] = 0;
    while (!next.empty()) {
        int c = next.front();
        next.pop();
        for (int d = 0; d < 4; d++) {
            int cx = c % 10 + STEPS[d].dx, cy = c / 10 + STEPS[d].dy;
            if (cx < 0 || cy < 0 || cx >= 10 || cy >= 5 || !open(c % 10, c / 10, STEPS[d].dx, STEPS[d].dy)) continue;
            if (from[cy * 10 + cx] >= 0) continue;
            from[cy * 10 + cx] = c * 4 + d;
            next.push(cy * 10 + cx);
        }
    }
    const int GOAL = 4 * 10 + 9;
    std::vector<const char*> way;
    if (from[GOAL] < 0) return way;
    for (int c = GOAL; c != 0; c = from[c] / 4) way.insert(way.begin(), STEPS[from[c] % 4].button);
    return way;
}

// The 5 by 5 pixels at (x, y) as rows, bit 7 the leftmost.
std::vector<int> letterAt(const AppRun& run, int x, int y) {
    std::vector<int> rows;
    for (int r = 0; r < 5; r++) {
        int row = 0;
        for (int c = 0; c < 5; c++)
            if (lit(run, x + c, y + r)) row |= 0x80 >> c;
        rows.push_back(row);
    }
    return rows;
}

// Each of the four mazes escaped by the shortest way out, read from the
// screen, "MAZE" and the next one's number shown between them; after the
// fourth, "4 MAZES DONE"; then any key starts a new game at maze 1.
TEST_F(Demo, MazeHuntPlayedThroughItsFourMazesToItsEnd) {
    Script s = speedFiveAndLoad(2);
    s.frame += 30;
    AppRun title = play(s, s.frame);  // "MAZE" and 1, waiting for a key
    ASSERT_EQ(title.status, 0) << title.err;
    ASSERT_EQ(glyphAt(title, 28, 16), DIGIT_ROWS[1]) << displayShown(title, false);
    std::string firstMaze;
    for (int maze = 1; maze <= 4; maze++) {
        SCOPED_TRACE("maze " + std::to_string(maze));
        s.press("UP", 2, 20);
        AppRun shown = play(s, s.frame);
        ASSERT_EQ(shown.status, 0) << shown.err;
        ASSERT_TRUE(lit(shown, 0, 0) && lit(shown, 60, 30)) << "no maze:\n" << displayShown(shown, false);
        if (maze == 1) firstMaze = displayShown(shown, false);
        else EXPECT_NE(displayShown(shown, false), firstMaze) << "a maze of its own";
        std::vector<const char*> way = wayOut(shown);
        ASSERT_FALSE(way.empty()) << "no way out:\n" << displayShown(shown, false);
        // Long enough for the hunter to come in (it comes in one step
        // sooner each maze, after 4 steps at the least).
        ASSERT_GE(way.size(), 10u);
        for (const char* b : way) s.press(b, 2, 18);  // a step and the hunter's take 60 passes

        AppRun escaped = play(s, s.frame + 40);
        ASSERT_EQ(escaped.status, 0) << escaped.err;
        if (maze == 4) break;
        // "MAZE" as before, and the next one's number.
        for (int x = 20; x < 44; x++)
            for (int y = 6; y < 11; y++) EXPECT_EQ(lit(escaped, x, y), lit(title, x, y)) << x << ", " << y;
        EXPECT_EQ(glyphAt(escaped, 28, 16), DIGIT_ROWS[maze + 1]) << way.size() << " steps\n"
                                                                   << displayShown(escaped, false);
        s.frame += 40;
    }

    s.frame += 40;
    AppRun done = play(s, s.frame);
    ASSERT_EQ(done.status, 0) << done.err;
    EXPECT_EQ(glyphAt(done, 14, 6), DIGIT_ROWS[4]) << displayShown(done, false);
    const std::vector<int> M = {0x88, 0xD8, 0xA8, 0x88, 0x88}, A = {0x70, 0x88, 0xF8, 0x88, 0x88},
                           Z = {0xF8, 0x10, 0x20, 0x40, 0xF8}, E = {0xF8, 0x80, 0xF0, 0x80, 0xF8},
                           S = {0x78, 0x80, 0x70, 0x08, 0xF0}, D = {0xF0, 0x88, 0x88, 0x88, 0xF0},
                           O = {0x70, 0x88, 0x88, 0x88, 0x70}, N = {0x88, 0xC8, 0xA8, 0x98, 0x88};
    std::vector<std::vector<int>> mazes, gone;
    for (int i = 0; i < 5; i++) mazes.push_back(letterAt(done, 20 + 6 * i, 6));
    for (int i = 0; i < 4; i++) gone.push_back(letterAt(done, 20 + 6 * i, 16));
    EXPECT_EQ(mazes, (std::vector<std::vector<int>>{M, A, Z, E, S})) << displayShown(done, false);
    EXPECT_EQ(gone, (std::vector<std::vector<int>>{D, O, N, E})) << displayShown(done, false);
    // It stays so until a key is pressed.
    AppRun still = play(s, s.frame + 300);
    EXPECT_EQ(displayShown(still, false), displayShown(done, false));

    s.press("DOWN", 2, 30);
    AppRun again = play(s, s.frame);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(displayShown(again, false), displayShown(title, false)) << "a new game: MAZE 1";
}

// The keys whose boxes are filled, when every box is drawn; -1 alone when
// one is not.
std::vector<int> keysShown(const AppRun& run) {
    const int PLACE[16][2] = {{16, 24}, {0, 0},  {16, 0}, {32, 0}, {0, 8},  {16, 8},  {32, 8},  {0, 16},
                              {16, 16}, {32, 16}, {0, 24}, {32, 24}, {48, 0}, {48, 8}, {48, 16}, {48, 24}};
    std::vector<int> keys;
    for (int k = 0; k < 16; k++) {
        int x = PLACE[k][0], y = PLACE[k][1];
        if (!lit(run, x, y) || !lit(run, x + 13, y + 6)) return {-1};
        if (lit(run, x + 2, y + 2)) keys.push_back(k);
    }
    return keys;
}

TEST_F(Demo, KeyViewerShowsEveryKey) {
    // A change of keys is drawn within 500 passes (100 frames at speed 5),
    // seven keys at once too.
    Script start = speedFiveAndLoad(0);
    start.frame += 60;  // the boxes drawn
    for (int key = 0; key < 16; key++) {
        Script s = start;
        s.point(key, 120, 0);
        AppRun run = play(s, s.frame - 20);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(keysShown(run), std::vector<int>{key}) << "key " << key << " on the keypad\n" << displayShown(run, false);
    }
    struct Case {
        std::string buttons;
        std::vector<int> keys;
    } cases[] = {
        {"UP+DOWN+LEFT+RIGHT+1+2+PLUS", {0, 2, 4, 5, 6, 8, 15}},  // the start-up map
        {"MINUS", {15}},
    };
    for (const Case& c : cases) {
        Script s = start;
        s.press(c.buttons, 120, 0);
        AppRun run = play(s, s.frame - 20);
        EXPECT_EQ(keysShown(run), c.keys) << c.buttons << "\n" << displayShown(run, false);
    }
    // Let go, a box is emptied again; held with a button, the keypad adds
    // its key.
    Script s = start;
    s.point(7, 20, 100);
    AppRun released = play(s, s.frame);
    EXPECT_EQ(keysShown(released), std::vector<int>{}) << displayShown(released, false);
    s.point(0xA, 120, 0, "+UP");
    AppRun both = play(s, s.frame - 20);
    EXPECT_EQ(keysShown(both), (std::vector<int>{2, 0xA})) << displayShown(both, false);
}

struct Pass {
    long number;
    unsigned pc, word;
};

std::vector<Pass> readTrace(const std::string& path) {
    std::vector<Pass> passes;
    std::istringstream in(readText(path));
    for (std::string line; std::getline(in, line);) {
        Pass p;
        std::istringstream fields(line);
        fields >> p.number >> std::hex >> p.pc >> p.word;
        passes.push_back(p);
    }
    return passes;
}

// The n-th pass (from 1) that fetched `word`; 0 when there is none.
long nthFetch(const std::vector<Pass>& passes, unsigned word, int n) {
    for (const Pass& p : passes)
        if (p.word == word && --n == 0) return p.number;
    return 0;
}

TEST_F(Demo, ScrollShownToItsEndAndAgain) {
    // At speed 1, loaded with A at retrace 3: the display as it is after
    // pass p is on screen at retrace p + 4.
    const std::string LOAD = "1 LEFT\n2 -\n3 A\n4 -\n";
    Card out("scroll");
    std::string trace = out.path("trace.txt");
    AppRun whole = runApp({"--card", DEMO_CARD, "--trace", trace}, LOAD, 3200);
    ASSERT_EQ(whole.status, 0) << whole.err;
    std::vector<Pass> passes = readTrace(trace);
    long rocking = nthFetch(passes, 0x00FB, 1);   // the first scroll right
    long dropping = nthFetch(passes, 0x00C2, 1);  // the first scroll down
    long lineIn = nthFetch(passes, 0x6520, 2);    // the hex line in, before it scrolls out
    long loresIn = nthFetch(passes, 0x6510, 1);   // "LO RES" in, before it scrolls out
    long end = nthFetch(passes, 0x1200, 1);       // the jump back to the start
    ASSERT_TRUE(0 < rocking && rocking < dropping && dropping < lineIn && lineIn < loresIn && loresIn < end)
        << rocking << " " << dropping << " " << lineIn << " " << loresIn << " " << end;
    ASSERT_GT(passes.size(), (size_t)end);
    EXPECT_EQ(passes[end].pc, 0x200u) << "the show starts again";

    auto shownBefore = [&](long pass, bool high) {
        return displayShown(runApp({"--card", DEMO_CARD}, LOAD, pass - 1 + 4), high);
    };
    std::string letters = shownBefore(rocking, true);
    EXPECT_EQ(letters, readText(PICTURES / "scroll-super-chip.txt"));
    EXPECT_EQ(shownBefore(dropping, true), letters) << "rocked back to where it was";
    EXPECT_EQ(shownBefore(lineIn, true), readText(PICTURES / "scroll-hex-line.txt"));
    EXPECT_EQ(shownBefore(loresIn, false), readText(PICTURES / "scroll-lo-res.txt"));
}

}  // namespace
