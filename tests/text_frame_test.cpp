// The text screens as the television scans them: the video interface reads
// the frame buffer on screen all through a field, so a text frame written
// into that buffer is seen half written. Every text frame is written into a
// buffer that is not on screen, and shown whole from the next retrace on.
#include <gtest/gtest.h>
#include <stdio.h>

#include <algorithm>

#include <string>
#include <vector>

#include <gccore.h>
#include <grrlib.h>
#include <wiiuse/wpad.h>

#include "card_fixture.h"
#include "host.h"
#include "menus.h"
#include "shell.h"

namespace {

struct TextFrames : ::testing::Test {
    FILE* saved = stdout;
    void SetUp() override {
        host::resetPlatform();
        host::config() = host::Config();
    }
    void TearDown() override {
        stdout = saved;
        host::onScan = nullptr;
        host::resetPlatform();
    }
    static void show(void* fb) {
        VIDEO_SetNextFramebuffer(fb);
        VIDEO_Flush();
        VIDEO_WaitVSync();
    }
};

// The stand-in counts a field as seen half written when anything writes
// into the frame buffer on screen before the next retrace: once a field,
// however much is written.
TEST_F(TextFrames, WritingIntoTheBufferOnScreenIsSeenByTheScan) {
    VIDEO_Init();
    GRRLIB_InitVideo();
    void* a = MEM_K0_TO_K1(SYS_AllocateFramebuffer(rmode));
    void* b = MEM_K0_TO_K1(SYS_AllocateFramebuffer(rmode));
    // Text printed on the console on `fb`, wiped first when `wipe`.
    FILE* console = nullptr;
    auto print = [&](void* fb, bool wipe, const char* text) {
        if (wipe) {
            CON_Init(fb, 20, 20, 640, 480, 1280);
            console = stdout;
            stdout = saved;
        }
        fputs(text, console);
    };
    print(a, true, "first");
    show(a);
    EXPECT_EQ(host::fieldsWrittenOnScreen(), 0);
    print(b, true, "second");
    EXPECT_EQ(host::fieldsWrittenOnScreen(), 0) << "written off screen";
    EXPECT_EQ(host::screenText(), "first\n");
    show(b);
    EXPECT_EQ(host::screenText(), "second\n");

    // Into the buffer on screen: wiped, then printed, in one field.
    print(b, true, "third");
    EXPECT_EQ(host::fieldsWrittenOnScreen(), 1);
    VIDEO_WaitVSync();
    EXPECT_EQ(host::screenText(), "third\n");
    print(b, false, " again");
    EXPECT_EQ(host::fieldsWrittenOnScreen(), 2);
}

std::vector<std::string> seen;

// The real menus, driven through the main menu, the key-mapping screen and
// back, then HOME: no field shows a text frame half written, and the text
// on screen at every poll of the remote is a whole screen.
TEST_F(TextFrames, TheMenusAreNeverScannedHalfWritten) {
    Card card("text-frames");
    card.add("CHIP8/game", {0x12, 0x00});
    host::Config& cfg = host::config();
    cfg.card = card.root;
    cfg.scripted = true;
    // To Map Buttons, a key changed, Back, then HOME.
    const std::vector<u32> steps = {WPAD_BUTTON_DOWN, WPAD_BUTTON_DOWN, WPAD_BUTTON_A, WPAD_BUTTON_RIGHT,
                                    WPAD_BUTTON_DOWN, WPAD_BUTTON_DOWN, WPAD_BUTTON_DOWN, WPAD_BUTTON_DOWN,
                                    WPAD_BUTTON_DOWN, WPAD_BUTTON_DOWN, WPAD_BUTTON_DOWN, WPAD_BUTTON_DOWN,
                                    WPAD_BUTTON_A,    WPAD_BUTTON_HOME};
    // Each press held for one frame, two frames apart.
    long long frame = 2;
    for (u32 b : steps) {
        cfg.script.push_back({frame, 1, b, 0, 0, 0});
        cfg.script.push_back({frame + 1, 1, 0, 0, 0, 0});
        frame += 3;
    }

    seen.clear();
    host::onScan = [] { seen.push_back(host::screenText()); };
    scrNum = SCREEN_MENU;
    startUp();
    while (scrNum != SCREEN_GAME) {
        if (scrNum == SCREEN_MENU) mainMenu();
        else keyMapMenu();
    }
    stdout = saved;

    EXPECT_EQ(host::fieldsWrittenOnScreen(), 0);
    const std::string MENU = "\n\n\n       -- Menu --\n", KEYS = "\n\n\n      -- Map Buttons --\n";
    ASSERT_GE(seen.size(), 3 * steps.size());
    int menus = 0, maps = 0;
    for (size_t i = 1; i < seen.size(); i++) {
        const std::string& t = seen[i];
        size_t lines = std::count(t.begin(), t.end(), '\n');
        if (t.rfind(MENU, 0) == 0 && lines == 9 && t.find("Quit") != std::string::npos) menus++;
        else if (t.rfind(KEYS, 0) == 0 && lines == 13 && t.find("Back") != std::string::npos) maps++;
        else ADD_FAILURE() << "at poll " << i << " the screen shows:\n" << t;
    }
    EXPECT_GT(menus, 0);
    EXPECT_GT(maps, 0);
}

}  // namespace
