// The platform's behaviour on Linux that the system relies on: the remote's
// scans, the console, the drawing kit's pixel rules and font, the card.
#include <gtest/gtest.h>

#include <dirent.h>
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fat.h>
#include <gccore.h>
#include <grrlib.h>
#include <sys/dir.h>
#include <wiiuse/wpad.h>

#include <set>
#include <string>

#include "card_fixture.h"
#include "devices.h"
#include "encoding.h"
#include "host.h"
#include "quote.h"

namespace {

host::ScriptLine at(long long frame, int scan, u32 buttons, float x = 0, float y = 0) {
    host::ScriptLine l;
    l.frame = frame;
    l.scan = scan;
    l.buttons = buttons;
    l.x = x;
    l.y = y;
    return l;
}

struct Remote : ::testing::Test {
    void start(std::vector<host::ScriptLine> script) {
        host::resetPlatform();
        host::config() = host::Config();
        host::config().scripted = true;
        host::config().script = script;
        WPAD_Init();
    }
    void TearDown() override { host::config() = host::Config(); }
    std::pair<u32, u32> scan() {
        WPAD_ScanPads();
        return {WPAD_ButtonsHeld(0), WPAD_ButtonsDown(0)};
    }
};

TEST_F(Remote, NewlyPressedOnlyAtTheFirstScanThatSeesIt) {
    start({at(0, 2, WPAD_BUTTON_A), at(0, 4, 0)});
    EXPECT_EQ(scan(), std::make_pair(0u, 0u));
    EXPECT_EQ(scan(), std::make_pair((u32)WPAD_BUTTON_A, (u32)WPAD_BUTTON_A));
    EXPECT_EQ(scan(), std::make_pair((u32)WPAD_BUTTON_A, 0u));  // still held, no longer new
    EXPECT_EQ(scan(), std::make_pair(0u, 0u));
}

TEST_F(Remote, PressAndReleaseBetweenTwoScansShowAsHeld) {
    start({at(0, 2, WPAD_BUTTON_HOME), at(0, 2, 0)});
    scan();
    EXPECT_EQ(scan(), std::make_pair((u32)WPAD_BUTTON_HOME, (u32)WPAD_BUTTON_HOME));
    EXPECT_EQ(scan(), std::make_pair(0u, 0u));  // the release shows at the next scan
}

TEST_F(Remote, ScansFollowRetraces) {
    start({at(2, 1, WPAD_BUTTON_UP, 512, 342), at(2, 2, WPAD_BUTTON_UP | WPAD_BUTTON_A, 512, 342)});
    for (int i = 0; i < 3; i++) EXPECT_EQ(scan().first, 0u);
    VIDEO_WaitVSync();
    VIDEO_WaitVSync();
    EXPECT_EQ(scan(), std::make_pair((u32)WPAD_BUTTON_UP, (u32)WPAD_BUTTON_UP));
    ir_t ir;
    WPAD_IR(0, &ir);
    EXPECT_EQ(ir.sx, 512);
    EXPECT_EQ(ir.sy, 342);
    // The second scan after the retrace; the pointer stays where it was.
    EXPECT_EQ(scan(), std::make_pair((u32)(WPAD_BUTTON_UP | WPAD_BUTTON_A), (u32)WPAD_BUTTON_A));
    WPAD_IR(0, &ir);
    EXPECT_EQ(ir.sx, 512);
}

TEST_F(Remote, OtherChannelsReportNothing) {
    start({at(0, 1, WPAD_BUTTON_A)});
    scan();
    EXPECT_EQ(WPAD_ButtonsHeld(1), 0u);
    EXPECT_EQ(WPAD_ButtonsDown(3), 0u);
}

// The kit's pictures, read back through a presented frame.
struct Kit : ::testing::Test {
    void SetUp() override {
        host::resetPlatform();
        host::config() = host::Config();
        VIDEO_Init();
        GRRLIB_InitVideo();
        GRRLIB_Start();
    }
    std::vector<u8> picture;
    void present() {
        GRRLIB_Render();
        picture = host::screenPicture();
    }
    u32 at(int x, int y) const {
        const u8* p = &picture[((size_t)y * 640 + x) * 3];
        return (p[0] << 16) | (p[1] << 8) | p[2];
    }
    // The set of pixels of the colour.
    std::set<std::pair<int, int>> pixelsOf(u32 rgb) const {
        std::set<std::pair<int, int>> s;
        for (int y = 0; y < 480; y++)
            for (int x = 0; x < 640; x++)
                if (at(x, y) == rgb) s.insert({x, y});
        return s;
    }
};

std::set<std::pair<int, int>> box(int x0, int y0, int x1, int y1) {
    std::set<std::pair<int, int>> s;
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) s.insert({x, y});
    return s;
}

