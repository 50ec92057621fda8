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
// Every input starts from the same state of the system, so that an input
// that fails in the system fails the same way when it is run alone: the
// state a start-up with no game leaves. No card is mounted: the lists are
// empty and no game is selected, as on a console whose card holds no games.
//
// The platform is set up and the system started once per process, not once
// per input: a start-up allocates and clears the frame buffers, which took a
// third of every execution (with the sanitizers each buffer is mapped anew
// and faulted in page by page). Between inputs the system's state is reset
// as a start-up sets it, and the platform is brought back to where it was
// after the first input's start: the remote's script from its start, the
// same frame buffer on screen, and the retraces at a whole second, with the
// headless clock started so that the system reads the same seconds as on a
// fresh start. The drawing kit's record of what each frame buffer holds is
// the last input's: it decides which rows the first frame paints again, not
// what any pixel becomes.
#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <vector>

#include <gccore.h>
#include <grrlib.h>
#include <wiiuse/wpad.h>

#include "devices.h"
#include "host.h"
#include "input.h"
#include "library.h"
#include "machine.h"
#include "shell.h"

// The platform's clock, which the system's time() is in the fuzz build.
extern "C" time_t __wrap_time(time_t* t);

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

// The frame buffer on screen when each input starts.
const void* restingBuffer = nullptr;

// The system's state as a start-up with no game leaves it (resetEmu loads
// nothing), on the game screen.
void resetSystem() {
    gameCount = sGameCount = 0;
    gameNum = -1;
    sGame = 0;
    resetEmu();
    scrNum = SCREEN_GAME;
    running = 1;
    frameCt = fps = 0;
    wmX = wmY = 0;
    delayTimer = soundTimer = 0;
    memset(KEYPAD, 0, sizeof KEYPAD);
    lastFrameTime = __wrap_time(NULL);
    srand(__wrap_time(NULL));
}

const void* onScreen() {
    const video::Framebuffer* fb = video::shown();
    return fb ? fb->data : nullptr;
}

// The same frame buffer on screen after every input, and the retraces at a
// whole second.
void restPlatform() {
    if (!restingBuffer) {
        GRRLIB_Render();
        restingBuffer = onScreen();
    }
    for (int i = 0; i < 2 && onScreen() != restingBuffer; i++) GRRLIB_Render();
    while (host::retraces() % 60 != 0) VIDEO_WaitVSync();
}

// The first time: a new platform and a start-up. Every time: the state it
// left.
void startInput(const std::vector<host::ScriptLine>& script) {
    host::Config& cfg = host::config();
    static bool started = false;
    if (!started) {
        host::resetPlatform();
        cfg = host::Config();
        cfg.headless = true;
        cfg.scripted = true;
        startUp();
        restPlatform();
        started = true;
    }
    // The retraces go on from input to input: the script and the clock
    // count from here, so that the system sees them as from retrace 0.
    long long base = host::retraces();
    cfg.clockStart = -base / 60;
    cfg.script = script;
    for (host::ScriptLine& line : cfg.script) line.frame += base;
    wpad::reset();
    WPAD_Init();
    resetSystem();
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

    startInput(remoteScript(seed, newSpeed, passes, every));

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
    restPlatform();
    return 0;
}
