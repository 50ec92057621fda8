// The text screens as the television scans them: the video interface reads
// the frame buffer on screen all through a field, so a text frame written
// into that buffer is seen half written. Every text frame is written into a
// buffer that is not on screen, and shown whole from the next retrace on.
#include <gtest/gtest.h>
#include <stdio.h>

#include <algorithm>
#include <ostream>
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

// The real menus driven through the main menu, the key-mapping screen and
// back, then HOME: with their two text frame buffers no field shows a text
// frame half written, and the text on screen at every poll of the remote is
// a whole screen. With the two made one, each frame is written into the
// buffer on screen: every frame after the first is seen half written, in
// one field however much of it is written.
struct Buffers {
    const char* what;
    bool oneBuffer;
};

void PrintTo(const Buffers& b, std::ostream* out) {
    *out << b.what;
}

struct TextFrames : ::testing::TestWithParam<Buffers> {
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
};

std::vector<std::string> seen;

TEST_P(TextFrames, AreScannedHalfWrittenOnlyInTheBufferOnScreen) {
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
    if (GetParam().oneBuffer) cmfb[1] = cmfb[0];
    long long first = host::retraces();
    while (scrNum != SCREEN_GAME) {
        if (scrNum == SCREEN_MENU) mainMenu();
        else keyMapMenu();
    }
    long long frames = host::retraces() - first;
    stdout = saved;

    EXPECT_EQ(host::fieldsWrittenOnScreen(), GetParam().oneBuffer ? frames - 1 : 0) << frames << " frames";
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

const Buffers BUFFERS[] = {{"TheMenusTwoBuffers", false}, {"OneBufferForBoth", true}};
INSTANTIATE_TEST_SUITE_P(Menus, TextFrames, testing::ValuesIn(BUFFERS),
                         [](const testing::TestParamInfo<Buffers>& info) { return std::string(info.param.what); });

}  // namespace