TEST_F(Kit, FillCoversTheFrameAndRenderClearsToBlack) {
    GRRLIB_FillScreen(0xFF123456);
    present();
    EXPECT_EQ(pixelsOf(0x123456).size(), 640u * 480u);
    present();  // nothing drawn since: the drawing frame was cleared
    EXPECT_EQ(pixelsOf(0x000000).size(), 640u * 480u);
}

TEST_F(Kit, FilledRectangleCoversWidthByHeightPixels) {
    GRRLIB_FillScreen(0xFFFFFFFF);
    GRRLIB_Rectangle(10, 20, 3, 2, 0xFFFF4444, 1);
    GRRLIB_Rectangle(-5, -5, 8, 7, 0xFF00FF00, 1);     // clipped at the top left
    GRRLIB_Rectangle(636, 478, 24, 24, 0xFF0000FF, 1);  // clipped at the bottom right
    present();
    EXPECT_EQ(pixelsOf(0xFF4444), box(10, 20, 12, 21));
    EXPECT_EQ(pixelsOf(0x00FF00), box(0, 0, 2, 1));
    EXPECT_EQ(pixelsOf(0x0000FF), box(636, 478, 639, 479));
}

TEST_F(Kit, LinesCoverBothEnds) {
    GRRLIB_FillScreen(0xFFFFFFFF);
    GRRLIB_Line(52, 100, 59, 100, 0xFF000000);
    GRRLIB_Line(300, 410, 300, 403, 0xFF000000);
    present();
    std::set<std::pair<int, int>> want = box(52, 100, 59, 100);
    for (auto p : box(300, 403, 300, 410)) want.insert(p);
    EXPECT_EQ(pixelsOf(0x000000), want);
}

TEST_F(Kit, LinesAndPointsOffTheFrameAreClipped) {
    GRRLIB_FillScreen(0xFFFFFFFF);
    GRRLIB_Line(-10, 5, 2, 5, 0xFF000000);
    GRRLIB_Line(700, 5, 800, 5, 0xFF000000);
    GRRLIB_Plot(-1, -1, 0xFFDD3333);
    GRRLIB_Plot(639, 479, 0xFFDD3333);
    present();
    EXPECT_EQ(pixelsOf(0x000000), box(0, 5, 2, 5));
    EXPECT_EQ(pixelsOf(0xDD3333), box(639, 479, 639, 479));
}

TEST_F(Kit, OutlineGoesThroughTheFourCorners) {
    GRRLIB_FillScreen(0xFFFFFFFF);
    GRRLIB_Rectangle(500, 330, 24, 24, 0xFF000000, 0);
    present();
    std::set<std::pair<int, int>> want;
    for (auto p : box(500, 330, 524, 330)) want.insert(p);
    for (auto p : box(500, 354, 524, 354)) want.insert(p);
    for (auto p : box(500, 330, 500, 354)) want.insert(p);
    for (auto p : box(524, 330, 524, 354)) want.insert(p);
    EXPECT_EQ(pixelsOf(0x000000), want);
}

TEST_F(Kit, FontStripDecodesToTheGlyphLayout) {
    u8* font = GRRLIB_LoadTexture(GRRLIB_font1);
    ASSERT_NE(font, nullptr);
    int ink = 0;
    for (int code = 0; code < 128; code++) {
        int glyphInk = 0;
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++) {
                const u8* t = font + ((size_t)y * 1024 + code * 8 + x) * 4;
                if (t[3] == 0) continue;
                ASSERT_EQ(t[3], 255);
                ASSERT_EQ(t[0], 252);
                ASSERT_EQ(t[1], 252);
                ASSERT_EQ(t[2], 252);
                glyphInk++;
            }
        if (code <= 32 || code == 127) EXPECT_EQ(glyphInk, 0) << code;
        else EXPECT_GT(glyphInk, 0) << code;
        ink += glyphInk;
    }
    EXPECT_GT(ink, 94 * 8);
}

TEST_F(Kit, TextDrawsGlyphsInEightPixelCellsInItsColour) {
    u8* font = GRRLIB_LoadTexture(GRRLIB_font1);
    GRRLIB_FillScreen(0xFFFFFFFF);
    GRRLIB_Printf(100, 440, font, 0xFF000000, 1, "%i FPS", 60);
    present();
    std::set<std::pair<int, int>> want;
    const char* text = "60 FPS";
    for (int i = 0; text[i]; i++)
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++) {
                const u8* t = font + ((size_t)y * 1024 + text[i] * 8 + x) * 4;
                if (t[3]) want.insert({100 + 8 * i + x, 440 + y});
            }
    EXPECT_EQ(pixelsOf(0x000000), want);
    EXPECT_EQ(pixelsOf(0x000000).size() + pixelsOf(0xFFFFFF).size(), 640u * 480u);
}

