// Fuzz target: arbitrary bytes as a program image, run through the real game
// pass (first poll, fill, fetch, input step, instruction, overlay, present)
// with the remote's buttons and pointer drawn from the input as well.
//
// Layout of an input (missing bytes read as zero):
//   byte 0       speed, 1 to 5
//   bytes 1-4    the key map, eight entries of four bits
//   bytes 5-8    seed of the remote: which buttons are held and where the
//                pointer is, scan by scan
//   byte 9       how often the remote changes, and how many passes run
//   bytes 10-    the program image, at most 3584 bytes, copied to 0x200
//
// Every input starts from a new platform and a fresh start-up, so an input
// that fails fails the same way when it is run alone. No card is mounted:
// the lists are empty and no game is selected, as on a console whose card
// holds no games. (The link binds every fopen of the program to the card
// once one is mounted, the fuzzer's own corpus and finding files included.)
#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include <wiiuse/wpad.h>

#include "host.h"
#include "input.h"
#include "library.h"
#include "machine.h"
#include "shell.h"

namespace {

const size_t HEADER = 10;
const int MIN_PASSES = 32;

// splitmix64: the remote's script from a 32-bit seed.
struct Random {
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    unsigned below(unsigned n) { return (unsigned)(next() % n); }
    float between(float lo, float hi) { return lo + (hi - lo) * (float)(next() >> 40) / (float)(1 << 24); }
};

const u32 BUTTONS[] = {WPAD_BUTTON_A,     WPAD_BUTTON_B,    WPAD_BUTTON_1,     WPAD_BUTTON_2,
                       WPAD_BUTTON_PLUS,  WPAD_BUTTON_MINUS, WPAD_BUTTON_UP,   WPAD_BUTTON_DOWN,
                       WPAD_BUTTON_LEFT,  WPAD_BUTTON_RIGHT, WPAD_BUTTON_HOME};

u32 randomButtons(Random& r) {
    u32 b = 0;
    switch (r.below(4)) {
    case 0: break;  // nothing held
    case 1: b = BUTTONS[r.below(11)]; break;
    case 2: b = WPAD_BUTTON_A | BUTTONS[r.below(11)]; break;
    default:
        for (u32 bit : BUTTONS)
            if (r.below(3) == 0) b |= bit;
        break;
    }
    // HOME opens the menu or ends the run; keep it rare.
    if ((b & WPAD_BUTTON_HOME) && r.below(4) != 0) b &= ~(u32)WPAD_BUTTON_HOME;
    return b;
}

// A pointer coordinate: on the keypad, on its border lines, anywhere the
// remote can point, or far outside with the extremes of a float.
float randomCoordinate(Random& r, float padStart, float frameSize) {
    static const float EXTREMES[] = {-1.0f,     -0.5f,  0.0f,     639.5f,   640.0f,      1023.0f,
                                     1e5f,      -1e5f,  1e6f,     -1e6f,    2147483648.0f, -2147483904.0f,
                                     1e20f,     -1e20f, 3.4e38f,  -3.4e38f, INFINITY,    -INFINITY,
                                     NAN,       1e-30f};
    switch (r.below(6)) {
    case 0:
    case 1: return r.between(padStart - 4, padStart + 100);
    case 2: return padStart + 24.0f * (float)r.below(5);
    case 3: return r.between(-50, frameSize * 1.6f);
    case 4: return (float)(int)r.between(-5, frameSize + 5);
    default: return EXTREMES[r.below(sizeof EXTREMES / sizeof EXTREMES[0])];
    }
}

// The remote's script: a change at some scans of the run, each scan of a
// pass addressed by its retrace and its place after it.
std::vector<host::ScriptLine> remoteScript(uint32_t seed, int speed, int passes, unsigned every) {
    Random r{seed};
    std::vector<host::ScriptLine> script;
    float x = 0, y = 0;
    for (int pass = 0; pass < passes; pass++) {
        for (int poll = 1; poll <= 2; poll++) {
            if (r.below(every) != 0) continue;
            host::ScriptLine line;
            line.frame = pass / speed;
            line.scan = 2 * (pass % speed) + poll;
            line.buttons = randomButtons(r);
            if (r.below(3) != 0) {
                x = randomCoordinate(r, 500, 640);
                y = randomCoordinate(r, 330, 480);
            }
            line.x = x;
            line.y = y;
            script.push_back(line);
        }
    }
    return script;
}

u8 byteAt(const uint8_t* data, size_t size, size_t i) { return i < size ? data[i] : 0; }

void resetShell() {
    gameCount = sGameCount = 0;
    gameNum = -1;
    sGame = 0;
    scrNum = SCREEN_GAME;
    frameCt = fps = 0;
    wmX = wmY = 0;
    delayTimer = soundTimer = 0;
    memset(KEYPAD, 0, sizeof KEYPAD);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int newSpeed = 1 + byteAt(data, size, 0) % 5;
    u8 map[8];
    for (int i = 0; i < 8; i++) map[i] = (byteAt(data, size, 1 + i / 2) >> (4 * (i % 2))) & 0xF;
    uint32_t seed = 0;
    for (int i = 0; i < 4; i++) seed |= (uint32_t)byteAt(data, size, 5 + i) << (8 * i);
    u8 shape = byteAt(data, size, 9);
    unsigned every = 1 + (shape & 7);
    int passes = MIN_PASSES * (1 + (shape >> 6));

    // A new platform and the start-up of the system.
    host::resetPlatform();
    resetShell();
    host::Config& cfg = host::config();
    cfg.headless = true;
    cfg.card.clear();
    cfg.frames = -1;
    cfg.clockStart = 0;
    cfg.scripted = true;
    cfg.script = remoteScript(seed, newSpeed, passes, every);
    startUp();

    // No game is selected: the reset loaded nothing, the image goes in here.
    size_t length = size > HEADER ? size - HEADER : 0;
    if (length > PROGRAM_SIZE) length = PROGRAM_SIZE;
    if (length > 0) memcpy(MEM + PROGRAM_START, data + HEADER, length);

    speed = newSpeed;
    u8* entries[8] = {&KEYMAP_UP, &KEYMAP_DOWN, &KEYMAP_LEFT, &KEYMAP_RIGHT,
                      &KEYMAP_1,  &KEYMAP_2,    &KEYMAP_PLUS, &KEYMAP_MINUS};
    for (int i = 0; i < 8; i++) *entries[i] = map[i];

    int spdLoop = 0;
    for (int pass = 0; pass < passes; pass++) {
        // A HOME would open the menu; the menus are not fuzzed here, so the
        // game screen simply goes on.
        scrNum = SCREEN_GAME;
        gamePass(&spdLoop);
    }
    return 0;
}
