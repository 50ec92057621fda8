// The public test-suite programs, run in-process pass by pass with keys
// supplied where their menus need them. Each must leave the picture kept in
// conformance/ on the visible part of the display: one line per row, '#' lit,
// '.' dark.
#include <gtest/gtest.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "cpu.h"
#include "library.h"
#include "machine.h"
#include "machine_fixture.h"

namespace {

namespace fs = std::filesystem;

const fs::path SUITE = fs::path(POINTCHIP_ROMS_DIR) / "test-suite";
const fs::path PICTURES = fs::path(__FILE__).parent_path() / "conformance";

constexpr int NO_KEY = -1;

// Hold one key (or none) for a number of passes; the key is released after.
struct Step {
    int key;
    long passes;
};

struct Program {
    const char* what;
    const char* file;
    std::vector<Step> steps;
    const char* picture;
};

std::ostream& operator<<(std::ostream& out, const Program& p) {
    return out << p.what;
}

// The menus of the quirks and scrolling programs poll the keys some 400
// passes after they are drawn, and after a choice wait until every key is
// released before the next menu; a choice shows its results within 2000
// passes. The steps leave each of these several times that long.
const Program PROGRAMS[] = {
    {"ChipEightLogo", "1-chip8-logo.ch8", {{NO_KEY, 1000}}, "chip8-logo.txt"},
    {"IbmLogo", "2-ibm-logo.ch8", {{NO_KEY, 1000}}, "ibm-logo.txt"},
    {"CoraxPlus", "3-corax+.ch8", {{NO_KEY, 3000}}, "corax-plus.txt"},
    {"Flags", "4-flags.ch8", {{NO_KEY, 5000}}, "flags.txt"},
    // 2: SUPER-CHIP, then 1: modern.
    {"QuirksSuperChipModern", "5-quirks.ch8",
     {{NO_KEY, 2000}, {2, 500}, {NO_KEY, 2000}, {1, 500}, {NO_KEY, 10000}},
     "quirks-superchip-modern.txt"},
    // 1: SUPER-CHIP, 1: low resolution, 1: modern.
    {"ScrollingLowResolutionModern", "8-scrolling.ch8",
     {{NO_KEY, 2000}, {1, 500}, {NO_KEY, 2000}, {1, 500}, {NO_KEY, 2000}, {1, 500},
      {NO_KEY, 10000}},
     "scrolling-low-modern.txt"},
    // 1: SUPER-CHIP, 2: high resolution.
    {"ScrollingHighResolution", "8-scrolling.ch8",
     {{NO_KEY, 2000}, {1, 500}, {NO_KEY, 2000}, {2, 500}, {NO_KEY, 10000}},
     "scrolling-high.txt"},
};

std::vector<u8> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<u8>(std::istreambuf_iterator<char>(in), {});
}

std::string readText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The visible region of the display in the picture format.
std::string visiblePicture() {
    int w = schip ? 128 : 64;
    int h = schip ? 64 : 32;
    std::string s;
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) s += DISP[x][y] ? '#' : '.';
        s += '\n';
    }
    return s;
}

class Conformance : public testing::TestWithParam<Program> {};

TEST_P(Conformance, ShowsTheExpectedPicture) {
    const Program& program = GetParam();
    if (!fs::is_directory(SUITE)) GTEST_SKIP() << "no test programs at " << SUITE;
    std::vector<u8> image = readFile(SUITE / program.file);
    ASSERT_FALSE(image.empty()) << "cannot read " << SUITE / program.file;
    ASSERT_LE(image.size(), (size_t)PROGRAM_SIZE);

    resetMachine();
    memcpy(MEM + PROGRAM_START, image.data(), image.size());

    for (const Step& step : program.steps) {
        for (long n = 0; n < step.passes; n++) {
            memset(KEYPAD, 0, sizeof KEYPAD);
            if (step.key != NO_KEY) KEYPAD[step.key] = 1;
            pass();
        }
    }
    memset(KEYPAD, 0, sizeof KEYPAD);

    // Every program ends waiting: on a jump to itself or on a key wait.
    u32 waitingAt = pCounter;
    for (int n = 0; n < 100; n++) pass();
    EXPECT_EQ(waitingAt, pCounter) << "the program has not come to rest";

    std::string got = visiblePicture();
    std::string want = readText(PICTURES / program.picture);
    EXPECT_EQ(want, got) << "picture " << PICTURES / program.picture << "; the display shows:\n"
                         << got;
}

INSTANTIATE_TEST_SUITE_P(TestSuite, Conformance, testing::ValuesIn(PROGRAMS),
                         [](const testing::TestParamInfo<Program>& info) {
                             return std::string(info.param.what);
                         });

}  // namespace