// The text console on a frame buffer of its own, as the menus have it. The
// console takes standard output; it is given back at the end.
struct Console : ::testing::Test {
    void SetUp() override {
        host::resetPlatform();
        host::config() = host::Config();
        VIDEO_Init();
        GRRLIB_InitVideo();
        fb = MEM_K0_TO_K1(SYS_AllocateFramebuffer(rmode));
        saved = stdout;
    }
    void TearDown() override { stdout = saved; }
    void* fb = nullptr;
    FILE* saved = nullptr;
};

TEST_F(Console, ClearsPrintsAndWipes) {
    CON_Init(fb, 20, 20, 640, 480, 1280);
    printf("\n\n\n       -- Menu --");
    printf("\n -> %s", "Quit");
    EXPECT_EQ(host::consoleText(), "\n\n\n       -- Menu --\n -> Quit\n");
    EXPECT_EQ(host::screenText(), "");  // not on screen yet
    VIDEO_SetNextFramebuffer(fb);
    VIDEO_Flush();
    VIDEO_WaitVSync();
    EXPECT_EQ(host::screenText(), "\n\n\n       -- Menu --\n -> Quit\n");

    // White ink on black in the cells from (20, 20): the title's first dash
    // is in cell (7, 3).
    std::vector<u8> pic = host::screenPicture();
    int lit = 0, other = 0;
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) {
            const u8* p = &pic[((size_t)y * 640 + x) * 3];
            if (p[0] == 255 && p[1] == 255 && p[2] == 255) {
                lit++;
                EXPECT_GE(x, 20);
                EXPECT_GE(y, 20 + 3 * 16);
            } else if (p[0] || p[1] || p[2]) {
                other++;
            }
        }
    EXPECT_GT(lit, 0);
    EXPECT_EQ(other, 0);

    // Wiped and printed again into the buffer on screen: what is on screen
    // stays the picture and text of the last retrace until the next one.
    CON_Init(fb, 20, 20, 640, 480, 1280);
    EXPECT_EQ(host::consoleText(), "");
    EXPECT_EQ(host::screenPicture(), pic);
    EXPECT_EQ(host::screenText(), "\n\n\n       -- Menu --\n -> Quit\n");
    printf("\n -> %s", "Back");
    EXPECT_EQ(host::screenPicture(), pic);
    EXPECT_EQ(host::screenText(), "\n\n\n       -- Menu --\n -> Quit\n");
    VIDEO_WaitVSync();
    EXPECT_EQ(host::screenText(), "\n -> Back\n");
    EXPECT_NE(host::screenPicture(), pic);

    CON_Init(fb, 20, 20, 640, 480, 1280);
    VIDEO_WaitVSync();
    EXPECT_EQ(host::consoleText(), "");
    pic = host::screenPicture();
    for (u8 b : pic) ASSERT_EQ(b, 0);
}

// The console's font shows bytes from 128 on as code page 437: its text is
// those characters in UTF-8. The host's font has glyphs below 128 only, so
// its picture shows '?' for them.
TEST_F(Console, BytesFrom128OnAreCodePage437InTheTextAndQuestionMarksInThePicture) {
    auto show = [&](const char* text) {
        CON_Init(fb, 20, 20, 640, 480, 1280);
        printf("%s", text);
        VIDEO_SetNextFramebuffer(fb);
        VIDEO_Flush();
        VIDEO_WaitVSync();
    };
    show("caf\xE9 \x80\xDB\xB0\xFF|");
    EXPECT_EQ(host::screenText(), "caf\u0398 \u00C7\u2588\u2591\u00A0|\n");
    std::vector<u8> pic = host::screenPicture();
    show("caf? ????|");
    EXPECT_EQ(host::screenPicture(), pic);
}

TEST(Encoding, ATitleShowsValidUtf8AsItIs) {
    struct Case {
        std::string name, title;
    } cases[] = {
        {"pong.ch8", "pong.ch8"},
        {"caf\xC3\xA9 \xE6\x97\xA5\xF0\x9F\x8E\xAE", "caf\xC3\xA9 \xE6\x97\xA5\xF0\x9F\x8E\xAE"},
        {"caf\xE9.ch8", "caf\uFFFD.ch8"},                  // Latin-1
        {"\xE6\x97", "\uFFFD\uFFFD"},                     // cut short
        {"\xC0\xAF", "\uFFFD\uFFFD"},                     // overlong '/'
        {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},          // a surrogate
        {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
        {"a\x1B[2J\tb\x7F", "a?[2J?b?"},
        {"\xC2\x9B" "1m", "?1m"},                         // the C1 CSI
    };
    for (const Case& c : cases) EXPECT_EQ(titleText(c.name), c.title) << c.title;
}

// A name in a message, in a UTF-8 locale and in any other: characters as
// they are where nothing in them acts on a terminal or hides, escaped byte
// by byte where something does, and every byte but printable ASCII escaped
// elsewhere.
TEST(Encoding, AMessageShowsANamesCharactersAsTheLocaleAllows) {
    struct Case {
        std::string name, utf8, other;
    } cases[] = {
        {"pong.ch8", "\"pong.ch8\"", "\"pong.ch8\""},
        {"\xC3\xA9mile \xC3\xBC\xC3\x9F \xE6\x97\xA5\xE6\x9C\xAC\xF0\x9F\x8E\xAE",
         "\"\xC3\xA9mile \xC3\xBC\xC3\x9F \xE6\x97\xA5\xE6\x9C\xAC\xF0\x9F\x8E\xAE\"",
         "\"\\xC3\\xA9mile \\xC3\\xBC\\xC3\\x9F \\xE6\\x97\\xA5\\xE6\\x9C\\xAC\\xF0\\x9F\\x8E\\xAE\""},
        {"e\xCC\x81", "\"e\xCC\x81\"", "\"e\\xCC\\x81\""},  // an accent that follows its letter
        {"a\"b\\c", "\"a\\\"b\\\\c\"", "\"a\\\"b\\\\c\""},
        {"\x1B[2J\t\x7F", "\"\\x1B[2J\\x09\\x7F\"", "\"\\x1B[2J\\x09\\x7F\""},
        {"\xC2\x9B" "1m", "\"\\xC2\\x9B1m\"", "\"\\xC2\\x9B1m\""},            // the C1 CSI
        {"caf\xE9", "\"caf\\xE9\"", "\"caf\\xE9\""},                            // Latin-1
        {"\xC0\xAF", "\"\\xC0\\xAF\"", "\"\\xC0\\xAF\""},                      // over-long '/'
        {"\xED\xA0\x80", "\"\\xED\\xA0\\x80\"", "\"\\xED\\xA0\\x80\""},      // a surrogate
        {"\xE6\x97.", "\"\\xE6\\x97.\"", "\"\\xE6\\x97.\""},                   // cut short
        {"abc\xE2\x80\xAEgnp.ch8", "\"abc\\xE2\\x80\\xAEgnp.ch8\"",              // right-to-left override
         "\"abc\\xE2\\x80\\xAEgnp.ch8\""},
        {"\xE2\x81\xA6x\xE2\x81\xA9", "\"\\xE2\\x81\\xA6x\\xE2\\x81\\xA9\"",    // an isolate
         "\"\\xE2\\x81\\xA6x\\xE2\\x81\\xA9\""},
        {"a\xE2\x80\x8B" "b\xEF\xBB\xBF", "\"a\\xE2\\x80\\x8Bb\\xEF\\xBB\\xBF\"",  // zero-width
         "\"a\\xE2\\x80\\x8Bb\\xEF\\xBB\\xBF\""},
        {"\xE2\x80\xA8\xEF\xBF\xBF", "\"\\xE2\\x80\\xA8\\xEF\\xBF\\xBF\"",  // a line separator; no character
         "\"\\xE2\\x80\\xA8\\xEF\\xBF\\xBF\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quoted(c.name, NAME_LIMIT, true), c.utf8) << c.utf8;
        EXPECT_EQ(quoted(c.name, NAME_LIMIT, false), c.other) << c.other;
    }
    // A cut falls between characters, never inside one.
    const std::string japanese = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";
    EXPECT_EQ(quoted(japanese, 8, true), "\"\xE6\x97\xA5\xE6\x9C\xAC\"...");
    EXPECT_EQ(quoted(japanese, 2, false), "\"\\xE6\\x97\"...");
    EXPECT_EQ(quoted(japanese, 9, true), "\"" + japanese + "\"");
}

TEST(Card, PathsResolveInsideTheCardOnly) {
    Card card("fat");
    card.add("CHIP8/game", {1, 2, 3});
    card.add("outside-secret", {9});
    symlink("/etc/passwd", card.path("CHIP8/link").c_str());
    symlink("../../../../../../../../etc/passwd", card.path("CHIP8/up").c_str());
    host::resetPlatform();
    host::config() = host::Config();
    host::config().card = card.path("CHIP8/..");
    ASSERT_TRUE(fatInitDefault());

    struct Case {
        const char* path;
        bool opens;
    } cases[] = {
        {"/CHIP8/game", true},
        {"/../CHIP8/game", true},          // ".." stops at the card's root
        {"/CHIP8/../../../CHIP8/game", true},
        {"CHIP8/game", true},
        {"/CHIP8/missing", false},
        {"/CHIP8", false},                 // folders are not files
        {"/CHIP8/link", false},            // /etc/passwd is outside the card
        {"/CHIP8/up", false},
        {"/etc/passwd", false},
    };
    for (const Case& c : cases) {
        FILE* f = fopen(c.path, "r");
        EXPECT_EQ(f != nullptr, c.opens) << c.path;
        if (f) {
            unsigned char b[4] = {};
            EXPECT_EQ(fread(b, 1, 4, f), 3u);
            EXPECT_EQ(b[0], 1);
            fclose(f);
        }
    }

    DIR_ITER* dir = diropen("/../CHIP8");
    ASSERT_NE(dir, nullptr);
    char name[NAME_MAX + 1];
    struct stat st;
    std::set<std::string> names;
    while (dirnext(dir, name, &st) == 0) names.insert(name);
    dirclose(dir);
    EXPECT_EQ(names, (std::set<std::string>{".", "..", "game", "link", "up"}));
    EXPECT_EQ(diropen("/SCHIP"), nullptr);
    host::resetPlatform();
}

// The narrow interfaces as they behave where off_t and ino_t are 32 bits
// wide, on a file system of 64-bit entry offsets and inode numbers: they
// fail with EOVERFLOW (bound in this test binary with --wrap).
bool narrowOverflows = false;

}  // namespace

extern "C" {
struct dirent* __real_readdir(DIR* dir);
int __real_fstat(int fd, struct stat* st);
int __real_fstatat(int dirfd, const char* path, struct stat* st, int flags);
struct dirent* __wrap_readdir(DIR* dir) {
    if (!narrowOverflows) return __real_readdir(dir);
    errno = EOVERFLOW;
    return nullptr;
}
int __wrap_fstat(int fd, struct stat* st) {
    if (!narrowOverflows) return __real_fstat(fd, st);
    errno = EOVERFLOW;
    return -1;
}
int __wrap_fstatat(int dirfd, const char* path, struct stat* st, int flags) {
    if (!narrowOverflows) return __real_fstatat(dirfd, path, st, flags);
    errno = EOVERFLOW;
    return -1;
}
}

namespace {

TEST(Card, FoldersAndFilesReadWhereTheNarrowInterfacesOverflow) {
    Card card("wide");
    card.add("CHIP8/game", {1, 2, 3});
    host::resetPlatform();
    host::config() = host::Config();
    host::config().card = card.root;
    ASSERT_TRUE(fatInitDefault());
    narrowOverflows = true;

    DIR_ITER* dir = diropen("/CHIP8");
    ASSERT_NE(dir, nullptr);
    char name[NAME_MAX + 1];
    struct stat st;
    std::set<std::string> names;
    while (dirnext(dir, name, &st) == 0) {
        names.insert(name);
        if (std::string(name) == "game") {
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(st.st_size, 3);
        }
    }
    dirclose(dir);
    FILE* f = fopen("/CHIP8/game", "rb");
    narrowOverflows = false;
    EXPECT_EQ(names, (std::set<std::string>{".", "..", "game"}));
    ASSERT_NE(f, nullptr);
    fclose(f);
    host::resetPlatform();
}

std::set<std::string> listing(const char* path) {
    std::set<std::string> names;
    DIR_ITER* dir = diropen(path);
    if (!dir) return {"(none)"};
    char name[NAME_MAX + 1];
    struct stat st;
    while (dirnext(dir, name, &st) == 0) names.insert(name);
    dirclose(dir);
    return names;
}

TEST(Card, AProgramCardHoldsTheProgramAlone) {
    Card files("one-program");
    files.add("game.ch8", {1, 2, 3});
    files.add("other", {9});
    for (bool schip : {false, true}) {
        host::resetPlatform();
        host::config() = host::Config();
        host::config().program = files.path("game.ch8");
        host::config().programName = "game.ch8";
        host::config().programSchip = schip;
        ASSERT_TRUE(fatInitDefault());
        const char* folder = schip ? "/SCHIP" : "/CHIP8";
        const char* otherFolder = schip ? "/CHIP8" : "/SCHIP";
        EXPECT_EQ(listing("/"), (std::set<std::string>{".", "..", "CHIP8", "SCHIP"}));
        EXPECT_EQ(listing(folder), (std::set<std::string>{".", "..", "game.ch8"}));
        EXPECT_EQ(listing(otherFolder), (std::set<std::string>{".", ".."}));
        EXPECT_EQ(listing("/other"), (std::set<std::string>{"(none)"}));

        std::string in = folder, elsewhere = otherFolder;
        struct Case {
            std::string path;
            const char* mode;
            bool opens;
        } cases[] = {
            {in + "/game.ch8", "rb", true},
            {"/.." + in + "/./game.ch8", "r", true},
            {in + "/other", "r", false},
            {elsewhere + "/game.ch8", "r", false},
            {in, "r", false},
            {in + "/game.ch8", "w", false},  // the card is read only
            {in + "/game.ch8", "r+", false},
            {in + "/new", "w", false},
        };
        for (const Case& c : cases) {
            FILE* f = fopen(c.path.c_str(), c.mode);
            EXPECT_EQ(f != nullptr, c.opens) << c.path << " " << c.mode;
            if (f) {
                unsigned char b[4] = {};
                EXPECT_EQ(fread(b, 1, 4, f), 3u);
                fclose(f);
            }
        }
    }
    EXPECT_EQ(readFile(files.path("game.ch8")), (std::vector<unsigned char>{1, 2, 3}));
    host::resetPlatform();
    host::config() = host::Config();
}

TEST(Card, NothingOpensWithoutAMount) {
    host::resetPlatform();
    host::config() = host::Config();
    host::config().card = "/nonexistent/card";
    EXPECT_FALSE(fatInitDefault());
    EXPECT_EQ(diropen("/CHIP8"), nullptr);
}

}  // namespace

namespace {

// The window side of the remote: keyboard, mouse and controller events
// become the remote's buttons and pointer.
struct WindowInput : ::testing::Test {
    void SetUp() override {
        host::resetPlatform();
        host::config() = host::Config();
        host::config().headless = false;  // no window is opened: events are fed in
        WPAD_Init();
    }
    void TearDown() override {
        host::resetPlatform();
        host::config() = host::Config();
    }
    static SDL_Event key(Uint32 type, SDL_Keycode sym) {
        SDL_Event e = {};
        e.type = type;
        e.key.keysym.sym = sym;
        return e;
    }
    static SDL_Event pad(Uint32 type, Uint8 button) {
        SDL_Event e = {};
        e.type = type;
        e.cbutton.button = button;
        return e;
    }
    u32 held() {
        WPAD_ScanPads();
        return WPAD_ButtonsHeld(0);
    }
};

TEST_F(WindowInput, KeysAndControllerButtonsAreTheRemotesButtons) {
    struct Case {
        SDL_Keycode key;
        Uint8 button;
        u32 remote;
    } cases[] = {
        {SDLK_RETURN, SDL_CONTROLLER_BUTTON_A, WPAD_BUTTON_A},
        {SDLK_BACKSPACE, SDL_CONTROLLER_BUTTON_B, WPAD_BUTTON_B},
        {SDLK_n, SDL_CONTROLLER_BUTTON_X, WPAD_BUTTON_1},
        {SDLK_m, SDL_CONTROLLER_BUTTON_Y, WPAD_BUTTON_2},
        {SDLK_PLUS, SDL_CONTROLLER_BUTTON_START, WPAD_BUTTON_PLUS},
        {SDLK_MINUS, SDL_CONTROLLER_BUTTON_BACK, WPAD_BUTTON_MINUS},
        {SDLK_ESCAPE, SDL_CONTROLLER_BUTTON_GUIDE, WPAD_BUTTON_HOME},
        {SDLK_UP, SDL_CONTROLLER_BUTTON_DPAD_UP, WPAD_BUTTON_UP},
        {SDLK_DOWN, SDL_CONTROLLER_BUTTON_DPAD_DOWN, WPAD_BUTTON_DOWN},
        {SDLK_LEFT, SDL_CONTROLLER_BUTTON_DPAD_LEFT, WPAD_BUTTON_LEFT},
        {SDLK_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, WPAD_BUTTON_RIGHT},
    };
    for (const Case& c : cases) {
        wpad::windowEvent(key(SDL_KEYDOWN, c.key));
        EXPECT_EQ(held(), c.remote) << c.key;
        EXPECT_EQ(WPAD_ButtonsDown(0), c.remote) << c.key;
        wpad::windowEvent(key(SDL_KEYUP, c.key));
        EXPECT_EQ(held(), 0u) << c.key;

        wpad::windowEvent(pad(SDL_CONTROLLERBUTTONDOWN, c.button));
        EXPECT_EQ(held(), c.remote) << (int)c.button;
        wpad::windowEvent(pad(SDL_CONTROLLERBUTTONUP, c.button));
        EXPECT_EQ(held(), 0u) << (int)c.button;
    }
}

TEST_F(WindowInput, MouseIsThePointerAndItsLeftButtonA) {
    SDL_Event e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 536;
    e.button.y = 366;
    wpad::windowEvent(e);
    // Pressed and released before the scan: held at it, released after.
    e.type = SDL_MOUSEBUTTONUP;
    wpad::windowEvent(e);
    EXPECT_EQ(held(), (u32)WPAD_BUTTON_A);
    ir_t ir;
    WPAD_IR(0, &ir);
    EXPECT_EQ(ir.sx, 536);
    EXPECT_EQ(ir.sy, 366);
    EXPECT_EQ(held(), 0u);
}

// The keyboard's 1 2 3 4 / Q W E R / A S D F / Z X C V stand for the
// keypad's squares in their layout, pointed at with A held, on the game
// screen only.
struct KeyboardKeypad : WindowInput {
    void* textScreen = nullptr;
    FILE* savedStdout = stdout;  // the console takes standard output
    void SetUp() override {
        WindowInput::SetUp();
        GRRLIB_InitVideo();
        GRRLIB_Start();
        textScreen = SYS_AllocateFramebuffer(rmode);
    }
    void TearDown() override {
        stdout = savedStdout;
        WindowInput::TearDown();
    }
    void showText() {
        CON_Init(textScreen, 20, 20, 640, 480, 1280);
        VIDEO_SetNextFramebuffer(textScreen);
        VIDEO_Flush();
        VIDEO_WaitVSync();
    }
    void showGame() { GRRLIB_Render(); }
    static SDL_Event scan(Uint32 type, SDL_Scancode code) {
        SDL_Event e = {};
        e.type = type;
        e.key.keysym.scancode = code;
        e.key.keysym.sym = SDL_GetKeyFromScancode(code);
        return e;
    }
    static SDL_Event mouse(Uint32 type, int x, int y) {
        SDL_Event e = {};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        return e;
    }
    std::pair<float, float> pointer() {
        ir_t ir;
        WPAD_IR(0, &ir);
        return {ir.sx, ir.sy};
    }
};

TEST_F(KeyboardKeypad, EachKeyPointsAtItsSquareWithAHeld) {
    const SDL_Scancode keys[16] = {SDL_SCANCODE_1, SDL_SCANCODE_2, SDL_SCANCODE_3, SDL_SCANCODE_4,
                                   SDL_SCANCODE_Q, SDL_SCANCODE_W, SDL_SCANCODE_E, SDL_SCANCODE_R,
                                   SDL_SCANCODE_A, SDL_SCANCODE_S, SDL_SCANCODE_D, SDL_SCANCODE_F,
                                   SDL_SCANCODE_Z, SDL_SCANCODE_X, SDL_SCANCODE_C, SDL_SCANCODE_V};
    showGame();
    for (int i = 0; i < 16; i++) {
        wpad::windowEvent(scan(SDL_KEYDOWN, keys[i]));
        EXPECT_EQ(held(), (u32)WPAD_BUTTON_A) << i;
        // The square of grid index i: column i % 4 and row i / 4 of the
        // keypad at (500, 330), squares of 24.
        EXPECT_EQ(pointer(), std::make_pair(500 + 24.0f * (i % 4) + 12, 330 + 24.0f * (i / 4) + 12)) << i;
        wpad::windowEvent(scan(SDL_KEYUP, keys[i]));
        EXPECT_EQ(held(), 0u) << i;
    }
}

TEST_F(KeyboardKeypad, LastPressedKeyPointsAndLetGoThePointerIsTheMouseAgain) {
    showGame();
    wpad::windowEvent(mouse(SDL_MOUSEMOTION, 100, 200));
    wpad::windowEvent(scan(SDL_KEYDOWN, SDL_SCANCODE_W));  // key 5
    wpad::windowEvent(scan(SDL_KEYDOWN, SDL_SCANCODE_V));  // key F
    EXPECT_EQ(held(), (u32)WPAD_BUTTON_A);
    EXPECT_EQ(pointer(), std::make_pair(584.0f, 414.0f));
    wpad::windowEvent(scan(SDL_KEYUP, SDL_SCANCODE_V));
    EXPECT_EQ(held(), (u32)WPAD_BUTTON_A);
    EXPECT_EQ(pointer(), std::make_pair(536.0f, 366.0f));
    wpad::windowEvent(scan(SDL_KEYUP, SDL_SCANCODE_W));
    EXPECT_EQ(held(), 0u);
    EXPECT_EQ(pointer(), std::make_pair(100.0f, 200.0f));
    // A later A (Enter) presses what the mouse points at, not the square.
    wpad::windowEvent(key(SDL_KEYDOWN, SDLK_RETURN));
    EXPECT_EQ(held(), (u32)WPAD_BUTTON_A);
    EXPECT_EQ(pointer(), std::make_pair(100.0f, 200.0f));
    // While a key is held the mouse does not take the pointer from it.
    wpad::windowEvent(key(SDL_KEYUP, SDLK_RETURN));
    EXPECT_EQ(held(), 0u);
    wpad::windowEvent(scan(SDL_KEYDOWN, SDL_SCANCODE_1));
    wpad::windowEvent(mouse(SDL_MOUSEMOTION, 300, 400));
    EXPECT_EQ(held(), (u32)WPAD_BUTTON_A);
    EXPECT_EQ(pointer(), std::make_pair(512.0f, 342.0f));
    wpad::windowEvent(scan(SDL_KEYUP, SDL_SCANCODE_1));
    EXPECT_EQ(held(), 0u);
    EXPECT_EQ(pointer(), std::make_pair(300.0f, 400.0f));
}

// The mouse holds A on key 5 while the keyboard taps key 1: key 1 while it
// is held, key 5 again after.
TEST_F(KeyboardKeypad, AKeyTappedWhileTheMouseHoldsAElsewhere) {
    showGame();
    wpad::windowEvent(mouse(SDL_MOUSEBUTTONDOWN, 536, 366));
    EXPECT_EQ(held(), (u32)WPAD_BUTTON_A);
    EXPECT_EQ(pointer(), std::make_pair(536.0f, 366.0f));
    wpad::windowEvent(scan(SDL_KEYDOWN, SDL_SCANCODE_1));
    EXPECT_EQ(held(), (u32)WPAD_BUTTON_A);
    EXPECT_EQ(pointer(), std::make_pair(512.0f, 342.0f));
    wpad::windowEvent(scan(SDL_KEYUP, SDL_SCANCODE_1));
    EXPECT_EQ(held(), (u32)WPAD_BUTTON_A);
    EXPECT_EQ(pointer(), std::make_pair(536.0f, 366.0f));
    wpad::windowEvent(mouse(SDL_MOUSEBUTTONUP, 536, 366));
    EXPECT_EQ(held(), 0u);
}

// A key pressed and let go between two scans is seen at the first of them,
// on its square with A, and only there.
TEST_F(KeyboardKeypad, ATapBetweenTwoScansIsSeenOnce) {
    showGame();
    wpad::windowEvent(mouse(SDL_MOUSEMOTION, 100, 200));
    EXPECT_EQ(held(), 0u);
    wpad::windowEvent(scan(SDL_KEYDOWN, SDL_SCANCODE_1));
    wpad::windowEvent(scan(SDL_KEYUP, SDL_SCANCODE_1));
    EXPECT_EQ(held(), (u32)WPAD_BUTTON_A);
    EXPECT_EQ(WPAD_ButtonsDown(0), (u32)WPAD_BUTTON_A);
    EXPECT_EQ(pointer(), std::make_pair(512.0f, 342.0f));
    EXPECT_EQ(held(), 0u);
    EXPECT_EQ(pointer(), std::make_pair(100.0f, 200.0f));
    EXPECT_EQ(held(), 0u);
}

TEST_F(KeyboardKeypad, NothingOnATextScreen) {
    showText();
    wpad::windowEvent(scan(SDL_KEYDOWN, SDL_SCANCODE_W));
    EXPECT_EQ(held(), 0u);
    EXPECT_EQ(pointer(), std::make_pair(0.0f, 0.0f));
    // Held while the game screen comes: from then on it points and holds A.
    showGame();
    EXPECT_EQ(held(), (u32)WPAD_BUTTON_A);
    EXPECT_EQ(pointer(), std::make_pair(536.0f, 366.0f));
    // Back on a text screen A is let go; the keys are not the remote's 1 and 2.
    showText();
    EXPECT_EQ(held(), 0u);
    wpad::windowEvent(scan(SDL_KEYDOWN, SDL_SCANCODE_1));
    wpad::windowEvent(scan(SDL_KEYDOWN, SDL_SCANCODE_2));
    EXPECT_EQ(held(), 0u);
}

}  // namespace
